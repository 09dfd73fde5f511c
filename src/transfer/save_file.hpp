#pragma once

// The download behind api_save_file: an authorized GET whose body is streamed
// to a file the user chose in a save dialog.

#include "framework/ports.hpp"
#include "framework/runtime.hpp"
#include "framework/scope.hpp"
#include "framework/app_error.hpp"
#include "transfer/client.hpp"

#include <string>
#include <string_view>

namespace qj {

// Downloads the API `path` into `dest`. The destination changes only once
// the whole reply has arrived, and then at once: an interrupted download or
// a failed write (a full disk) leaves what was there before, and no partial file.
[[nodiscard]] asio::awaitable<Result<void>> save_server_file(Runtime& runtime, FileAccessScope const& scope,
                                                             TransferClient& client, std::string path,
                                                             std::string dest);

// Writes `bytes` to a new file beside `dest`, flushes it to the disk and
// renames it over `dest` (through a link to the file it names). The file
// keeps the permissions of the one it replaces.
[[nodiscard]] Result<void> replace_file(std::string const& dest, std::string_view bytes);

}
