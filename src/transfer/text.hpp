#pragma once

#include <cstddef>
#include <string_view>

namespace qj {

// How many bytes at the end of `bytes` begin a character that isn't complete
// yet (0 to 3): what a reader keeps for the next piece.
size_t incomplete_utf8_tail(std::string_view bytes);

}
