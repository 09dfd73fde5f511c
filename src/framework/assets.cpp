/*
 * Keeps compressed files by path and decodes the one asked for afresh on each lookup. The table
 * holds spans, not copies, so the bytes given to it must outlive it. Script hashes sit in a second
 * table under the same kind of path, and neither table checks the other.
 */
#include "framework/assets.hpp"

#include <brotli/decode.h>

namespace qj {

void EmbeddedAssets::add(std::string path, std::span<uint8_t const> brotli)
{
    // A path added again replaces its earlier stream, whereas hashes for one path accumulate.
    m_files.insert_or_assign(std::move(path), brotli);
}

void EmbeddedAssets::add_script_hash(std::string const& path, std::string source)
{
    m_script_hashes[path].push_back(std::move(source));
}

std::optional<std::string> EmbeddedAssets::lookup(std::string_view path) const
{
    auto found = m_files.find(std::string(path));
    if (found == m_files.end())
        return std::nullopt;

    auto* decoder = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
    if (!decoder)
        return std::nullopt;
    std::string decoded;
    size_t available_in = found->second.size();
    uint8_t const* next_in = found->second.data();
    BrotliDecoderResult result;
    // The decoder has the whole input from the start, so each turn only drains up to 64 KiB of
    // output: 150 KiB decoded needs at least three turns. A request for more input ends the loop
    // too, and means the stream is cut short.
    do {
        uint8_t buffer[64 * 1024];
        size_t available_out = sizeof buffer;
        uint8_t* next_out = buffer;
        result = BrotliDecoderDecompressStream(decoder, &available_in, &next_in, &available_out, &next_out, nullptr);
        decoded.append(reinterpret_cast<char const*>(buffer), sizeof buffer - available_out);
    } while (result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT);
    BrotliDecoderDestroyInstance(decoder);
    // Bytes left over after a complete stream also count as a failure.
    if (result != BROTLI_DECODER_RESULT_SUCCESS || available_in != 0)
        return std::nullopt;
    return decoded;
}

std::vector<std::string> const& EmbeddedAssets::script_hashes(std::string_view path) const
{
    // The result is a reference, so an unknown path needs an empty list that outlives the call.
    static std::vector<std::string> const none;
    auto found = m_script_hashes.find(std::string(path));
    return found == m_script_hashes.end() ? none : found->second;
}

std::vector<std::string> EmbeddedAssets::paths() const
{
    std::vector<std::string> out;
    for (auto const& [path, data] : m_files)
        out.push_back(path);
    return out;
}

std::string_view content_type_for_path(std::string_view path)
{
    auto ends_with = [&](std::string_view suffix) { return path.ends_with(suffix); };
    if (ends_with(".html"))
        return "text/html; charset=utf-8";
    if (ends_with(".js") || ends_with(".mjs"))
        return "text/javascript; charset=utf-8";
    if (ends_with(".css"))
        return "text/css; charset=utf-8";
    if (ends_with(".svg"))
        return "image/svg+xml";
    if (ends_with(".png"))
        return "image/png";
    if (ends_with(".json"))
        return "application/json";
    if (ends_with(".woff2"))
        return "font/woff2";
    return "application/octet-stream";
}

}
