#include "app/owned_files/program_identity.hpp"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "app/owned_files/unique_fd.hpp"
#include "db/database.hpp"

namespace quillory::app {

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kIdentityBytes = 16;
constexpr std::size_t kIdentityLength = 2 * kIdentityBytes;

bool well_formed(std::string_view text) {
    return text.size() == kIdentityLength &&
           text.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

// What the kept file holds: the identity, an empty text when it is damaged, or an errno (ENOENT when
// there is none yet).
std::expected<std::string, int> read_kept(const fs::path& path) {
    UniqueFd file(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
    if (!file.valid()) return std::unexpected(errno);
    struct stat status {};
    if (::fstat(file.get(), &status) != 0) return std::unexpected(errno);
    if (!S_ISREG(status.st_mode)) return std::string();
    char text[kIdentityLength + 1];
    std::size_t length = 0;
    while (length < sizeof(text)) {
        const ssize_t count = ::read(file.get(), text + length, sizeof(text) - length);
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) return std::unexpected(errno);
        if (count == 0) break;
        length += static_cast<std::size_t>(count);
    }
    const std::string_view kept(text, length);
    return well_formed(kept) ? std::string(kept) : std::string();
}

std::expected<std::string, int> random_identity() {
    unsigned char bytes[kIdentityBytes];
    std::size_t filled = 0;
    while (filled < sizeof(bytes)) {
        const ssize_t count = ::getrandom(bytes + filled, sizeof(bytes) - filled, 0);
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) return std::unexpected(errno);
        filled += static_cast<std::size_t>(count);
    }
    constexpr std::string_view kDigits = "0123456789abcdef";
    std::string text;
    for (const unsigned char byte : bytes) {
        text.push_back(kDigits[byte >> 4]);
        text.push_back(kDigits[byte & 15]);
    }
    return text;
}

// Writes a new identity whole into a file of its own and only then gives it the kept name, so that no
// reader ever sees part of one: beside a damaged file it takes that file's place, else it is linked
// under the name, which fails when another process was first (whose identity then counts).
int keep_new_identity(const fs::path& path, bool replace_damaged) {
    auto identity = random_identity();
    if (!identity) return identity.error();
    std::string pending = path.string() + ".XXXXXX";
    UniqueFd file(::mkostemp(pending.data(), O_CLOEXEC));  // made with mode 0600
    if (!file.valid()) return errno;
    int error = 0;
    if (::write(file.get(), identity->data(), identity->size()) != static_cast<ssize_t>(identity->size()) ||
        ::fsync(file.get()) != 0) {
        error = errno != 0 ? errno : EIO;
    } else if (replace_damaged) {
        if (::rename(pending.c_str(), path.c_str()) != 0) error = errno;
    } else if (::link(pending.c_str(), path.c_str()) != 0 && errno != EEXIST) {
        error = errno;
    }
    ::unlink(pending.c_str());
    return error;
}

}  // namespace

std::expected<std::string, int> program_identity() {
    const auto folder = db::data_directory();
    if (!folder) return std::unexpected(ENOENT);
    std::error_code made;
    fs::create_directories(*folder, made);
    if (made) return std::unexpected(made.value());
    const fs::path path = *folder / kProgramIdentityFileName;
    for (int attempt = 0; attempt < 3; ++attempt) {
        auto kept = read_kept(path);
        if (kept && !kept->empty()) return kept;
        if (!kept && kept.error() != ENOENT) return std::unexpected(kept.error());
        if (const int error = keep_new_identity(path, kept.has_value()); error != 0) return std::unexpected(error);
    }
    return std::unexpected(EAGAIN);
}

}  // namespace quillory::app
