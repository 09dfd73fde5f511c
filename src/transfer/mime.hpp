#pragma once

#include <filesystem>
#include <string_view>

namespace qj {

// The MIME type of a local file from the extension of its last component
// (ASCII letters compared without case); "application/octet-stream" for
// anything the table doesn't list. The answer is a constant of the program.
[[nodiscard]] std::string_view mime_for_extension(std::filesystem::path const& path);

}
