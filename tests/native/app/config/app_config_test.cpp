/*
 * Pins the program's fixed settings: the main window and identity, the update feed with its public
 * key, and the content security policy. Most checks compare plain values, but the key test unpacks
 * its text in two Base64 steps, first the whole key file and then the record on its second line.
 * The tests share no state.
 */
#include <gtest/gtest.h>

#include <sodium.h>

#include <string>

#include "app/config/app_config.hpp"

namespace quillory::app {
namespace {

TEST(AppConfig, WindowAndIdentity) {
    const auto& window = main_window_config();
    EXPECT_EQ(window.label, "main");
    EXPECT_EQ(window.page, "/index.html");
    EXPECT_EQ(window.title, "Quillory");
    EXPECT_EQ(std::pair(window.width, window.height), std::pair(1280, 800));
    EXPECT_EQ(std::pair(window.min_width, window.min_height), std::pair(1100, 680));
    EXPECT_TRUE(window.maximized && window.resizable && window.decorations && window.file_drop);
    EXPECT_EQ(app_identity().identifier, "com.quillory.app");
    EXPECT_EQ(app_identity().version, "0.1.0");
    // The version the release is packaged and signed under is the one the program runs as.
    EXPECT_EQ(app_identity().version, QUILLORY_PROJECT_VERSION);
}

TEST(AppConfig, UpdaterFeedIsHttpsAndTheKeyIsATwoLinePublicKeyFile) {
    const auto& updater = updater_config();
    EXPECT_TRUE(updater.endpoint.starts_with("https://"));
    EXPECT_TRUE(updater.endpoint.ends_with("/storage/v1/object/public/quillory_release/latest.json"));
    ASSERT_EQ(updater.pubkey.size(), 152u);
    // 152 characters of Base64 hold at most 152 / 4 * 3 = 114 bytes, so a buffer as long as the
    // text has room to spare.
    std::string file(updater.pubkey.size(), '\0');
    std::size_t length = 0;
    // With null for both the ignored characters and the end pointer, libsodium refuses stray
    // characters and unread input, so zero means the whole text was Base64.
    ASSERT_EQ(sodium_base642bin(reinterpret_cast<unsigned char*>(file.data()), file.size(), updater.pubkey.data(),
                                updater.pubkey.size(), nullptr, &length, nullptr, sodium_base64_VARIANT_ORIGINAL),
              0);
    // Cuts off the unused zero bytes, since the second line is measured from the end of `file`,
    // less one character for its closing line break.
    file.resize(length);
    const auto newline = file.find('\n');
    ASSERT_NE(newline, std::string::npos);
    EXPECT_TRUE(file.starts_with("untrusted comment: "));
    // The second line is the Base64 of the 42-byte key record: algorithm "Ed", key id, Ed25519 key.
    const auto record_text = file.substr(newline + 1, file.size() - newline - 2);
    unsigned char record[64];
    ASSERT_EQ(sodium_base642bin(record, sizeof record, record_text.data(), record_text.size(), nullptr, &length, nullptr,
                                sodium_base64_VARIANT_ORIGINAL),
              0);
    EXPECT_EQ(length, 42u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(record), 2), "Ed");
}

TEST(AppConfig, ContentPolicyKeepsThePageOnItsOwnOrigin) {
    const std::string policy(content_security_policy());
    for (const char* directive : {"default-src 'self'", "script-src 'self'", "style-src 'self'",
                                  "img-src 'self' data: blob:", "connect-src 'self'", "object-src 'none'"}) {
        EXPECT_NE(policy.find(directive), std::string::npos) << directive;
    }
    // One search covers 'unsafe-inline', 'unsafe-eval' and their kin in whatever directive they
    // stand.
    EXPECT_EQ(policy.find("unsafe"), std::string::npos);
}

}  // namespace
}  // namespace quillory::app
