/*
 * Signs small files with the `minisign` program and expects the update code to accept or refuse
 * them with an exact error text. The fixture writes one package and reads the public key; a test
 * then signs the package, passes the signature to `verify_update_signature`, and reads version and
 * platform out of the trusted comment that comes back. The refused signatures are made from a good
 * one by decoding it, editing its text and encoding it again, or by signing with another key or
 * algorithm. Signing comes after the package is written, since it covers the bytes on disk.
 */
#include <gtest/gtest.h>

#include "app/update/update_signature.hpp"
#include "../updater_test_support.hpp"

namespace quillory::app {
namespace {

using namespace quillory::app::testing;

// Decodes the document's signature, lets `change` edit the four-line text, and encodes it again.
std::string edited_signature(const std::string& signature, const std::function<void(std::string&)>& change) {
    // Base64 text is longer than the bytes it stands for, so the signature's own size is room
    // enough; the resize below trims the rest.
    std::string text(signature.size(), '\0');
    std::size_t length = 0;
    sodium_base642bin(reinterpret_cast<unsigned char*>(text.data()), text.size(), signature.data(), signature.size(),
                      nullptr, &length, nullptr, sodium_base64_VARIANT_ORIGINAL);
    text.resize(length);
    change(text);
    return to_base64(text);
}

class UpdateSignature : public ::testing::Test {
protected:
    void SetUp() override {
        // Gives 1 when the library was already set up by an earlier test, so only a negative
        // result is a failure.
        ASSERT_GE(sodium_init(), 0);
        write_text(package_, contents_);
        auto key = read_update_public_key(fixture_public_key());
        ASSERT_TRUE(key) << key.error();
        key_ = *key;
    }

    // Declared before `package_`, whose initializer asks it for the path.
    TemporaryFolder folder_;
    fs::path package_ = folder_.path() / "quillory-0.2.0-linux-x86_64.tar.gz";
    std::string contents_ = "the package's bytes\n";
    UpdatePublicKey key_;
};

TEST_F(UpdateSignature, AValidSignatureGivesTheTrustedComment) {
    const auto signature = sign_file(package_, "file:quillory-0.2.0-linux-x86_64.tar.gz\tversion:0.2.0");
    const auto comment = verify_update_signature(package_, signature, key_);
    ASSERT_TRUE(comment) << comment.error();
    EXPECT_EQ(*comment, "file:quillory-0.2.0-linux-x86_64.tar.gz\tversion:0.2.0");
    EXPECT_EQ(signed_release_version(*comment), "0.2.0");
    // Fields may be parted by spaces as well as tabs; without a version field the answer is empty,
    // not an error.
    EXPECT_EQ(signed_release_version("timestamp:1 file:x version:1.2.3"), "1.2.3");
    EXPECT_EQ(signed_release_version("timestamp:1\tfile:x"), "");
}

TEST_F(UpdateSignature, AFileLargerThanOneReadBlockIsHashedWhole) {
    // 3 MiB and a little, so that the hash is fed several full blocks and a partial one.
    std::string large(3 * 1024 * 1024 + 17, 'q');
    // A byte unlike the others, at offset 1572872 in the second MiB, makes that block differ from
    // its neighbours.
    large[large.size() / 2] = 'x';
    write_text(package_, large);
    const auto signature = sign_file(package_, "version:0.2.0");
    ASSERT_TRUE(verify_update_signature(package_, signature, key_));
    // Offset 3145744 lies in the 17 bytes after the last full MiB, so the refusal shows that the
    // tail is hashed too.
    large.back() = 'r';
    write_text(package_, large);
    const auto changed = verify_update_signature(package_, signature, key_);
    ASSERT_FALSE(changed);
    EXPECT_EQ(changed.error(), "The update's signature does not match the downloaded file");
}

TEST(SignedReleasePlatform, ReadFromTheSignedFileNameWithTheSignedVersion) {
    // A version may hold hyphens itself: with 1.0.0-rc.1 taken as a whole, windows-x86_64 is left.
    // A file name with a version other than the signed one gives no platform.
    const struct {
        const char* comment;
        const char* platform;
    } cases[] = {
        {"timestamp:1\tfile:quillory-0.2.0-linux-x86_64.tar.gz\tversion:0.2.0", "linux-x86_64"},
        {"file:quillory-0.2.0-linux-aarch64.tar.gz\tversion:0.2.0", "linux-aarch64"},
        {"file:quillory-1.0.0-rc.1-windows-x86_64.tar.gz\tversion:1.0.0-rc.1", "windows-x86_64"},
        {"file:quillory-0.2.0.tar.gz\tversion:0.2.0", ""},
        {"file:q.tar.gz\tversion:0.2.0", ""},
        {"file:quillory-0.3.0-linux-aarch64.tar.gz\tversion:0.2.0", ""},
        {"version:0.2.0", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(signed_release_platform(c.comment), c.platform) << c.comment;
}

TEST_F(UpdateSignature, EveryMismatchFails) {
    const auto signature = sign_file(package_, "file:q.tar.gz\tversion:0.2.0");
    // `sign_file` replaces the same .minisig file on each call but returns its content, so the
    // earlier signatures stay usable.
    const auto other_key = sign_file(package_, "file:q.tar.gz\tversion:0.2.0", new_key_pair(folder_.path()));
    const auto legacy = sign_file(package_, "file:q.tar.gz\tversion:0.2.0", fixture_folder() / "test-key.sec", true);
    const auto changed_comment = edited_signature(signature, [](std::string& text) {
        const auto at = text.find("version:0.2.0");
        // 13 is the length of "version:0.2.0"; the file's bytes and their signature are left
        // alone, so just the comment's own signature stops matching.
        text.replace(at, 13, "version:9.9.9");
    });
    // Starting at size - 2 skips the final newline, so the search finds the one before the fourth
    // line and the erase leaves three lines.
    const auto lost_line = edited_signature(signature, [](std::string& text) { text.erase(text.rfind('\n', text.size() - 2)); });
    const struct {
        const char* name;
        std::string file;
        std::string signature;
        const char* message;
    } cases[] = {
        {"file changed after signing", contents_ + "!", signature, "The update's signature does not match the downloaded file"},
        {"trusted comment changed", contents_, changed_comment, "The update's trusted comment does not match its signature"},
        {"other key id", contents_, other_key, "The update was signed with another key than the updater's public key"},
        {"other algorithm", contents_, legacy, "The update's signature uses an algorithm other than Ed25519 over BLAKE2b-512"},
        {"three lines", contents_, lost_line, "The update's signature is not a four-line signature text"},
        {"not Base64", contents_, "not base64!", "The update's signature is not valid Base64"},
    };
    for (const auto& c : cases) {
        write_text(package_, c.file);
        const auto comment = verify_update_signature(package_, c.signature, key_);
        ASSERT_FALSE(comment) << c.name;
        EXPECT_EQ(comment.error(), c.message) << c.name;
    }
}

TEST_F(UpdateSignature, ThePublicKeyMustBeAnEd25519KeyFile) {
    EXPECT_FALSE(read_update_public_key("bm90IGEga2V5"));  // "not a key"
    // Two lines as in a real key file, but four Base64 characters carry three bytes, far short of
    // an Ed25519 key.
    EXPECT_FALSE(read_update_public_key(to_base64("untrusted comment: x\nAAAA\n")));
    EXPECT_FALSE(read_update_public_key("!!!"));
}

}  // namespace
}  // namespace quillory::app
