// The updater's HTTP client: GET over TLS only, redirects only to https addresses.
#pragma once

#include <expected>
#include <filesystem>
#include <string>

#include "app/update_check.hpp"
#include "app/update_install.hpp"

namespace quillory::app {

struct HttpsClientSettings {
    std::string ca_file;  // certificates to trust in place of the system's; empty: the system's
};

// GET asking for "application/json"; the status and the body of the answer.
std::expected<HttpAnswer, std::string> https_get_json(const std::string& url, const HttpsClientSettings& settings);

// GET of a package into `file`, reporting its announced length and each received piece. A status
// outside 200-299 fails.
std::expected<void, std::string> https_download(const std::string& url, const std::filesystem::path& file,
                                                const DownloadProgress& progress,
                                                const HttpsClientSettings& settings);

}  // namespace quillory::app
