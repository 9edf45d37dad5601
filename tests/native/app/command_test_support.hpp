// A fixture for running commands through the dispatcher against a temporary data folder
// (XDG_DATA_HOME), with a scratch folder for the files that nodes point at.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/commands/dispatcher.hpp"

namespace quillory::app::testing {

using Json = nlohmann::json;

// The whole content of a file, as bytes.
inline std::string read_all(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Everything below `folder`, as relative paths, sorted.
inline std::vector<std::string> tree(const std::filesystem::path& folder) {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        found.push_back(std::filesystem::relative(entry.path(), folder).string());
    }
    std::ranges::sort(found);
    return found;
}

// The names in `folder`, sorted.
inline std::vector<std::string> names_in(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::ranges::sort(names);
    return names;
}

// The exit code of a process killed part-way by run_in_child.
inline constexpr int kStoppedPartWay = 42;

// Runs `body` in a child process and answers the child's exit code: 0 when `body` returned, or the
// code it ended with. `body` stops the child as a kill would with _exit(kStoppedPartWay): nothing
// is unwound and no file is closed in order.
inline int run_in_child(const std::function<void()>& body) {
    const pid_t child = ::fork();
    if (child == 0) {
        body();
        ::_exit(0);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Stands in for the host: records the exit codes asked for.
class RecordingExit : public ExitRequester {
public:
    void request_exit(int code) override { codes.push_back(code); }
    std::vector<int> codes;
};

class CommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "quillory-app-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        std::filesystem::create_directories(root_ / "files");
        if (const char* previous = getenv("XDG_DATA_HOME")) {
            previous_data_home_ = previous;
        }
        setenv("XDG_DATA_HOME", (root_ / "data-home").c_str(), 1);
    }

    void TearDown() override {
        if (previous_data_home_) {
            setenv("XDG_DATA_HOME", previous_data_home_->c_str(), 1);
        } else {
            unsetenv("XDG_DATA_HOME");
        }
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }

    DispatchResult invoke(std::string_view command, const Json& args = Json::object()) {
        return dispatch(command, args, exit_);
    }

    // The parsed result of a command that must succeed.
    Json ok(std::string_view command, const Json& args = Json::object()) {
        DispatchResult result = invoke(command, args);
        EXPECT_EQ(result.status, DispatchStatus::Ok) << command << ": " << result.text;
        return result.status == DispatchStatus::Ok ? Json::parse(result.text) : Json();
    }

    // The message of a command that must fail.
    std::string error(std::string_view command, const Json& args = Json::object()) {
        DispatchResult result = invoke(command, args);
        EXPECT_EQ(result.status, DispatchStatus::Error) << command << ": " << result.text;
        return result.text;
    }

    std::filesystem::path data_folder() const { return root_ / "data-home" / "Quillory" / "Quillory" / "data"; }
    std::filesystem::path files() const { return root_ / "files"; }

    // Writes a file under the scratch folder and returns its path.
    std::string write_file(const std::string& name, const std::string& content) const {
        const auto path = files() / name;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << content;
        return path.string();
    }

    std::int64_t create_project(const std::string& name = "Case") {
        return ok("create_project", {{"payload", {{"name", name}}}})["id"].get<std::int64_t>();
    }

    // Adds one node per path and returns the new records.
    Json add_nodes(std::int64_t project_id, const std::vector<std::string>& paths) {
        Json nodes = Json::array();
        for (const std::string& path : paths) {
            nodes.push_back({{"path", path}, {"posX", 0}, {"posY", 0}});
        }
        return ok("add_nodes", {{"payload", {{"projectId", project_id}, {"nodes", nodes}}}});
    }

    RecordingExit exit_;

private:
    std::filesystem::path root_;
    std::optional<std::string> previous_data_home_;
};

}  // namespace quillory::app::testing
