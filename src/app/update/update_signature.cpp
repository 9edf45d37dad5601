/*
 * Decodes a Base64 public key and a Base64 signature text, checks the signature against a file,
 * and then reads fields from the comment that the signature covers. A caller decodes the key
 * first, passes it to the verification with the file and the signature text, and hands the trusted
 * comment that comes back to the two field readers. Those readers check no signature themselves,
 * so their answers carry weight only for a comment that verification has returned. Many helpers
 * give views into a decoded buffer, which therefore has to stay alive while its lines are in use.
 */
#include "app/update/update_signature.hpp"

#include <sodium.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <optional>
#include <vector>

namespace quillory::app {
namespace {

constexpr std::string_view kTrustedPrefix = "trusted comment: ";
// Both records begin with a 2-byte algorithm mark and an 8-byte key id, so the payload starts at
// byte 10: 2 + 8 + 64 = 74 bytes for a signature and 2 + 8 + 32 = 42 for a key.
constexpr std::size_t kSignatureRecordSize = 2 + 8 + crypto_sign_BYTES;
constexpr std::size_t kKeyRecordSize = 2 + 8 + crypto_sign_PUBLICKEYBYTES;
constexpr std::size_t kHashBlockBytes = 1 << 20;

std::optional<std::vector<unsigned char>> from_base64(std::string_view text) {
    // Four characters hold three bytes; the extra 3 cover a text whose length is no multiple of
    // four and keep the buffer non-empty for an empty text.
    std::vector<unsigned char> bytes(text.size() / 4 * 3 + 3);
    std::size_t length = 0;
    const char* end = nullptr;
    // Given an end pointer, libsodium stops at the first foreign character and still reports
    // success, so the end has to be compared with the end of the text, or trailing rubbish would
    // pass.
    if (sodium_base642bin(bytes.data(), bytes.size(), text.data(), text.size(), nullptr, &length, &end,
                          sodium_base64_VARIANT_ORIGINAL) != 0 ||
        end != text.data() + text.size()) {
        return std::nullopt;
    }
    bytes.resize(length);
    return bytes;
}

std::string_view without_carriage_return(std::string_view line) {
    if (line.ends_with('\r')) line.remove_suffix(1);
    return line;
}

// The lines of a text; a final line break ends the last line rather than starting an empty one.
std::vector<std::string_view> lines_of(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const auto newline = text.find('\n');
        // Without a further line break `newline` is npos and substr takes the whole rest. The
        // views point into the caller's text: "a\r\nb\n" gives "a" and "b" without copying.
        lines.push_back(without_carriage_return(text.substr(0, newline)));
        if (newline == std::string_view::npos) break;
        text.remove_prefix(newline + 1);
    }
    return lines;
}

std::string_view as_text(const std::vector<unsigned char>& bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// The BLAKE2b-512 hash of the file, read a block at a time.
std::expected<std::array<unsigned char, crypto_generichash_BYTES_MAX>, std::string> hash_of_file(
    const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::unexpected("Cannot read the downloaded update: " + std::string(std::strerror(errno)));
    crypto_generichash_state state;
    std::array<unsigned char, crypto_generichash_BYTES_MAX> hash{};
    // BLAKE2b mixes the output length into its start state, so the 64 given here has to be the
    // same length that the final call asks for.
    crypto_generichash_init(&state, nullptr, 0, hash.size());
    std::vector<char> block(kHashBlockBytes);
    // The last read normally comes up short and sets the fail bit, which ends the loop, but gcount
    // still tells how much arrived. A file of 2.5 MiB is hashed as 1, 1 and 0.5 MiB.
    while (in) {
        in.read(block.data(), static_cast<std::streamsize>(block.size()));
        crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(block.data()),
                                  static_cast<unsigned long long>(in.gcount()));
    }
    // Reaching the end sets only the eof and fail bits; the bad bit means a real read error, which
    // would otherwise show up later as a signature mismatch.
    if (in.bad()) return std::unexpected(std::string("Cannot read the downloaded update"));
    crypto_generichash_final(&state, hash.data(), hash.size());
    return hash;
}

// The value of the field `name` ("version:") among the space- or tab-separated fields of a comment.
std::string_view comment_field(std::string_view comment, std::string_view name) {
    while (!comment.empty()) {
        const auto gap = comment.find_first_of(" \t");
        const auto field = comment.substr(0, gap);
        // The first matching field wins, and two separators in a row merely make an empty field. A
        // missing field and one without a value both give an empty view.
        if (field.starts_with(name)) return field.substr(name.size());
        if (gap == std::string_view::npos) break;
        comment.remove_prefix(gap + 1);
    }
    return {};
}

}  // namespace

std::expected<UpdatePublicKey, std::string> read_update_public_key(std::string_view base64_of_key_file) {
    // sodium_init returns 1 when the library is already running, so only a negative result is a
    // failure and repeated calls do no harm.
    if (sodium_init() < 0) return std::unexpected(std::string("The signature library could not start"));
    const auto file = from_base64(base64_of_key_file);
    if (!file) return std::unexpected(std::string("The updater's public key is not valid Base64"));
    const auto lines = lines_of(as_text(*file));
    if (lines.size() != 2) return std::unexpected(std::string("The updater's public key is not a two-line key file"));
    const auto record = from_base64(lines[1]);
    // The size is compared first, so that the memcmp here and the copies from bytes 2 and 10 below
    // stay inside the record.
    if (!record || record->size() != kKeyRecordSize || std::memcmp(record->data(), "Ed", 2) != 0) {
        return std::unexpected(std::string("The updater's public key is not an Ed25519 key record"));
    }
    UpdatePublicKey key;
    std::memcpy(key.key_id.data(), record->data() + 2, key.key_id.size());
    std::memcpy(key.key.data(), record->data() + 10, key.key.size());
    return key;
}

std::expected<std::string, std::string> verify_update_signature(const std::filesystem::path& file,
                                                                std::string_view signature_base64,
                                                                const UpdatePublicKey& key) {
    if (sodium_init() < 0) return std::unexpected(std::string("The signature library could not start"));
    // from_base64 skips no white space, so a line break left at the end of the text would make it
    // fail.
    while (!signature_base64.empty() && std::strchr(" \t\r\n", signature_base64.back()) != nullptr) {
        signature_base64.remove_suffix(1);
    }
    const auto text = from_base64(signature_base64);
    if (!text) return std::unexpected(std::string("The update's signature is not valid Base64"));
    const auto lines = lines_of(as_text(*text));
    if (lines.size() != 4 || !lines[2].starts_with(kTrustedPrefix)) {
        return std::unexpected(std::string("The update's signature is not a four-line signature text"));
    }
    const auto record = from_base64(lines[1]);
    if (!record || record->size() != kSignatureRecordSize) {
        return std::unexpected(std::string("The update's signature record is malformed"));
    }
    // The case of the letters matters: a signature record carries "ED", for a signed hash, while
    // the key record carries "Ed".
    if (std::memcmp(record->data(), "ED", 2) != 0) {
        return std::unexpected(std::string("The update's signature uses an algorithm other than Ed25519 over BLAKE2b-512"));
    }
    // The id only picks out a wrong key early, with a clearer message. Neither signature covers
    // it, so the proof rests on the two checks that follow.
    if (std::memcmp(record->data() + 2, key.key_id.data(), key.key_id.size()) != 0) {
        return std::unexpected(std::string("The update was signed with another key than the updater's public key"));
    }
    const unsigned char* signature = record->data() + 10;

    const auto hash = hash_of_file(file);
    if (!hash) return std::unexpected(hash.error());
    if (crypto_sign_verify_detached(signature, hash->data(), hash->size(), key.key.data()) != 0) {
        return std::unexpected(std::string("The update's signature does not match the downloaded file"));
    }

    const auto trusted_comment = lines[2].substr(kTrustedPrefix.size());
    const auto global_signature = from_base64(lines[3]);
    if (!global_signature || global_signature->size() != crypto_sign_BYTES) {
        return std::unexpected(std::string("The update's trusted-comment signature is malformed"));
    }
    // The second signature covers the 64 bytes of the first one followed by the comment without
    // its "trusted comment: " prefix. This ties the comment to this very file: a comment taken
    // from another release fails here.
    std::vector<unsigned char> signed_part(signature, signature + crypto_sign_BYTES);
    signed_part.insert(signed_part.end(), trusted_comment.begin(), trusted_comment.end());
    if (crypto_sign_verify_detached(global_signature->data(), signed_part.data(), signed_part.size(),
                                    key.key.data()) != 0) {
        return std::unexpected(std::string("The update's trusted comment does not match its signature"));
    }
    // The comment is copied because the view points into `text`, which ends with this function.
    return std::string(trusted_comment);
}

std::string signed_release_version(std::string_view trusted_comment) {
    return std::string(comment_field(trusted_comment, "version:"));
}

std::string signed_release_platform(std::string_view trusted_comment) {
    std::string_view name = comment_field(trusted_comment, "file:");
    const std::string prefix = "quillory-" + signed_release_version(trusted_comment) + "-";
    constexpr std::string_view kSuffix = ".tar.gz";
    // The strict length test leaves at least one character for the platform and keeps prefix and
    // suffix from overlapping. For version 0.2.0, "quillory-0.2.0-linux-x86_64.tar.gz" has 34
    // characters, more than 15 + 7, and leaves "linux-x86_64".
    if (!name.starts_with(prefix) || !name.ends_with(kSuffix) || name.size() <= prefix.size() + kSuffix.size()) return {};
    name.remove_prefix(prefix.size());
    name.remove_suffix(kSuffix.size());
    return std::string(name);
}

}  // namespace quillory::app
