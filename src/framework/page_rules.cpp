/*
 * Decides by address prefix and frame kind where a frame may go and whether it may send bridge
 * messages, and picks the policy for a local file.
 */
#include "framework/page_rules.hpp"

#include <openssl/crypto.h>

namespace qj {

bool is_program_page(std::string_view address) { return address.starts_with(program_page_prefix); }

bool may_navigate(FrameKind frame, std::string_view address)
{
    if (is_program_page(address))
        return true;
    if (frame == FrameKind::Main)
        return false;
    for (std::string_view allowed : {"asset://localhost/", "blob:", "data:", "about:"})
        if (address.starts_with(allowed))
            return true;
    return false;
}

bool may_reach_bridge(FrameKind sender, std::optional<std::string_view> window_address)
{
    return sender == FrameKind::Main && window_address && is_program_page(*window_address);
}

std::string_view local_file_policy(std::string_view content_type)
{
    // Parameters are cut off before the comparison, so "application/pdf; charset=x" still counts
    // as a PDF.
    auto essence = content_type.substr(0, content_type.find(';'));
    while (!essence.empty() && essence.back() == ' ')
        essence.remove_suffix(1);
    if (essence == "application/pdf")
        return {};
    return "sandbox; script-src 'none'; object-src 'none'; frame-src 'none'; worker-src 'none'";
}

bool holds_run_key(std::string_view given, std::string_view run_key)
{
    // Two empty keys would compare equal over zero bytes, so an empty run key is refused first.
    // The size check keeps CRYPTO_memcmp within both buffers.
    return !run_key.empty() && given.size() == run_key.size() &&
           CRYPTO_memcmp(given.data(), run_key.data(), run_key.size()) == 0;
}

}
