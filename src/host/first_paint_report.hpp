// Test builds: the page reports the moment of its first contentful paint through a message handler of
// its own, and the host keeps the time from the process's start to that paint for the start-up
// benchmark. Nothing else is reachable through it: the report only records one number, once.
#pragma once

#include <optional>
#include <string_view>

typedef struct _WebKitUserContentManager WebKitUserContentManager;

namespace quillory::host {

// The name of the message handler the page reports to.
inline constexpr std::string_view kFirstPaintHandlerName = "quilloryFirstPaint";

// The process's start in milliseconds since the epoch, from the text of /proc/<pid>/stat (its start
// time in clock ticks after boot), the clock ticks per second and the moment of boot in milliseconds
// since the epoch. Nothing when the text cannot be read.
std::optional<double> process_start_ms(std::string_view proc_stat, long ticks_per_second, double boot_ms);

// Adds the page's reporting script and its handler to `content`. The page's promise settles with the
// milliseconds from process start to the first paint, which the page keeps as
// window.__quilloryFirstPaint; the host writes the same figure to the standard error stream.
void attach_first_paint_report(WebKitUserContentManager* content);

}  // namespace quillory::host
