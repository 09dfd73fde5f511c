/*
 * Sends commands through the router as a page would and checks who takes them, how they are
 * answered and what bad arguments lead to. A recording responder shared with the test collects the
 * answers, which may arrive on another thread, so they are read under its lock. One list of
 * commands with usable arguments drives both the check of the router's tables and the check that
 * answers arrive; a second list, of faulty arguments, drives the parameterized test.
 */
#include "fakes/fake_application.hpp"
#include "app/router.hpp"
#include "app/window_rules.hpp"

#include <gtest/gtest.h>

namespace qj {
namespace {

using testing::FakeApplication;
using testing::RecordingResponder;

// Without handling there is no wait, so `answer` is then empty unless something was answered at
// once. For a handled command an empty `answer` means that the wait ran out.
struct Routed {
    bool handled = false;
    bool answered_before_return = false;
    std::optional<RecordingResponder::Answer> answer;
};

Routed route(FakeApplication& application, std::string command, nlohmann::json args, std::string label = "main")
{
    // Held by the test as well as by the responder, so the answers can still be read after the
    // invocation and its responder are gone.
    auto shared = std::make_shared<RecordingResponder::Shared>();
    Invocation invocation {std::move(command), std::move(args), std::move(label),
                           std::make_unique<RecordingResponder>(shared)};
    Routed routed;
    routed.handled = route_command(application, invocation);
    std::unique_lock lock(shared->mutex);
    // Taken before any waiting. True is proof only for main-thread commands; a quick task may also
    // have answered by now, so the tests draw nothing from it for those.
    routed.answered_before_return = !shared->answers.empty();
    // The condition is checked before sleeping, so an answer that came earlier isn't missed. The
    // limit turns a command that never answers into a failed test instead of a hang.
    if (routed.handled)
        shared->changed.wait_for(lock, std::chrono::seconds(30), [&] { return !shared->answers.empty(); });
    if (!shared->answers.empty()) {
        // Counts the answers that have arrived by now; a second one sent later would not be seen.
        EXPECT_EQ(shared->answers.size(), 1u) << "a call is answered once";
        routed.answer = shared->answers.front();
    }
    return routed;
}

// Every command with well-formed arguments of its own, in the router's table.
struct CommandCase {
    char const* name;
    // Whether the command belongs in the main-thread table, which also means that it must answer
    // before route_command returns.
    bool main_thread;
    nlohmann::json good_args;
};

// Well formed doesn't mean successful: most paths don't exist, so many commands answer with an
// error, which is enough for the tests. `fields` and `body` are given as null because they must be
// present even when they hold nothing. A new command needs a row here and a new count in the test
// below.
std::vector<CommandCase> const all_commands = {
    {"open_case", true, {{"matterId", "m1"}, {"title", "Acme v. Beta"}}},
    {"open_item", true, {{"matterId", "m1"}, {"kind", "evidence"}, {"id", "e1"}, {"title", "E1"}}},
    {"show_cases", true, nlohmann::json::object()},
    {"open_new_case", true, nlohmann::json::object()},
    {"open_prefs", true, nlohmann::json::object()},
    {"print_window", true, nlohmann::json::object()},
    {"open_web", false, {{"path", "/security"}}},
    {"auth_sign_in", false, {{"server", "http://127.0.0.1:9"}}},
    {"auth_sign_out", false, nlohmann::json::object()},
    {"auth_restore", false, {{"server", "http://127.0.0.1:9"}}},
    {"lock_idle", false, nlohmann::json::object()},
    {"api_meta", false, {{"server", "http://127.0.0.1:9"}}},
    {"api_request", false, {{"method", "GET"}, {"path", "/api/v1/me"}}},
    {"api_fetch_file", false, {{"path", "/api/v1/x"}}},
    {"drive_status", false, {{"root", "/nonexistent-qj"}}},
    {"drive_allow", true, {{"root", "/nonexistent-qj"}}},
    {"drive_add", false, {{"root", "/nonexistent-qj"}, {"subfolder", ""}, {"file", "/nonexistent-qj/f"}}},
    {"drive_fingerprint", false, {{"root", "/nonexistent-qj"}, {"relativePath", "a"}}},
    {"drive_path", true, {{"root", "/nonexistent-qj"}, {"relativePath", "a"}}},
    {"drive_text", false, {{"root", "/nonexistent-qj"}, {"relativePath", "a"}}},
    {"drive_read", false, {{"root", "/nonexistent-qj"}, {"relativePath", "a"}}},
    {"drive_write", false, {{"root", "/nonexistent-qj"}, {"relativePath", "a"}, {"text", "t"}}},
    {"drive_reveal", true, {{"root", "/nonexistent-qj"}, {"relativePath", "a"}}},
    {"save_text_file", true, {{"dest", "/nonexistent-qj/out.txt"}, {"text", "t"}}},
    {"save_bytes_file", true, {{"dest", "/nonexistent-qj/out.bin"}, {"bytes", {1, 2}}}},
    {"api_upload", false, {{"id", "u1"}, {"matterId", "m1"}, {"file", "/nonexistent-qj/f"}, {"fields", nullptr}}},
    {"api_stream", false, {{"id", "s1"}, {"path", "/api/v1/x"}, {"body", nullptr}}},
    {"api_multipart", false, {{"path", "/api/v1/x"}, {"file", "/nonexistent-qj/f"}, {"field", "file"}}},
    {"api_save_file", false, {{"path", "/api/v1/x"}, {"dest", "/nonexistent-qj/out"}}},
};

class Router : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Connected before main opens, so that window events from the commands run through the
        // real window rules.
        application.fake_windows.on_event = [this](WindowEvent& event) { on_window_event(application, event); };
        ASSERT_TRUE(application.windows().open({"main", "index.html", "Quorva Jyx", 880, 600, 720, 480}));
    }
    FakeApplication application;
};

TEST_F(Router, KnowsExactlyTheTwentyNineCommands)
{
    auto const& table = command_table();
    // The total and the rows work together: with 29 distinct names here, each found in a table,
    // there is no room for a command that the list doesn't know.
    EXPECT_EQ(table.main_thread.size() + table.tasks.size(), 29u);
    EXPECT_EQ(all_commands.size(), 29u);
    for (auto const& command : all_commands) {
        bool in_main = table.main_thread.contains(command.name);
        bool in_tasks = table.tasks.contains(command.name);
        // True when exactly one table has the name, so a command listed in both fails just as one
        // listed in neither.
        EXPECT_TRUE(in_main != in_tasks) << command.name;
        EXPECT_EQ(in_main, command.main_thread) << command.name << " runs on the expected thread";
    }
}

TEST_F(Router, EveryCommandAnswersOnceAndMainThreadOnesBeforeReturning)
{
    for (auto const& command : all_commands) {
        // These two wait on a browser or the keyring; their own tests drive them.
        if (std::string_view(command.name) == "auth_sign_in" || std::string_view(command.name) == "auth_restore")
            continue;
        // The commands run one after another on the same application, so windows opened by earlier
        // rows are still there for later ones.
        auto routed = route(application, command.name, command.good_args);
        EXPECT_TRUE(routed.handled) << command.name;
        EXPECT_TRUE(routed.answer.has_value()) << command.name;
        if (command.main_thread) {
            EXPECT_TRUE(routed.answered_before_return) << command.name;
        }
    }
}

TEST_F(Router, NamesMatchExactly)
{
    // The variants differ from a real name by case, a space or a hyphen, so any trimming or
    // folding of names would show up here. The arguments are good for open_case, which leaves the
    // name as the only reason for refusal.
    for (char const* name : {"Open_case", "open_case ", " open_case", "OPEN_CASE", "open-case", "", "nope"}) {
        auto routed = route(application, name, {{"matterId", "m"}, {"title", "t"}});
        EXPECT_FALSE(routed.handled) << name;
        EXPECT_FALSE(routed.answer.has_value()) << "an unknown name is left to the framework";
    }
}

struct BadArgumentCase {
    char const* command;
    nlohmann::json args;
    // The argument that the rejection must name. When the arguments aren't an object at all, that
    // is the first one the command reads.
    char const* argument;
};

// Router already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class RouterBadArguments : public Router, public ::testing::WithParamInterface<BadArgumentCase> {};

TEST_P(RouterBadArguments, RejectNamingTheCommandAndArgumentAndDoNothing)
{
    auto const& bad = GetParam();
    // A copy, since set-up may already have recorded operations. Equality afterwards shows that
    // the command was refused before it touched a window.
    auto operations_before = application.fake_windows.operations;
    auto routed = route(application, bad.command, bad.args);
    ASSERT_TRUE(routed.handled);
    ASSERT_TRUE(routed.answer.has_value());
    EXPECT_FALSE(routed.answer->ok);
    auto rejection = routed.answer->value();
    ASSERT_TRUE(rejection.is_string()) << "bad arguments reject with plain text: " << rejection;
    auto text = rejection.get<std::string>();
    // The backquotes are part of the search, so a short name such as `text` isn't found inside
    // some other word of the message.
    EXPECT_NE(text.find(std::string("`") + bad.command + "`"), std::string::npos) << text;
    EXPECT_NE(text.find(std::string("`") + bad.argument + "`"), std::string::npos) << text;
    EXPECT_EQ(application.fake_windows.operations, operations_before);
}

// Covers arguments that are missing, null or of the wrong type, and argument values that aren't
// objects. For `bytes`, each element must be a whole number from 0 to 255: 256 and -1 lie just
// outside, and the largest 64-bit number would turn into 255 if it were simply cut to a byte. A
// null `body` counts as well formed in all_commands, yet leaving it out is refused here. The index
// in the generated names keeps them unique where a command occurs more than once.
INSTANTIATE_TEST_SUITE_P(
    Cases, RouterBadArguments,
    ::testing::Values(
        BadArgumentCase {"open_item", {{"matterId", "m1"}, {"kind", "evidence"}, {"id", "e1"}}, "title"},
        BadArgumentCase {"open_case", {{"matterId", nullptr}, {"title", "t"}}, "matterId"},
        BadArgumentCase {"open_case", {{"matterId", 7}, {"title", nullptr}}, "matterId"},
        BadArgumentCase {"open_case", nlohmann::json::array({"m1", "t"}), "matterId"},
        BadArgumentCase {"open_case", "m1", "matterId"},
        BadArgumentCase {"open_prefs", {{"pane", 3}}, "pane"},
        BadArgumentCase {"save_bytes_file", {{"dest", "/x"}, {"bytes", {1, 256}}}, "bytes"},
        BadArgumentCase {"save_bytes_file", {{"dest", "/x"}, {"bytes", {1, -1}}}, "bytes"},
        BadArgumentCase {"save_bytes_file", {{"dest", "/x"}, {"bytes", {1.5}}}, "bytes"},
        BadArgumentCase {"save_bytes_file", {{"dest", "/x"}, {"bytes", {"1"}}}, "bytes"},
        BadArgumentCase {"save_bytes_file", {{"dest", "/x"}, {"bytes", {18446744073709551615ull}}}, "bytes"},
        BadArgumentCase {"save_bytes_file", {{"dest", "/x"}, {"bytes", "AQI="}}, "bytes"},
        BadArgumentCase {"api_request", {{"method", "GET"}, {"path", nullptr}}, "path"},
        BadArgumentCase {"api_stream", {{"id", "s"}, {"path", "/api/v1/x"}}, "body"},
        BadArgumentCase {"api_upload", {{"id", "u"}, {"matterId", "m"}, {"file", "/f"}}, "fields"},
        BadArgumentCase {"drive_write", {{"root", "/r"}, {"relativePath", "a"}, {"text", 12}}, "text"}),
    [](auto const& info) { return std::string(info.param.command) + "_" + std::to_string(info.index); });

TEST_F(Router, OptionalArgumentsReadNullAsMissing)
{
    route(application, "open_prefs", {{"pane", nullptr}, {"matterId", nullptr}});
    ASSERT_NE(application.fake_windows.find("prefs"), nullptr);
    // Neither null leaves a trace in the address: no empty parameter and no "null" text, just the
    // view.
    EXPECT_EQ(application.fake_windows.find("prefs")->window_spec.url, "index.html?view=prefs");
}

}
}
