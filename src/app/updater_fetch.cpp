/*
 * Fetches the feed and the release file over HTTP: one GET whose time and size limits depend on
 * whether the address is the feed's, with the body gathered in memory. The head callback, the
 * chunk callback and get() share one FetchReply, which the callbacks fill and get() hands back.
 * The feed address comes from updater_settings(), as the Updater's own settings do, so both agree
 * on which address is the feed.
 */
#include "framework/http.hpp"
#include "app/updater.hpp"

#include <charconv>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace qj {

namespace {

// The feed is small; a release file is the whole program, read into memory
// to check its signature.
constexpr auto feed_time_limit = std::chrono::seconds(30);
constexpr auto release_time_limit = std::chrono::minutes(15);
constexpr uint64_t feed_size_limit = 64 * 1024;
constexpr uint64_t release_size_limit = 512 * 1024 * 1024;

class HttpUpdateFetcher final : public UpdateFetcher {
public:
    HttpUpdateFetcher(http::ClientSettings settings, std::string feed_url)
        : m_client(std::move(settings))
        , m_feed_url(std::move(feed_url))
    {
    }

    asio::awaitable<Expected<FetchReply, std::string>> get(std::string url) override
    {
        http::Request request;
        request.url = url;
        request.timeout = url == m_feed_url ? std::chrono::milliseconds(feed_time_limit)
                                            : std::chrono::milliseconds(release_time_limit);
        // The address is compared as exact text: the feed gets 64 KiB, any other address the
        // release's 512 MiB.
        auto limit = url == m_feed_url ? feed_size_limit : release_size_limit;
        // The body is taken here, so an answer past the limit is told apart
        // from one that broke off: it ends at the limit as too large.
        auto out = std::make_shared<FetchReply>();
        // A declared length past the limit ends the answer before any body is taken: a feed
        // declaring 70000 bytes exceeds 65536. A missing or unreadable length passes, and the
        // chunk callback does the counting.
        request.on_head = [out, limit](http::Response const& head) {
            auto length = head.header("Content-Length");
            uint64_t declared = 0;
            if (length && std::from_chars(length->data(), length->data() + length->size(), declared).ec == std::errc() &&
                declared > limit)
                out->too_large = true;
            return !out->too_large;
        };
        request.on_body_chunk = [out, limit](std::string_view chunk) {
            // Tested before the insert, so the body never grows past the limit; a feed of exactly
            // 65536 bytes still passes.
            if (out->body.size() + chunk.size() > limit) {
                out->too_large = true;
                out->body.clear();
                return false;
            }
            out->body.insert(out->body.end(), chunk.begin(), chunk.end());
            return true;
        };
        auto reply = co_await m_client.send(std::move(request));
        if (!reply)
            co_return unexpected(reply.error().description());
        if (reply->body_failure)
            co_return unexpected(reply->body_failure->description());
        // The status is passed on unjudged; the caller decides what it means.
        out->status = reply->status;
        co_return std::move(*out);
    }

private:
    http::Client m_client;
    std::string m_feed_url;
};

}

std::shared_ptr<UpdateFetcher> make_update_fetcher(Application& application)
{
    auto const& config = application.config();
    http::ClientSettings settings {"QuorvaJyx-Desktop/" + config.version + " (linux)", config.extra_root_ca_pem};
#ifdef QJ_TEST_HOOKS
    // A test serving its own feed trusts the root it made for it.
    if (char const* root = std::getenv("QJ_TEST_UPDATER_ROOT_CA"); root && *root) {
        std::ifstream in(root);
        std::stringstream pem;
        pem << in.rdbuf();
        // The newline keeps the first line of the added PEM text apart from the last line already
        // there.
        settings.extra_root_ca_pem += "\n" + pem.str();
    }
#endif
    // Without usable settings the configured address still tells the feed from a release.
    // configured_updater() returns that error before it gets here.
    auto feed = updater_settings(config);
    return std::make_shared<HttpUpdateFetcher>(std::move(settings), feed ? feed->feed_url : config.updater.feed_url);
}

Expected<Updater, std::string> configured_updater(Application& application)
{
    auto settings = updater_settings(application.config());
    if (!settings)
        return unexpected(std::move(settings).error());
    return Updater(std::move(*settings), make_update_fetcher(application));
}

}
