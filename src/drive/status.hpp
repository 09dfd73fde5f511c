#pragma once

#include <cstdint>
#include <string>

namespace qj {

struct DriveStatus {
    bool online = false;
    bool writable = false;
    uint64_t files = 0;
    uint64_t bytes = 0;
};

// The name of the empty file that shows whether the folder takes new files.
inline constexpr char write_probe_name[] = ".quorva-jyx-write-check";

// One walk of the folder: every entry that is not a real folder counts once
// with its own size (links are counted, never followed); folders whose name
// begins with "." are not entered; what cannot be listed is left out.
DriveStatus folder_status(std::string const& root);

}
