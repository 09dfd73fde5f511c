#pragma once

#include <functional>

#include "drive/files.hpp"

#include <memory>
#include <string>
#include <string_view>

struct evp_md_ctx_st;

namespace qj {

// SHA-256 fed piece by piece; the digest as 64 lower-case hexadecimal digits.
class Sha256 {
public:
    Sha256();
    ~Sha256();
    Sha256(Sha256 const&) = delete;
    Sha256& operator=(Sha256 const&) = delete;

    void update(std::string_view bytes);
    std::string finish_hex();

private:
    struct ContextDeleter {
        void operator()(evp_md_ctx_st* context) const;
    };
    std::unique_ptr<evp_md_ctx_st, ContextDeleter> m_context;
};

// The fingerprint of everything readable from `descriptor`, read in blocks of
// 1 MiB; the first read failure is the answer.
[[nodiscard]] IoResult<std::string> sha256_file(int descriptor);
// The same, handing each block read to `on_block` first (which may fail the
// whole read with an error of its own).
[[nodiscard]] IoResult<std::string> sha256_file(int descriptor,
                                                std::function<std::error_code(std::string_view)> const& on_block);

}
