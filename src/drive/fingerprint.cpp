#include "drive/fingerprint.hpp"

#include <openssl/evp.h>
#include <unistd.h>

#include <cassert>
#include <cerrno>
#include <vector>

namespace qj {

void Sha256::ContextDeleter::operator()(evp_md_ctx_st* context) const { EVP_MD_CTX_free(context); }

Sha256::Sha256() : m_context(EVP_MD_CTX_new())
{
    // Only memory exhaustion makes these fail, and then nothing else would work either.
    [[maybe_unused]] bool ready = m_context && EVP_DigestInit_ex(m_context.get(), EVP_sha256(), nullptr) == 1;
    assert(ready && "SHA-256 is always available in OpenSSL");
}

Sha256::~Sha256() = default;

void Sha256::update(std::string_view bytes) { EVP_DigestUpdate(m_context.get(), bytes.data(), bytes.size()); }

std::string Sha256::finish_hex()
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(m_context.get(), digest, &length);
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(length * 2);
    for (unsigned int index = 0; index < length; ++index) {
        text += digits[digest[index] >> 4];
        text += digits[digest[index] & 0x0F];
    }
    return text;
}

IoResult<std::string> sha256_file(int descriptor)
{
    return sha256_file(descriptor, [](std::string_view) { return std::error_code(); });
}

IoResult<std::string> sha256_file(int descriptor, std::function<std::error_code(std::string_view)> const& on_block)
{
    constexpr size_t block = 1 << 20;
    std::vector<char> buffer(block);
    Sha256 hash;
    for (;;) {
        ssize_t count = ::read(descriptor, buffer.data(), buffer.size());
        if (count < 0) {
            if (errno == EINTR)
                continue;
            return unexpected(last_system_error());
        }
        if (count == 0)
            break;
        std::string_view piece(buffer.data(), static_cast<size_t>(count));
        if (auto error = on_block(piece))
            return unexpected(error);
        hash.update(piece);
    }
    return hash.finish_hex();
}

}
