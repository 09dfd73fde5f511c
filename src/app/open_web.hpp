#pragma once

#include "framework/application.hpp"

#include <asio/awaitable.hpp>

#include <string>

namespace qj {

// Opens a page of the web service's own site in the user's browser. The shell
// builds the address, so a page can name only a path on the session's service.
asio::awaitable<Expected<void, std::string>> open_web(Application& application, std::string path);

// The path rule: non-empty, starting with "/" but not "//".
bool is_web_service_path(std::string const& path);

}
