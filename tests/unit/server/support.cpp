/*
 * Starts and controls the web service the server tests talk to, and supplies an HTTP client and an
 * application whose browser and credential store are scripted. shared() spawns one node process
 * for each set of options, reads its address from the first line it prints, and keeps it until the
 * test program ends. control() and requests_to() then steer that process and read its log over
 * HTTP, while ScriptedApplication connects the fake application to a credential store in memory.
 */
#include "support.hpp"

#include <curl/curl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>

// POSIX leaves it to the program to declare this. It is passed on so that the child gets the same
// environment, PATH included.
extern char** environ;

namespace qj::testing {

namespace {

std::filesystem::path service_folder()
{
    // Built from the source folder set at compile time, so the tests don't depend on the directory
    // they are started in.
    return std::filesystem::path(QJ_SOURCE_DIR) / "tests" / "service";
}

bool have_node()
{
    return std::system("node --version > /dev/null 2>&1") == 0;
}

// Installs the service's own packages once when they are missing.
bool service_packages_ready()
{
    auto folder = service_folder();
    // tsx is the package looked for because node loads it to run the service's TypeScript source.
    if (std::filesystem::exists(folder / "node_modules" / "tsx"))
        return true;
    std::string command = "cd '" + folder.string() + "' && npm ci --no-audit --no-fund > /dev/null 2>&1";
    // The folder is checked again after the install, so an npm that reports success without
    // providing tsx still counts as not ready.
    return std::system(command.c_str()) == 0 && std::filesystem::exists(folder / "node_modules" / "tsx");
}

// libcurl aborts the transfer unless the number of bytes returned equals the number it passed in.
size_t collect(char* data, size_t size, size_t count, void* user)
{
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

}

PlainReply plain_request(std::string const& method, std::string const& url, std::string const& body,
                         std::string const& bearer)
{
    // Stays as it is when the transfer fails; status 0 is how the tests recognise that nobody
    // answered.
    PlainReply reply;
    CURL* easy = curl_easy_init();
    curl_slist* headers = nullptr;
    headers = curl_slist_append(headers, "Content-Type: application/json");
    if (!bearer.empty())
        headers = curl_slist_append(headers, ("Authorization: Bearer " + bearer).c_str());
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.c_str());
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
    // The star turns off proxies set in the environment, which could otherwise catch requests to
    // the loopback address.
    curl_easy_setopt(easy, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(easy, CURLOPT_TIMEOUT, 30L);
    // A POST without a body still sets the field, so that an empty body is sent. libcurl doesn't
    // copy this text; body has to live until the transfer is done.
    if (!body.empty() || method == "POST")
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body.c_str());
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &collect);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &reply.body);
    if (curl_easy_perform(easy) == CURLE_OK) {
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &reply.status);
        // Redirects aren't followed by default, so this is where the answer points to. The text
        // belongs to the handle and has to be copied before the cleanup.
        char* location = nullptr;
        if (curl_easy_getinfo(easy, CURLINFO_REDIRECT_URL, &location) == CURLE_OK && location)
            reply.location = location;
    }
    curl_slist_free_all(headers);
    curl_easy_cleanup(easy);
    return reply;
}

// Callers borrow the pointer; the static table owns the service. Null means that node or the
// packages are missing, or that the start failed. A failed start isn't entered in the table, so
// the next call tries again, whereas `available` is settled once.
StandInService* StandInService::shared(std::string const& options)
{
    static std::mutex mutex;
    static std::map<std::string, std::unique_ptr<StandInService>> services;
    static bool available = have_node() && service_packages_ready();
    std::lock_guard lock(mutex);
    if (!available)
        return nullptr;
    if (auto found = services.find(options); found != services.end())
        return found->second.get();

    int out[2];
    if (pipe(out) != 0)
        return nullptr;
    std::vector<std::string> words = {"node", "--import", "tsx", "src/cli.ts"};
    std::istringstream extra(options);
    for (std::string word; extra >> word;)
        words.push_back(word);
    // The pointers refer into the strings of `words`, so no word may be added after this point.
    // The list has to end with a null pointer.
    std::vector<char*> argv;
    for (auto& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's standard output becomes the pipe, and it starts in the service's folder, where
    // the relative path src/cli.ts is found.
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addchdir_np(&actions, service_folder().c_str());
    pid_t pid = -1;
    int spawned = posix_spawnp(&pid, "node", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // With the parent's copy of the write end open, the read below would never see the end of the
    // stream if the child died before printing a line.
    close(out[1]);
    if (spawned != 0) {
        close(out[0]);
        return nullptr;
    }
    // The first line says where it listens.
    std::string line;
    char c;
    while (read(out[0], &c, 1) == 1 && c != '\n')
        line.push_back(c);
    close(out[0]);
    auto service = std::unique_ptr<StandInService>(new StandInService());
    service->m_pid = pid;
    if (!line.starts_with("listening ")) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        return nullptr;
    }
    std::istringstream words_of_line(line.substr(10));
    words_of_line >> service->m_url;
    std::string ca;
    if (words_of_line >> ca && ca.starts_with("ca="))
        service->m_ca_path = ca.substr(3);
    return services.emplace(options, std::move(service)).first->second.get();
}

StandInService::~StandInService()
{
    // kill treats 0 and negative numbers as groups of processes, so it is called only with a real
    // process id. waitpid collects the ended child.
    if (m_pid > 0) {
        kill(m_pid, SIGTERM);
        waitpid(m_pid, nullptr, 0);
    }
}

nlohmann::json StandInService::control(std::string const& method, std::string const& path,
                                       nlohmann::json const& body) const
{
    // The https service has a certificate of its own; the control calls need no trust test.
    CURL* easy = curl_easy_init();
    std::string received;
    curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json");
    std::string text = body.is_null() ? std::string() : body.dump();
    curl_easy_setopt(easy, CURLOPT_URL, (m_url + path).c_str());
    curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.c_str());
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(easy, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(easy, CURLOPT_TIMEOUT, 30L);
    // When the service named a certificate file, libcurl checks the https connection against that
    // file.
    if (!m_ca_path.empty())
        curl_easy_setopt(easy, CURLOPT_CAINFO, m_ca_path.c_str());
    if (method != "GET")
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, text.c_str());
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &collect);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &received);
    CURLcode code = curl_easy_perform(easy);
    curl_slist_free_all(headers);
    curl_easy_cleanup(easy);
    // A failed call marks the test as failed but doesn't stop it. The parse below doesn't throw
    // either: text that isn't JSON gives a discarded value.
    EXPECT_EQ(code, CURLE_OK) << "control " << method << " " << path;
    return nlohmann::json::parse(received, nullptr, false);
}

std::vector<nlohmann::json> StandInService::requests_to(std::string const& pathname) const
{
    std::vector<nlohmann::json> out;
    for (auto const& entry : log())
        if (entry.value("pathname", "") == pathname)
            out.push_back(entry);
    return out;
}

SessionTiming test_timing()
{
    SessionTiming timing;
    timing.request_limit = std::chrono::seconds(5);
    timing.accept_poll = std::chrono::milliseconds(5);
    timing.callback_receive = std::chrono::milliseconds(200);
    return timing;
}

namespace {

// What the session keeps in the application data folder goes to a folder of
// this test program's own, removed at its exit.
void use_private_data_folder()
{
    // The static makes this run once per program, however many applications are built. The process
    // id in the name keeps test programs running side by side apart.
    static bool const made = [] {
        auto folder = std::filesystem::temp_directory_path() / ("qj-server-test-data-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        ::setenv("XDG_DATA_HOME", folder.c_str(), 1);
        // atexit takes a plain function, so the lambda can't capture the folder and builds the
        // path again. The error code keeps a failed removal from throwing during exit.
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(
                std::filesystem::temp_directory_path() / ("qj-server-test-data-" + std::to_string(::getpid())), ignored);
        });
        return true;
    }();
    (void)made;
}

}

ScriptedApplication::ScriptedApplication(SessionTiming timing)
{
    use_private_data_folder();
    auto store = std::make_unique<MemoryCredentialStore>();
    // Taken before the store is moved into AuthState, which owns it from then on; the pointer lets
    // tests inspect and fail the store.
    credentials = store.get();
    // The fake manages the empty session already, as the program does at start-up.
    fake.state().get<AuthState>().reconfigure(std::move(store), timing);
}

// Stops the runtime while the members still exist, so that no command left running touches an
// application being destroyed.
ScriptedApplication::~ScriptedApplication() { fake.runtime().stop(); }

Expected<void, std::string> ScriptedApplication::open_external(std::string const& uri)
{
    if (opener)
        return opener(uri);
    return fake.open_external(uri);
}

}
