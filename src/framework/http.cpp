#include "framework/http.hpp"

#include <asio/associated_executor.hpp>
#include <asio/execution_context.hpp>
#include <asio/query.hpp>
#include <asio/async_result.hpp>
#include <asio/post.hpp>
#include <asio/use_awaitable.hpp>
#include <curl/curl.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <arpa/inet.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <condition_variable>
#include <cstring>
#include <list>
#include <mutex>
#include <thread>

namespace qj::http {

namespace {

struct CurlEasyDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
using CurlEasy = std::unique_ptr<CURL, CurlEasyDeleter>;

struct HeaderListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using HeaderList = std::unique_ptr<curl_slist, HeaderListDeleter>;

class FileDescriptor {
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    FileDescriptor(FileDescriptor&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept
    {
        std::swap(m_fd, other.m_fd);
        return *this;
    }
    ~FileDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    int get() const { return m_fd; }

private:
    int m_fd = -1;
};

bool ascii_equal_ignoring_case(std::string_view left, std::string_view right)
{
    return left.size() == right.size() && std::equal(left.begin(), left.end(), right.begin(), [](char a, char b) {
               auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
               return lower(a) == lower(b);
           });
}

// A header line may carry no byte below space but the tab, and no DEL:
// otherwise a value could end the header and start another.
bool is_clean_header_text(std::string_view text)
{
    return std::none_of(text.begin(), text.end(), [](char c) {
        auto byte = static_cast<unsigned char>(c);
        return (byte < 0x20 && byte != '\t') || byte == 0x7f;
    });
}

bool is_token_text(std::string_view text)
{
    static constexpr std::string_view extra = "!#$%&'*+-.^_`|~";
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
               extra.find(c) != std::string_view::npos;
    });
}

using Outcome = Expected<Response, Failure>;

// One request in flight: owns its curl handle and everything curl points at.
struct Transfer {
    Request request;
    std::string ca_blob;
    CurlEasy easy;
    HeaderList headers;
    Response response;
    bool head_done = false;
    bool stopped_by_caller = false;   // on_head or on_body_chunk asked to end
    bool request_body_failed = false;
    bool reply_over_limit = false;     // the body was longer than it may be held
    uint64_t last_upload_report = UINT64_MAX;
    uint64_t head_bytes = 0;
    std::string host;   // as the certificate must name it: brackets of an IPv6 address removed
    bool host_is_ip = false;

    // The request body.
    std::string_view memory_body;
    size_t memory_offset = 0;
    FileDescriptor file;
    uint64_t file_position = 0;
    uint64_t file_remaining = 0;

    std::function<void(Outcome)> complete;

    bool success() const { return response.status >= 200 && response.status <= 299; }
    // The callback that takes the body, if one does.
    std::function<bool(std::string_view)> const* chunk_taker() const
    {
        if (request.on_body_chunk)
            return &request.on_body_chunk;
        if (request.on_success_chunk && success())
            return &request.on_success_chunk;
        return nullptr;
    }
    uint64_t body_limit() const
    {
        return success() ? request.body_limit : std::min(request.body_limit, default_body_limit);
    }

    size_t received() const
    {
        return response.body.size() + (response.shared_body ? response.shared_body->size() : 0);
    }
    void drop_body()
    {
        std::string().swap(response.body);
        response.shared_body.reset();
    }
    // Where the next `count` bytes of the body go: once a success body is
    // known (or has grown) to be longer than the request's threshold, it
    // moves to shared memory, what it had so far included. A null pointer
    // when they stay in Response::body; nothing when shared memory cannot be
    // had (the body then fails).
    std::optional<SharedAnswerBuffer*> shared_body_for(size_t count);

    Failure failure(FailureKind kind) const
    {
        return Failure {kind, kind == FailureKind::Builder ? std::string() : request.url};
    }
};

// The Content-Length a reply declares, 0 when none or unreadable (the body is
// then held to the limit as it arrives).
uint64_t declared_length(Transfer const& transfer)
{
    if (transfer.request.method == "HEAD" || transfer.response.status == 204 || transfer.response.status == 304)
        return 0;
    auto value = transfer.response.header("Content-Length");
    if (!value)
        return 0;
    uint64_t length = 0;
    for (char c : *value) {
        if (c < '0' || c > '9')
            return 0;
        uint64_t digit = static_cast<uint64_t>(c - '0');
        length = length > (UINT64_MAX - digit) / 10 ? UINT64_MAX : length * 10 + digit;
    }
    return length;
}

std::optional<SharedAnswerBuffer*> Transfer::shared_body_for(size_t count)
{
    if (response.shared_body)
        return response.shared_body.get();
    if (!request.share_success_body_above || !success())
        return nullptr;
    uint64_t threshold = *request.share_success_body_above;
    uint64_t declared = declared_length(*this);
    if (declared <= threshold && response.body.size() + count <= threshold)
        return nullptr;
    auto made = SharedAnswerBuffer::make(declared > threshold ? declared : 4 * threshold);
    if (!made || made->append(response.body))
        return std::nullopt;
    std::string().swap(response.body);
    response.shared_body = std::make_shared<SharedAnswerBuffer>(std::move(made).value());
    return response.shared_body.get();
}

size_t on_header(char* data, size_t size, size_t count, void* user)
{
    auto& transfer = *static_cast<Transfer*>(user);
    std::string_view line(data, size * count);
    transfer.head_bytes += line.size();
    if (transfer.head_bytes > head_limit)
        return 0;   // ends the transfer: a head that never ends is no reply
    if (transfer.head_done)
        return line.size();   // trailers after a chunked body
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.remove_suffix(1);
    if (line.starts_with("HTTP/")) {
        // A new status line: an interim reply (100 Continue) came before.
        transfer.response.headers.clear();
        return size * count;
    }
    if (line.empty()) {
        long status = 0;
        curl_easy_getinfo(transfer.easy.get(), CURLINFO_RESPONSE_CODE, &status);
        if (status >= 100 && status < 200)
            return size * count;   // interim: the final head is still to come
        transfer.response.status = static_cast<uint16_t>(status);
        transfer.head_done = true;
        if (!transfer.chunk_taker() && declared_length(transfer) > transfer.body_limit()) {
            transfer.reply_over_limit = true;
            return 0;   // too long to hold: refused before a byte of it is read
        }
        if (transfer.request.on_head && !transfer.request.on_head(transfer.response)) {
            transfer.stopped_by_caller = true;
            return 0;   // ends the transfer
        }
        return size * count;
    }
    auto colon = line.find(':');
    if (colon == std::string_view::npos || line.front() == ' ' || line.front() == '\t')
        return size * count;   // folded or malformed lines carry nothing we read
    auto value = line.substr(colon + 1);
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
        value.remove_prefix(1);
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t'))
        value.remove_suffix(1);
    transfer.response.headers.push_back({std::string(line.substr(0, colon)), std::string(value)});
    return size * count;
}

size_t on_body(char* data, size_t size, size_t count, void* user)
{
    auto& transfer = *static_cast<Transfer*>(user);
    std::string_view chunk(data, size * count);
    if (auto const* taker = transfer.chunk_taker()) {
        if (!(*taker)(chunk)) {
            transfer.stopped_by_caller = true;
            return CURL_WRITEFUNC_ERROR;
        }
    } else if (transfer.received() + chunk.size() > transfer.body_limit()) {
        transfer.drop_body();
        transfer.reply_over_limit = true;
        return CURL_WRITEFUNC_ERROR;   // answered with body_failure
    } else if (auto shared = transfer.shared_body_for(chunk.size()); !shared || (*shared && (*shared)->append(chunk))) {
        transfer.drop_body();
        transfer.reply_over_limit = true;
        return CURL_WRITEFUNC_ERROR;   // no room for it: answered with body_failure
    } else if (*shared) {
        // In shared memory.
    } else {
        // Room for the whole declared body at once: growing by doubling would
        // hold up to twice a large reply's size.
        if (transfer.response.body.empty())
            if (auto length = declared_length(transfer); length > 0 && length <= transfer.body_limit())
                transfer.response.body.reserve(length);
        transfer.response.body.append(chunk);
    }
    return chunk.size();
}

// Hands OpenSSL the host to check, with the rules browsers follow: only the
// subject alternative names count (curl alone would fall back to the common
// name), and an IP address matches IP entries only.
CURLcode on_ssl_context(CURL*, void* context, void* user)
{
    auto& transfer = *static_cast<Transfer*>(user);
    X509_VERIFY_PARAM* param = SSL_CTX_get0_param(static_cast<SSL_CTX*>(context));
    X509_VERIFY_PARAM_set_hostflags(param, X509_CHECK_FLAG_NEVER_CHECK_SUBJECT | X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
    int set = transfer.host_is_ip ? X509_VERIFY_PARAM_set1_ip_asc(param, transfer.host.c_str())
                                  : X509_VERIFY_PARAM_set1_host(param, transfer.host.c_str(), transfer.host.size());
    return set == 1 ? CURLE_OK : CURLE_SSL_CERTPROBLEM;
}

// The host of an absolute URL as a certificate names it.
bool find_host(Transfer& transfer)
{
    CURLU* url = curl_url();
    if (!url)
        return false;
    char* host = nullptr;
    bool found = curl_url_set(url, CURLUPART_URL, transfer.request.url.c_str(), 0) == CURLUE_OK &&
                 curl_url_get(url, CURLUPART_HOST, &host, 0) == CURLUE_OK;
    if (found) {
        std::string_view text(host);
        if (text.size() > 2 && text.front() == '[' && text.back() == ']')
            text = text.substr(1, text.size() - 2);
        if (auto zone = text.find('%'); zone != std::string_view::npos)
            text = text.substr(0, zone);
        transfer.host = std::string(text);
        unsigned char address[16];
        transfer.host_is_ip = ::inet_pton(AF_INET, transfer.host.c_str(), address) == 1 ||
                              ::inet_pton(AF_INET6, transfer.host.c_str(), address) == 1;
    }
    curl_free(host);
    curl_url_cleanup(url);
    return found;
}

size_t on_read(char* buffer, size_t size, size_t count, void* user)
{
    auto& transfer = *static_cast<Transfer*>(user);
    size_t room = size * count;
    auto& body = transfer.request.body;
    if (std::holds_alternative<std::string>(body)) {
        size_t take = std::min(room, transfer.memory_body.size() - transfer.memory_offset);
        std::memcpy(buffer, transfer.memory_body.data() + transfer.memory_offset, take);
        transfer.memory_offset += take;
        return take;
    }
    if (std::holds_alternative<FileRange>(body)) {
        size_t want = static_cast<size_t>(std::min<uint64_t>(room, transfer.file_remaining));
        if (want == 0)
            return 0;
        ssize_t got;
        do {
            got = ::pread(transfer.file.get(), buffer, want, static_cast<off_t>(transfer.file_position));
        } while (got < 0 && errno == EINTR);
        if (got <= 0) {
            // A read error, or the file is shorter than the range it promised.
            transfer.request_body_failed = true;
            return CURL_READFUNC_ABORT;
        }
        transfer.file_position += static_cast<uint64_t>(got);
        transfer.file_remaining -= static_cast<uint64_t>(got);
        return static_cast<size_t>(got);
    }
    if (auto* reader = std::get_if<BodyReader>(&body)) {
        auto read = reader->read(std::span<uint8_t>(reinterpret_cast<uint8_t*>(buffer), room));
        if (!read || *read > room) {
            transfer.request_body_failed = true;
            return CURL_READFUNC_ABORT;
        }
        return *read;
    }
    return 0;
}

int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t upload_total, curl_off_t upload_now)
{
    auto& transfer = *static_cast<Transfer*>(user);
    if (transfer.request.cancellation && transfer.request.cancellation->cancelled())
        return 1;
    if (transfer.request.on_upload_progress && static_cast<uint64_t>(upload_now) != transfer.last_upload_report) {
        transfer.last_upload_report = static_cast<uint64_t>(upload_now);
        transfer.request.on_upload_progress(static_cast<uint64_t>(upload_now), static_cast<uint64_t>(upload_total));
    }
    return 0;
}

// Sets everything on the handle; a failure means the request cannot be formed.
bool configure(Transfer& transfer, ClientSettings const& settings)
{
    auto& request = transfer.request;
    if (!is_token_text(request.method) || !is_clean_header_text(request.url) || request.url.empty())
        return false;
    if (!is_clean_header_text(settings.user_agent))
        return false;

    CURL* easy = curl_easy_init();
    if (!easy)
        return false;
    transfer.easy.reset(easy);

    bool ok = true;
    auto set = [&](CURLoption option, auto value) { ok = ok && curl_easy_setopt(easy, option, value) == CURLE_OK; };

    set(CURLOPT_URL, request.url.c_str());
    set(CURLOPT_PROTOCOLS_STR, "http,https");
    set(CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    set(CURLOPT_FOLLOWLOCATION, 0L);
    set(CURLOPT_NOSIGNAL, 1L);
    set(CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    // One connection per request, made fresh and closed after; no TLS session is resumed.
    set(CURLOPT_FRESH_CONNECT, 1L);
    set(CURLOPT_FORBID_REUSE, 1L);
    set(CURLOPT_SSL_SESSIONID_CACHE, 0L);
    set(CURLOPT_TIMEOUT_MS, static_cast<long>(request.timeout.count()));
    set(CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(request.timeout.count()));
    // A server on this machine is never reached through a proxy.
    set(CURLOPT_NOPROXY, "localhost,127.0.0.1");

    // Trust: the built-in roots alone. curl also loads its compiled-in bundle
    // file and certificate folder unless both are switched off.
    set(CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
    set(CURLOPT_SSL_VERIFYPEER, 1L);
    set(CURLOPT_SSL_VERIFYHOST, 2L);
    if (!find_host(transfer))
        return false;
    set(CURLOPT_SSL_CTX_FUNCTION, &on_ssl_context);
    set(CURLOPT_SSL_CTX_DATA, &transfer);
    set(CURLOPT_CAINFO, static_cast<char const*>(nullptr));
    set(CURLOPT_CAPATH, static_cast<char const*>(nullptr));
    std::string_view roots = built_in_root_certificates();
#ifdef QJ_TEST_HOOKS
    if (!settings.extra_root_ca_pem.empty()) {
        transfer.ca_blob = std::string(roots) + "\n" + settings.extra_root_ca_pem;
        roots = transfer.ca_blob;
    }
#endif
    curl_blob blob {const_cast<char*>(roots.data()), roots.size(), CURL_BLOB_NOCOPY};
    set(CURLOPT_CAINFO_BLOB, &blob);

    set(CURLOPT_USERAGENT, settings.user_agent.c_str());
    curl_slist* list = nullptr;
    auto append = [&](std::string const& line) {
        auto* longer = curl_slist_append(list, line.c_str());
        if (!longer) {
            ok = false;
            return;
        }
        list = longer;
    };
    bool has_content_type = false;
    for (auto const& header : request.headers) {
        if (!is_token_text(header.name) || !is_clean_header_text(header.value)) {
            curl_slist_free_all(list);
            return false;
        }
        has_content_type = has_content_type || ascii_equal_ignoring_case(header.name, "content-type");
        // "Name;" sends a header with an empty value; "Name:" would remove it.
        append(header.value.empty() ? header.name + ";" : header.name + ": " + header.value);
    }
    bool has_body = !std::holds_alternative<std::monostate>(request.body);
    if (has_body) {
        // No 100-continue round trip, and no form content type made up by curl.
        append("Expect:");
        if (!has_content_type)
            append("Content-Type:");
    }
    transfer.headers.reset(list);
    set(CURLOPT_HTTPHEADER, list);

    set(CURLOPT_HEADERFUNCTION, &on_header);
    set(CURLOPT_HEADERDATA, &transfer);
    set(CURLOPT_WRITEFUNCTION, &on_body);
    set(CURLOPT_WRITEDATA, &transfer);
    set(CURLOPT_NOPROGRESS, 0L);
    set(CURLOPT_XFERINFOFUNCTION, &on_progress);
    set(CURLOPT_XFERINFODATA, &transfer);

    if (request.method == "HEAD")
        set(CURLOPT_NOBODY, 1L);
    else if (request.method != "GET" || has_body)
        set(CURLOPT_CUSTOMREQUEST, request.method.c_str());

    if (has_body) {
        curl_off_t length = -1;   // chunked
        if (auto* text = std::get_if<std::string>(&request.body)) {
            transfer.memory_body = *text;
            length = static_cast<curl_off_t>(text->size());
        } else if (auto* range = std::get_if<FileRange>(&request.body)) {
            int fd = ::open(range->path.c_str(), O_RDONLY | O_CLOEXEC);
            if (fd < 0)
                return false;
            transfer.file = FileDescriptor(fd);
            transfer.file_position = range->offset;
            transfer.file_remaining = range->length;
            length = static_cast<curl_off_t>(range->length);
        } else if (auto* reader = std::get_if<BodyReader>(&request.body)) {
            if (!reader->read)
                return false;
            if (reader->length)
                length = static_cast<curl_off_t>(*reader->length);
        }
        set(CURLOPT_UPLOAD, 1L);
        set(CURLOPT_READFUNCTION, &on_read);
        set(CURLOPT_READDATA, &transfer);
        set(CURLOPT_INFILESIZE_LARGE, length);
    }
    return ok;
}

// The one thread that drives every transfer through a curl multi handle.
class Engine {
public:
    static Engine& instance()
    {
        // Lives as long as the process: transfers may still end while static
        // objects are destroyed at exit.
        static Engine* engine = new Engine();
        return *engine;
    }

    void submit(std::unique_ptr<Transfer> transfer)
    {
        {
            std::lock_guard lock(m_mutex);
            m_incoming.push_back(std::move(transfer));
        }
        wake();
    }

    void wake() { curl_multi_wakeup(m_multi); }

private:
    Engine()
    {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        m_multi = curl_multi_init();
        assert(m_multi && "curl can make a multi handle");
        std::thread([this] { run(); }).detach();
    }

    void run()
    {
        for (;;) {
            take_incoming();
            end_cancelled();
            int running = 0;
            curl_multi_perform(m_multi, &running);
            finish_done();
            curl_multi_poll(m_multi, nullptr, 0, m_active.empty() ? 10'000 : 100, nullptr);
        }
    }

    void take_incoming()
    {
        std::vector<std::unique_ptr<Transfer>> incoming;
        {
            std::lock_guard lock(m_mutex);
            incoming.swap(m_incoming);
        }
        for (auto& transfer : incoming) {
            if (curl_multi_add_handle(m_multi, transfer->easy.get()) != CURLM_OK) {
                auto failure = transfer->failure(FailureKind::Builder);
                transfer->complete(unexpected(failure));
                continue;
            }
            m_active.push_back(std::move(transfer));
        }
    }

    void end_cancelled()
    {
        for (auto it = m_active.begin(); it != m_active.end();) {
            auto& transfer = **it;
            if (transfer.request.cancellation && transfer.request.cancellation->cancelled()) {
                curl_multi_remove_handle(m_multi, transfer.easy.get());
                auto owned = std::move(*it);
                it = m_active.erase(it);
                owned->complete(unexpected(owned->failure(FailureKind::Cancelled)));
            } else {
                ++it;
            }
        }
    }

    void finish_done()
    {
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(m_multi, &left)) {
            if (message->msg != CURLMSG_DONE)
                continue;
            CURL* easy = message->easy_handle;
            CURLcode code = message->data.result;
            auto found = std::find_if(m_active.begin(), m_active.end(),
                                      [&](auto const& transfer) { return transfer->easy.get() == easy; });
            if (found == m_active.end())
                continue;
            curl_multi_remove_handle(m_multi, easy);
            auto transfer = std::move(*found);
            m_active.erase(found);
            transfer->complete(outcome_of(*transfer, code));
        }
    }

    static Outcome outcome_of(Transfer& transfer, CURLcode code)
    {
        if (code == CURLE_OK || transfer.stopped_by_caller) {
            if (!transfer.head_done)   // a reply without a head cannot be; treat as no reply
                return unexpected(transfer.failure(FailureKind::Send));
            return std::move(transfer.response);
        }
        bool cancelled = transfer.request.cancellation && transfer.request.cancellation->cancelled();
        if (cancelled)
            return unexpected(transfer.failure(FailureKind::Cancelled));
        if (code == CURLE_URL_MALFORMAT || code == CURLE_UNSUPPORTED_PROTOCOL || code == CURLE_BAD_FUNCTION_ARGUMENT)
            return unexpected(transfer.failure(FailureKind::Builder));
        if (transfer.head_done) {
            // Whatever came of a body that broke off is never handed on.
            transfer.response.shared_body.reset();
            transfer.response.body_failure = transfer.failure(FailureKind::Body);
            transfer.response.body_failure->over_limit = transfer.reply_over_limit;
            return std::move(transfer.response);
        }
        return unexpected(transfer.failure(transfer.request_body_failed ? FailureKind::Body : FailureKind::Send));
    }

    CURLM* m_multi = nullptr;
    std::mutex m_mutex;
    std::vector<std::unique_ptr<Transfer>> m_incoming;
    std::list<std::unique_ptr<Transfer>> m_active;   // touched by the engine thread only
};

struct Pending {
    std::optional<Outcome> outcome;
};

// Tells whether the execution context a request came from still exists, so
// a request that ends after its runtime was shut down (at exit) does not
// post into a destroyed context.
class ContextLifetime final : public asio::execution_context::service {
public:
    struct State {
        std::mutex mutex;
        bool alive = true;
    };
    static inline asio::execution_context::id id;

    explicit ContextLifetime(asio::execution_context& context)
        : asio::execution_context::service(context)
        , m_state(std::make_shared<State>())
    {
    }
    std::shared_ptr<State> state() const { return m_state; }

private:
    void shutdown() override
    {
        std::lock_guard lock(m_state->mutex);
        m_state->alive = false;
    }
    std::shared_ptr<State> m_state;
};

}

void Cancellation::cancel()
{
    m_cancelled.store(true, std::memory_order_release);
    Engine::instance().wake();
}

std::string Failure::description() const
{
    std::string text;
    switch (kind) {
    case FailureKind::Builder: text = "builder error"; break;
    case FailureKind::Send: text = "error sending request"; break;
    case FailureKind::Body: text = "request or response body error"; break;
    case FailureKind::Cancelled: text = "request cancelled"; break;
    }
    if (!url.empty())
        text += " for url (" + url + ")";
    return text;
}

std::optional<std::string_view> Response::header(std::string_view name) const
{
    for (auto const& header : headers)
        if (ascii_equal_ignoring_case(header.name, name))
            return std::string_view(header.value);
    return std::nullopt;
}

namespace {

// The transfer that sends `request`, or the failure of a request that cannot be formed.
Expected<std::unique_ptr<Transfer>, Failure> formed_transfer(Request request, ClientSettings const& settings)
{
    auto transfer = std::make_unique<Transfer>();
    transfer->request = std::move(request);
    if (!configure(*transfer, settings))
        return unexpected(transfer->failure(FailureKind::Builder));
    return transfer;
}

}

void Client::start(Request request, Done done) const
{
    auto transfer = formed_transfer(std::move(request), m_settings);
    if (!transfer) {
        done(unexpected(std::move(transfer).error()));
        return;
    }
    (*transfer)->complete = std::move(done);
    Engine::instance().submit(std::move(*transfer));
}

asio::awaitable<Expected<Response, Failure>> Client::send(Request request) const
{
    auto formed = formed_transfer(std::move(request), m_settings);
    if (!formed)
        co_return unexpected(std::move(formed).error());
    auto transfer = std::move(*formed);

    auto pending = std::make_shared<Pending>();
    co_await asio::async_initiate<decltype(asio::use_awaitable), void()>(
        [&](auto handler) {
            auto executor = asio::get_associated_executor(handler);
            auto lifetime =
                asio::use_service<ContextLifetime>(asio::query(executor, asio::execution::context)).state();
            auto shared_handler = std::make_shared<decltype(handler)>(std::move(handler));
            transfer->complete = [pending, executor, shared_handler, lifetime](Outcome outcome) mutable {
                std::lock_guard lock(lifetime->mutex);
                if (!lifetime->alive) {
                    // Destroying the waiting task would touch the dead context: leave it be.
                    new auto(std::move(shared_handler));
                    return;
                }
                pending->outcome.emplace(std::move(outcome));
                asio::post(executor, std::move(*shared_handler));
            };
            Engine::instance().submit(std::move(transfer));
        },
        asio::use_awaitable);
    co_return std::move(*pending->outcome);
}

}
