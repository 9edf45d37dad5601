// The release document of the update feed: which version is out, and where its signed package is.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace quillory::app {

// The platform key of this program in a document's `platforms` object.
inline constexpr std::string_view kUpdatePlatformKey = "linux-x86_64";

struct ReleaseDocument {
    std::string version;
    std::optional<std::string> notes;
    std::optional<std::string> pub_date;
    // From `platforms`[platform key], else from the top level; empty when the document names none.
    std::string url;
    std::string signature;
    std::string raw_json;  // the whole document, as JSON text
};

// Reads the document; fails with "invalid value for `pub_date`: {reason}" for a date that is not
// RFC 3339, and with a message naming the field for other malformed fields.
std::expected<ReleaseDocument, std::string> read_release_document(std::string_view json_text,
                                                                  std::string_view platform_key = kUpdatePlatformKey);

// "the `url` field was not set on the updater response" when the document yields no URL, "the
// `signature` field was not set on the updater response" when it yields no signature.
std::expected<void, std::string> require_download_fields(const ReleaseDocument& document);

// Why `text` is not an RFC 3339 date-time, or nothing when it is one.
std::optional<std::string> rfc3339_fault(std::string_view text);

}  // namespace quillory::app
