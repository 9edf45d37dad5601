// Asking the update feed whether a newer release exists. The transport is passed in, so that the
// rules here (secure addresses only, placeholders, endpoints in order, 204, the document) hold for
// any client.
#pragma once

#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/update/release_document.hpp"

namespace quillory::app {

inline constexpr std::string_view kUpdateTarget = "linux";
inline constexpr std::string_view kUpdateArch = "x86_64";

inline constexpr std::string_view kInsecureEndpointMessage =
    "The configured updater endpoint must use a secure protocol like `https`.";
inline constexpr std::string_view kNoReleaseMessage = "Could not fetch a valid release JSON from the remote";
inline constexpr std::string_view kInsecureDownloadMessage =
    "The update's download address must use a secure protocol like `https`.";

struct HttpAnswer {
    long status = 0;
    std::string body;
};

// One GET of `url` asking for JSON; a message when no answer arrived at all.
using FetchJson = std::function<std::expected<HttpAnswer, std::string>(const std::string& url)>;

struct UpdateCheckSettings {
    std::vector<std::string> endpoints;
    std::string current_version;
};

struct AvailableUpdate {
    ReleaseDocument release;
    std::string current_version;
};

// True for an address whose scheme is https (in any letter case).
bool is_https_url(std::string_view url);

// `endpoint` with "{{current_version}}", "{{target}}" and "{{arch}}" (also percent-encoded) replaced.
std::string endpoint_with_placeholders(std::string_view endpoint, std::string_view current_version,
                                       std::string_view target = kUpdateTarget, std::string_view arch = kUpdateArch);

// Tries the endpoints in order: 204 means no update; another 2xx carries the release document; a
// failed request, another status or an unreadable document moves on to the next endpoint. Gives
// nothing when no newer release exists, and fails when the newer release names no package or
// signature, when an endpoint is not https, or when no endpoint gave a document (the last document's
// fault, or "Could not fetch a valid release JSON from the remote", followed by why the last request
// got no answer when it got none).
std::expected<std::optional<AvailableUpdate>, std::string> check_for_update(const UpdateCheckSettings& settings,
                                                                           const FetchJson& fetch);

}  // namespace quillory::app
