// api_request against the stand-in web service on loopback: the round trip of
// a small JSON reply through the command, beside curl's own timing of the same
// URL in one run, and 64 commands at once to a route that answers after
// 200 ms (they must overlap, not queue). Prints one JSON line per figure.

#include "server/commands.hpp"
#include "server/support.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <vector>

using namespace qj;
using nlohmann::json;

namespace {

// Sorts its own copy, so the caller's list keeps its order. The list must not be empty. With an
// even count it takes the upper of the two middle values: 200 timings give index 100, the 101st
// smallest.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Puts a token straight into the application's session under the auth lock, so the command finds a
// signed-in user without a sign-in exchange of its own. The expiry is an hour ahead on the
// application's clock, not the system's.
asio::awaitable<void> start_session(qj::testing::ScriptedApplication* application, std::string origin, std::string token)
{
    auto session = co_await application->auth().lock();
    session->server_origin = std::move(origin);
    session->access = AccessToken {std::move(token), application->clock().now() + std::chrono::hours(1)};
}

// curl's own measure of one exchange, without its process start.
double curl_ms(std::string const& url, std::string const& token)
{
    // The -w format makes curl print its total time in seconds, the only text that reaches the
    // pipe because the body goes to /dev/null. An output of 0.0015 becomes 1.5 ms.
    std::string command = "curl -s -o /dev/null -w '%{time_total}' -H 'Authorization: Bearer " + token + "' '" + url + "'";
    FILE* pipe = popen(command.c_str(), "r");
    char buffer[64] = {};
    size_t length = pipe ? fread(buffer, 1, sizeof buffer - 1, pipe) : 0;
    if (pipe)
        pclose(pipe);
    return length ? std::atof(buffer) * 1000 : -1;
}

}

int main()
{
    auto* service = qj::testing::StandInService::shared();
    if (!service) {
        std::cout << R"({"name":"api_request","failed":true,"reason":"no stand-in service"})" << std::endl;
        return 0;
    }
    service->reset();
    qj::testing::ScriptedApplication app;
    auto tokens = service->sign_in();
    std::string token = tokens["accessToken"];
    qj::testing::run_task(app, start_session(&app, service->origin(), token));
    auto command = server_commands().tasks.at("api_request");
    CommandCall call {"api_request", {{"method", "GET"}, {"path", "/api/v1/me"}}, "main"};

    int const runs = 200;
    std::vector<double> ours, reference;
    // The two measures alternate within the loop, so a change in machine load falls on both lists
    // alike.
    for (int i = 0; i < runs; ++i) {
        auto start = std::chrono::steady_clock::now();
        auto reply = qj::testing::run_task(app, command(app, call));
        ours.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        if (!reply.ok) {
            std::cout << json {{"name", "api_request"}, {"failed", true}, {"reason", reply.json_text}}.dump() << std::endl;
            return 1;
        }
        reference.push_back(curl_ms(service->url() + "/api/v1/me", token));
    }
    double ours_ms = median(ours);
    double curl = median(reference);
    std::cout << json {{"name", "api_request"}, {"oursMs", ours_ms}, {"curlMs", curl}, {"overheadMs", ours_ms - curl},
                       {"goalMs", 2}}
                     .dump()
              << std::endl;

    // 64 at once, each answered after 200 ms.
    service->fault({{"path", "/api/v1/me"}, {"delayMs", 200}, {"times", 0}});
    // A delay of 200 ms is now in force; setting it earlier would have slowed the 200 round trips
    // above.
    constexpr int count = 64;
    std::vector<std::promise<Reply>> done(count);
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < count; ++i)
        asio::co_spawn(
            app.runtime().context(),
            [&, i]() -> asio::awaitable<void> { done[i].set_value(co_await command(app, call)); }, asio::detached);
    int failed = 0;
    // Blocks this thread until each reply is in, so the context has to be running on another one.
    // The wait also keeps the promises, the call and the command alive while the coroutines hold
    // references to them.
    for (auto& promise : done)
        failed += promise.get_future().get().ok ? 0 : 1;
    double total = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    // One after another, 64 commands would need 12800 ms; a total under 600 ms counts as
    // overlapping.
    std::cout << json {{"name", "api_request_64"}, {"totalMs", total}, {"eachMs", 200}, {"serialisedMs", 200 * count},
                       {"failed", failed}, {"overlapping", total < 2 * 200 + 200}}
                     .dump()
              << std::endl;
    return 0;
}
