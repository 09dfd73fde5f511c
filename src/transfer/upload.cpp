/*
 * Uploads one file in resumable chunks: hash it, open an upload with its name, type, hash and
 * size, send the bytes from an offset, then complete it. Where the service reports a `received`
 * count, that count sets the offset, at the start, after each chunk and after a conflict or a lost
 * reply. Two counters bound the sending, one for failures since the last accepted chunk and one
 * for passes that reach no new furthest offset. The file is opened anew for the hash and for each
 * chunk, so no descriptor is held across a network wait.
 */
#include "transfer/upload.hpp"

#include "drive/chosen.hpp"
#include "drive/files.hpp"
#include "drive/fingerprint.hpp"
#include "drive/utf8.hpp"
#include "framework/url.hpp"
#include "transfer/mime.hpp"
#include "transfer/reply.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>

namespace qj {

namespace {

constexpr size_t hashing_block = 1'048'576;

// A completing request that did not give the result: its error, and whether
// its reply was lost, so that the service may have completed the upload.
struct Completion {
    AppError error;
    bool lost = false;
};

// To be called directly after the call that failed, since any later system call may change errno.
std::error_code last_error()
{
    return {errno, std::system_category()};
}

Result<FileDescriptor> open_for_reading(std::string const& path)
{
    // O_CLOEXEC keeps the descriptor from being inherited by a program this one starts.
    int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return unexpected(io_app_error("file", last_error()));
    return FileDescriptor(descriptor);
}

std::string file_name_text(std::string const& path)
{
    // A path that ends in a slash has no file name and gets "file". Other names are made valid
    // UTF-8, because a file name may hold any bytes and JSON text may not.
    auto name = std::filesystem::path(path).filename().string();
    return name.empty() ? std::string("file") : to_valid_utf8(name);
}

std::string dump_json(nlohmann::json const& value)
{
    // Invalid UTF-8 inside a string becomes U+FFFD; the library's default handler would throw
    // instead. The -1 writes everything on one line.
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

TransferRequest json_request(std::string method, std::string path, nlohmann::json const& body)
{
    TransferRequest request {std::move(method), std::move(path)};
    request.headers.emplace_back("Content-Type", "application/json");
    request.body = dump_json(body);
    return request;
}

AppError out_of_step()
{
    return app_error("conflict", "The upload got out of step. Retry it.", 409);
}

// The {code, duplicateOf} answer from the opening's refusal.
nlohmann::json duplicate_answer(nlohmann::json const& body)
{
    // Both start as null, so the answer has the same two members even when the refusal does not
    // name the existing item.
    nlohmann::json code = nullptr;
    nlohmann::json id = nullptr;
    if (body.is_object())
        if (auto existing = body.find("duplicateOf"); existing != body.end() && existing->is_object()) {
            if (auto found = existing->find("code"); found != existing->end())
                code = *found;
            if (auto found = existing->find("id"); found != existing->end())
                id = *found;
        }
    return nlohmann::json {{"code", std::move(code)}, {"duplicateOf", std::move(id)}};
}

std::optional<std::string> text_member(nlohmann::json const& object, char const* key)
{
    if (!object.is_object())
        return std::nullopt;
    auto found = object.find(key);
    if (found == object.end() || !found->is_string())
        return std::nullopt;
    return found->get<std::string>();
}

}

nlohmann::ordered_json upload_progress_json(UploadProgress const& progress)
{
    // The ordered type writes the members in the order they are set here; the plain one would sort
    // them by name.
    nlohmann::ordered_json payload;
    payload["id"] = progress.id;
    payload["stage"] = progress.stage;
    payload["sent"] = progress.sent;
    payload["total"] = progress.total;
    return payload;
}

bool is_plain_upload_id(std::string_view id)
{
    // The id becomes a segment of the upload's URL without escaping, so only characters that need
    // none may pass. "." and ".." consist of such characters but are refused, because they would
    // be read as steps in the path: "/uploads/.." names the folder above.
    if (id.empty() || id == "." || id == "..")
        return false;
    for (char character : id) {
        bool plain = (character >= 'a' && character <= 'z') || (character >= 'A' && character <= 'Z') ||
                     (character >= '0' && character <= '9') || character == '-' || character == '.' ||
                     character == '_' || character == '~';
        if (!plain)
            return false;
    }
    return true;
}

nlohmann::json without_null_members(nlohmann::json fields)
{
    if (!fields.is_object())
        return fields;
    // erase answers the member after the one removed, so only the other branch advances. Only the
    // top level is looked at: {"a": 1, "b": null} becomes {"a": 1}, while a null deeper inside
    // stays.
    for (auto member = fields.begin(); member != fields.end();) {
        if (member->is_null())
            member = fields.erase(member);
        else
            ++member;
    }
    return fields;
}

Result<std::string> hash_file(std::string const& path)
{
    auto file = open_for_reading(path);
    if (!file)
        return unexpected(std::move(file).error());
    auto digest = sha256_file(file->get());
    if (!digest)
        return unexpected(io_app_error("file", digest.error()));
    return std::move(*digest);
}

Result<std::string> read_chunk(std::string const& path, uint64_t offset, uint64_t length)
{
    auto file = open_for_reading(path);
    if (!file)
        return unexpected(std::move(file).error());
    std::string bytes(length, '\0');
    uint64_t filled = 0;
    while (filled < length) {
        // pread may deliver less than asked, so each round continues behind what is filled: after
        // 700 of 1000 bytes at offset 5000, the next call asks for 300 at 5700.
        ssize_t count = ::pread(file->get(), bytes.data() + filled, length - filled, static_cast<off_t>(offset + filled));
        if (count < 0) {
            // A signal interrupted the call before it read anything; the same read is made again.
            if (errno == EINTR)
                continue;
            return unexpected(io_app_error("file", last_error()));
        }
        // Zero means the end of the file. The length was worked out from the size taken at the
        // start, so the file must have shrunk since.
        if (count == 0)
            return unexpected(app_error("file", "The file got shorter while it was being uploaded."));
        filled += static_cast<uint64_t>(count);
    }
    return bytes;
}

LostCompletion standing_after_lost_completion(TransferReply const& status)
{
    // Reads the standing from the `result` member. {"result": null, "received": 10} is Open,
    // {"result": {"id": "x"}} is Completed, and a reply without `result` or with an unsuccessful
    // status gives the default value.
    if (!status.success())
        return {};
    auto body = reply_json(status);
    if (!body || !body->is_object())
        return {};
    auto found = body->find("result");
    if (found == body->end())
        return {};
    if (found->is_null()) {
        // Open: the bytes are all there (the chunk loop ended) unless the
        // service says otherwise, which a new completion would meet anyway.
        if (!usable_offset_member(*body, "received"))
            return {};
        return {LostCompletion::Standing::Open, nullptr};
    }
    // Only a result with a text id is taken for the stored item; any other shape counts as
    // unreadable.
    if (!text_member(*found, "id"))
        return {};
    return {LostCompletion::Standing::Completed, *found};
}

AppError upload_outcome_unknown()
{
    return app_error("upload_unknown",
                     "The service may have added this file, but its answer was lost. Look for it in the evidence "
                     "before you add it again.");
}

// Sends the completing request once: the result, or why there is none.
asio::awaitable<Expected<nlohmann::json, Completion>> complete_upload(TransferClient& client, std::string upload_path,
                                                                      nlohmann::json fields)
{
    auto request = json_request("POST", upload_path + "/complete", without_null_members(fields));
    auto completed = co_await client.send(std::move(request));
    if (!completed) {
        // A session failure comes before the request is sent, so nothing can have been completed.
        // With any other kind the service may have done the work and only the answer is missing.
        bool lost = completed.error().kind != SendFailure::Kind::Session;
        co_return unexpected(Completion {std::move(completed).error().error, lost});
    }
    // An unsuccessful status is an answer, so it is not marked lost, and upload_file reports its
    // error without asking where the upload stands.
    if (!completed->success())
        co_return unexpected(Completion {reply_error(*completed), false});
    // Accepted, but no result can be read: whether the upload completed is unknown.
    auto result = answer_json(*completed);
    if (!result)
        co_return unexpected(Completion {std::move(result).error(), true});
    co_return std::move(*result);
}

// The job is held by value in the coroutine, but runtime, scope and client are references and must
// outlive the whole upload.
asio::awaitable<Result<nlohmann::json>> upload_file(Runtime& runtime, FileAccessScope const& scope,
                                                   TransferClient& client, TransferTiming timing, UploadJob job,
                                                   UploadProgressSink emit)
{
    if (auto chosen = ensure_chosen(scope, job.file); !chosen)
        co_return unexpected(std::move(chosen).error());

    // The sink may be empty; the upload then runs without reporting.
    auto progress = [&](char const* stage, uint64_t sent, uint64_t total) {
        if (emit)
            emit(UploadProgress {job.id, stage, sent, total});
    };

    struct stat metadata {};
    if (::stat(job.file.c_str(), &metadata) != 0)
        co_return unexpected(io_app_error("file", last_error()));
    // stat follows links, so a link to a regular file passes, while a folder, a pipe or a device
    // is refused before anything is read.
    if (!S_ISREG(metadata.st_mode))
        co_return unexpected(app_error("file", "That isn't a file."));
    // This size holds for the whole upload. Bytes added to the file later are not sent, and a file
    // that shrinks makes read_chunk fail.
    uint64_t const size = static_cast<uint64_t>(metadata.st_size);
    if (size > upload_size_limit)
        co_return unexpected(app_error("too_large", "Files over 100 MB can't be added."));
    std::string const file_name = file_name_text(job.file);

    progress("hashing", 0, size);
    // Captures its own copy of the path, so the work does not depend on the job while it runs
    // elsewhere.
    auto hash = [path = job.file] { return hash_file(path); };
    auto fingerprint = co_await runtime.blocking(std::move(hash));
    if (!fingerprint)
        co_return unexpected(std::move(fingerprint).error());

    // Opening.
    std::string const uploads_path = "/api/v1/matters/" + encode_query_value(job.matter_id) + "/uploads";
    nlohmann::json opening {{"filename", file_name},
                            {"mimeType", std::string(mime_for_extension(job.file))},
                            {"sha256", *fingerprint},
                            {"size", size}};
    auto open_request = json_request("POST", uploads_path, opening);
    auto opened = co_await client.send(std::move(open_request));
    if (!opened)
        co_return unexpected(std::move(opened).error().error);
    // Handled apart from the other refusals, because a 409 with the code "duplicate" is a result
    // for the page and not an error. Any other 409 ends the upload with the service's code and
    // message, or with the fallbacks where those are not text.
    if (opened->status == 409) {
        // An unreadable body becomes a JSON null, which the object tests that follow turn down.
        auto body = reply_json(*opened).value_or(nullptr);
        auto error = body.is_object() && body.contains("error") ? body["error"] : nlohmann::json();
        auto code = text_member(error, "code");
        if (code == "duplicate") {
            // Reported as done although no chunk was sent: the service already has the file.
            progress("done", size, size);
            co_return duplicate_answer(body);
        }
        co_return unexpected(app_error_owned(409, code.value_or("conflict"),
                                             text_member(error, "message").value_or("The upload was refused.")));
    }
    if (!opened->success())
        co_return unexpected(reply_error(*opened));
    auto status = answer_json(*opened);
    if (!status)
        co_return unexpected(std::move(status).error());
    auto upload_id = text_member(*status, "uploadId");
    if (!upload_id)
        co_return unexpected(app_error("bad_response", "No upload id."));
    if (!is_plain_upload_id(*upload_id))
        co_return unexpected(app_error("bad_response", "The server answered an upload id that can't be used."));
    std::string const upload_path = uploads_path + "/" + *upload_id;

    // An upload begun earlier may be taken up again: with a `received` of 3000000 the first chunk
    // starts at that byte. Without a usable count it starts at 0.
    uint64_t offset = usable_offset_member(*status, "received").value_or(0);
    unsigned failure_count = 0;
    // A service that keeps answering without taking the upload further (the
    // same offset again, or back and forth) must not keep the call going: each
    // pass that doesn't reach a new furthest offset counts, and more of them
    // than a whole new sending of the file would need ends the call.
    uint64_t furthest = offset;
    uint64_t passes_without_progress = 0;
    // The chunks of the whole file, rounded up, plus 8. A file of two and a half chunks gives 3 +
    // 8 = 11, so the twelfth pass in a row without a new furthest offset ends the upload.
    uint64_t const pass_allowance = (size + upload_chunk_size - 1) / upload_chunk_size + 8;
    auto count_pass = [&]() -> bool {
        // Compares with the furthest offset and not with the last one: when 500 has been reached,
        // a step back to 300 and forward to 500 again counts as two passes without progress.
        if (offset > furthest) {
            furthest = offset;
            passes_without_progress = 0;
            return true;
        }
        return ++passes_without_progress <= pass_allowance;
    };

    // An empty file skips the loop and goes straight to completion, as does an upload whose bytes
    // the service already has.
    while (offset < size) {
        progress("sending", offset, size);
        // The loop condition keeps offset below size, so the subtraction can't wrap. The last
        // chunk is whatever remains.
        uint64_t const length = std::min<uint64_t>(size - offset, upload_chunk_size);
        auto read = [path = job.file, offset, length] { return read_chunk(path, offset, length); };
        auto chunk = co_await runtime.blocking(std::move(read));
        if (!chunk)
            co_return unexpected(std::move(chunk).error());

        TransferRequest request {"PUT", upload_path + "?offset=" + std::to_string(offset)};
        request.headers.emplace_back("Content-Type", "application/octet-stream");
        request.body = std::move(*chunk);
        request.time_limit = timing.chunk_limit;
        auto sent = co_await client.send(std::move(request));

        if (!sent) {
            // Without a session the later requests would fail as well, so this ends the upload; a
            // reply that is merely missing goes on to the wait below.
            if (sent.error().kind == SendFailure::Kind::Session)
                co_return unexpected(std::move(sent).error().error);
        } else if (sent->success()) {
            // The service's count wins over the local sum, since it may have kept fewer or more
            // bytes than this chunk. Without a usable count the whole chunk is taken as received.
            offset = usable_offset_member(reply_json(*sent).value_or(nullptr), "received").value_or(offset + length);
            // Only an accepted chunk clears the failures, so the limit applies to those since the
            // last one. A conflict leaves the count as it is.
            failure_count = 0;
            if (!count_pass())
                co_return unexpected(out_of_step());
            continue;
        } else if (sent->status == 409) {
            auto body = reply_json(*sent).value_or(nullptr);
            auto current = body.is_object() && body.contains("current") ? body["current"] : nlohmann::json();
            auto received = usable_offset_member(current, "received");
            if (!received)
                co_return unexpected(out_of_step());
            // The offset may move back as well as forward. Chunks are read by position, so the
            // next pass can start at either place, and no wait is needed because the service has
            // just said where it stands.
            offset = *received;
            if (!count_pass())
                co_return unexpected(out_of_step());
            continue;
        } else if (sent->status != 429 && sent->status >= 400 && sent->status <= 499) {
            co_return unexpected(reply_error(*sent));
        }

        // No reply, a server failure, 429 or a redirect: wait, ask where the
        // upload stands, and send from there.
        ++failure_count;
        // Tested before the wait, so the failure that reaches the limit ends the call at once.
        if (failure_count >= upload_failure_limit)
            co_return unexpected(
                app_error("network", "The connection kept dropping. The upload will resume when you retry."));
        progress("waiting", offset, size);
        // The first failure takes the first wait, and the last wait repeats once the list runs
        // out: with three waits, failures 1 to 4 take entries 0, 1, 2 and 2. The list needs at
        // least one entry, or the index would wrap.
        auto wait = timing.retry_waits[std::min<size_t>(failure_count, timing.retry_waits.size()) - 1];
        co_await client.wait(wait);
        TransferRequest status_request {"GET", upload_path};
        auto standing = co_await client.send(std::move(status_request));
        // When the standing can't be learned, the offset stays and the same chunk is sent again. A
        // failed question is not counted itself; the next failed chunk is.
        if (!standing) {
            if (standing.error().kind == SendFailure::Kind::Session)
                co_return unexpected(std::move(standing).error().error);
        } else if (auto received = usable_offset_member(reply_json(*standing).value_or(nullptr), "received")) {
            offset = *received;
        }
    }

    progress("finishing", size, size);
    // "done" goes out only with a completion reply read whole. A reply lost on
    // the way (no answer, a cut or unreadable body) leaves open whether the
    // service completed the upload, and a service need not accept a second
    // completion: where the upload stands decides. Completed, its stored item
    // is the answer; still open, it is completed once more; a standing that
    // can't be read leaves the outcome unknown, for the user to look at.
    auto result = co_await complete_upload(client, upload_path, job.fields);
    if (!result && result.error().lost) {
        TransferRequest status_request {"GET", upload_path};
        auto standing = co_await client.send(std::move(status_request));
        if (!standing && standing.error().kind == SendFailure::Kind::Session)
            co_return unexpected(std::move(standing).error().error);
        auto decision = standing ? standing_after_lost_completion(*standing) : LostCompletion {};
        switch (decision.standing) {
        case LostCompletion::Standing::Completed:
            result = std::move(decision.result);
            break;
        case LostCompletion::Standing::Open:
            result = co_await complete_upload(client, upload_path, job.fields);
            // The second completion is the last one: if its answer is lost too, the outcome is
            // reported as unknown. A refusal leaves the switch and is returned as its own error.
            if (!result && result.error().lost)
                co_return unexpected(upload_outcome_unknown());
            break;
        case LostCompletion::Standing::Unknown:
            co_return unexpected(upload_outcome_unknown());
        }
    }
    if (!result)
        co_return unexpected(std::move(result).error().error);
    progress("done", size, size);
    co_return std::move(*result);
}

}
