/*
 * Turns the JSON text of a release into a ReleaseDocument, stopping with a message at the first
 * field that has the wrong type or form. The version, notes and date come from the top level; the
 * address and signature come from there or from the entry of one platform. A release without a
 * package for the platform can still be read: its url and signature stay empty, and
 * require_download_fields is the separate check that demands them.
 */
#include "app/update/release_document.hpp"

#include <nlohmann/json.hpp>

#include "app/update/update_version.hpp"

namespace quillory::app {
namespace {

using nlohmann::json;

// Reads exactly `count` decimal digits from `at`; a text that is too short, a sign or a space
// gives nothing. A value also proves that the text reaches at least to `at + count`, which
// rfc3339_fault relies on.
std::optional<int> digits(std::string_view text, std::size_t at, std::size_t count) {
    if (at + count > text.size()) return std::nullopt;
    int value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

// `month` must be 1 to 12, as it indexes the table; rfc3339_fault tests it first. 2000 is a leap
// year, 1900 is not.
int days_in_month(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

// The text of an optional string field: nothing when absent or null, a message when not a string.
std::expected<std::optional<std::string>, std::string> optional_text(const json& document, const char* key) {
    const auto it = document.find(key);
    if (it == document.end() || it->is_null()) return std::optional<std::string>();
    if (!it->is_string()) return std::unexpected(std::string("invalid value for `") + key + "`: expected a string");
    return std::optional<std::string>(it->get<std::string>());
}

}  // namespace

// Gives the first fault found, or nothing when the text is valid.
std::optional<std::string> rfc3339_fault(std::string_view text) {
    // YYYY-MM-DDTHH:MM:SS[.fraction](Z|+HH:MM|-HH:MM)
    const auto year = digits(text, 0, 4);
    const auto month = digits(text, 5, 2);
    const auto day = digits(text, 8, 2);
    // The order matters: a day read from offset 8 means at least 10 characters, so the separators
    // can be indexed.
    if (!year || !month || !day || text[4] != '-' || text[7] != '-') return "the date is not YYYY-MM-DD";
    if (*month < 1 || *month > 12) return "the month is out of range";
    // For 2023-02-29 the month has 28 days, so the day is refused.
    if (*day < 1 || *day > days_in_month(*year, *month)) return "the day is out of range";
    if (text.size() < 11 || (text[10] != 'T' && text[10] != 't' && text[10] != ' ')) return "the time is missing";
    const auto hour = digits(text, 11, 2);
    const auto minute = digits(text, 14, 2);
    const auto second = digits(text, 17, 2);
    if (!hour || !minute || !second || text[13] != ':' || text[16] != ':') return "the time is not HH:MM:SS";
    // A second of 60 is let through for leap seconds, in whatever minute it stands.
    if (*hour > 23 || *minute > 59 || *second > 60) return "the time is out of range";
    // The seconds end at offset 19, so the text is at least that long and the substr below cannot
    // throw.
    std::size_t at = 19;
    if (at < text.size() && text[at] == '.') {
        const auto start = ++at;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
        if (at == start) return "the fraction of a second has no digits";
    }
    const auto zone = text.substr(at);
    if (zone == "Z" || zone == "z") return std::nullopt;
    // In "+05:30" the hour is read at 1 and the minute at 4; the length test comes before the
    // indexing.
    if (zone.size() == 6 && (zone[0] == '+' || zone[0] == '-') && zone[3] == ':') {
        const auto zone_hour = digits(zone, 1, 2);
        const auto zone_minute = digits(zone, 4, 2);
        if (zone_hour && zone_minute && *zone_hour <= 23 && *zone_minute <= 59) return std::nullopt;
    }
    return zone.empty() ? "the offset from UTC is missing" : "the offset from UTC is not Z or +HH:MM";
}

std::expected<ReleaseDocument, std::string> read_release_document(std::string_view json_text,
                                                                  std::string_view platform_key) {
    // With exceptions off, bad JSON gives a discarded value, tested next, instead of a throw.
    const json document = json::parse(json_text, nullptr, false);
    if (document.is_discarded()) return std::unexpected(std::string("the release document is not valid JSON"));
    if (!document.is_object()) return std::unexpected(std::string("the release document is not a JSON object"));

    ReleaseDocument release;
    const auto version = document.find("version");
    if (version == document.end()) return std::unexpected(std::string("missing field `version`"));
    // The type is tested first because get would throw on a value that is not a string.
    if (!version->is_string() || !parse_semantic_version(version->get<std::string>())) {
        return std::unexpected(std::string("invalid value for `version`: expected a semantic version"));
    }
    release.version = version->get<std::string>();
    auto notes = optional_text(document, "notes");
    if (!notes) return std::unexpected(notes.error());
    release.notes = std::move(*notes);
    auto pub_date = optional_text(document, "pub_date");
    if (!pub_date) return std::unexpected(pub_date.error());
    if (*pub_date) {
        if (auto fault = rfc3339_fault(**pub_date)) return std::unexpected("invalid value for `pub_date`: " + *fault);
    }
    release.pub_date = std::move(*pub_date);

    // A document with `platforms` names the package per platform; otherwise at the top level.
    const json* source = &document;
    if (const auto platforms = document.find("platforms"); platforms != document.end() && !platforms->is_null()) {
        if (!platforms->is_object()) return std::unexpected(std::string("invalid value for `platforms`: expected an object"));
        const auto entry = platforms->find(std::string(platform_key));
        // A platform that is missing, or whose entry is not an object, leaves no source at all: a
        // top-level url is not used in its place.
        source = entry != platforms->end() && entry->is_object() ? &*entry : nullptr;
    }
    if (source != nullptr) {
        for (auto [key, field] : {std::pair("url", &release.url), std::pair("signature", &release.signature)}) {
            auto text = optional_text(*source, key);
            if (!text) return std::unexpected(text.error());
            *field = text->value_or("");
        }
    }
    // Written out again from the parsed values, so fields not read above are kept but the original
    // spacing is not.
    release.raw_json = document.dump(-1, ' ', false, json::error_handler_t::replace);
    return release;
}

std::expected<void, std::string> require_download_fields(const ReleaseDocument& document) {
    // A field that was absent, null or an empty string looks the same here; when both are empty,
    // the url is the one reported.
    if (document.url.empty()) return std::unexpected(std::string("the `url` field was not set on the updater response"));
    if (document.signature.empty()) {
        return std::unexpected(std::string("the `signature` field was not set on the updater response"));
    }
    return {};
}

}  // namespace quillory::app
