// The answer channel of one call from the page. Settle it once, on the main thread.
#pragma once

#include <string_view>

typedef struct _WebKitScriptMessageReply WebKitScriptMessageReply;
typedef struct _JSCContext JSCContext;

namespace quillory::host {

class Reply {
public:
    Reply(WebKitScriptMessageReply* reply, JSCContext* context);
    Reply(Reply&& other) noexcept;
    Reply& operator=(Reply&&) = delete;
    Reply(const Reply&) = delete;
    ~Reply();

    // `json` is the result as JSON text.
    void resolve(std::string_view json);
    // The page's promise rejects with this one message string.
    void reject(std::string_view message);

private:
    void settle(std::string_view answer);

    WebKitScriptMessageReply* reply_;
    JSCContext* context_;
};

}  // namespace quillory::host
