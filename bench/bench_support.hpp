// Shared by the benchmark programs: ending a run that cannot go on, and its temporary folder.
#pragma once

#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace quillory::bench {

// Ends the benchmark program with the message; figures from a half-prepared run would mislead.
[[noreturn]] inline void fail(const char* program, const std::string& message) {
    std::fprintf(stderr, "%s: %s\n", program, message.c_str());
    std::exit(1);
}

// Makes a fresh folder "quillory-<name>-XXXXXX" in the system's temporary folder.
inline std::filesystem::path make_temporary_folder(const char* name) {
    std::string pattern =
        (std::filesystem::temp_directory_path() / (std::string("quillory-") + name + "-XXXXXX")).string();
    if (mkdtemp(pattern.data()) == nullptr) fail(name, "cannot make a temporary folder");
    return pattern;
}

}  // namespace quillory::bench
