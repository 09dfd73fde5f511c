#pragma once

// The one-shot multipart post behind api_multipart: a picked file, held in
// memory whole, sent as the single file part of a multipart/form-data body.

#include "framework/ports.hpp"
#include "framework/runtime.hpp"
#include "framework/scope.hpp"
#include "framework/app_error.hpp"
#include "transfer/client.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace qj {

inline constexpr uint64_t multipart_size_limit = 104'857'600;

// "----QuorvaJyx" and 32 lower-case hexadecimal digits of 128 random bits.
std::string multipart_boundary(Random& random);
// The last component as text, "file" without one; a double quote, carriage
// return or line feed becomes "_" so the name cannot break its header line.
std::string multipart_file_name(std::filesystem::path const& path);
// Only ASCII letters, digits, "-" and "_" are kept.
std::string multipart_field_name(std::string_view field);
// The whole body: one part holding `content` unchanged.
std::string multipart_body(std::string_view boundary, std::string_view field_name, std::string_view file_name,
                           std::string_view content_type, std::string_view content);

// Posts the chosen `file` to the API `path` in the form field `field` and
// answers the reply's JSON.
[[nodiscard]] asio::awaitable<Result<nlohmann::json>> post_multipart(Runtime& runtime, FileAccessScope const& scope,
                                                                     TransferClient& client, TransferTiming timing,
                                                                     Random& random, std::string path,
                                                                     std::string file, std::string field);

// The whole file, refused past `limit` bytes (a file that grew since it was
// measured included).
[[nodiscard]] Result<std::string> read_whole_file(std::string const& path, uint64_t limit);

}
