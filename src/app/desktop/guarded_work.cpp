#include "app/desktop/guarded_work.hpp"

#include <exception>
#include <new>

namespace quillory::app {

WorkAnswer run_guarded(const std::function<WorkAnswer()>& work) noexcept {
    // Building a message may itself run out of memory: the fixed texts then still reach the page.
    try {
        return work();
    } catch (const std::bad_alloc&) {
        return std::unexpected(std::string("There was not enough memory to finish"));
    } catch (const std::exception& error) {
        try {
            return std::unexpected(std::string(error.what()));
        } catch (...) {
            return std::unexpected(std::string("An unexpected error stopped the work"));
        }
    } catch (...) {
        return std::unexpected(std::string("An unexpected error stopped the work"));
    }
}

}  // namespace quillory::app
