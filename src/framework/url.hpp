#pragma once

#include <string>
#include <string_view>

namespace qj {

// Form-urlencoding: letters, digits and "*-._" kept, space as "+", other bytes %XX.
std::string encode_query_value(std::string_view value);

}
