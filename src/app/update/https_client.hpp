// The updater's HTTP client: GET over TLS only, redirects only to https addresses.
#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>

#include "app/update/update_check.hpp"
#include "app/update/update_install.hpp"

namespace quillory::app {

// Far above any release package; a download that passes it is stopped.
inline constexpr std::uint64_t kMaxPackageBytes = std::uint64_t{512} << 20;
// A release package takes minutes even on a slow line; a download still running after this is stopped.
inline constexpr std::chrono::seconds kMaxDownloadTime = std::chrono::minutes(30);
// Connecting to the release host, TLS handshake included.
inline constexpr std::chrono::seconds kConnectTimeout{30};

struct HttpsClientSettings {
    std::string ca_file;  // certificates to trust in place of the system's; empty: the system's
    std::uint64_t max_package_bytes = kMaxPackageBytes;
    std::chrono::seconds max_download_time = kMaxDownloadTime;
    std::chrono::seconds connect_timeout = kConnectTimeout;
};

// GET asking for "application/json"; the status and the body of the answer.
std::expected<HttpAnswer, std::string> https_get_json(const std::string& url, const HttpsClientSettings& settings);

// GET of a package into `file`, reporting its announced length and each received piece. A status
// outside 200-299 fails, and so does a package larger than the settings' cap (whether or not its
// length was announced) or a download that takes longer than their time bound.
std::expected<void, std::string> https_download(const std::string& url, const std::filesystem::path& file,
                                                const DownloadProgress& progress,
                                                const HttpsClientSettings& settings);

}  // namespace quillory::app
