#pragma once

// The transfers' client in the running program: the token from the session,
// a new HTTP client for every request.

#include "framework/application.hpp"
#include "transfer/client.hpp"

namespace qj {

class SessionTransferClient final : public TransferClient {
public:
    explicit SessionTransferClient(Application& application) : m_application(application) {}

    asio::awaitable<SendResult> send(TransferRequest request) override;
    asio::awaitable<SendResult> send_streaming(TransferRequest request, BodyReceiver receiver) override;
    asio::awaitable<void> wait(std::chrono::milliseconds duration) override;

private:
    Application& m_application;
};

}
