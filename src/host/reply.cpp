#include "host/reply.hpp"

#include <webkit2/webkit2.h>

#include <string>

#include "app/json_writer.hpp"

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

void Reply::resolve(std::string_view json) {
    std::string answer = "{\"ok\":true,\"value\":";
    answer.append(json.empty() ? std::string_view("null") : json);
    answer += '}';
    settle(answer);
}

void Reply::reject(std::string_view message) {
    std::string answer = "{\"ok\":false,\"error\":\"";
    app::append_escaped(answer, message);
    answer += "\"}";
    settle(answer);
}

void Reply::settle(const std::string& answer) {
    if (reply_ == nullptr) return;
    JSCValue* value = jsc_value_new_string(context_, answer.c_str());
    webkit_script_message_reply_return_value(reply_, value);
    g_object_unref(value);
    webkit_script_message_reply_unref(reply_);
    reply_ = nullptr;
}

}  // namespace quillory::host
