#pragma once

// The resumable upload behind api_upload: fingerprint the file, open an
// upload on the service, send 4 MiB chunks at the offsets the service
// confirms, ride out broken connections with waits and status checks, and
// complete it with the caller's fields. Nothing is kept between calls: a new
// call opens again and the service says where to go on from.

#include "framework/runtime.hpp"
#include "framework/scope.hpp"
#include "framework/app_error.hpp"
#include "transfer/client.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <string>

namespace qj {

inline constexpr uint64_t upload_size_limit = 104'857'600;
inline constexpr uint64_t upload_chunk_size = 4'194'304;
// The sixth retryable chunk failure in a row ends the upload.
inline constexpr unsigned upload_failure_limit = 6;

// The payload of the "upload" event.
struct UploadProgress {
    std::string id;
    std::string stage;   // "hashing", "sending", "waiting", "finishing", "done"
    uint64_t sent = 0;
    uint64_t total = 0;

    bool operator==(UploadProgress const&) const = default;
};

// {id, stage, sent, total} in that order.
nlohmann::ordered_json upload_progress_json(UploadProgress const& progress);

using UploadProgressSink = std::function<void(UploadProgress const&)>;

struct UploadJob {
    std::string id;          // the caller's name for the upload, echoed in the events only
    std::string matter_id;
    std::string file;        // must be a path the user chose
    nlohmann::json fields;   // the body of the completing request
};

// The service's reply to the completing request, or {code, duplicateOf} when
// the service already holds the content; else the error that ended the call.
[[nodiscard]] asio::awaitable<Result<nlohmann::json>> upload_file(Runtime& runtime, FileAccessScope const& scope,
                                                                  TransferClient& client, TransferTiming timing,
                                                                  UploadJob job, UploadProgressSink emit);

// The upload id goes into request paths as it is, so only a plain token is
// taken: letters, digits and "-._~", and never "." or "..".
[[nodiscard]] bool is_plain_upload_id(std::string_view id);

// `fields` with the top-level members whose value is null removed; any other
// JSON value as it is.
nlohmann::json without_null_members(nlohmann::json fields);

// Where an upload stands, read from its status after the reply to its
// completion was lost. The status carries "result": the stored item's
// UploadResult once the upload is complete, null while it is open. Anything
// else (an error reply, a body that isn't JSON, no "result", a result
// without an id) leaves the outcome unknown.
struct LostCompletion {
    enum class Standing { Unknown, Open, Completed };
    Standing standing = Standing::Unknown;
    nlohmann::json result;   // the stored item, when Completed
};
[[nodiscard]] LostCompletion standing_after_lost_completion(TransferReply const& status);

// "upload_unknown": the service may hold the item; the user is asked to look
// before adding the file again. Never answered as done.
[[nodiscard]] AppError upload_outcome_unknown();

// The fingerprint and the chunks, read on the blocking pool.
[[nodiscard]] Result<std::string> hash_file(std::string const& path);
[[nodiscard]] Result<std::string> read_chunk(std::string const& path, uint64_t offset, uint64_t length);

}
