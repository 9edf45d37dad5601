#include "host/reply.hpp"

#include <webkit2/webkit2.h>

#include <string>

namespace quillory::host {

Reply::Reply(WebKitScriptMessageReply* reply, JSCContext* context)
    : reply_(webkit_script_message_reply_ref(reply)), context_(JSC_CONTEXT(g_object_ref(context))) {}

Reply::Reply(Reply&& other) noexcept : reply_(other.reply_), context_(other.context_) {
    other.reply_ = nullptr;
    other.context_ = nullptr;
}

Reply::~Reply() {
    // A call that nobody answered must not leave the page waiting for ever.
    if (reply_ != nullptr) reject("The call was dropped without an answer");
    if (context_ != nullptr) g_object_unref(context_);
}

// The page receives one string: a failure is "!" and its message, anything else the result as JSON
// text ("!" starts no JSON text). Neither is wrapped, so a result of hundreds of megabytes is not
// copied on its way.
void Reply::resolve(std::string_view json) {
    // As a C string would, the text ends at a NUL byte (a JSON text holds none).
    json = json.substr(0, json.find('\0'));
    settle(json.empty() ? std::string_view("null") : json);
}

void Reply::reject(std::string_view message) {
    std::string answer = "!";
    answer.append(message);
    settle(answer);
}

void Reply::settle(std::string_view answer) {
    if (reply_ == nullptr) return;
    // From bytes, which JavaScriptCore reads as ASCII in one pass where it can; text that is not
    // UTF-8 becomes the empty string either way.
    GBytes* bytes = g_bytes_new_static(answer.data(), answer.size());
    JSCValue* value = jsc_value_new_string_from_bytes(context_, bytes);
    g_bytes_unref(bytes);
    webkit_script_message_reply_return_value(reply_, value);
    g_object_unref(value);
    webkit_script_message_reply_unref(reply_);
    reply_ = nullptr;
}

}  // namespace quillory::host
