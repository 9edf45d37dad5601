/*
 * Runs two kinds of blocking libcurl GET: one gathers a small answer in memory, the other streams
 * a package into a new file. Both begin with new_request, which sets the rules they share, and
 * then add their own write callback and time bound before curl_easy_perform. The callbacks run
 * inside that call and note in a sink on the caller's stack why they stopped the transfer. Those
 * flags are read before libcurl's result code, which would only say that a write failed.
 */
#include "app/update/https_client.hpp"

#include <curl/curl.h>

#include <cstdio>
#include <memory>

#include "app/config/app_config.hpp"

namespace quillory::app {
namespace {

constexpr std::size_t kMaxDocumentBytes = 1 << 20;

using Easy = std::unique_ptr<CURL, decltype(&curl_easy_cleanup)>;
using Headers = std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)>;

// Gives a handle with the shared options set, or a null one when libcurl could not start; callers
// test for null before adding their own options.
Easy new_request(const std::string& url, const HttpsClientSettings& settings) {
    // The global setup runs once, on the first request, and its outcome is kept: if it failed,
    // every later request gets a null handle too.
    static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    Easy easy(initialised ? curl_easy_init() : nullptr, &curl_easy_cleanup);
    if (!easy) return easy;
    CURL* handle = easy.get();
    const std::string agent = std::string(app_identity().package_name) + "/" + std::string(app_identity().version);
    // libcurl copies string options, so neither the caller's url nor the local agent has to
    // outlive this function.
    curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
    // The first address and the redirect targets have separate protocol lists, so both are set. A
    // redirect to plain http ends as CURLE_UNSUPPORTED_PROTOCOL, which failure() has a sentence
    // for.
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(handle, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(handle, CURLOPT_USERAGENT, agent.c_str());
    // Without this libcurl may use signals to time out name lookups, which does not suit a program
    // with several threads.
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    // Whole seconds. Zero would not mean "no limit": libcurl then falls back to its own default of
    // 300 seconds.
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, static_cast<long>(settings.connect_timeout.count()));
    // A transfer slower than one byte a second for a minute is given up.
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, 60L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!settings.ca_file.empty()) curl_easy_setopt(handle, CURLOPT_CAINFO, settings.ca_file.c_str());
    return easy;
}

// A sentence for the user in place of the transfer library's own wording.
std::string failure(CURLcode code) {
    switch (code) {
    case CURLE_UNSUPPORTED_PROTOCOL:
        return "The address, or an address it was redirected to, does not use https";
    case CURLE_URL_MALFORMAT:
        return "The address is not a valid web address";
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return "The release host could not be found; check the internet connection";
    case CURLE_COULDNT_CONNECT:
        return "The release host could not be reached";
    // The connect timeout, the stall limit and the overall bound all end with this code;
    // https_download picks out the overall bound itself before it asks for this sentence.
    case CURLE_OPERATION_TIMEDOUT:
        return "The release host did not answer in time";
    case CURLE_TOO_MANY_REDIRECTS:
        return "The release host redirected too many times";
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CERTPROBLEM:
        return "The release host's identity could not be verified";
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_PARTIAL_FILE:
    case CURLE_GOT_NOTHING:
        return "The connection to the release host broke off";
    default:
        return "The connection to the release host failed";
    }
}

// "512 MiB" for whole mebibytes, else the bytes.
std::string size_text(std::uint64_t bytes) {
    constexpr std::uint64_t kMiB = 1 << 20;
    // Zero counts as whole and gives "0 MiB"; 1048577 leaves a remainder of 1 and gives "1048577
    // bytes".
    return bytes % kMiB == 0 ? std::to_string(bytes / kMiB) + " MiB" : std::to_string(bytes) + " bytes";
}

// "30 minutes" for whole minutes, else the seconds.
std::string duration_text(std::chrono::seconds duration) {
    const auto seconds = duration.count();
    // 60 gives "1 minute", 90 gives "90 seconds" and 0 gives "0 minutes".
    if (seconds % 60 == 0) return std::to_string(seconds / 60) + (seconds == 60 ? " minute" : " minutes");
    return std::to_string(seconds) + (seconds == 1 ? " second" : " seconds");
}

struct DocumentSink {
    std::string body;
    bool too_large = false;
};

// Write callback for documents. libcurl takes a return value other than the number of bytes
// offered as an order to abort, so 0 stops the transfer. The size is tested before the append: a
// body of exactly 1048576 bytes passes, and one byte more is refused.
size_t collect_document(char* data, size_t size, size_t count, void* user) {
    auto* sink = static_cast<DocumentSink*>(user);
    if (sink->body.size() + size * count > kMaxDocumentBytes) {
        sink->too_large = true;
        return 0;
    }
    sink->body.append(data, size * count);
    return size * count;
}

// State of one download, shared by write_file and https_download. The three pointers are borrowed
// and must stay valid until the transfer and the final start() are over.
struct FileSink {
    CURL* handle;
    std::FILE* file;
    const DownloadProgress* progress;
    std::uint64_t max_bytes;
    std::uint64_t received = 0;
    bool started = false;
    bool write_failed = false;
    bool too_large = false;

    // Announces the download once, however often it is called: from the first accepted piece, and
    // again after the transfer for a package that had none.
    void start() {
        if (started) return;
        started = true;
        // libcurl reports -1 when the server announced no length; that reaches the callback as
        // nullopt, not as a size.
        curl_off_t length = -1;
        curl_easy_getinfo(handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        if (progress->started) progress->started(length >= 0 ? std::optional<std::uint64_t>(length) : std::nullopt);
    }
};

size_t write_file(char* data, size_t size, size_t count, void* user) {
    auto* sink = static_cast<FileSink*>(user);
    long status = 0;
    curl_easy_getinfo(sink->handle, CURLINFO_RESPONSE_CODE, &status);
    // Claiming the bytes as taken lets the transfer end normally, so that https_download can
    // report the status instead of a write error.
    if (status < 200 || status > 299) return size * count;  // an error page is not the package
    sink->start();
    // Counted here: the transfer library enforces its own size limit only on an announced length.
    if (size * count > sink->max_bytes - sink->received) {
        sink->too_large = true;
        return 0;
    }
    // The test above keeps received at or below max_bytes, so its subtraction cannot wrap. With a
    // cap of 10 and 8 received, a piece of 2 passes and a piece of 3 stops the transfer.
    sink->received += size * count;
    if (std::fwrite(data, size, count, sink->file) != count) {
        sink->write_failed = true;
        return 0;
    }
    if (sink->progress->chunk) sink->progress->chunk(size * count);
    return size * count;
}

}  // namespace

// An answer with an error status such as 404 still counts as a success here; the caller has to
// look at the status.
std::expected<HttpAnswer, std::string> https_get_json(const std::string& url, const HttpsClientSettings& settings) {
    auto easy = new_request(url, settings);
    if (!easy) return std::unexpected(std::string("Cannot start an HTTP request"));
    // libcurl keeps only a pointer to this list, so it must live until the transfer is done.
    Headers headers(curl_slist_append(nullptr, "Accept: application/json"), &curl_slist_free_all);
    DocumentSink sink;
    curl_easy_setopt(easy.get(), CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(easy.get(), CURLOPT_WRITEFUNCTION, collect_document);
    curl_easy_setopt(easy.get(), CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(easy.get(), CURLOPT_TIMEOUT, 60L);
    const CURLcode code = curl_easy_perform(easy.get());
    if (sink.too_large) return std::unexpected(std::string("The release document is larger than 1 MiB"));
    if (code != CURLE_OK) return std::unexpected(failure(code));
    HttpAnswer answer;
    curl_easy_getinfo(easy.get(), CURLINFO_RESPONSE_CODE, &answer.status);
    answer.body = std::move(sink.body);
    return answer;
}

std::expected<void, std::string> https_download(const std::string& url, const std::filesystem::path& file,
                                                const DownloadProgress& progress,
                                                const HttpsClientSettings& settings) {
    auto easy = new_request(url, settings);
    if (!easy) return std::unexpected(std::string("Cannot start an HTTP request"));
    // The "x" mode refuses a file that already exists. A failure after this point leaves the file
    // in place, possibly incomplete, so a retry on the same path needs it removed first.
    std::unique_ptr<std::FILE, decltype(&std::fclose)> out(std::fopen(file.c_str(), "wbx"), &std::fclose);
    if (!out) return std::unexpected("Cannot write the download to " + file.string());
    FileSink sink{easy.get(), out.get(), &progress, settings.max_package_bytes};
    curl_easy_setopt(easy.get(), CURLOPT_WRITEFUNCTION, write_file);
    curl_easy_setopt(easy.get(), CURLOPT_WRITEDATA, &sink);
    // Refuses an announced length over the cap before the body arrives; write_file catches the
    // packages that announced none.
    curl_easy_setopt(easy.get(), CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(settings.max_package_bytes));
    curl_easy_setopt(easy.get(), CURLOPT_TIMEOUT_MS,
                     static_cast<long>(std::chrono::milliseconds(settings.max_download_time).count()));
    const auto began = std::chrono::steady_clock::now();
    const CURLcode code = curl_easy_perform(easy.get());
    if (sink.write_failed) return std::unexpected("Cannot write the download to " + file.string());
    if (sink.too_large || code == CURLE_FILESIZE_EXCEEDED) {
        return std::unexpected("The update package is larger than " + size_text(settings.max_package_bytes) +
                               "; it was not downloaded");
    }
    // The transfer library's clock starts after ours and may end a little early: a margin tells the
    // overall bound from the connect timeout and the stall limit, which end long before it.
    const auto elapsed = std::chrono::steady_clock::now() - began;
    // With a bound of 1800 seconds, a timeout after 1799.95 counts as the overall bound, while a
    // connect timeout after 30 falls through to the general message.
    if (code == CURLE_OPERATION_TIMEDOUT && elapsed + std::chrono::milliseconds(100) >= settings.max_download_time) {
        return std::unexpected("The download of the update took longer than " +
                               duration_text(settings.max_download_time) + "; it was stopped");
    }
    if (code != CURLE_OK) return std::unexpected("Download failed: " + failure(code));
    long status = 0;
    curl_easy_getinfo(easy.get(), CURLINFO_RESPONSE_CODE, &status);
    if (status < 200 || status > 299) return std::unexpected("Download request failed with status: " + std::to_string(status));
    sink.start();  // an empty package still announces its start
    // stdio may hold back the last bytes, so a full disk can show up only here. Flushing first
    // also means that finished() is not called for a file that could not be written.
    if (std::fflush(out.get()) != 0) return std::unexpected("Cannot write the download to " + file.string());
    if (progress.finished) progress.finished();
    return {};
}

}  // namespace quillory::app
