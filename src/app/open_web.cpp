/*
 * Opens a page of the session's service by joining a checked path to its origin, with the
 * configured default server standing in when the session has none.
 */
#include "app/open_web.hpp"

#include "server/session.hpp"

namespace qj {

bool is_web_service_path(std::string const& path)
{
    // The leading slash ends the host part, so the path cannot lengthen the host name.
    return !path.empty() && path[0] == '/' && !path.starts_with("//");
}

asio::awaitable<Expected<void, std::string>> open_web(Application& application, std::string path)
{
    if (!is_web_service_path(path))
        co_return unexpected(std::string("Only Quorva Jyx pages can be opened."));
    std::string origin = co_await copy_server_origin(application);
    if (origin.empty())
        origin = application.config().default_server;
    co_return application.open_external(origin + path);
}

}
