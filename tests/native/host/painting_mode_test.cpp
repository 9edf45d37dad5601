/*
 * Builds folders that imitate a device directory and checks that has_gpu_render_node reports true
 * for the one holding a renderD entry, and false for a card alone, an empty folder or a missing
 * one.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/painting_mode.hpp"

namespace quillory::host {
namespace {

namespace fs = std::filesystem;

TEST(PaintingMode, RenderNodeFoundOnlyWhereOneExists) {
    const fs::path root = fs::temp_directory_path() / ("quillory-dri-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    fs::remove_all(root);
    const struct {
        std::string folder;
        std::vector<std::string> entries;
        bool expected;
    } cases[] = {
        {"gpu", {"card0", "renderD128"}, true},
        {"display-only", {"card0"}, false},
        {"empty", {}, false},
    };
    for (const auto& c : cases) {
        fs::create_directories(root / c.folder);
        // Ordinary files are enough here, so the check cannot depend on real device nodes.
        for (const auto& entry : c.entries) std::ofstream(root / c.folder / entry).put('\0');
        EXPECT_EQ(has_gpu_render_node(root / c.folder), c.expected) << c.folder;
    }
    EXPECT_FALSE(has_gpu_render_node(root / "missing"));
    fs::remove_all(root);
}

}  // namespace
}  // namespace quillory::host
