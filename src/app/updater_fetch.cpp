#include "framework/http.hpp"
#include "app/updater.hpp"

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
        request.body_limit = url == m_feed_url ? feed_size_limit : release_size_limit;
        auto reply = co_await m_client.send(std::move(request));
        if (!reply)
            co_return unexpected(reply.error().description());
        if (reply->body_failure)
            co_return unexpected(reply->body_failure->description());
        FetchReply out;
        out.status = reply->status;
        out.body.assign(reply->body.begin(), reply->body.end());
        co_return out;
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
        settings.extra_root_ca_pem += "\n" + pem.str();
    }
#endif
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
