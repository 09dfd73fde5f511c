/*
 * Generates a fresh Ed25519 key pair per signer and writes its public key and signatures in
 * minisign's text layout, for tests that verify releases. Key and signature lines carry the same
 * eight-byte key id, which ties a signature to its key. The outer methods wrap the finished file
 * texts in Base64 once more, so those values are encoded twice.
 */
#pragma once

// Makes release keys and minisign signatures in the tests, with libsodium, in
// the same formats as the minisign tool (checked against the tool itself in
// updater_test.cpp when it is installed).

#include <sodium.h>

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qj::testing {

inline std::string to_base64(std::span<uint8_t const> bytes)
{
    // The length from libsodium counts the terminating NUL: three bytes need four characters, so
    // the buffer is five long and is cut to four below.
    std::string out(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(out.data(), out.size(), bytes.data(), bytes.size(), sodium_base64_VARIANT_ORIGINAL);
    out.resize(out.size() - 1);   // the terminating NUL
    return out;
}

inline std::string to_base64(std::string_view text)
{
    return to_base64(std::span(reinterpret_cast<uint8_t const*>(text.data()), text.size()));
}

enum class SignatureKind { Prehashed, Legacy };

class ReleaseSigner {
public:
    // The seed fixes only the key id, while the keys are random. Seed 1 gives the bytes 1 to 8,
    // and higher seeds wrap past 255. Two signers with equal seeds therefore share an id but not a
    // key, so a signature by one fails under the other's key despite the matching id.
    explicit ReleaseSigner(uint8_t key_id_seed = 1)
    {
        // Must come before the key generation. It returns 1 when the library is already set up, so
        // only a negative value is a failure.
        if (sodium_init() < 0)
            std::abort();
        crypto_sign_keypair(m_public.data(), m_secret.data());
        for (size_t index = 0; index < m_key_id.size(); ++index)
            m_key_id[index] = static_cast<uint8_t>(key_id_seed + index);
    }

    // The key line of a minisign public-key file.
    std::string key_line() const
    {
        // Two letters, eight id bytes and the 32-byte key make 42 bytes, or 56 Base64 characters.
        // The letters are the same for both signature kinds.
        std::vector<uint8_t> bytes {'E', 'd'};
        bytes.insert(bytes.end(), m_key_id.begin(), m_key_id.end());
        bytes.insert(bytes.end(), m_public.begin(), m_public.end());
        return to_base64(bytes);
    }

    // The build setting: Base64 of the whole public-key file.
    std::string public_key_setting() const
    {
        return to_base64("untrusted comment: minisign public key\n" + key_line() + "\n");
    }

    // The signature file's text.
    std::string signature_file(std::span<uint8_t const> file, SignatureKind kind = SignatureKind::Prehashed,
                               std::string const& trusted_comment = "timestamp:1700000000\tfile:quorva-jyx") const
    {
        std::array<uint8_t, 64> signature {};
        // Prehashed signs the 64-byte BLAKE2b digest of the file, Legacy the file's bytes
        // themselves.
        if (kind == SignatureKind::Prehashed) {
            std::array<uint8_t, crypto_generichash_BYTES_MAX> digest {};
            crypto_generichash(digest.data(), digest.size(), file.data(), file.size(), nullptr, 0);
            crypto_sign_detached(signature.data(), nullptr, digest.data(), digest.size(), m_secret.data());
        } else {
            crypto_sign_detached(signature.data(), nullptr, file.data(), file.size(), m_secret.data());
        }
        // The second letter tells a verifier which of the two was signed, so it must agree with
        // the branch above. The line holds 2 + 8 + 64 = 74 bytes.
        std::vector<uint8_t> line {'E', static_cast<uint8_t>(kind == SignatureKind::Prehashed ? 'D' : 'd')};
        line.insert(line.end(), m_key_id.begin(), m_key_id.end());
        line.insert(line.end(), signature.begin(), signature.end());

        // The second signature covers the raw 64 signature bytes followed by the trusted comment,
        // without its "trusted comment: " label. Changing the comment, or pairing it with another
        // signature, breaks it.
        std::vector<uint8_t> global_message(signature.begin(), signature.end());
        global_message.insert(global_message.end(), trusted_comment.begin(), trusted_comment.end());
        std::array<uint8_t, 64> global {};
        crypto_sign_detached(global.data(), nullptr, global_message.data(), global_message.size(), m_secret.data());

        return "untrusted comment: signature from minisign secret key\n" + to_base64(line) +
               "\ntrusted comment: " + trusted_comment + "\n" + to_base64(global) + "\n";
    }

    // As the feed carries it.
    std::string feed_signature(std::span<uint8_t const> file, SignatureKind kind = SignatureKind::Prehashed) const
    {
        return to_base64(signature_file(file, kind));
    }

private:
    std::array<uint8_t, crypto_sign_PUBLICKEYBYTES> m_public {};
    std::array<uint8_t, crypto_sign_SECRETKEYBYTES> m_secret {};
    std::array<uint8_t, 8> m_key_id {};
};

inline std::vector<uint8_t> bytes_of(std::string_view text) { return {text.begin(), text.end()}; }

}
