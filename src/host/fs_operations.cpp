/*
 * Turns a named file command and its JSON arguments into work on the disk, and answers with
 * ready-made JSON text or with a message saying what failed. Each run parses the path first and
 * then picks the command through a chain of comparisons. File reads hold the whole content in
 * memory before encoding it, while writes go through the confined-path helpers. Nothing is kept
 * between calls. Parsing the path is offered separately, so that a caller can check it against the
 * grants before handing over the same arguments.
 */
#include "host/fs_operations.hpp"

#include <sodium.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <system_error>
#include <utility>
#include <vector>

#include <glib.h>

#include "app/json/json_writer.hpp"
#include "app/package_import/confined_paths.hpp"
#include "host/extension_args.hpp"

namespace quillory::host {
using app::make_folders_within;
using app::write_file_within;
namespace {

namespace fs = std::filesystem;
using Answer = std::expected<std::string, std::string>;

// With "open", /a/b and the system's reason this gives "failed to open /a/b: No such file or
// directory".
std::string failure(std::string_view what, const fs::path& path, std::string_view reason) {
    return "failed to " + std::string(what) + " " + path.string() + ": " + std::string(reason);
}

std::expected<std::string, std::string> read_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::unexpected(failure("open", path, std::generic_category().message(errno)));
    // Read in large blocks into room reserved for the file's size (a package file may be hundreds of
    // megabytes); a file that grows meanwhile is still read to its end.
    constexpr std::size_t kBlock = std::size_t{1} << 20;
    std::string bytes;
    std::error_code size_error;
    // The spare block matters because each read asks for a full block, even at the end. A file of
    // 2.5 MiB reserves 3.5 MiB, and its third read needs room for 3 MiB, so nothing is moved. If
    // the size is unknown the string simply grows as it goes.
    if (const auto size = fs::file_size(path, size_error); !size_error) bytes.reserve(size + kBlock);
    for (;;) {
        const auto held = bytes.size();
        std::streamsize got = 0;
        // The callback returns the length to keep, so a short read leaves no padding behind, and
        // the new room is not filled with zeros first.
        bytes.resize_and_overwrite(held + kBlock, [&](char* data, std::size_t) {
            got = in.rdbuf()->sgetn(data + held, static_cast<std::streamsize>(kBlock));
            return held + static_cast<std::size_t>(got);
        });
        // A short read means the end. A file of exactly 1 MiB takes a second round that gets 0
        // bytes.
        if (got < static_cast<std::streamsize>(kBlock)) break;
    }
    if (in.bad()) return std::unexpected(failure("read", path, "read error"));
    return bytes;
}

// The last name is written without following a symbolic link: a link inside a granted folder may
// lead anywhere, and one that leads nowhere yet passes the grant check as the name itself. The
// folders above it are those the grant check resolved.
Answer write_bytes(const fs::path& path, std::string_view bytes, bool append) {
    const fs::path folder = path.parent_path();
    if (auto written = write_file_within(folder, folder / path.filename(), bytes, append); !written) {
        return std::unexpected(std::move(written.error()));
    }
    // Success without a value is the JSON text null, not an empty string, since callers expect
    // JSON.
    return "null";
}

// A string under "base64" wins over "data"; when "base64" is absent or not a string, the array is
// tried.
std::expected<std::string, std::string> bytes_argument(std::string_view command, const nlohmann::json& args) {
    if (const auto it = args.find("base64"); it != args.end() && it->is_string()) {
        const auto& text = it->get_ref<const std::string&>();
        // Enough for the decoded bytes: 8 characters decode to at most 6 and get room for 9. The
        // real length is set after decoding.
        std::string bytes(text.size() / 4 * 3 + 3, '\0');
        std::size_t length = 0;
        // No characters are given to ignore, so a line break in the text is an error. With no end
        // pointer either, the whole text must decode, not just a valid beginning.
        if (sodium_base642bin(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size(), text.data(), text.size(),
                              nullptr, &length, nullptr, sodium_base64_VARIANT_ORIGINAL) != 0) {
            return std::unexpected(invalid_args_message("base64", command, "not standard Base64"));
        }
        bytes.resize(length);
        return bytes;
    }
    const auto it = args.find("data");
    if (it == args.end() || !it->is_array()) {
        return std::unexpected(invalid_args_message("data", command, "expected an array of bytes"));
    }
    std::string bytes;
    bytes.reserve(it->size());
    for (const auto& value : *it) {
        // The type is tested first because get would throw on a string. Both 0 and 255 pass; one
        // bad element refuses the whole array.
        if (!value.is_number_integer() || value.get<long long>() < 0 || value.get<long long>() > 255) {
            return std::unexpected(invalid_args_message("data", command, "expected an array of bytes"));
        }
        bytes.push_back(static_cast<char>(value.get<int>()));
    }
    return bytes;
}

// The length is passed explicitly, and GLib then counts a zero byte as invalid, so a file
// containing one is refused as text.
Answer text_answer(const std::string& text) {
    if (!g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) {
        return std::unexpected(std::string("the file is not valid UTF-8 text"));
    }
    // Written by hand: a package file of hundreds of megabytes is escaped many times faster so.
    std::string json;
    // Two bytes are for the quotes and a sixteenth is spare for escapes: 1600 bytes of text
    // reserve 1702. Text with more escapes still works, at the cost of growing the string.
    json.reserve(text.size() + text.size() / 16 + 2);
    json.push_back('"');
    app::append_escaped(json, text);
    json.push_back('"');
    return json;
}

// Entries come in the order the file system gives them, unsorted. An error on the way discards the
// partial list and returns a message.
Answer read_dir(const fs::path& path) {
    std::error_code error;
    auto entries = nlohmann::json::array();
    for (fs::directory_iterator it(path, error), end; !error && it != end; it.increment(error)) {
        // This describes the link itself, not its target: a link to a folder has isSymlink true
        // and isDirectory false.
        const auto status = it->symlink_status(error);
        entries.push_back({{"name", it->path().filename().string()},
                           {"isDirectory", fs::is_directory(status)},
                           {"isFile", fs::is_regular_file(status)},
                           {"isSymlink", fs::is_symlink(status)}});
    }
    if (error) return std::unexpected(failure("read folder", path, error.message()));
    // File names need not be UTF-8, and a plain dump would throw on such a name. Bad bytes become
    // replacement characters, so that name no longer matches the one on disk.
    return entries.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

std::expected<fs::path, std::string> fs_path_argument(std::string_view command, const nlohmann::json& args) {
    auto text = required_string(args, "path", command);
    if (!text) return std::unexpected(text.error());
    // file:// URLs are accepted as the paths they name.
    if (text->starts_with("file://")) {
        gchar* path = g_filename_from_uri(text->c_str(), nullptr, nullptr);
        if (path == nullptr) return std::unexpected(invalid_args_message("path", command, "not a local file URL"));
        fs::path result(path);
        g_free(path);
        return result;
    }
    return fs::path(*text);
}

// Keep this list in step with the branches of run_fs_command. A name listed here without a branch
// there would yield nothing, and the extension dereferences that result.
bool is_fs_command(std::string_view command) {
    constexpr std::string_view kCommands[] = {"exists",         "mkdir",          "read_dir",
                                              "read_file",      "read_text_file", "read_text_file_lines",
                                              "write_text_file", "write_file"};
    return std::ranges::find(kCommands, command) != std::end(kCommands);
}

// The outer optional tells an unknown command from a known one that failed; the inner value
// carries the answer or the message.
std::optional<Answer> run_fs_command(std::string_view command, const nlohmann::json& args) {
    if (!is_fs_command(command)) return std::nullopt;
    const auto path = fs_path_argument(command, args);
    if (!path) return Answer(std::unexpected(path.error()));
    const auto& options = options_of(args);
    std::error_code error;
    // The error is dropped on purpose of the answer: a path that cannot be examined counts as
    // absent, and so does a link whose target is missing.
    if (command == "exists") return Answer(fs::exists(*path, error) ? "true" : "false");
    // With the option "within", the target must lie below that folder and is reached without
    // following any symbolic link below it.
    const auto within = optional_string(options, "within");
    if (command == "mkdir") {
        if (within) {
            if (auto made = make_folders_within(*within, *path); !made) return Answer(std::unexpected(made.error()));
            return Answer("null");
        }
        if (optional_bool(options, "recursive", false)) {
            fs::create_directories(*path, error);
        } else {
            fs::create_directory(*path, error);
            // An existing folder counts as success, but a file already holding the name must not,
            // so that case ends as a "file exists" error.
            if (!error && !fs::is_directory(*path)) error = std::make_error_code(std::errc::file_exists);
        }
        if (error) return Answer(std::unexpected(failure("create folder", *path, error.message())));
        return Answer("null");
    }
    if (command == "read_dir") return read_dir(*path);
    if (command == "read_file") {
        auto bytes = read_bytes(*path);
        if (!bytes) return Answer(std::unexpected(bytes.error()));
        std::string json = "[";
        // Read as unsigned so that a byte such as 0xC8 is written as 200, not -56.
        for (unsigned char byte : *bytes) {
            json += std::to_string(byte);
            json += ',';
        }
        // Drops the last comma: "[72,105," becomes "[72,105". An empty file has just the bracket,
        // which must stay to give "[]".
        if (json.size() > 1) json.pop_back();
        return Answer(json + "]");
    }
    if (command == "read_text_file" || command == "read_text_file_lines") {
        auto bytes = read_bytes(*path);
        if (!bytes) return Answer(std::unexpected(bytes.error()));
        if (command == "read_text_file") return text_answer(*bytes);
        // Invalid text goes to text_answer for its error message. It also must not reach dump
        // below, which throws on bad UTF-8.
        if (!g_utf8_validate(bytes->data(), static_cast<gssize>(bytes->size()), nullptr)) return text_answer(*bytes);
        auto lines = nlohmann::json::array();
        std::string_view rest(*bytes);
        // Splits at line feeds and drops one carriage return before each: "a\r\nb\n" gives
        // ["a","b"]. A final line feed adds no empty line, but "a\n\n" gives ["a",""], and an
        // empty file gives [].
        while (!rest.empty()) {
            const auto end = rest.find('\n');
            auto line = rest.substr(0, end);
            if (line.ends_with('\r')) line.remove_suffix(1);
            lines.push_back(std::string(line));
            rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
        }
        return Answer(lines.dump());
    }
    if (command == "write_text_file") {
        const auto contents = required_string_view(args, "contents", command);
        if (!contents) return Answer(std::unexpected(contents.error()));
        return write_bytes(*path, *contents, optional_bool(options, "append", false));
    }
    if (command == "write_file") {
        // Decoded before either way of writing, so malformed bytes leave the disk untouched.
        const auto bytes = bytes_argument(command, args);
        if (!bytes) return Answer(std::unexpected(bytes.error()));
        if (within) {
            auto written = write_file_within(*within, *path, *bytes, optional_bool(options, "append", false));
            if (!written) return Answer(std::unexpected(written.error()));
            return Answer("null");
        }
        return write_bytes(*path, *bytes, optional_bool(options, "append", false));
    }
    return std::nullopt;
}

}  // namespace quillory::host
