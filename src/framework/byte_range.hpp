#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace qj {

struct ByteRange {
    uint64_t first;
    uint64_t last;   // inclusive
};

// One range of an HTTP Range header ("bytes=a-b", "bytes=a-", "bytes=-n")
// against a file of `size` bytes; nothing when it cannot be satisfied.
std::optional<ByteRange> parse_byte_range(std::string_view header, uint64_t size);

}
