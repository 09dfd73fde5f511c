/*
 * Puts a transfer between a client whose replies the test decides and a folder the test can
 * inspect. run_to_end blocks the calling thread while the coroutine works on the runtime, and the
 * client records each request before it looks for the answer. The records are guarded by a mutex
 * and handed out as copies. The answer and stream functions are not guarded, so a test sets them
 * before it starts a transfer.
 */
#pragma once

// Fixtures of the transfer tests: a temp folder the fake application treats as
// chosen, a scripted TransferClient that records every request and wait, and
// running a transfer coroutine to its end on the fake application's runtime.

#include "fakes/fake_application.hpp"
#include "transfer/batch_recorder.hpp"
#include "transfer/client.hpp"

#include <gtest/gtest.h>

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <vector>

namespace qj::testing {

class TransferFolder {
public:
    TransferFolder()
    {
        auto pattern = (std::filesystem::temp_directory_path() / "qj-transfer-test-XXXXXX").string();
        // mkdtemp writes the chosen name over the X's, so it needs the string's own buffer, and
        // pattern holds the real path afterwards.
        char* made = ::mkdtemp(pattern.data());
        EXPECT_NE(made, nullptr);
        // The temp directory may itself be reached through a link, as /tmp is on macOS. With links
        // resolved, the path can be compared with other resolved ones.
        m_path = std::filesystem::canonical(pattern);
    }
    ~TransferFolder()
    {
        std::error_code ignored;
        // The overload with an error code does not throw when a removal fails, which matters in a
        // destructor.
        std::filesystem::remove_all(m_path, ignored);
    }
    // A copy would delete the directory while the other object still uses it.
    TransferFolder(TransferFolder const&) = delete;
    TransferFolder& operator=(TransferFolder const&) = delete;

    std::filesystem::path const& path() const { return m_path; }
    std::string file(std::string const& name) const { return (m_path / name).string(); }

private:
    std::filesystem::path m_path;
};

inline void write_file(std::string const& path, std::string const& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// A file that can't be opened reads as an empty string, the same as an empty file.
inline std::string read_file(std::string const& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Bytes that differ from offset to offset, so a chunk sent at the wrong place shows.
inline std::string patterned_bytes(size_t size)
{
    std::string bytes(size, '\0');
    // The start value is fixed, so equal sizes give equal bytes and a shorter result is the
    // beginning of a longer one. It must not be zero, since shifts and exclusive-ors would keep it
    // at zero.
    uint32_t state = 2463534242u;
    for (auto& byte : bytes) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        byte = static_cast<char>(state & 0xFF);
    }
    return bytes;
}

template<typename T>
asio::awaitable<void> fulfil(asio::awaitable<T> task, std::promise<T>* promise)
{
    promise->set_value(co_await std::move(task));
}

// Runs the coroutine on the runtime's workers and waits for its answer.
template<typename T>
T run_to_end(Runtime& runtime, asio::awaitable<T> task)
{
    std::promise<T> promise;
    auto future = promise.get_future();
    asio::co_spawn(runtime.context(), fulfil(std::move(task), &promise), asio::detached);
    // Blocks, so the call belongs on the test's thread and not on a worker that the task may need.
    return future.get();
}

// A scripted service speaks JSON unless a test says otherwise.
inline SendResult reply(uint16_t status, std::string body = {},
                        std::optional<std::string> content_type = "application/json")
{
    // Fields not set here keep their defaults, so the reply has no body failure unless a test adds
    // one.
    TransferReply answer;
    answer.status = status;
    answer.body = std::move(body);
    answer.content_type = std::move(content_type);
    return answer;
}

inline SendResult reply_json(uint16_t status, nlohmann::json const& body)
{
    return reply(status, body.dump());
}

inline SendResult no_reply(std::string const& description = "error sending request for url (http://127.0.0.1/)")
{
    return unexpected(SendFailure {SendFailure::Kind::NoReply,
                                   app_error_owned(0, "network", "Can't reach Quorva Jyx: " + description)});
}

inline SendResult signed_out()
{
    return unexpected(SendFailure {SendFailure::Kind::Session, app_error("signed_out", "Signed out.", 401)});
}

// A streamed reply: the status, then the body's pieces in order.
struct StreamScript {
    uint16_t status = 200;
    std::vector<std::string> pieces;
    std::optional<http::Failure> body_failure;   // after the pieces
};

// Answers each request with `answer` (or, for send_streaming, `stream`, else
// `answer`'s body in one piece).
class ScriptedClient final : public TransferClient {
public:
    std::function<SendResult(TransferRequest const&)> answer = [](TransferRequest const&) { return reply(200, "{}"); };
    std::function<Expected<StreamScript, SendFailure>(TransferRequest const&)> stream;

    asio::awaitable<SendResult> send(TransferRequest request) override
    {
        record(request);
        co_return answer(request);
    }

    asio::awaitable<SendResult> send_streaming(TransferRequest request, BodyReceiver receiver) override
    {
        record(request);
        // A stream function wins over answer, even for requests the test did not mean it for.
        auto script = stream ? stream(request) : as_stream(answer(request));
        if (!script)
            co_return unexpected(std::move(script).error());
        TransferReply result;
        result.status = script->status;
        bool success = result.success();
        for (auto const& piece : script->pieces) {
            // The body of an unsuccessful reply is collected in the result and kept from the
            // receiver, so a server's error text does not end up in a saved file.
            if (!success) {
                result.body += piece;
                continue;
            }
            // A receiver that returns false ends the reply at once: later pieces are not offered,
            // and the scripted body failure is not reported.
            if (!receiver(piece)) {
                result.stopped = true;
                co_return result;
            }
        }
        result.body_failure = script->body_failure;
        co_return result;
    }

    static Expected<StreamScript, SendFailure> as_stream(SendResult result)
    {
        if (!result)
            return unexpected(std::move(result).error());
        // The content type is dropped, as a script has no place for it.
        return StreamScript {result->status, {std::move(result->body)}, std::move(result->body_failure)};
    }

    // Returns at once after noting the duration, so a test can check waits of many seconds without
    // spending them.
    asio::awaitable<void> wait(std::chrono::milliseconds duration) override
    {
        std::lock_guard lock(m_mutex);
        m_waits.push_back(duration);
        co_return;
    }

    std::vector<TransferRequest> requests() const
    {
        std::lock_guard lock(m_mutex);
        return m_requests;
    }
    std::vector<std::chrono::milliseconds> waits() const
    {
        std::lock_guard lock(m_mutex);
        return m_waits;
    }

private:
    void record(TransferRequest const& request)
    {
        std::lock_guard lock(m_mutex);
        m_requests.push_back(request);
    }

    mutable std::mutex m_mutex;
    std::vector<TransferRequest> m_requests;
    std::vector<std::chrono::milliseconds> m_waits;
};

inline std::optional<std::string> header_value(TransferRequest const& request, std::string const& name)
{
    // The first match wins, and the name must match in upper and lower case too.
    for (auto const& [key, value] : request.headers)
        if (key == name)
            return value;
    return std::nullopt;
}

}
