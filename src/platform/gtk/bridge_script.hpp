#pragma once

#include <string>

namespace qj::gtk {

// The page-side bridge with this run's key in place.
std::string bridge_script_with_key(std::string const& key);

}
