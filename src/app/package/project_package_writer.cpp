#include "app/package/project_package_writer.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <functional>
#include <memory>
#include <system_error>
#include <vector>

#include "app/package/atomic_file_replacement.hpp"
#include "app/json/indented_json_file_writer.hpp"
#include "app/package/project_bundle_parts.hpp"
#include "app/testing/pause_point.hpp"
#include "db/clock.hpp"

namespace quillory::app {

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kReadBlock = std::size_t{1} << 20;

std::string failure_text(const fs::path& path, int error) {
    return "failed to write " + path.string() + ": " + std::generic_category().message(error);
}

// Streams regular files into the package as Base64, one block at a time.
class FileContentStreamer {
public:
    FileContentStreamer() : block_(std::make_unique_for_overwrite<std::uint8_t[]>(kReadBlock)) {}

    // Writes the Base64 string of the file at `path`, or nothing and false when it cannot be opened as
    // a regular file (a pipe or device could block or never end). A read that fails once the string
    // has begun cannot be taken back: it is kept in read_error() and ends the export.
    bool write(IndentedJsonFileWriter& w, const std::string& path, const std::function<void(std::size_t)>& on_read) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0) return false;
        struct stat info{};
        if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
            ::close(fd);
            return false;
        }
        w.begin_base64();
        for (;;) {
            const ssize_t count = ::read(fd, block_.get(), kReadBlock);
            if (count < 0) {
                if (errno == EINTR) continue;
                if (read_error_.empty()) {
                    read_error_ = "failed to read " + path + ": " + std::generic_category().message(errno);
                }
                break;
            }
            if (count == 0) break;
            w.base64_bytes(std::span<const std::uint8_t>(block_.get(), static_cast<std::size_t>(count)));
            on_read(static_cast<std::size_t>(count));
        }
        w.end_base64();
        ::close(fd);
        return true;
    }

    const std::string& read_error() const { return read_error_; }

private:
    std::unique_ptr<std::uint8_t[]> block_;
    std::string read_error_;
};

// The name a card shows: its display name, else its file name.
std::string card_name(const db::Node& node) {
    return node.displayName && !node.displayName->empty() ? *node.displayName : node.fileName;
}

// The work of the export in units of progress: the bytes of the files examined, and one for each
// entry, so that empty files and folders count too.
std::size_t work_units(const bundle_parts::ProjectRecords& records) {
    std::size_t units = 0;
    for (std::size_t i = 0; i < records.nodes.size(); ++i) {
        if (!bundle_parts::has_file_entry(records.nodes[i])) continue;
        const auto& facts = records.facts[i];
        units += 1 + (facts && facts->is_regular ? static_cast<std::size_t>(facts->size) : 0);
    }
    return units;
}

}  // namespace

std::expected<WrittenPackage, std::string> write_project_package(std::int64_t project_id,
                                                                 const BundleSwitches& switches,
                                                                 const fs::path& target,
                                                                 const PackageProgress& progress) {
    if (target.native().find('\0') != std::string::npos || !target.has_filename()) {
        return std::unexpected("failed to write " + target.string() + ": not a file path");
    }
    auto records = bundle_parts::read_project_records(project_id);
    if (!records) return std::unexpected(std::move(records.error()));
    const auto& nodes = records->nodes;
    const auto& facts = records->facts;

    AtomicFileReplacement temporary(target);
    if (temporary.error() != 0) return std::unexpected(failure_text(target, temporary.error()));

    IndentedJsonFileWriter w(temporary.fd());
    w.begin_object();
    w.field("version", std::int64_t{1});
    w.key("exportedAt");
    // The time is known only once every file has been read; a value of the same width goes here now
    // and is written over at the end.
    w.flush();
    const off_t exported_at_offset = ::lseek(temporary.fd(), 0, SEEK_CUR);
    const std::string placeholder = std::to_string(db::now_ms());
    w.integer(std::stoll(placeholder));
    bundle_parts::write_records(w, *records, switches);
    w.key("files");
    w.begin_array();
    FileContentStreamer streamer;
    // Files may have grown since they were examined: progress never passes the whole before the end.
    const std::size_t total = work_units(*records);
    std::size_t done = 0;
    const auto advance = [&](std::size_t units) {
        done += units;
        if (progress) progress(std::min(done, total > 0 ? total - 1 : 0), total);
    };
    WrittenPackage written;
    for (std::size_t i = 0; i < nodes.size() && streamer.read_error().empty() && w.error() == 0; ++i) {
        if (!bundle_parts::has_file_entry(nodes[i])) continue;
        pause_point("package-export-file");  // the n-th: n - 1 files written into the unnamed package
        const std::string& path = nodes[i].filePath;
        const bool left_out = bundle_parts::write_file_entry(w, nodes[i], facts[i], [&](IndentedJsonFileWriter& out) {
            return streamer.write(out, path, advance);
        });
        if (left_out && ++written.unreadable_files <= kNamedUnreadableFiles) {
            written.first_unreadable_names.push_back(card_name(nodes[i]));
        }
        advance(1);
    }
    w.end_array();
    w.end_object();
    w.flush();

    if (!streamer.read_error().empty()) return std::unexpected(streamer.read_error());
    if (w.error() != 0) return std::unexpected(failure_text(target, w.error()));
    const std::string finished = std::to_string(db::now_ms());
    if (finished.size() == placeholder.size() &&
        ::pwrite(temporary.fd(), finished.data(), finished.size(), exported_at_offset) !=
            static_cast<ssize_t>(finished.size())) {
        return std::unexpected(failure_text(target, errno));
    }
    if (const int error = temporary.replace_target(); error != 0) return std::unexpected(failure_text(target, error));
    if (progress) progress(total, total);
    return written;
}

}  // namespace quillory::app
