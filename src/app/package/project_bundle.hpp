// The project package: one project with its cards, arrows and the contents of the files they link.
#pragma once

#include <cstdint>
#include <expected>
#include <string>

namespace quillory::app {

// Which optional texts go into the package.
struct BundleSwitches {
    bool includeLabels = true;
    bool includeTags = true;
    bool includeNotes = true;
};

// Finished JSON text, answered as it is.
struct JsonText {
    std::string text;
};

// The package as compact JSON text. Every linked file is read whole and written as Base64 straight
// into the text; a file that cannot be examined or read is recorded in its entry and never fails the
// export. "Project not found" when no project has the id.
std::expected<JsonText, std::string> export_project_bundle(std::int64_t project_id, const BundleSwitches& switches);

}  // namespace quillory::app
