#pragma once

#include "framework/app_error.hpp"

#include <cstdint>
#include <string>

namespace qj {

struct AddedFile {
    std::string relative_path;   // inside the case folder, "/" between components
    std::string filename;
    uint64_t size = 0;
    std::string sha256;
    bool in_place = false;
};

// The `number`-th name tried for a copy of `name`: the name itself for 1,
// then "<stem> (<number>).<extension>" ("<stem> (<number>)" without one).
std::string free_name_candidate(std::string const& name, unsigned number);

// Places the chosen file `file` in the case folder `root` below `subfolder`
// under the first free name, or takes it where it is when it already lies
// inside the folder. Both paths have passed the chosen check.
[[nodiscard]] Result<AddedFile> add_file(std::string const& root, std::string const& subfolder,
                                         std::string const& file);

}
