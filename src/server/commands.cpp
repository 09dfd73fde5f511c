#include "server/commands.hpp"

#include "framework/app_error.hpp"
#include "framework/file_descriptor.hpp"
#include "framework/json_input.hpp"
#include "framework/large_answers.hpp"
#include "framework/temp_dir.hpp"
#include "server/authorized.hpp"
#include "server/commands_impl.hpp"
#include "server/session.hpp"
#include "server/sign_in.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <asio/redirect_error.hpp>
#include <asio/steady_timer.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace qj {

namespace {

Reply rejection(AppError const& error)
{
    return Reply::rejection_json(error_to_json_text(error));
}

template<typename T>
Reply answer(Result<T> const& result)
{
    if (!result)
        return rejection(result.error());
    if constexpr (std::is_void_v<T>)
        return Reply::null();
    else
        return Reply::value(nlohmann::json(*result));
}

bool is_success(uint16_t status) { return status >= 200 && status <= 299; }

bool is_printable_ascii(std::string_view text)
{
    return !text.empty() && std::ranges::all_of(text, [](char c) { return c >= 0x20 && c <= 0x7e; });
}

// The body of a successful reply as JSON, whatever its Content-Type says:
// white space around the value is allowed, anything else that is not one
// JSON value (a proxy's HTML page among them) is "bad_response".
Result<nlohmann::json> decode_json_body(http::Response const& reply)
{
    if (reply.body_failure)
        return unexpected(body_failure_error(*reply.body_failure));
    auto value = parse_outside_json(reply.body);
    if (value.is_discarded())
        return unexpected(app_error("bad_response", "error decoding response body"));
    return value;
}

}

std::optional<std::string> http_method_token(std::string_view method)
{
    static constexpr std::string_view extra = "!#$%&'*+-.^_`|~";
    std::string out;
    for (size_t i = 0; i < method.size();) {
        auto byte = static_cast<unsigned char>(method[i]);
        if (byte < 0x80) {
            char c = static_cast<char>(byte);
            if (c >= 'a' && c <= 'z')
                c = static_cast<char>(c - 'a' + 'A');
            bool token = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || extra.find(c) != std::string_view::npos;
            if (!token)
                return std::nullopt;
            out.push_back(c);
            ++i;
            continue;
        }
        // The only letters beyond ASCII whose upper case is all ASCII.
        static constexpr std::pair<std::string_view, std::string_view> folds[] = {
            {"\xC3\x9F", "SS"},     {"\xC4\xB1", "I"},      {"\xC5\xBF", "S"},      {"\xEF\xAC\x80", "FF"},
            {"\xEF\xAC\x81", "FI"}, {"\xEF\xAC\x82", "FL"}, {"\xEF\xAC\x83", "FFI"}, {"\xEF\xAC\x84", "FFL"},
            {"\xEF\xAC\x85", "ST"}, {"\xEF\xAC\x86", "ST"},
        };
        bool folded = false;
        for (auto [from, to] : folds) {
            if (method.substr(i).starts_with(from)) {
                out += to;
                i += from.size();
                folded = true;
                break;
            }
        }
        if (!folded)
            return std::nullopt;
    }
    if (out.empty())
        return std::nullopt;
    return out;
}

std::string_view extension_for_content_type(std::optional<std::string_view> header)
{
    if (!header)
        return "bin";
    for (char c : *header) {
        auto byte = static_cast<unsigned char>(c);
        if (byte != '\t' && (byte < 32 || byte > 126))
            return "bin";
    }
    auto media = media_type_of(*header);
    static constexpr std::pair<std::string_view, std::string_view> table[] = {
        {"image/png", "png"},  {"image/gif", "gif"},   {"image/jpeg", "jpg"},       {"image/webp", "webp"},
        {"audio/mp4", "m4a"},  {"audio/x-m4a", "m4a"}, {"audio/wav", "wav"},        {"audio/x-wav", "wav"},
        {"audio/mpeg", "mp3"}, {"video/mp4", "mp4"},   {"video/quicktime", "mov"}, {"text/plain", "txt"},
        {"application/pdf", "pdf"},
    };
    for (auto [type, extension] : table)
        if (media == type)
            return extension;
    return "bin";
}

namespace {

// The checks of api_request before anything is sent: the method as its token.
Result<std::string> checked_api_call(std::string_view method, std::string_view path)
{
    if (auto rule = api_path_rule(path); !rule)
        return unexpected(std::move(rule).error());
    auto token = http_method_token(method);
    if (!token)
        return unexpected(app_error("bad_method", "Unknown method."));
    return std::move(*token);
}

ReplyReading api_reading(bool share)
{
    ReplyReading reading {api_reply_limit, {}};
    if (share)
        reading.share_above = reply_received_shared_above;
    return reading;
}

// api_request's answer to the service's reply (or the failure that left none).
Result<ApiAnswer> api_answer_of(Result<http::Response> reply)
{
    if (!reply)
        return unexpected(std::move(reply).error());
    if (!is_success(reply->status))
        return unexpected(server_error(*reply));
    if (reply->status == 204)
        return std::string("null");
    if (reply->body_failure)
        return unexpected(body_failure_error(*reply->body_failure));
    auto bad_body = [] { return unexpected(app_error("bad_response", "error decoding response body")); };
    if (!reply->shared_body) {
        // Checked and put in order as it is read; a reply already in order is
        // answered as it came, never decoded into values and written out again.
        auto text = canonical_json_text(std::move(reply->body));
        if (!text)
            return bad_body();
        return std::move(*text);
    }
    // A large reply, the same in the shared memory it came in: the one copy
    // of it the program holds, handed to the page as it is.
    auto& received = *reply->shared_body;
    auto bytes = received.bytes();
    if (!bytes)
        return unexpected(undeliverable_answer_error("api_request", is_out_of_room(bytes.error())));
    auto ordered = canonical_json_in_place(*bytes);
    if (!ordered)
        return bad_body();
    received.shrink_to(ordered->size);
    if (ordered->apart)
        if (auto error = received.append(*ordered->apart))
            return unexpected(undeliverable_answer_error("api_request", is_out_of_room(error)));
    // A text with few characters beyond ASCII goes on with them escaped (see
    // share_json_answer), in the same memory.
    if (auto error = received.escape_json_beyond_ascii())
        return unexpected(undeliverable_answer_error("api_request", is_out_of_room(error)));
    auto sealed = std::move(received).seal();
    if (!sealed)
        return unexpected(undeliverable_answer_error("api_request", is_out_of_room(sealed.error())));
    return std::move(sealed).value();
}

Reply api_reply(Result<ApiAnswer> answer)
{
    if (!answer)
        return rejection(answer.error());
    if (auto* shared = std::get_if<SharedAnswer>(&*answer))
        return Reply::shared_answer(std::move(*shared), false);
    return Reply {true, std::get<std::string>(std::move(*answer))};
}

// A reply this long is checked and put in order on a runtime worker; a
// shorter one (a list page is 100-150 KB) on the HTTP thread, where it takes
// well under a millisecond.
constexpr size_t answered_on_http_thread_below = 512 * 1024;

// One api_request on its way without a runtime task: sent from the thread
// that received the call with the token as it stands, answered from the HTTP
// thread. A reply of 401 (the token was refused) or a long one goes on in a
// task.
struct DirectApiCall {
    Application& application;
    std::shared_ptr<RuntimeGate> gate;
    std::string method;
    std::string path;
    std::optional<nlohmann::json> body;
    std::unique_ptr<Responder> responder;
    std::string sent_token;

    ~DirectApiCall() { std::fill(sent_token.begin(), sent_token.end(), '\0'); }

    // Answers while the program runs; at exit, once the runtime stopped, the
    // page is gone and nothing is answered.
    void answer(Reply reply)
    {
        if (!gate->run_while_open([&] { std::move(reply).send_to(*responder); }))
            (void)responder.release();   // as a task left waiting at exit: never touched again
    }

    // On the HTTP thread.
    static void received(std::shared_ptr<DirectApiCall> call, Result<http::Response> reply)
    {
        bool refused = reply && reply->status == 401;
        bool long_body = reply && !reply->shared_body && reply->body.size() >= answered_on_http_thread_below;
        if (!refused && !long_body && !(reply && reply->shared_body)) {
            call->answer(api_reply(api_answer_of(std::move(reply))));
            return;
        }
        auto owned = std::make_shared<Result<http::Response>>(std::move(reply));
        bool posted = call->gate->post([call, owned, refused] {
            call->application.runtime().spawn(finish(call, std::move(*owned), refused));
        });
        if (!posted)
            (void)call->responder.release();
    }

    // On a runtime worker: the long reply put in order, or after a 401 the
    // token dropped and the request sent once more with a fresh one, as
    // send_authed_with_retry does.
    static asio::awaitable<void> finish(std::shared_ptr<DirectApiCall> call, Result<http::Response> reply, bool refused)
    {
        auto& application = call->application;
        if (refused)
            reply = co_await send_again_after_refusal(application, std::exchange(call->sent_token, std::string()),
                                                      std::move(call->method), std::move(call->path),
                                                      std::move(call->body), api_reading(true));
        std::move(api_reply(api_answer_of(std::move(reply)))).send_to(*call->responder);
    }
};

asio::awaitable<void> answer_in_task(Application& application, std::string method, std::string path,
                                     std::optional<nlohmann::json> body, std::unique_ptr<Responder> responder)
{
    auto reply = api_reply(co_await api_request_answer(application, std::move(method), std::move(path), std::move(body), true));
    std::move(reply).send_to(*responder);
}

}

void start_api_request(Application& application, std::string method, std::string path,
                       std::optional<nlohmann::json> body, std::unique_ptr<Responder> responder)
{
    auto token = checked_api_call(method, path);
    if (!token) {
        rejection(token.error()).send_to(*responder);
        return;
    }
    auto access = session_access_now(application);
    if (!access) {
        // Waiting for the session lock or a refresh takes a task.
        application.runtime().spawn(
            answer_in_task(application, std::move(method), std::move(path), std::move(body), std::move(responder)));
        return;
    }
    if (body && body->is_null())
        body.reset();
    auto request = authed_request(application, *token, *access, path, body, api_reading(true));
    auto call = std::shared_ptr<DirectApiCall>(new DirectApiCall {application, application.runtime().gate(), std::move(*token),
                                                                  std::move(path), std::move(body), std::move(responder),
                                                                  std::move(access->access_token)});
    std::fill(access->access_token.begin(), access->access_token.end(), '\0');
    http_client(application).start(std::move(request), [call](Expected<http::Response, http::Failure> reply) mutable {
        if (!reply)
            DirectApiCall::received(std::move(call), unexpected(network_error(reply.error())));
        else
            DirectApiCall::received(std::move(call), std::move(*reply));
    });
}

asio::awaitable<Result<ApiAnswer>> api_request_answer(Application& application, std::string method, std::string path,
                                                     std::optional<nlohmann::json> body, bool share)
{
    auto token = checked_api_call(method, path);
    if (!token)
        co_return unexpected(std::move(token).error());
    if (body && body->is_null())
        body.reset();
    co_return api_answer_of(co_await send_authed_with_retry(application, std::move(*token), std::move(path),
                                                            std::move(body), api_reading(share)));
}

asio::awaitable<Result<nlohmann::json>> api_request(Application& application, std::string method, std::string path,
                                                    std::optional<nlohmann::json> body)
{
    auto answer = co_await api_request_answer(application, std::move(method), std::move(path), std::move(body), false);
    if (!answer)
        co_return unexpected(std::move(answer).error());
    co_return nlohmann::json::parse(std::get<std::string>(*answer));
}

asio::awaitable<Result<nlohmann::json>> api_meta(Application& application, std::string server)
{
    auto origin = normalize_server(server);
    if (!origin)
        co_return unexpected(std::move(origin).error());
    http::Request request;
    request.url = *origin + "/api/v1/meta";
    request.timeout = request_limit(application);
    request.body_limit = meta_reply_limit;
    auto reply = co_await http_client(application).send(std::move(request));
    if (!reply)
        co_return unexpected(network_error(reply.error()));
    if (!is_success(reply->status))
        co_return unexpected(server_error(*reply));
    auto meta = decode_json_body(*reply);
    // The reply's Date header beside the metadata: the pages set the time they
    // show passing (a running timer) by the service's clock, not this computer's.
    if (meta && meta->is_object())
        if (auto date = reply->header("Date"); date && is_printable_ascii(*date))
            (*meta)["serviceDate"] = std::string(*date);
    co_return meta;
}

asio::awaitable<Result<std::string>> api_fetch_file(Application& application, std::string path)
{
    if (auto rule = api_path_rule(path); !rule)
        co_return unexpected(std::move(rule).error());
    auto folder = ensure_process_temp_dir();
    if (!folder)
        co_return unexpected(std::move(folder).error());
    // The body streams into a file of its own and gets its extension once the
    // reply is whole; a failure (a full disk) removes it.
    auto name = random_token(application.random(), 12);
    auto partial = *folder / (name + ".download");
    auto cache_error = [](int error) { return io_app_error("cache", std::error_code(error, std::system_category())); };
    struct Sink {
        int fd = -1;
        int write_error = 0;
    };
    auto sink = std::make_shared<Sink>();
    sink->fd = ::open(partial.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (sink->fd < 0)
        co_return unexpected(cache_error(errno));
    auto discard = [&] {
        if (sink->fd >= 0)
            ::close(sink->fd);
        sink->fd = -1;
        ::unlink(partial.c_str());
    };
    ReplyReading reading;
    reading.on_success_chunk = [sink](std::string_view bytes) {
        if (auto error = write_all(sink->fd, bytes)) {
            sink->write_error = error.value();
            return false;
        }
        return true;
    };
    auto reply = co_await send_authed_with_retry(application, "GET", std::move(path), std::nullopt, std::move(reading));
    if (!reply) {
        discard();
        co_return unexpected(std::move(reply).error());
    }
    if (!is_success(reply->status)) {
        discard();
        co_return unexpected(server_error(*reply));
    }
    if (sink->write_error) {
        discard();
        co_return unexpected(cache_error(sink->write_error));
    }
    if (reply->body_failure) {
        discard();
        co_return unexpected(network_error(*reply->body_failure));
    }
    int closed = ::close(std::exchange(sink->fd, -1));
    if (closed != 0) {
        int error = errno;
        discard();
        co_return unexpected(cache_error(error));
    }
    auto file = *folder / (name + "." + std::string(extension_for_content_type(reply->header("Content-Type"))));
    if (::rename(partial.c_str(), file.c_str()) != 0) {
        int error = errno;
        discard();
        co_return unexpected(cache_error(error));
    }
    co_return file.string();
}

asio::awaitable<Result<bool>> auth_restore(Application& application, std::string server)
{
    auto origin = normalize_server(server);
    if (!origin)
        co_return unexpected(std::move(origin).error());
    // A session the user signed out of is never restored: its token, should
    // it still be stored, is revoked and removed now.
    if (signed_out_pending(application, *origin)) {
        (void)co_await revoke_and_delete(application, *origin);
        co_return false;
    }
    auto stored = co_await read_credential(application, *origin);
    if (!stored)
        co_return unexpected(std::move(stored).error());
    if (!*stored)
        co_return false;
    std::fill(stored->value().begin(), stored->value().end(), '\0');

    auto session = co_await application.state().get<AuthState>().lock();
    // A token one server issued is never sent to another.
    if (session->access && session->server_origin != *origin)
        session->access.reset();
    session->server_origin = *origin;
    auto refreshed = co_await refresh_session(application, session, *origin);
    session.unlock();
    if (refreshed)
        co_return true;
    if (refreshed.error().code == "signed_out")
        co_return false;
    co_return unexpected(std::move(refreshed).error());
}

namespace {

// The windows other than "main" and `kept` (the window that asked, which
// closes itself once it is done).
std::vector<std::string> windows_but_main(WindowSystem& windows, std::string const& kept = {})
{
    std::vector<std::string> labels;
    for (auto const& label : windows.labels())
        if (label != "main" && (kept.empty() || label != kept))
            labels.push_back(label);
    return labels;
}

asio::awaitable<void> pause(std::chrono::milliseconds duration)
{
    asio::steady_timer timer(co_await asio::this_coro::executor, duration);
    std::error_code ignored;
    co_await timer.async_wait(asio::redirect_error(asio::use_awaitable, ignored));
}

// Runs `work` on the UI thread and hands back the windows other than "main"
// (and `kept`) still open after it. The task polls for the answer rather than
// blocking a worker of the runtime while the UI thread is busy.
asio::awaitable<std::vector<std::string>> on_ui_then_list(Application& application, std::function<void(WindowSystem&)> work,
                                                          std::string const& kept)
{
    struct Answer {
        std::mutex mutex;
        std::optional<std::vector<std::string>> labels;
    };
    auto answer = std::make_shared<Answer>();
    application.ui().post([&application, answer, work = std::move(work), kept] {
        auto& windows = application.windows();
        work(windows);
        auto left = windows_but_main(windows, kept);
        std::lock_guard lock(answer->mutex);
        answer->labels = std::move(left);
    });
    for (;;) {
        {
            std::lock_guard lock(answer->mutex);
            if (answer->labels)
                co_return std::move(*answer->labels);
        }
        co_await pause(std::chrono::milliseconds(10));
    }
}

}

// Asks every window but "main" and `kept` to close and waits for them, at
// most `idle_close_wait`, then destroys what is left. The close requests go
// out while the session still holds, so a window that guards its close (a
// paper with unsent text) can send it, or keep it on this computer, first.
asio::awaitable<void> close_windows_first(Application& application, std::string const& kept)
{
    // Named here rather than made in the awaiting expressions: the
    // coroutine frames then hold no temporaries of their own.
    std::function<void(WindowSystem&)> ask = [&kept](WindowSystem& windows) {
        for (auto const& label : windows_but_main(windows, kept))
            windows.request_close(label);
    };
    std::function<void(WindowSystem&)> look = [](WindowSystem&) {};
    std::function<void(WindowSystem&)> destroy = [&kept](WindowSystem& windows) {
        for (auto const& label : windows_but_main(windows, kept))
            windows.destroy(label);
    };
    auto left = co_await on_ui_then_list(application, ask, kept);
    auto deadline = application.clock().now() + idle_close_wait;
    while (!left.empty() && application.clock().now() < deadline) {
        co_await pause(idle_close_poll);
        left = co_await on_ui_then_list(application, look, kept);
    }
    if (!left.empty())
        co_await on_ui_then_list(application, destroy, kept);
}

asio::awaitable<void> lock_idle(Application& application)
{
    bool active = !(co_await copy_server_origin(application)).empty();
    if (!active)
        co_return;
    std::string none;
    co_await close_windows_first(application, none);
    // The windows sign out even when the keyring keeps the token: the note
    // keeps it from coming back at the next start.
    (void)co_await sign_out_session(application);
    application.ui().post([&application] {
        auto& windows = application.windows();
        if (windows.exists("main")) {
            windows.show("main");
            windows.focus("main");
            windows.emit("signed-out-idle", nullptr, std::nullopt);
        }
    });
}

CommandTable server_commands()
{
    CommandTable table;
    table.tasks["auth_sign_in"] = [](Application& application, CommandCall call) -> asio::awaitable<Reply> {
        auto args = decode_arguments(call, Text {"server"});
        if (!args)
            co_return Reply::rejection_text(args.error());
        co_return answer(co_await sign_in(application, std::get<0>(std::move(*args))));
    };
    table.tasks["auth_sign_out"] = [](Application& application, CommandCall call) -> asio::awaitable<Reply> {
        auto args = decode_arguments(call);
        if (!args)
            co_return Reply::rejection_text(args.error());
        // Every other window closes first, as at the idle lock; the one that
        // asked closes itself once the sign-out has answered.
        // Without a session no window has anything left to send.
        std::string asking = call.window_label == "main" ? std::string() : call.window_label;
        if (!(co_await copy_server_origin(application)).empty())
            co_await close_windows_first(application, asking);
        co_return answer(co_await sign_out_session(application));
    };
    table.tasks["auth_restore"] = [](Application& application, CommandCall call) -> asio::awaitable<Reply> {
        auto args = decode_arguments(call, Text {"server"});
        if (!args)
            co_return Reply::rejection_text(args.error());
        co_return answer(co_await auth_restore(application, std::get<0>(std::move(*args))));
    };
    table.tasks["lock_idle"] = [](Application& application, CommandCall call) -> asio::awaitable<Reply> {
        auto args = decode_arguments(call);
        if (!args)
            co_return Reply::rejection_text(args.error());
        co_await lock_idle(application);
        co_return Reply::null();
    };
    table.tasks["api_meta"] = [](Application& application, CommandCall call) -> asio::awaitable<Reply> {
        auto args = decode_arguments(call, Text {"server"});
        if (!args)
            co_return Reply::rejection_text(args.error());
        co_return answer(co_await api_meta(application, std::get<0>(std::move(*args))));
    };
    // The task answers a call whose token must be waited for; every other
    // call goes straight to the HTTP thread and back (start_api_request).
    table.tasks["api_request"] = [](Application& application, CommandCall call) -> asio::awaitable<Reply> {
        auto args = decode_arguments(call, Text {"method"}, Text {"path"}, OptionalJson {"body"});
        if (!args)
            co_return Reply::rejection_text(args.error());
        auto [method, path, body] = std::move(*args);
        co_return api_reply(co_await api_request_answer(application, std::move(method), std::move(path), std::move(body), true));
    };
    table.direct["api_request"] = [](Application& application, CommandCall call, std::unique_ptr<Responder> responder) {
        auto args = decode_arguments(call, Text {"method"}, Text {"path"}, OptionalJson {"body"});
        if (!args) {
            Reply::rejection_text(args.error()).send_to(*responder);
            return;
        }
        auto [method, path, body] = std::move(*args);
        start_api_request(application, std::move(method), std::move(path), std::move(body), std::move(responder));
    };
    table.tasks["api_fetch_file"] = [](Application& application, CommandCall call) -> asio::awaitable<Reply> {
        auto args = decode_arguments(call, Text {"path"});
        if (!args)
            co_return Reply::rejection_text(args.error());
        co_return answer(co_await api_fetch_file(application, std::get<0>(std::move(*args))));
    };
    return table;
}

}
