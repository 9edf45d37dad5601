// The path extension: well-known folders and POSIX path operations.
#include <glib.h>

#include <array>
#include <filesystem>
#include <utility>

#include "host/extension_args.hpp"
#include "host/extensions.hpp"

namespace quillory::host {
namespace {

namespace fs = std::filesystem;
using Answer = std::expected<std::string, std::string>;

// A file name on Linux may hold bytes that are not UTF-8, and dump throws on those by default. The
// replace handler writes U+FFFD for them, so the answer is still JSON text.
std::string json_text(const std::string& text) {
    return nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// The folder the system names for `directory`, or nothing when it has none.
std::expected<std::optional<std::string>, std::string> well_known_folder(std::string_view directory) {
    static constexpr std::array<std::pair<std::string_view, GUserDirectory>, 6> kSpecial{{
        {"download", G_USER_DIRECTORY_DOWNLOAD},
        {"document", G_USER_DIRECTORY_DOCUMENTS},
        {"desktop", G_USER_DIRECTORY_DESKTOP},
        {"picture", G_USER_DIRECTORY_PICTURES},
        {"video", G_USER_DIRECTORY_VIDEOS},
        {"audio", G_USER_DIRECTORY_MUSIC},
    }};
    if (directory == "home") return std::optional<std::string>(g_get_home_dir());
    if (directory == "temp") return std::optional<std::string>(g_get_tmp_dir());
    for (const auto& [name, kind] : kSpecial) {
        if (name != directory) continue;
        // GLib returns null for a folder the user has not set up. That is no error: the name is
        // known, so the caller answers null instead of rejecting.
        const char* folder = g_get_user_special_dir(kind);
        return folder != nullptr ? std::optional<std::string>(folder) : std::nullopt;
    }
    return std::unexpected("unknown directory " + std::string(directory));
}

// One entry that is not a string refuses the whole list. An empty list passes: join then gives "."
// and resolve the current folder.
std::expected<std::vector<std::string>, std::string> paths_argument(const nlohmann::json& args, std::string_view command) {
    const auto it = args.find("paths");
    if (it == args.end() || !it->is_array()) return std::unexpected(invalid_args_message("paths", command, "expected a list of paths"));
    std::vector<std::string> paths;
    for (const auto& part : *it) {
        if (!part.is_string()) return std::unexpected(invalid_args_message("paths", command, "expected a list of paths"));
        paths.push_back(part.get<std::string>());
    }
    return paths;
}

// Works on the text alone, so no symbolic link is followed and the path need not exist.
// "/a/b/../c/" becomes "/a/c/" and then loses its last slash; the size check keeps "/" whole, and
// an empty path becomes ".".
std::string normalize(const fs::path& path) {
    auto normal = path.lexically_normal().string();
    if (normal.size() > 1 && normal.ends_with('/')) normal.pop_back();
    return normal.empty() ? "." : normal;
}

// The two layers mean different things: an empty optional says the command is unknown here, while
// an Answer inside it holds either the JSON text or the message to reject with.
std::optional<Answer> run_path_command(std::string_view command, const nlohmann::json& args) {
    if (command == "join" || command == "resolve") {
        const auto paths = paths_argument(args, command);
        if (!paths) return Answer(std::unexpected(paths.error()));
        fs::path joined = command == "resolve" ? fs::current_path() : fs::path();
        // An absolute part replaces everything before it, so resolve with "a", "/b" and "c" gives
        // "/b/c".
        for (const auto& part : *paths) joined /= part;
        return Answer(json_text(normalize(joined)));
    }
    if (command == "resolve_directory") {
        const auto directory = required_string(args, "directory", command);
        if (!directory) return Answer(std::unexpected(directory.error()));
        const auto folder = well_known_folder(*directory);
        if (!folder) return Answer(std::unexpected(invalid_args_message("directory", command, folder.error())));
        if (!*folder) return Answer("null");
        const auto path = optional_string(args, "path");
        return Answer(json_text(normalize(path ? fs::path(**folder) / *path : fs::path(**folder))));
    }
    const auto text = required_string(args, "path", command);
    if (!text) return Answer(std::unexpected(text.error()));
    const fs::path path(*text);
    // Normalizing first keeps a trailing slash from counting as a part: "/a/b/" gives "/a". A bare
    // "a" has an empty parent, which the outer normalize turns into ".". The root has no relative
    // part and comes back as it is.
    if (command == "dirname") return Answer(json_text(path.has_relative_path() ? normalize(fs::path(normalize(path)).parent_path()) : path.string()));
    if (command == "basename") {
        auto name = fs::path(normalize(path)).filename().string();
        // "notes.txt" with the ext ".txt" gives "notes", but a file named just ".txt" keeps its
        // name, so the suffix never uses up the whole name.
        if (const auto ext = optional_string(args, "ext"); ext && name.ends_with(*ext) && name != *ext) {
            name.resize(name.size() - ext->size());
        }
        return Answer(json_text(name));
    }
    if (command == "extname") {
        // Just the last suffix counts, and without its dot: "a.tar.gz" gives "gz". A leading dot
        // starts no extension, so ".profile" gives an empty string.
        const auto extension = fs::path(normalize(path)).extension().string();
        return Answer(json_text(extension.empty() ? extension : extension.substr(1)));
    }
    if (command == "is_absolute") return Answer(path.is_absolute() ? "true" : "false");
    if (command == "normalize") return Answer(json_text(normalize(path)));
    return std::nullopt;
}

// Keeps no state and settles the reply before call returns true. When it returns false the reply
// is untouched, so the caller can still answer it.
class PathExtension final : public Extension {
public:
    std::string_view id() const override { return "path"; }

    bool call(Host&, std::string_view command, const nlohmann::json& args, Reply& reply) override {
        auto answer = run_path_command(command, args);
        if (!answer) return false;
        if (*answer) {
            reply.resolve(**answer);
        } else {
            reply.reject(answer->error());
        }
        return true;
    }
};

}  // namespace

std::unique_ptr<Extension> make_path_extension() { return std::make_unique<PathExtension>(); }

}  // namespace quillory::host
