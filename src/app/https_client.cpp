/*
 * Runs blocking GET requests through libcurl's easy interface, either into memory or into a new
 * file. new_request gives both public functions a handle with the shared limits, and each adds its
 * own write callback and sink. A callback stops a transfer by returning fewer bytes than it was
 * given, which curl reports as a general write error; the sink's flag keeps the real reason, so it
 * is checked before curl's code. The sink and the error buffer are lent to curl by address and
 * must live until curl_easy_perform returns.
 */
#include "app/https_client.hpp"

#include <curl/curl.h>

#include <cstdio>
#include <memory>

#include "app/app_config.hpp"

namespace quillory::app {
namespace {

constexpr std::size_t kMaxDocumentBytes = 1 << 20;

using Easy = std::unique_ptr<CURL, decltype(&curl_easy_cleanup)>;
using Headers = std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)>;

Easy new_request(const std::string& url, const HttpsClientSettings& settings) {
    // The static makes the global set-up run once, at the first request; if it fails, this and
    // every later request gets an empty handle.
    static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    Easy easy(initialised ? curl_easy_init() : nullptr, &curl_easy_cleanup);
    if (!easy) return easy;
    CURL* handle = easy.get();
    // curl copies string options, so this local text and the caller's URL need not outlive the
    // function.
    const std::string agent = std::string(app_identity().package_name) + "/" + std::string(app_identity().version);
    curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(handle, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(handle, CURLOPT_USERAGENT, agent.c_str());
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, 30L);
    // A transfer slower than one byte a second for a minute is given up.
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, 60L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!settings.ca_file.empty()) curl_easy_setopt(handle, CURLOPT_CAINFO, settings.ca_file.c_str());
    return easy;
}

std::string failure(CURLcode code, const char* detail) {
    std::string message = curl_easy_strerror(code);
    if (detail != nullptr && *detail != '\0') message += std::string(": ") + detail;
    return message;
}

struct DocumentSink {
    std::string body;
    bool too_large = false;
};

size_t collect_document(char* data, size_t size, size_t count, void* user) {
    auto* sink = static_cast<DocumentSink*>(user);
    // Checked before appending, so the body never exceeds the limit: exactly 1,048,576 bytes pass,
    // one more ends the transfer.
    if (sink->body.size() + size * count > kMaxDocumentBytes) {
        sink->too_large = true;
        return 0;
    }
    sink->body.append(data, size * count);
    return size * count;
}

struct FileSink {
    CURL* handle;
    std::FILE* file;
    const DownloadProgress* progress;
    bool started = false;
    bool write_failed = false;

    // Runs its callback at most once, from the first piece written or after an empty transfer.
    // curl gives -1 for an unannounced length, which is passed on as no value; an announced 0
    // stays 0.
    void start() {
        if (started) return;
        started = true;
        curl_off_t length = -1;
        curl_easy_getinfo(handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        if (progress->started) progress->started(length >= 0 ? std::optional<std::uint64_t>(length) : std::nullopt);
    }
};

size_t write_file(char* data, size_t size, size_t count, void* user) {
    auto* sink = static_cast<FileSink*>(user);
    long status = 0;
    curl_easy_getinfo(sink->handle, CURLINFO_RESPONSE_CODE, &status);
    // The error body is claimed as taken, so that the transfer ends normally and https_download
    // can report the status instead of a write error.
    if (status < 200 || status > 299) return size * count;  // an error page is not the package
    sink->start();
    if (std::fwrite(data, size, count, sink->file) != count) {
        sink->write_failed = true;
        return 0;
    }
    if (sink->progress->chunk) sink->progress->chunk(size * count);
    return size * count;
}

}  // namespace

std::expected<HttpAnswer, std::string> https_get_json(const std::string& url, const HttpsClientSettings& settings) {
    auto easy = new_request(url, settings);
    if (!easy) return std::unexpected(std::string("Cannot start an HTTP request"));
    Headers headers(curl_slist_append(nullptr, "Accept: application/json"), &curl_slist_free_all);
    char detail[CURL_ERROR_SIZE] = "";
    DocumentSink sink;
    curl_easy_setopt(easy.get(), CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(easy.get(), CURLOPT_ERRORBUFFER, detail);
    curl_easy_setopt(easy.get(), CURLOPT_WRITEFUNCTION, collect_document);
    curl_easy_setopt(easy.get(), CURLOPT_WRITEDATA, &sink);
    // A cap on the whole request. https_download sets none, so a long download may go on as long
    // as it stays above the low-speed limit.
    curl_easy_setopt(easy.get(), CURLOPT_TIMEOUT, 60L);
    const CURLcode code = curl_easy_perform(easy.get());
    if (sink.too_large) return std::unexpected(std::string("The release document is larger than 1 MiB"));
    if (code != CURLE_OK) return std::unexpected(failure(code, detail));
    HttpAnswer answer;
    // A status such as 404 is not a failure here: the answer carries it along with its body, and
    // the caller decides.
    curl_easy_getinfo(easy.get(), CURLINFO_RESPONSE_CODE, &answer.status);
    answer.body = std::move(sink.body);
    return answer;
}

std::expected<void, std::string> https_download(const std::string& url, const std::filesystem::path& file,
                                                const DownloadProgress& progress,
                                                const HttpsClientSettings& settings) {
    auto easy = new_request(url, settings);
    if (!easy) return std::unexpected(std::string("Cannot start an HTTP request"));
    // The x mode refuses a file that already exists, so nothing is overwritten.
    std::unique_ptr<std::FILE, decltype(&std::fclose)> out(std::fopen(file.c_str(), "wbx"), &std::fclose);
    if (!out) return std::unexpected("Cannot write the download to " + file.string());
    char detail[CURL_ERROR_SIZE] = "";
    FileSink sink{easy.get(), out.get(), &progress};
    curl_easy_setopt(easy.get(), CURLOPT_ERRORBUFFER, detail);
    curl_easy_setopt(easy.get(), CURLOPT_WRITEFUNCTION, write_file);
    curl_easy_setopt(easy.get(), CURLOPT_WRITEDATA, &sink);
    const CURLcode code = curl_easy_perform(easy.get());
    if (sink.write_failed) return std::unexpected("Cannot write the download to " + file.string());
    if (code != CURLE_OK) return std::unexpected("Download failed: " + failure(code, detail));
    long status = 0;
    curl_easy_getinfo(easy.get(), CURLINFO_RESPONSE_CODE, &status);
    if (status < 200 || status > 299) return std::unexpected("Download request failed with status: " + std::to_string(status));
    sink.start();  // an empty package still announces its start
    // Bytes may still sit in the stdio buffer, so a full disk can show up only here, and it must
    // do so before finished is announced.
    if (std::fflush(out.get()) != 0) return std::unexpected("Cannot write the download to " + file.string());
    if (progress.finished) progress.finished();
    return {};
}

}  // namespace quillory::app
