// Release packages and signatures made in the tests: files are signed with `minisign` and the
// throwaway key pair under tests/fixtures/updater, packages are packed with `tar`.
#pragma once

#include <gtest/gtest.h>
#include <sodium.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace quillory::app::testing {

namespace fs = std::filesystem;

inline fs::path fixture_folder() { return fs::path(__FILE__).parent_path() / "../../fixtures/updater"; }

inline std::string read_text(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void write_text(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

inline std::string to_base64(const std::string& bytes) {
    std::string text(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(text.data(), text.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                      sodium_base64_VARIANT_ORIGINAL);
    text.pop_back();  // the terminating NUL
    return text;
}

// Single quotes around `text` for the shell.
inline std::string quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

inline void run_or_fail(const std::string& command) {
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

// The Base64 of the fixture's public-key file, as the program carries it.
inline std::string fixture_public_key() { return read_text(fixture_folder() / "test-key.pub.base64"); }

// A temporary folder removed at the end of the test.
class TemporaryFolder {
public:
    TemporaryFolder() {
        std::string pattern = (fs::temp_directory_path() / "quillory-updater-XXXXXX").string();
        path_ = mkdtemp(pattern.data());
    }
    ~TemporaryFolder() {
        std::error_code ignored;
        fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(path_, ignored);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// The release document's `signature` for `file`: the Base64 of the signature text `minisign` writes.
// `secret_key` defaults to the fixture's; `legacy` signs the file itself in place of its hash.
inline std::string sign_file(const fs::path& file, const std::string& trusted_comment,
                             const fs::path& secret_key = fixture_folder() / "test-key.sec", bool legacy = false) {
    const auto signature = file.string() + ".minisig";
    std::error_code ignored;
    fs::remove(signature, ignored);
    run_or_fail("minisign -S -q " + std::string(legacy ? "-l " : "") + "-s " + quoted(secret_key.string()) + " -m " +
                quoted(file.string()) + " -x " + quoted(signature) + " -t " + quoted(trusted_comment) + " </dev/null");
    return to_base64(read_text(signature));
}

// A new key pair in `folder`; gives the secret key's path.
inline fs::path new_key_pair(const fs::path& folder) {
    run_or_fail("minisign -G -W -q -p " + quoted((folder / "other.pub").string()) + " -s " +
                quoted((folder / "other.sec").string()) + " </dev/null >/dev/null");
    return folder / "other.sec";
}

// Packs the files under `stage` into `archive` (.tar.gz), entries relative to `stage`.
inline void pack(const fs::path& stage, const fs::path& archive, const std::string& extra_options = "") {
    run_or_fail("tar -czf " + quoted(archive.string()) + " " + extra_options + " -C " + quoted(stage.string()) + " .");
}

}  // namespace quillory::app::testing
