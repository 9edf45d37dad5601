/*
 * Answers the web view's requests on the custom scheme from the built-in file table. Registration
 * gives WebKit a small heap record that holds the table, and the callback receives it with each
 * request, unescapes the path and finishes with either the file or a not-found error. The separate
 * URI check tells whether an address belongs to the built-in origin.
 */
#include "host/builtin_scheme.hpp"

#include <webkit2/webkit2.h>

#include <memory>
#include <string>

#include "app/config/app_config.hpp"
#include "host/builtin_files.hpp"

namespace quillory::host {
namespace {

struct SchemeData {
    std::span<const BuiltinFile> files;
};

void serve(WebKitURISchemeRequest* request, gpointer data) {
    const auto* scheme = static_cast<const SchemeData*>(data);
    const char* raw_path = webkit_uri_scheme_request_get_path(request);
    // Unescaping allocates a new string, freed with g_free, and gives null for a malformed escape;
    // that case then ends as not found.
    std::unique_ptr<char, decltype(&g_free)> path(g_uri_unescape_string(raw_path ? raw_path : "/", nullptr), g_free);
    auto served = path ? serve_builtin_file(scheme->files, path.get()) : std::nullopt;
    if (!served) {
        GError* error = g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "%s was not found", raw_path ? raw_path : "");
        webkit_uri_scheme_request_finish_error(request, error);
        g_error_free(error);
        return;
    }
    // Moved to the heap so that GBytes can use the text without a copy. WebKit may read the stream
    // after this function has returned, so the string is deleted only when the last reference to
    // the bytes goes.
    auto* body = new std::string(std::move(served->bytes));
    GBytes* bytes = g_bytes_new_with_free_func(body->data(), body->size(),
                                               [](gpointer text) { delete static_cast<std::string*>(text); }, body);
    GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
    WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
    const std::string content_type(served->content_type);
    webkit_uri_scheme_response_set_content_type(response, content_type.c_str());
    webkit_uri_scheme_response_set_status(response, 200, "OK");
    // The header list replaces the response's own headers, so it carries the content type as well.
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_replace(headers, "Content-Type", content_type.c_str());
    const std::string policy(app::content_security_policy());
    soup_message_headers_append(headers, "Content-Security-Policy", policy.c_str());
    soup_message_headers_append(headers, "X-Content-Type-Options", "nosniff");
    // This call takes ownership of the headers, which is why they are not released below.
    webkit_uri_scheme_response_set_http_headers(response, headers);
    webkit_uri_scheme_request_finish_with_response(request, response);
    // Drops only the references held here; the response keeps the stream and the stream keeps the
    // bytes for as long as they are needed.
    g_object_unref(response);
    g_object_unref(stream);
    g_bytes_unref(bytes);
}

}  // namespace

bool is_builtin_uri(std::string_view uri) {
    // The prefix alone would also accept a longer host such as "localhost2", so the origin must
    // end the URI or be followed by a slash.
    return uri.starts_with(kBuiltinOrigin) &&
           (uri.size() == kBuiltinOrigin.size() || uri[kBuiltinOrigin.size()] == '/');
}

void register_builtin_scheme(WebKitWebContext* context, std::span<const BuiltinFile> files) {
    const std::string scheme(kBuiltinScheme);
    // WebKit owns the record from here and deletes it through the last argument. The record holds
    // only a span, not the files themselves.
    webkit_web_context_register_uri_scheme(context, scheme.c_str(), serve, new SchemeData{files},
                                           [](gpointer data) { delete static_cast<SchemeData*>(data); });
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
    // Lets requests made in CORS mode, as those for module scripts are, use this scheme.
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

}  // namespace quillory::host
