#pragma once

#include "framework/config.hpp"

#include <string_view>

namespace qj {

// "*" stands for any run of characters.
bool label_matches_pattern(std::string_view label, std::string_view pattern);

// Whether a window may call a framework operation: its label must match one of
// the set's window patterns and the operation must be listed for its module.
bool is_operation_permitted(PermissionSet const& permissions, std::string_view label, std::string_view module,
                            std::string_view operation);

}
