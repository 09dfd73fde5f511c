#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace qj {

// The web application's built files, compiled into the program as Brotli
// streams. Lookups are exact; decoding happens per request and nothing is kept
// decoded, so the resident size stays that of the compressed table.
class EmbeddedAssets {
public:
    void add(std::string path, std::span<uint8_t const> brotli);
    void add_script_hash(std::string const& path, std::string source);

    // The decoded bytes, or nothing for an unknown path or a stream that does
    // not decode. Never touches the disk.
    [[nodiscard]] std::optional<std::string> lookup(std::string_view path) const;
    [[nodiscard]] std::vector<std::string> const& script_hashes(std::string_view path) const;
    [[nodiscard]] std::vector<std::string> paths() const;

private:
    std::unordered_map<std::string, std::span<uint8_t const>> m_files;
    std::unordered_map<std::string, std::vector<std::string>> m_script_hashes;
};

// The table generated from dist/ at build time (linked into the executable only).
EmbeddedAssets const& embedded_assets();

// Content type for a served file, chosen by its extension.
std::string_view content_type_for_path(std::string_view path);

}
