#pragma once

#include "framework/application.hpp"
#include "app/updater.hpp"

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace qj::gtk {

// The updater extension as the pages use it: check finds a newer release and
// keeps it; download fetches and verifies it; install replaces the program
// file with the verified release; download_and_install does both. The page
// restarts the program afterwards through the process extension.
class UpdaterOperations {
public:
    void check(Application& application, std::unique_ptr<Responder> responder);
    void download(Application& application, nlohmann::json const& args, std::unique_ptr<Responder> responder);
    void install(Application& application, nlohmann::json const& args, std::unique_ptr<Responder> responder);
    void download_and_install(Application& application, nlohmann::json const& args,
                              std::unique_ptr<Responder> responder);

private:
    struct State {
        std::mutex mutex;
        std::optional<Release> found;
        std::optional<std::string> downloaded_version;
        std::vector<uint8_t> downloaded;
    };
    struct Downloaded {
        Updater updater;
        Release release;
        std::vector<uint8_t> bytes;
    };
    // Downloads and verifies the release the last check found (and `version`, when given).
    static asio::awaitable<Expected<Downloaded, std::string>> download_found(Application* application,
                                                                              std::shared_ptr<State> state,
                                                                              std::optional<std::string> version);

    std::shared_ptr<State> m_state = std::make_shared<State>();
};

}
