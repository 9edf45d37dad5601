// Waiting, with a bound, for a script of the page to settle.
#pragma once

#include <functional>
#include <string>

typedef struct _WebKitWebView WebKitWebView;

namespace quillory::host {

// Runs `body` as the body of an async function in the page and calls `done` exactly once: when the
// value it returns (a promise, perhaps) has settled or the script failed, or after `timeout_ms`,
// whichever comes first. The event loop keeps running meanwhile.
void run_in_page_then(WebKitWebView* view, const std::string& body, unsigned timeout_ms, std::function<void()> done);

}  // namespace quillory::host
