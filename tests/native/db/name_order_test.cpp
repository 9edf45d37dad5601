#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/name_order.hpp"

namespace quillory::db {
namespace {

int sign(int order) { return order < 0 ? -1 : (order > 0 ? 1 : 0); }

TEST(NameOrder, NamesCompareCaseFoldedThenByBytes) {
    struct Case { std::string a; std::string b; int order; };
    for (const Case& c : std::vector<Case>{
             {"apple", "Banana", -1},                    // case does not decide before the letters do
             {"A", "a", -1},                             // names that fold alike: bytes decide
             {"a", "A", 1},
             {"same", "same", 0},
             {"file10", "file2", -1},                    // digits compare as characters, not as numbers
             {"STRASSE", "Stra\xC3\x9F" "e", -1},        // "ß" folds to "ss": equal folds, bytes decide
             {"\xCE\xA9mega", "\xCF\x89mega", -1},       // "Ω" and "ω" fold alike
             {"\xCE\xA3", "\xCF\x82", -1},               // final sigma folds to sigma
             {"\xC3\x89mile", "zebra", 1},               // "é" goes after the ASCII letters
             {"\xFF", "z", 1},                           // ill-formed bytes fold as U+FFFD
             {"a b", "a-b", -1},
         }) {
        EXPECT_EQ(sign(compare_names(c.a, c.b)), c.order) << c.a << " vs " << c.b;
        EXPECT_EQ(sign(compare_names(c.b, c.a)), -c.order) << c.b << " vs " << c.a;
    }
}

TEST(NameOrder, PathsCompareNameByNameWithAFolderBeforeItsContents) {
    struct Case { std::string a; std::string b; bool before; };
    for (const Case& c : std::vector<Case>{
             {"/r/a", "/r/a/x", true},
             {"/r/a/x", "/r/a", false},
             {"/r/a/x", "/r/B", true},
             {"/r/sub/c", "/r/sub-2", true},              // by bytes "-" would come first
             {"/r/Sub/z", "/r/sub", true},                // "Sub" goes before "sub"
             {"/r/a", "/r/a", false},
         }) {
        EXPECT_EQ(path_before_in_name_order(c.a, c.b), c.before) << c.a << " vs " << c.b;
    }
}

}  // namespace
}  // namespace quillory::db
