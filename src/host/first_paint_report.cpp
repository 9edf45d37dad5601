#include "host/first_paint_report.hpp"

#include <webkit2/webkit2.h>

#include <charconv>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

#include "host/builtin_scheme.hpp"

namespace quillory::host {
namespace {

// Runs in the page at document start: waits for the first contentful paint and reports its time on
// the page's clock (milliseconds since the epoch) once.
constexpr std::string_view kReportScript = R"JS((() => {
  const handler = window.webkit.messageHandlers.quilloryFirstPaint;
  if (!handler || !PerformanceObserver.supportedEntryTypes?.includes("paint")) return;
  const observer = new PerformanceObserver((list) => {
    const entry = list.getEntriesByName("first-contentful-paint")[0];
    if (!entry) return;
    observer.disconnect();
    handler.postMessage(performance.timeOrigin + entry.startTime).then((elapsed) => {
      Object.defineProperty(window, "__quilloryFirstPaint", { value: elapsed, enumerable: false });
    });
  });
  observer.observe({ type: "paint", buffered: true });
})();)JS";

double clock_ms(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

std::optional<double> own_process_start_ms() {
    std::ifstream in("/proc/self/stat");
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // The moment of boot on the wall clock: both clocks read together.
    const double boot_ms = clock_ms(CLOCK_REALTIME) - clock_ms(CLOCK_BOOTTIME);
    return process_start_ms(text, sysconf(_SC_CLK_TCK), boot_ms);
}

struct Record {
    std::optional<double> start_ms = own_process_start_ms();
    std::optional<double> elapsed_ms;
};

gboolean on_report(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply, gpointer data) {
    auto* record = static_cast<Record*>(data);
    JSCContext* context = jsc_value_get_context(message);
    // Only the first report counts; a reload or a repeated message leaves the figure as it is.
    if (!record->elapsed_ms && record->start_ms && jsc_value_is_number(message)) {
        record->elapsed_ms = jsc_value_to_double(message) - *record->start_ms;
        std::fprintf(stderr, "quillory: first paint %.0f ms after process start\n", *record->elapsed_ms);
    }
    JSCValue* answer = record->elapsed_ms ? jsc_value_new_number(context, *record->elapsed_ms) : jsc_value_new_null(context);
    webkit_script_message_reply_return_value(reply, answer);
    g_object_unref(answer);
    return TRUE;
}

}  // namespace

std::optional<double> process_start_ms(std::string_view proc_stat, long ticks_per_second, double boot_ms) {
    // The command name in parentheses may hold spaces and ")"; the fields after the last ") " are
    // state (field 3) onwards, and the start time is field 22.
    const auto close = proc_stat.rfind(") ");
    if (close == std::string_view::npos || ticks_per_second <= 0) return std::nullopt;
    std::string_view rest = proc_stat.substr(close + 2);
    for (int field = 3; field < 22; ++field) {
        const auto space = rest.find(' ');
        if (space == std::string_view::npos) return std::nullopt;
        rest.remove_prefix(space + 1);
    }
    unsigned long long ticks = 0;
    const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), ticks);
    if (error != std::errc() || end == rest.data()) return std::nullopt;
    return boot_ms + static_cast<double>(ticks) * 1000.0 / static_cast<double>(ticks_per_second);
}

void attach_first_paint_report(WebKitUserContentManager* content) {
    const std::string script(kReportScript);
    // Only the built-in pages carry the script.
    const std::string pattern = std::string(kBuiltinOrigin) + "/*";
    const char* const allowed[] = {pattern.c_str(), nullptr};
    WebKitUserScript* user_script = webkit_user_script_new(script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                           WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allowed, nullptr);
    webkit_user_content_manager_add_script(content, user_script);
    webkit_user_script_unref(user_script);
    const std::string name(kFirstPaintHandlerName);
    webkit_user_content_manager_register_script_message_handler_with_reply(content, name.c_str(), nullptr);
    auto* record = new Record;
    g_object_set_data_full(G_OBJECT(content), "quillory-first-paint", record,
                           [](gpointer data) { delete static_cast<Record*>(data); });
    g_signal_connect(content, ("script-message-with-reply-received::" + name).c_str(), G_CALLBACK(on_report), record);
}

}  // namespace quillory::host
