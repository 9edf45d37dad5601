/*
 * Checks how the update check turns the answers of its endpoints into an update, no update or an
 * error, without any network. FakeFeed stands in for the fetch function: a test fills its table by
 * URL, passes fetch() to check_for_update and can then look at which addresses were asked. The
 * result has two layers, an error or success outside and, on success, an update or none inside.
 * The endpoint placeholders, the https rule and the date check are also tested directly.
 */
#include <gtest/gtest.h>

#include <map>

#include "app/update/update_check.hpp"

namespace quillory::app {
namespace {

// Newer than the 0.1.0 that settings() reports as installed. It holds entries for two platforms,
// so a test can tell whether the right one was picked.
constexpr const char* kNewer = R"({"version": "0.2.0", "notes": "Fixes", "pub_date": "2026-12-01T10:00:00Z",
    "platforms": {"linux-x86_64": {"url": "https://releases.test/q.tar.gz", "signature": "c2ln"},
                  "windows-x86_64": {"url": "https://releases.test/q.msi", "signature": "d2lu"}}})";

// A feed that answers from a table and records what was asked.
struct FakeFeed {
    std::map<std::string, std::expected<HttpAnswer, std::string>> answers;
    std::vector<std::string> asked;

    // The returned function refers to this feed, so the feed must outlive it and must not be moved
    // meanwhile.
    FetchJson fetch() {
        return [this](const std::string& url) -> std::expected<HttpAnswer, std::string> {
            // Noted before the lookup, so requests that get no answer are listed too.
            asked.push_back(url);
            const auto found = answers.find(url);
            // An address missing from the table acts like a host that cannot be reached: an error
            // with no HTTP status at all.
            if (found == answers.end()) return std::unexpected(std::string("Could not resolve host"));
            return found->second;
        };
    }
};

UpdateCheckSettings settings(std::vector<std::string> endpoints) { return {std::move(endpoints), "0.1.0"}; }

TEST(UpdateCheck, ReadsTheDocumentForThisPlatform) {
    FakeFeed feed;
    feed.answers["https://feed.test/latest.json"] = HttpAnswer{200, kNewer};
    const auto update = check_for_update(settings({"https://feed.test/latest.json"}), feed.fetch());
    ASSERT_TRUE(update) << update.error();
    // The line before checks that the check succeeded; this one checks that it found an update.
    // Success alone may also mean there is none.
    ASSERT_TRUE(*update);
    EXPECT_EQ((*update)->release.version, "0.2.0");
    EXPECT_EQ((*update)->release.url, "https://releases.test/q.tar.gz");
    EXPECT_EQ((*update)->release.signature, "c2ln");
    EXPECT_EQ((*update)->release.notes, "Fixes");
    EXPECT_EQ((*update)->current_version, "0.1.0");
    // The raw document is kept whole, including the entry for the other platform.
    EXPECT_NE((*update)->release.raw_json.find("windows-x86_64"), std::string::npos);
}

TEST(UpdateCheck, ReplacesThePlaceholdersAlsoPercentEncoded) {
    EXPECT_EQ(endpoint_with_placeholders("https://h/{{target}}/{{arch}}/{{current_version}}", "0.1.0"),
              "https://h/linux/x86_64/0.1.0");
    // %7B and %7D are the encoded braces. The hex digits may be in either case, so both
    // %7B%7Btarget%7D%7D and %7b%7barch%7d%7d are replaced.
    EXPECT_EQ(endpoint_with_placeholders("https://h/%7B%7Btarget%7D%7D-%7b%7barch%7d%7d?v=%7B%7Bcurrent_version%7D%7D",
                                         "0.1.0"),
              "https://h/linux-x86_64?v=0.1.0");
    FakeFeed feed;
    feed.answers["https://feed.test/linux/0.1.0"] = HttpAnswer{204, ""};
    EXPECT_TRUE(check_for_update(settings({"https://feed.test/{{target}}/{{current_version}}"}), feed.fetch()));
    // The feed must be asked for the filled-in address, and only once.
    EXPECT_EQ(feed.asked, (std::vector<std::string>{"https://feed.test/linux/0.1.0"}));
}

TEST(UpdateCheck, AnswersByStatusAndDocument) {
    const std::string top_level = R"({"version": "0.2.0", "url": "https://r.test/q.tar.gz", "signature": "c2ln"})";
    // A 204 or a usable document ends the search, while a failed request, another status or a
    // faulty document moves on to the next endpoint. The version is compared before the url is
    // required: 0.0.9 without a url is simply no update, but 0.2.0 without one is an error. When
    // all endpoints fail, the error reflects the last failure, with the reason added if that
    // request got no answer.
    const struct {
        const char* name;
        std::vector<std::expected<HttpAnswer, std::string>> answers;  // one per endpoint, in order
        const char* failure;  // nullptr: success
        bool available;
    } cases[] = {
        {"204 means no update", {HttpAnswer{204, ""}}, nullptr, false},
        {"500 then a second endpoint", {HttpAnswer{500, "oops"}, HttpAnswer{200, kNewer}}, nullptr, true},
        {"no answer then a second endpoint", {std::unexpected(std::string("refused")), HttpAnswer{200, kNewer}}, nullptr, true},
        {"204 ends the search", {HttpAnswer{204, ""}, HttpAnswer{200, kNewer}}, nullptr, false},
        {"url and signature at the top level", {HttpAnswer{200, top_level}}, nullptr, true},
        {"not newer", {HttpAnswer{200, R"({"version": "0.1.0", "url": "https://r.test/q", "signature": "c2ln"})"}}, nullptr, false},
        {"older without url is no update", {HttpAnswer{200, R"({"version": "0.0.9"})"}}, nullptr, false},
        {"every endpoint fails", {HttpAnswer{500, ""}, HttpAnswer{404, ""}}, "Could not fetch a valid release JSON from the remote", false},
        {"why the last request got no answer is told",
         {HttpAnswer{500, ""}, std::unexpected(std::string("The release document is larger than 1 MiB"))},
         "Could not fetch a valid release JSON from the remote: The release document is larger than 1 MiB", false},
        {"3xx left over is no document", {HttpAnswer{302, ""}}, "Could not fetch a valid release JSON from the remote", false},
        {"missing url", {HttpAnswer{200, R"({"version": "0.2.0", "signature": "c2ln"})"}},
         "the `url` field was not set on the updater response", false},
        {"missing signature", {HttpAnswer{200, R"({"version": "0.2.0", "url": "https://r.test/q.tar.gz"})"}},
         "the `signature` field was not set on the updater response", false},
        {"no entry for this platform",
         {HttpAnswer{200, R"({"version": "0.2.0", "platforms": {"darwin-aarch64": {"url": "https://r/q", "signature": "c2ln"}}})"}},
         "the `url` field was not set on the updater response", false},
        {"http download address",
         {HttpAnswer{200, R"({"version": "0.2.0", "url": "http://r.test/q.tar.gz", "signature": "c2ln"})"}},
         "The update's download address must use a secure protocol like `https`.", false},
        {"bad pub_date",
         {HttpAnswer{200, R"({"version": "0.2.0", "pub_date": "yesterday", "url": "https://r/q", "signature": "c2ln"})"}},
         "invalid value for `pub_date`: the date is not YYYY-MM-DD", false},
        {"bad pub_date then a good document", {HttpAnswer{200, R"({"version": "0.2.0", "pub_date": "2026-02-30T00:00:00Z"})"},
                                               HttpAnswer{200, kNewer}}, nullptr, true},
        {"not JSON", {HttpAnswer{200, "<html>"}}, "the release document is not valid JSON", false},
        {"no version", {HttpAnswer{200, R"({"url": "https://r/q", "signature": "c2ln"})"}}, "missing field `version`", false},
    };
    for (const auto& c : cases) {
        FakeFeed feed;
        std::vector<std::string> endpoints;
        // Each answer gets an address of its own, feed0, feed1 and so on, listed in the same
        // order. For "500 then a second endpoint", feed0 answers 500 and feed1 gives the newer
        // release, so an update is expected.
        for (std::size_t i = 0; i < c.answers.size(); ++i) {
            endpoints.push_back("https://feed" + std::to_string(i) + ".test/latest.json");
            feed.answers[endpoints.back()] = c.answers[i];
        }
        const auto update = check_for_update(settings(endpoints), feed.fetch());
        if (c.failure != nullptr) {
            ASSERT_FALSE(update) << c.name;
            EXPECT_EQ(update.error(), c.failure) << c.name;
        } else {
            ASSERT_TRUE(update) << c.name << ": " << update.error();
            // Told apart from failure: a case can succeed and still expect no update, as "204 ends
            // the search" does although its second endpoint offers one.
            EXPECT_EQ(update->has_value(), c.available) << c.name;
        }
    }
}

TEST(UpdateCheck, RefusesAnEndpointThatIsNotHttps) {
    FakeFeed feed;
    // The feed would offer a newer release here, so the refusal can come only from the address,
    // and the empty list below shows that no request was made.
    feed.answers["http://feed.test/latest.json"] = HttpAnswer{200, kNewer};
    const auto update = check_for_update(settings({"http://feed.test/latest.json"}), feed.fetch());
    ASSERT_FALSE(update);
    EXPECT_EQ(update.error(), "The configured updater endpoint must use a secure protocol like `https`.");
    EXPECT_TRUE(feed.asked.empty());
    // The scheme is matched without regard to case, but both slashes after the colon are required.
    EXPECT_TRUE(is_https_url("HTTPS://feed.test/"));
    EXPECT_FALSE(is_https_url("https:/feed.test/"));
}

TEST(UpdateCheck, PubDateMustBeRfc3339) {
    // rfc3339_fault gives a fault or nothing, so a good date yields false. These cover a leap day
    // (2024 is a leap year), fractions of a second, lower-case t and z, and a numeric offset.
    for (const char* good : {"2026-12-01T10:00:00Z", "2024-02-29T23:59:60.123+05:30", "2026-01-01t00:00:00z",
                             "2026-01-01T00:00:00-00:00"}) {
        EXPECT_FALSE(rfc3339_fault(good)) << good;
    }
    // Each breaks one rule: nothing at all, no time, month 13, 29 February in a common year, hour
    // 24, no offset, a point without digits after it, and an offset without its colon.
    for (const char* bad : {"", "2026-12-01", "2026-13-01T00:00:00Z", "2023-02-29T00:00:00Z", "2026-12-01T24:00:00Z",
                            "2026-12-01T10:00:00", "2026-12-01T10:00:00.Z", "2026-12-01T10:00:00+0530"}) {
        EXPECT_TRUE(rfc3339_fault(bad)) << bad;
    }
}

}  // namespace
}  // namespace quillory::app
