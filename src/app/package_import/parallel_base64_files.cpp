#include "app/package_import/parallel_base64_files.hpp"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <expected>
#include <system_error>

#include "app/package_import/base64_stream.hpp"
#include "app/package_import/project_package_reader.hpp"

namespace quillory::app {

namespace {

// Characters of a chunk: a multiple of four, large enough that handing it over costs little beside
// decoding it, small enough that the chunks waiting stay a few MiB.
constexpr std::size_t kChunk = std::size_t{1} << 20;

}  // namespace

struct ParallelBase64Files::Text {
    int fd = -1;
    std::string path;
    Close close;
    // Chunks not yet written, and one more while the text is still being read.
    std::atomic<std::size_t> open_parts = 1;
};

ParallelBase64Files::ParallelBase64Files(unsigned threads) {
    for (unsigned i = 0; i < std::max(threads, 1u); ++i) threads_.emplace_back([this] { work(); });
}

ParallelBase64Files::~ParallelBase64Files() {
    finish();
    // A text left unended: its file is closed all the same.
    if (text_) done_with(text_);
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    for (auto& thread : threads_) thread.join();
}

bool ParallelBase64Files::failed() {
    std::lock_guard lock(mutex_);
    return !failure_.empty();
}

void ParallelBase64Files::fail(std::string message) {
    std::lock_guard lock(mutex_);
    if (failure_.empty()) failure_ = std::move(message);
}

bool ParallelBase64Files::begin(int fd, std::string path, Close close) {
    if (text_) done_with(text_);  // a text left unended: its file is closed all the same
    text_ = std::make_shared<Text>();
    text_->fd = fd;
    text_->path = std::move(path);
    text_->close = std::move(close);
    chunk_.clear();
    offset_ = 0;
    return !failed();
}

bool ParallelBase64Files::feed(std::string_view piece) {
    while (!piece.empty()) {
        const std::size_t taken = std::min(piece.size(), kChunk - chunk_.size());
        chunk_.append(piece.substr(0, taken));
        piece.remove_prefix(taken);
        // A full chunk goes only once more text follows it: only the text's end may carry padding.
        if (chunk_.size() == kChunk && !piece.empty()) submit(false);
    }
    return !failed();
}

bool ParallelBase64Files::end() {
    submit(true);
    done_with(text_);
    text_.reset();
    return !failed();
}

void ParallelBase64Files::submit(bool last) {
    Chunk chunk{text_, std::move(chunk_), offset_, last};
    chunk_ = std::string();
    chunk_.reserve(kChunk);
    offset_ += chunk.base64.size() / 4 * 3;
    ++text_->open_parts;
    std::unique_lock lock(mutex_);
    // A bounded queue: the reader waits rather than holding the package in memory.
    changed_.wait(lock, [this] { return queue_.size() < 2 * threads_.size(); });
    queue_.push_back(std::move(chunk));
    ++busy_;
    lock.unlock();
    changed_.notify_all();
}

void ParallelBase64Files::work() {
    Base64Stream decoder;
    for (;;) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        if (queue_.empty()) return;
        Chunk chunk = std::move(queue_.front());
        queue_.pop_front();
        const bool skip = !failure_.empty();
        lock.unlock();
        changed_.notify_all();
        if (!skip) decode(chunk, decoder);
        done_with(chunk.text);
        chunk = Chunk();
        lock.lock();
        --busy_;
        lock.unlock();
        changed_.notify_all();
    }
}

void ParallelBase64Files::decode(Chunk& chunk, Base64Stream& decoder) {
    // Padding inside the text is not strict; Base64Stream would take it as the end of a text.
    if (!chunk.last && chunk.base64.ends_with('=')) {
        fail(std::string(kInvalidPackage));
        return;
    }
    std::uint64_t at = chunk.offset;
    std::string write_failure;
    const Base64Stream::Sink write = [&](std::span<const std::uint8_t> bytes) {
        while (!bytes.empty()) {
            const ssize_t written = ::pwrite(chunk.text->fd, bytes.data(), bytes.size(), static_cast<off_t>(at));
            if (written < 0 && errno == EINTR) continue;
            if (written < 0) {
                write_failure = "failed to write " + chunk.text->path + ": " + std::generic_category().message(errno);
                return false;
            }
            bytes = bytes.subspan(static_cast<std::size_t>(written));
            at += static_cast<std::uint64_t>(written);
        }
        return true;
    };
    decoder.reset();
    const bool decoded = decoder.feed(chunk.base64, write) && decoder.finish(write);
    if (!write_failure.empty()) {
        fail(std::move(write_failure));
    } else if (!decoded) {
        fail(std::string(kInvalidPackage));  // checked before: the package changed since
    }
}

void ParallelBase64Files::done_with(const std::shared_ptr<Text>& text) {
    if (--text->open_parts != 0) return;
    if (auto closed = text->close(); !closed) fail(closed.error());
}

std::string ParallelBase64Files::finish() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return busy_ == 0; });
    return failure_;
}

}  // namespace quillory::app
