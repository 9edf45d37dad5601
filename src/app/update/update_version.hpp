// Semantic versions of releases: reading them and telling which of two is newer.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillory::app {

struct SemanticVersion {
    std::uint64_t major = 0;
    std::uint64_t minor = 0;
    std::uint64_t patch = 0;
    std::vector<std::string> prerelease;  // the dot-separated identifiers after "-"
};

// "MAJOR.MINOR.PATCH", optionally with "-prerelease" and "+build"; one leading "v" is allowed.
// Nothing when the text is no semantic version.
std::optional<SemanticVersion> parse_semantic_version(std::string_view text);

// Negative, zero or positive as `a` orders before, with or after `b` by semantic-version precedence
// (build metadata does not count).
int compare_versions(const SemanticVersion& a, const SemanticVersion& b);

// True when `candidate` reads as a version newer than `current`; false when either does not read.
bool is_newer_version(std::string_view candidate, std::string_view current);

}  // namespace quillory::app
