// Signatures of release packages, in the signer's text format:
//
//   untrusted comment: <free text, covered by no signature>
//   <Base64 of 74 bytes: algorithm "ED", 8-byte key id, Ed25519 signature of the BLAKE2b-512 hash of the file>
//   trusted comment: <text>
//   <Base64 of the Ed25519 signature of the 64 signature bytes followed by the trusted comment>
//
// The release document carries this text Base64-encoded once more; the public key is the Base64 of the
// signer's two-line public-key file (a comment line, then the Base64 of "Ed", the key id and the key).
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace quillory::app {

struct UpdatePublicKey {
    std::array<unsigned char, 8> key_id{};
    std::array<unsigned char, 32> key{};
};

std::expected<UpdatePublicKey, std::string> read_update_public_key(std::string_view base64_of_key_file);

// Checks `signature_base64` (the release document's `signature`) against the file, which is hashed in
// blocks and never held whole in memory; gives the trusted comment when the key id matches and both
// signatures verify.
std::expected<std::string, std::string> verify_update_signature(const std::filesystem::path& file,
                                                                std::string_view signature_base64,
                                                                const UpdatePublicKey& key);

// The value of the "version:" field of a trusted comment ("timestamp:…\tfile:…\tversion:0.2.0"),
// or empty when it names none.
std::string signed_release_version(std::string_view trusted_comment);

// The platform ("linux-x86_64") that the trusted comment's "file:" field names, when that field reads
// "quillory-<signed version>-<platform>.tar.gz"; empty when it names none.
std::string signed_release_platform(std::string_view trusted_comment);

}  // namespace quillory::app
