// Decoding the Base64 texts of a package into their files on several threads. Each text arrives in
// pieces and is cut into chunks of whole groups; a chunk's bytes have a known place in the file (three
// for every four characters before it), so any free thread decodes it and writes it there. A file is
// closed by the thread that finishes its last chunk, while the reader goes on with the next text.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "app/package_import/base64_stream.hpp"

namespace quillory::app {

class ParallelBase64Files {
public:
    // Closes a file once all of its bytes were written: its message when that failed.
    using Close = std::function<std::expected<void, std::string>()>;

    explicit ParallelBase64Files(unsigned threads);
    ~ParallelBase64Files();  // waits for the work handed over, then ends the threads
    ParallelBase64Files(const ParallelBase64Files&) = delete;
    ParallelBase64Files& operator=(const ParallelBase64Files&) = delete;

    // Starts the text of the open file `fd` (named `path` in messages); `close` runs after its last
    // byte, also when writing failed or the text was left unended. False once anything failed.
    bool begin(int fd, std::string path, Close close);
    // The next piece of the current text; false once anything failed.
    bool feed(std::string_view piece);
    // The text ended: its rest goes out with the padding it may carry. False once anything failed.
    bool end();
    // Waits until every file was written and closed; the first failure's message, or empty. A text
    // that is not strict Base64 fails with "Invalid project export".
    std::string finish();

private:
    struct Text;
    struct Chunk {
        std::shared_ptr<Text> text;
        std::string base64;
        std::uint64_t offset = 0;  // of its first byte in the file
        bool last = false;         // the end of the text: may carry padding, may be no multiple of four
    };

    void submit(bool last);
    void work();
    void decode(Chunk& chunk, Base64Stream& decoder);
    void done_with(const std::shared_ptr<Text>& text);
    void fail(std::string message);
    bool failed();

    std::shared_ptr<Text> text_;  // the text being read
    std::string chunk_;
    std::uint64_t offset_ = 0;

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Chunk> queue_;
    std::size_t busy_ = 0;  // chunks queued or being decoded
    bool stopping_ = false;
    std::string failure_;
    std::vector<std::thread> threads_;
};

}  // namespace quillory::app
