#include "server/session.hpp"

namespace qj {

asio::awaitable<std::string> copy_server_origin(Application& application)
{
    co_return application.state().get<AuthState>().server_origin;
}

}
