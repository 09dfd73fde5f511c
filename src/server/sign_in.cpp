/*
 * Signs the user in through the system browser and a short-lived listener on this machine. sign_in
 * opens the listener first, because its port is part of the redirect address, then sends the
 * browser to the server with a random state and the hash of a random verifier. wait_for_callback
 * runs on the blocking pool until the browser returns with a query. sign_in checks the state
 * before it reads anything else from that query, then exchanges the code and the verifier for
 * tokens. The session lock is taken only to store them, so a waiting browser does not block other
 * session work.
 */
#include "server/sign_in.hpp"

#include "server/session.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <openssl/crypto.h>
#include <openssl/sha.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace qj {

namespace {

// Owns one file descriptor, with -1 for none. Moving hands the descriptor over, so it is closed
// once, and early returns need no cleanup of their own.
class Socket {
public:
    Socket() = default;
    explicit Socket(int fd) : m_fd(fd) {}
    Socket(Socket&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    Socket& operator=(Socket&& other) noexcept
    {
        // The descriptor held so far goes to other and is closed when other is destroyed.
        std::swap(m_fd, other.m_fd);
        return *this;
    }
    ~Socket() { close(); }
    int get() const { return m_fd; }
    void close()
    {
        if (m_fd >= 0)
            ::close(std::exchange(m_fd, -1));
    }

private:
    int m_fd = -1;
};

AppError os_error(std::string_view code, int error)
{
    return io_app_error(code, std::error_code(error, std::system_category()));
}

// The loopback listener: IPv4 on 127.0.0.1 only, a port the system picks.
Result<Socket> open_listener(uint16_t& port)
{
    Socket listener(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (listener.get() < 0)
        return unexpected(os_error("callback", errno));
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 asks the system for a free port; getsockname below reads back which one it chose. The
    // caller's port is written only when every step has worked.
    address.sin_port = 0;
    if (::bind(listener.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        return unexpected(os_error("callback", errno));
    // From here on the system queues connections, so a browser that returns before
    // wait_for_callback starts accepting is not turned away.
    if (::listen(listener.get(), 128) != 0)
        return unexpected(os_error("callback", errno));
    socklen_t length = sizeof address;
    if (::getsockname(listener.get(), reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return unexpected(os_error("callback", errno));
    port = ntohs(address.sin_port);
    return listener;
}

void send_all(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        // MSG_NOSIGNAL turns a connection closed by the browser into an error return; without it
        // the SIGPIPE signal would by default end the whole process.
        ssize_t sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return;   // the browser went away; nothing to do about it
        // send may take only part of the bytes; the loop goes on with the rest.
        bytes.remove_prefix(static_cast<size_t>(sent));
    }
}

bool is_ascii_white_space(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// The request target: the second word of what the browser sent, "/" when
// there is none. Words are split at white space; a target never holds any.
std::string request_target(std::string_view received)
{
    // "GET /callback?code=a HTTP/1.1" gives "/callback?code=a". An empty or one-word request gives
    // "/", which wait_for_callback answers with 404.
    std::vector<std::string_view> words;
    size_t at = 0;
    while (at < received.size() && words.size() < 2) {
        while (at < received.size() && is_ascii_white_space(received[at]))
            ++at;
        size_t start = at;
        while (at < received.size() && !is_ascii_white_space(received[at]))
            ++at;
        if (at > start)
            words.push_back(received.substr(start, at - start));
    }
    return words.size() < 2 ? std::string("/") : std::string(words[1]);
}

// What the waiting loop needs, passed by value to the blocking pool. The runtime and clock are
// references, so both must outlive the wait.
struct Timing {
    Runtime const& runtime;
    Clock& clock;
    std::chrono::milliseconds wait;
    std::chrono::milliseconds poll;
    std::chrono::milliseconds receive;
};

// Waits for the browser's "/callback" request and answers the query of its
// target. Runs on the blocking pool; closes the listener on every path.
Result<std::string> wait_for_callback(Socket listener, Timing timing)
{
    // A non-blocking accept returns at once when no browser is there, which lets the loop look at
    // quitting and the deadline after each poll.
    int flags = ::fcntl(listener.get(), F_GETFL);
    if (flags < 0 || ::fcntl(listener.get(), F_SETFL, flags | O_NONBLOCK) != 0)
        return unexpected(os_error("callback", errno));
    auto deadline = timing.clock.now() + timing.wait;
    for (;;) {
        // Quitting never waits for a browser that may never come back.
        if (timing.runtime.stopping())
            return unexpected(app_error("callback", "Sign-in stopped: Quorva Jyx is quitting."));
        if (timing.clock.now() > deadline)
            return unexpected(app_error("timeout", "Sign-in timed out. Try again."));
        // Connections are blocking (accept4 does not pass O_NONBLOCK on) and closed on exec.
        Socket connection(::accept4(listener.get(), nullptr, nullptr, SOCK_CLOEXEC));
        if (connection.get() < 0) {
            // Saved at once, since later calls may overwrite errno.
            int error = errno;
            // No connection yet, an interrupting signal, or a client that gave up before it was
            // accepted: all pass, so the loop sleeps one poll interval and tries again. Other
            // errors end the sign-in.
            if (error == EAGAIN || error == EWOULDBLOCK || error == EINTR || error == ECONNABORTED) {
                std::this_thread::sleep_for(timing.poll);
                continue;
            }
            return unexpected(os_error("callback", error));
        }
        timeval limit {};
        limit.tv_sec = static_cast<time_t>(timing.receive.count() / 1000);
        // The milliseconds are split into seconds and microseconds: 2500 becomes 2 and 500000. The
        // limit keeps a connection that sends nothing from holding up the loop.
        limit.tv_usec = static_cast<suseconds_t>((timing.receive.count() % 1000) * 1000);
        ::setsockopt(connection.get(), SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        std::vector<char> buffer(8192, '\0');
        ssize_t received = ::recv(connection.get(), buffer.data(), buffer.size(), 0);
        if (received < 0)
            received = 0;   // a timeout or failure reads as an empty request
        auto target = request_target(std::string_view(buffer.data(), static_cast<size_t>(received)));
        if (target.starts_with("/callback")) {
            send_all(connection.get(), callback_answer());
            auto question = target.find('?');
            // Without a query the answer is an empty text, in which sign_in finds no state and so
            // reports a mismatch.
            if (question == std::string::npos)
                return std::string();
            auto query = target.substr(question + 1);
            // Cuts off a fragment; when there is no '#', find gives npos and substr keeps the
            // whole query.
            return query.substr(0, query.find('#'));
        }
        // Browsers may ask for other things, such as an icon. Such a request is answered and the
        // wait goes on under the same deadline.
        send_all(connection.get(), not_found_answer());
    }
}

std::string form_decode(std::string_view text)
{
    // Gives the value of a hex digit in either case, or -1 for any other character.
    auto hex = [](char c) {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    };
    std::string out;
    // "a%2Fb+c" becomes "a/b c". A percent sign without two hex digits after it is kept as it
    // stands, so "100%" and "%zz" come out unchanged.
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '+')
            out.push_back(' ');
        else if (c == '%' && i + 2 < text.size() && hex(text[i + 1]) >= 0 && hex(text[i + 2]) >= 0) {
            out.push_back(static_cast<char>(hex(text[i + 1]) * 16 + hex(text[i + 2])));
            i += 2;
        } else
            out.push_back(c);
    }
    return out;
}

// Bytes that are not UTF-8 become U+FFFD, as a text the page shows.
std::string valid_utf8(std::string_view text)
{
    std::string out;
    for (size_t i = 0; i < text.size();) {
        auto byte = static_cast<unsigned char>(text[i]);
        size_t length = byte < 0x80 ? 1 : byte >= 0xF0 && byte <= 0xF4 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC2 ? 2 : 0;
        bool ok = length > 0 && i + length <= text.size();
        for (size_t k = 1; ok && k < length; ++k)
            ok = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
        if (ok && length == 3) {
            auto second = static_cast<unsigned char>(text[i + 1]);
            // Refuses three-byte forms of characters that fit in two bytes (E0 followed by less
            // than A0) and the surrogate range (ED followed by A0 or more).
            ok = !(byte == 0xE0 && second < 0xA0) && !(byte == 0xED && second >= 0xA0);
        }
        if (ok && length == 4) {
            auto second = static_cast<unsigned char>(text[i + 1]);
            // Refuses four-byte forms of characters that fit in three bytes, and values above
            // U+10FFFF.
            ok = !(byte == 0xF0 && second < 0x90) && !(byte == 0xF4 && second >= 0x90);
        }
        // Only the one byte is replaced and passed over, so readable text after it survives: C3
        // followed by "A" gives U+FFFD and then "A".
        if (!ok) {
            out += "\xEF\xBF\xBD";
            ++i;
            continue;
        }
        out.append(text.substr(i, length));
        i += length;
    }
    return out;
}

bool same_secret(std::string const& left, std::string const& right)
{
    // CRYPTO_memcmp takes the same time wherever the first difference lies. It reads the same
    // number of bytes from both sides, so the sizes must be equal first.
    return left.size() == right.size() && CRYPTO_memcmp(left.data(), right.data(), left.size()) == 0;
}

// Takes every secret of the attempt out of a text before anyone sees it.
std::string without_secrets(std::string text, std::initializer_list<std::string_view> secrets)
{
    for (auto secret : secrets) {
        // An empty text is found at position 0 every time, so the loop below would never end.
        // sign_in passes an empty code as long as none has come back.
        if (secret.empty())
            continue;
        for (size_t at; (at = text.find(secret)) != std::string::npos;)
            text.replace(at, secret.size(), "…");
    }
    return text;
}

}

std::string base64url(std::string_view bytes)
{
    static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string out;
    size_t i = 0;
    // Each three bytes become four characters of six bits. The casts to uint8_t keep bytes from
    // 0x80 up from spreading sign bits over the group.
    for (; i + 3 <= bytes.size(); i += 3) {
        uint32_t group = static_cast<uint8_t>(bytes[i]) << 16 | static_cast<uint8_t>(bytes[i + 1]) << 8 |
                         static_cast<uint8_t>(bytes[i + 2]);
        out += alphabet[group >> 18 & 63];
        out += alphabet[group >> 12 & 63];
        out += alphabet[group >> 6 & 63];
        out += alphabet[group & 63];
    }
    // One byte left over gives two characters and two bytes give three, without "=" padding: the
    // single byte FF becomes "_w".
    if (bytes.size() - i == 1) {
        uint32_t group = static_cast<uint8_t>(bytes[i]) << 16;
        out += alphabet[group >> 18 & 63];
        out += alphabet[group >> 12 & 63];
    } else if (bytes.size() - i == 2) {
        uint32_t group = static_cast<uint8_t>(bytes[i]) << 16 | static_cast<uint8_t>(bytes[i + 1]) << 8;
        out += alphabet[group >> 18 & 63];
        out += alphabet[group >> 12 & 63];
        out += alphabet[group >> 6 & 63];
    }
    return out;
}

std::string random_token(Random& random, size_t count)
{
    // The result is longer than count: 64 bytes give 86 characters and 16 give 22. The raw bytes
    // are wiped once the text exists.
    std::vector<uint8_t> bytes(count);
    random.fill(bytes);
    auto text = base64url(std::string_view(reinterpret_cast<char const*>(bytes.data()), bytes.size()));
    OPENSSL_cleanse(bytes.data(), bytes.size());
    return text;
}

std::string code_challenge(std::string_view verifier)
{
    // The digest of the verifier's text, not of the random bytes behind it. Its 32 bytes always
    // give 43 characters.
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<unsigned char const*>(verifier.data()), verifier.size(), digest);
    return base64url(std::string_view(reinterpret_cast<char const*>(digest), sizeof digest));
}

std::string device_name()
{
    auto trim = [](std::string_view text) {
        // White space of the Unicode kind, as far as an environment value holds it.
        static constexpr std::string_view ascii = " \t\n\r\f\v";
        auto start = text.find_first_not_of(ascii);
        if (start == std::string_view::npos)
            return std::string_view();
        return text.substr(start, text.find_last_not_of(ascii) - start + 1);
    };
    if (char const* computer = std::getenv("COMPUTERNAME")) {
        std::string_view value = computer;
        // The variable is used only if valid_utf8 leaves it unchanged and something remains after
        // trimming; otherwise the host name decides.
        if (valid_utf8(value) == value) {
            auto trimmed = trim(value);
            if (!trimmed.empty())
                return std::string(trimmed);
        }
    }
    // The zeroed buffer and the size one short keep a terminating zero at the end even if a long
    // name is cut.
    char host[256] = {};
    if (::gethostname(host, sizeof host - 1) != 0 || host[0] == '\0')
        return "Linux desktop";
    std::string name = valid_utf8(host);
    if (name.ends_with(".local"))
        name.resize(name.size() - 6);
    return name;
}

std::string_view signed_in_page()
{
    return "<!doctype html><meta charset=utf-8><title>Quorva Jyx</title>"
           "<body style=\"font:15px -apple-system,'Segoe UI',sans-serif;color:#1b2733;background:#f3f5f7;"
           "display:flex;align-items:center;justify-content:center;height:90vh\">"
           "<div style=\"text-align:center\"><h1 style=\"font-size:20px;font-weight:600\">Signed in</h1>"
           "<p>You can close this tab and go back to Quorva Jyx.</p></div>";
}

std::string callback_answer()
{
    auto page = signed_in_page();
    return "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " +
           std::to_string(page.size()) + "\r\nConnection: close\r\n\r\n" + std::string(page);
}

std::string_view not_found_answer()
{
    return "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
}

std::optional<std::string> query_value(std::string_view query, std::string_view name)
{
    size_t start = 0;
    // Each round moves start past the next '&'. The last piece puts it at size + 1, which ends the
    // loop, so an empty query takes one round and finds nothing.
    while (start <= query.size()) {
        size_t end = query.find('&', start);
        if (end == std::string_view::npos)
            end = query.size();
        auto piece = query.substr(start, end - start);
        start = end + 1;
        if (piece.empty())
            continue;
        auto equals = piece.find('=');
        // Names are decoded before they are compared, and the first match wins: "code=a&code=b"
        // gives "a".
        auto key = valid_utf8(form_decode(piece.substr(0, equals)));
        if (key != name)
            continue;
        // A name without '=' is present with an empty value, which callers can tell from nullopt
        // for a missing name.
        return equals == std::string_view::npos ? std::string() : valid_utf8(form_decode(piece.substr(equals + 1)));
    }
    return std::nullopt;
}

std::string form_encode(std::string_view text)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    // Works byte by byte, so a character outside ASCII becomes several escapes: "a b/é" gives
    // "a+b%2F%C3%A9".
    for (char c : text) {
        auto byte = static_cast<unsigned char>(c);
        if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '*' || c == '-' ||
            c == '.' || c == '_')
            out.push_back(c);
        else if (c == ' ')
            out.push_back('+');
        else {
            out.push_back('%');
            out.push_back(digits[byte >> 4]);
            out.push_back(digits[byte & 15]);
        }
    }
    return out;
}

asio::awaitable<Result<void>> sign_in(Application& application, std::string server)
{
    auto origin = normalize_server(server);
    if (!origin)
        co_return unexpected(std::move(origin).error());

    std::string verifier = random_token(application.random(), 64);
    std::string challenge = code_challenge(verifier);
    std::string state = random_token(application.random(), 16);
    // Errors raised from here on may quote the address or a server reply, so their message passes
    // through this before it is returned. The code is an argument because it is known only after
    // the callback.
    auto scrub = [&](AppError error, std::string_view code = {}) {
        error.message = without_secrets(std::move(error.message), {verifier, state, challenge, code});
        return error;
    };

    uint16_t port = 0;
    auto listener = open_listener(port);
    if (!listener)
        co_return unexpected(std::move(listener).error());
    // The token request below sends this same text again; the server can then compare it with the
    // one in the authorize address.
    std::string redirect_uri = "http://127.0.0.1:" + std::to_string(port) + "/callback";

    std::pair<char const*, std::string> const pairs[] = {
        {"response_type", "code"},
        {"client_id", "quorva-jyx-desktop"},
        {"code_challenge", challenge},
        {"code_challenge_method", "S256"},
        {"redirect_uri", redirect_uri},
        {"state", state},
        {"device_name", device_name()},
        // The service's own name for the desktop client's platform.
        {"platform", "windows"},
    };
    std::string url = *origin + "/desktop/authorize?";
    for (size_t i = 0; i < std::size(pairs); ++i) {
        if (i > 0)
            url += "&";
        url += form_encode(pairs[i].first) + "=" + form_encode(pairs[i].second);
    }
    auto opened = application.open_external(url);
    if (!opened)
        co_return unexpected(scrub(app_error_owned(0, "browser", std::move(opened).error())));

    auto const& timing = application.state().get<AuthState>().timing();
    Timing wait {application.runtime(), application.clock(), timing.sign_in_wait, timing.accept_poll, timing.callback_receive};
    // The listener moves into the job, which closes it when the wait ends, whatever the outcome.
    // The coroutine is suspended meanwhile and holds no session lock.
    auto query = co_await application.runtime().blocking(
        [listener = std::move(*listener), wait]() mutable { return wait_for_callback(std::move(listener), wait); });
    if (!query)
        co_return unexpected(std::move(query).error());

    auto returned_state = query_value(*query, "state");
    // Comes before the error and code are read, so a callback that does not belong to this attempt
    // can neither cancel it with its own message nor supply a code.
    if (!returned_state || !same_secret(*returned_state, state))
        co_return unexpected(app_error("state", "Sign-in didn't match. Try again."));
    if (auto error = query_value(*query, "error")) {
        auto message = *error == "access_denied" ? "Sign-in was cancelled." : "Sign-in failed.";
        co_return unexpected(app_error_owned(403, *error, message));
    }
    auto code = query_value(*query, "code");
    if (!code)
        co_return unexpected(app_error("callback", "No sign-in code came back."));

    // The verifier leaves the program for the first time here. The server can hash it and compare
    // the result with the challenge it received through the browser.
    nlohmann::json body = {
        {"code", *code}, {"codeVerifier", verifier}, {"grantType", "authorization_code"}, {"redirectUri", redirect_uri}};
    auto tokens = co_await post_token(application, *origin, "/api/v1/auth/token", std::move(body));
    if (!tokens)
        co_return unexpected(scrub(std::move(tokens).error(), *code));

    // Taken only now that the tokens are there. An earlier session stays usable through the whole
    // browser wait and is replaced in store_tokens.
    auto session = co_await application.state().get<AuthState>().lock();
    auto stored = co_await store_tokens(application, session, *origin, std::move(*tokens));
    if (!stored)
        co_return unexpected(scrub(std::move(stored).error(), *code));
    co_return Ok {};
}

}
