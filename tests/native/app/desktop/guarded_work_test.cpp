/*
 * Runs small pieces of work through the guard and checks that an answer or a refusal comes back
 * unchanged, while a thrown exception turns into an error message instead of leaving the call.
 */
#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <vector>

#include "app/desktop/guarded_work.hpp"

namespace quillory::app {
namespace {

TEST(GuardedWork, AnExceptionBecomesTheMessageOfTheCallAndAnAnswerPassesThrough) {
    // std::bad_alloc is a std::exception too, so the memory rows show that it gets its own message
    // and not the text of what().
    const struct {
        const char* what;
        std::function<WorkAnswer()> work;
        WorkAnswer expected;
    } cases[] = {
        {"an answer", [] { return WorkAnswer("null"); }, WorkAnswer("null")},
        {"a refusal", [] { return WorkAnswer(std::unexpected(std::string("Invalid project export"))); },
         std::unexpected(std::string("Invalid project export"))},
        {"memory that ran out", []() -> WorkAnswer { throw std::bad_alloc(); },
         std::unexpected(std::string("There was not enough memory to finish"))},
        {"a real allocation beyond any machine",
         []() -> WorkAnswer {
             std::vector<char> huge;
             // On a 64-bit machine 2^62 is below the largest size of a vector of char, so
             // reserve() gets past its length check and the allocator throws std::bad_alloc.
             huge.reserve(static_cast<std::size_t>(1) << 62);
             return WorkAnswer("allocated");
         },
         std::unexpected(std::string("There was not enough memory to finish"))},
        {"a standard exception", []() -> WorkAnswer { throw std::runtime_error("the disk went away"); },
         std::unexpected(std::string("the disk went away"))},
        {"anything else thrown", []() -> WorkAnswer { throw 7; },
         std::unexpected(std::string("An unexpected error stopped the work"))},
    };
    for (const auto& [what, work, expected] : cases) {
        EXPECT_EQ(run_guarded(work), expected) << what;
    }
}

}  // namespace
}  // namespace quillory::app
