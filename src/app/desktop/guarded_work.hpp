// Work that the host runs on a worker thread, with every exception it throws turned into the message
// that rejects the page's call: an exception there must end the operation, never the program.
#pragma once

#include <expected>
#include <functional>
#include <string>

namespace quillory::app {

using WorkAnswer = std::expected<std::string, std::string>;

// The answer of `work`, or the message of what it threw: "There was not enough memory to finish"
// for std::bad_alloc, the exception's own text for any other standard exception, and "An unexpected
// error stopped the work" for anything else.
WorkAnswer run_guarded(const std::function<WorkAnswer()>& work) noexcept;

}  // namespace quillory::app
