// api_upload's engine against the stand-in web service on loopback: a 100 MB
// file sent with the real HTTP client, beside curl PUTting the same chunks in
// one run, and once more with the connection cut in the middle, which must
// still complete exactly once. Prints one JSON line per figure.

#include "drive/fingerprint.hpp"
#include "server/support.hpp"
#include "transfer/session_client.hpp"
#include "transfer/upload.hpp"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstring>

using namespace qj;
using nlohmann::json;

namespace {

constexpr char const* matter = "mat_harrow_calder";
// Decimal megabytes: divided by 1e6 this is exactly 100, the figure the speeds are computed from.
constexpr uint64_t size = 100'000'000;

// Signs the application in directly under the auth lock, with a token that expires an hour ahead
// on the application's own clock.
asio::awaitable<void> start_session(qj::testing::ScriptedApplication* application, std::string origin, std::string token)
{
    auto session = co_await application->auth().lock();
    session->server_origin = std::move(origin);
    session->access = AccessToken {std::move(token), application->clock().now() + std::chrono::hours(1)};
}

double seconds_since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Makes one literal shell word. A single quote cannot be escaped inside single quotes, so each one
// closes the quoting, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
std::string shell_quote(std::string const& text)
{
    std::string quoted = "'";
    for (char character : text)
        quoted += character == '\'' ? std::string("'\\''") : std::string(1, character);
    return quoted + "'";
}

// The outcome of one timed transfer; failure stays empty when ok is true.
struct Run {
    double seconds = 0;
    bool ok = false;
    std::string failure;
};

// Runs the upload engine from start to finish with a new client and times the whole call. The file
// has to lie in a folder that main has allowed in the asset scope.
Run upload_once(qj::testing::ScriptedApplication& application, std::string const& file)
{
    SessionTransferClient client(application);
    TransferTiming timing;
    // Retry waits of 10 ms keep the time of the cut run close to the transfer itself instead of to
    // its pauses.
    timing.retry_waits.fill(std::chrono::milliseconds(10));
    auto start = std::chrono::steady_clock::now();
    auto result = qj::testing::run_task(application, upload_file(application.runtime(), application.asset_scope(), client,
                                                             timing, UploadJob {"bench", matter, file, json::object()}, {}));
    Run run {seconds_since(start), bool(result), result ? std::string() : result.error().message};
    return run;
}

// The same chunks PUT by one curl process, after an opening made outside the timing.
Run curl_reference(qj::testing::StandInService& service, std::string const& token, std::string const& file,
                   std::filesystem::path const& folder, std::string const& sha256)
{
    // The server needs an upload id before it takes chunks. The digest and size sent here describe
    // the same file that the engine uploads.
    auto opened = qj::testing::plain_request(
        "POST", service.url() + "/api/v1/matters/" + matter + "/uploads",
        json {{"filename", "reference.bin"}, {"mimeType", "application/octet-stream"}, {"sha256", sha256}, {"size", size}}.dump(),
        token);
    auto upload_id = opened.json().value("uploadId", "");
    if (upload_id.empty())
        return {0, false, "the reference upload did not open: " + opened.body};
    std::ifstream in(file, std::ios::binary);
    std::ostringstream command;
    command << "curl";
    uint64_t offset = 0;
    // Cuts the file into consecutive pieces, the last one shorter if the size is not a multiple of
    // the chunk size. Each is written out now, before the clock starts, and becomes one more
    // request in a single curl command, so that one process can keep its connection between them.
    for (int index = 0; offset < size; ++index) {
        uint64_t length = std::min<uint64_t>(size - offset, upload_chunk_size);
        std::string chunk(length, '\0');
        in.read(chunk.data(), static_cast<std::streamsize>(length));
        auto chunk_path = folder / ("chunk-" + std::to_string(index));
        // The temporary stream closes at the end of this statement, so the piece is complete on
        // disk before curl opens it.
        std::ofstream(chunk_path, std::ios::binary) << chunk;
        if (index > 0)
            command << " --next";
        // Options hold for one URL only: each part of the run says them again.
        command << " -s -o /dev/null --noproxy '*' -X PUT -H " << shell_quote("Authorization: Bearer " + token)
                << " -H 'Content-Type: application/octet-stream' --data-binary @" << shell_quote(chunk_path.string()) << " "
                << shell_quote(service.url() + "/api/v1/matters/" + matter + "/uploads/" + upload_id +
                               "?offset=" + std::to_string(offset));
        offset += length;
    }
    auto start = std::chrono::steady_clock::now();
    int status = std::system(command.str().c_str());
    Run run {seconds_since(start), status == 0, status == 0 ? "" : "curl failed"};
    // Without its fail option curl exits with 0 even when the server answers with an error status,
    // so the exit code alone proves little. The server's own count of received bytes decides
    // whether the speed is valid.
    auto standing = qj::testing::plain_request("GET", service.url() + "/api/v1/matters/" + matter + "/uploads/" + upload_id, "", token);
    if (standing.json().value("received", uint64_t(0)) != size)
        return {run.seconds, false, "curl's chunks did not all arrive: " + standing.body};
    return run;
}

}

int main()
{
    auto* service = qj::testing::StandInService::shared();
    if (!service) {
        std::cout << R"({"name":"upload","failed":true,"reason":"the stand-in web service needs node and npm ci"})" << std::endl;
        return 1;
    }
    qj::testing::ScriptedApplication application;
    // The process id keeps runs at the same time out of each other's folder.
    auto folder = std::filesystem::temp_directory_path() / ("qj-bench-upload-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    application.asset_scope().allow_directory(folder);
    auto file = (folder / "evidence.bin").string();
    {
        // A fixed seed gives the same bytes in each run, and random ones do not compress. The size
        // divides evenly into 12500000 words of 8 bytes, so no tail stays zero. The block frees
        // the 100 MB buffer before any timing.
        std::mt19937_64 generator(7);
        std::string bytes(size, '\0');
        for (size_t index = 0; index + 8 <= bytes.size(); index += 8) {
            uint64_t value = generator();
            std::memcpy(bytes.data() + index, &value, 8);
        }
        std::ofstream(file, std::ios::binary) << bytes;
    }
    std::string sha256;
    {
        std::ifstream in(file, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        Sha256 hash;
        hash.update(bytes);
        sha256 = hash.finish_hex();
    }

    // Gives each transfer a reset service and a new token, installed in the application and also
    // returned for curl. The reset must come first, since the token belongs to the sign-in that
    // follows it.
    auto sign_in = [&] {
        service->reset();
        auto token = service->sign_in()["accessToken"].get<std::string>();
        qj::testing::run_task(application, start_session(&application, service->url(), token));
        return token;
    };

    sign_in();
    auto ours = upload_once(application, file);
    auto token = sign_in();
    auto reference = curl_reference(*service, token, file, folder, sha256);
    // Speeds, so the ratio reads as "at least 0.8 of curl's".
    double megabytes = static_cast<double>(size) / 1e6;
    // A failed run counts as speed 0, and a curl speed of 0 makes the ratio 0 instead of dividing
    // by it. At 0.5 s against curl's 0.4 s the speeds are 200 and 250 MB/s, a ratio of 0.8.
    double ours_speed = ours.ok && ours.seconds > 0 ? megabytes / ours.seconds : 0;
    double curl_speed = reference.ok && reference.seconds > 0 ? megabytes / reference.seconds : 0;
    double ratio = curl_speed > 0 ? ours_speed / curl_speed : 0;
    // The verdict uses the unrounded ratio, so 0.7996 is printed as 0.8 and still does not meet
    // the goal.
    std::cout << json {{"name", "upload_100mb"},
                       {"unit", "MB/s"},
                       {"ours", std::round(ours_speed * 100) / 100},
                       {"reference", std::round(curl_speed * 100) / 100},
                       {"ratio", std::round(ratio * 1000) / 1000},
                       {"goal", ">= 0.8"},
                       {"met", ours.ok && reference.ok && ratio >= 0.8},
                       {"reason", ours.failure + reference.failure}}
                     .dump()
              << std::endl;

    // A cut in the middle: the 13th chunk is stored but its reply lost.
    sign_in();
    // Set after sign_in, whose reset comes first. The wildcard stands for the upload id, which is
    // unknown until the engine opens its upload.
    service->fault({{"method", "PUT"}, {"path", std::string("/api/v1/matters/") + matter + "/uploads/*"},
                    {"cutBeforeHeaders", true}, {"afterHandling", true}, {"skip", 12}});
    auto cut = upload_once(application, file);
    size_t chunks = 0;
    size_t completions = 0;
    // Counts what reached the service: PUTs are chunks, and a POST is a completion only if its
    // path ends in /complete, which leaves out the one that opens the upload.
    for (auto const& entry : service->log()) {
        if (entry["method"] == "PUT")
            ++chunks;
        if (entry["method"] == "POST" && entry["pathname"].get<std::string>().ends_with("/complete"))
            ++completions;
    }
    // Division rounded up, so a short last chunk counts: 10 bytes in chunks of 4 would give 13 / 4
    // = 3.
    uint64_t expected_chunks = (size + upload_chunk_size - 1) / upload_chunk_size;
    // The lost reply costs one extra request at most: the chunk again, or a 409 that resyncs.
    bool once = cut.ok && completions == 1 && chunks <= expected_chunks + 1;
    std::cout << json {{"name", "upload_100mb_cut"},
                       {"seconds", cut.seconds},
                       {"chunkRequests", chunks},
                       {"completions", completions},
                       {"completedOnce", once},
                       {"failed", !once},
                       {"reason", cut.failure}}
                     .dump()
              << std::endl;

    // The overload with an error code does not throw, so a folder that cannot be removed does not
    // spoil figures already printed.
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return 0;
}
