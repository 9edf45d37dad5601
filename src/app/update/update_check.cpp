/*
 * Walks the configured endpoints until one settles the question, then judges the document it gave.
 * Each address is checked and its placeholders filled in before the passed-in fetch is called.
 * Faults along the way are only remembered, and they surface if no endpoint yields a document.
 * Version, required fields and download address are then checked in that order.
 */
#include "app/update/update_check.hpp"

#include <algorithm>
#include <cctype>

#include "app/update/update_version.hpp"

namespace quillory::app {
namespace {

bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
    // The length test comes first because std::equal reads as many characters of `text` as the
    // prefix has.
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
           });
}

void replace_all(std::string& text, std::string_view from, std::string_view to) {
    // The search resumes behind the inserted value, so a value that itself contains the
    // placeholder cannot make the loop endless.
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

}  // namespace

bool is_https_url(std::string_view url) { return starts_with_ignoring_case(url, "https://"); }

std::string endpoint_with_placeholders(std::string_view endpoint, std::string_view current_version,
                                       std::string_view target, std::string_view arch) {
    std::string url(endpoint);
    for (auto [name, value] : {std::pair("current_version", current_version), std::pair("target", target),
                               std::pair("arch", arch)}) {
        const std::string plain = std::string("{{") + name + "}}";
        replace_all(url, plain, value);
        // Both letter cases of the encoded braces are tried, opening and closing independently; a
        // pair mixed within itself, such as "%7B%7b", stays as it is.
        for (const char* brace_open : {"%7B%7B", "%7b%7b"}) {
            for (const char* brace_close : {"%7D%7D", "%7d%7d"}) {
                replace_all(url, std::string(brace_open) + name + brace_close, value);
            }
        }
    }
    return url;
}

std::expected<std::optional<AvailableUpdate>, std::string> check_for_update(const UpdateCheckSettings& settings,
                                                                           const FetchJson& fetch) {
    std::optional<ReleaseDocument> release;
    std::string last_fault;
    for (const auto& endpoint : settings.endpoints) {
        // This ends the whole check instead of moving on, but an endpoint listed after the one
        // that answered is not looked at.
        if (!is_https_url(endpoint)) return std::unexpected(std::string(kInsecureEndpointMessage));
        const auto answer = fetch(endpoint_with_placeholders(endpoint, settings.current_version));
        if (!answer) {
            // Why no answer came (no connection, a document over the size limit) goes into the message.
            last_fault = std::string(kNoReleaseMessage) + ": " + answer.error();
            continue;
        }
        // `last_fault` stays untouched here: after an unreadable document from the first endpoint
        // and a 500 from the second, the document's fault is reported.
        if (answer->status < 200 || answer->status > 299) continue;
        if (answer->status == 204) return std::optional<AvailableUpdate>();
        auto document = read_release_document(answer->body);
        if (!document) {
            last_fault = document.error();
            continue;
        }
        release = std::move(*document);
        break;
    }
    if (!release) return std::unexpected(last_fault.empty() ? std::string(kNoReleaseMessage) : last_fault);
    // Compared before the fields are required, so a document for the version already running may
    // lack a package without causing an error.
    if (!is_newer_version(release->version, settings.current_version)) return std::optional<AvailableUpdate>();
    if (auto fields = require_download_fields(*release); !fields) return std::unexpected(fields.error());
    if (!is_https_url(release->url)) return std::unexpected(std::string(kInsecureDownloadMessage));
    return std::optional<AvailableUpdate>(AvailableUpdate{std::move(*release), settings.current_version});
}

}  // namespace quillory::app
