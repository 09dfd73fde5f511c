#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace qj {

[[nodiscard]] bool is_valid_utf8(std::string_view bytes);
// How many bytes at the front of `bytes` are whole, well-formed characters.
[[nodiscard]] size_t valid_utf8_prefix(std::string_view bytes);

// The bytes as UTF-8 text, each invalid sequence (its longest start that could
// still have become a character) replaced by U+FFFD.
[[nodiscard]] std::string to_valid_utf8(std::string_view bytes);

// The longest start of valid UTF-8 `text` that holds at most `limit` bytes and
// ends on a character boundary.
[[nodiscard]] std::string_view cut_utf8(std::string_view text, size_t limit);

}
