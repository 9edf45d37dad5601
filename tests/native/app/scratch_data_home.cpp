// Every test of this program runs with a data folder of its own in a temporary folder, never the
// user's: the working folders the program makes keep its identity there. A test that needs a fresh
// one sets XDG_DATA_HOME itself (CommandTest does).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

namespace {

class ScratchDataHome : public ::testing::Environment {
public:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "quillory-data-home-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
        setenv("XDG_DATA_HOME", folder_.c_str(), 1);
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

private:
    std::filesystem::path folder_;
};

[[maybe_unused]] ::testing::Environment* const kScratchDataHome = ::testing::AddGlobalTestEnvironment(new ScratchDataHome);

}  // namespace
