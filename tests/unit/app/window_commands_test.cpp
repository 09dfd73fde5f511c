/*
 * Runs the window commands through the router on a fake set of windows and checks the labels,
 * URLs, sizes and visibility that come out. The fixture opens main first and passes window events
 * to on_window_event, so closing a window in a test sets off the application's own rules about
 * hiding main or bringing it back. Commands go in through call, which acts as main and hands back
 * the answer, and the tests then look at the fake's windows. The fake also logs its operations
 * from setup on, so a test that compares the log clears it just before the step it measures.
 */
#include "fakes/fake_application.hpp"
#include "app/router.hpp"
#include "app/window_commands.hpp"
#include "app/window_rules.hpp"

#include <gtest/gtest.h>

namespace qj {
namespace {

using testing::FakeApplication;
using testing::RecordingResponder;

// An unset and an empty setting both leave the plain page. Otherwise the whole text becomes one
// encoded value: in the last row the space turns into +, the typed + into %2B, and &, = and # are
// escaped, so the text can neither add a second parameter nor start a fragment.
TEST(WindowNames, MainWindowCarriesTheServerSettingAsOneQueryValue)
{
    struct Case {
        char const* server;
        char const* url;
    };
    for (auto const& check : std::initializer_list<Case> {
             {nullptr, "index.html"},
             {"", "index.html"},
             {"http://127.0.0.1:8435", "index.html?server=http%3A%2F%2F127.0.0.1%3A8435"},
             // Whatever the variable holds arrives whole, for the launcher to judge.
             {" a&view=case#x+", "index.html?server=+a%26view%3Dcase%23x%2B"},
         }) {
        // Streaming a null char pointer is undefined, so the unset row prints a word instead.
        EXPECT_EQ(main_window_url("index.html", check.server), check.url) << (check.server ? check.server : "unset");
    }
}

// The two forms lose different things. The label part drops what a label can't carry, so "a.b" and
// "ab" both give "ab", while the encoded value keeps enough to restore the original. The é is two
// bytes in UTF-8: both vanish from the label and both appear as %C3%A9 in the query.
TEST(WindowNames, LabelPartsAndQueryValues)
{
    struct Case {
        char const* value;
        char const* label_part;
        char const* encoded;
    };
    for (auto const& check : std::initializer_list<Case> {
             {"m1", "m1", "m1"},
             {"a b/c", "abc", "a+b%2Fc"},
             {"a.b", "ab", "a.b"},
             {"Ré_sumé-1*", "R_sum-1", "R%C3%A9_sum%C3%A9-1*"},
             {"x&y=z?#", "xyz", "x%26y%3Dz%3F%23"},
             {"", "", ""},
         }) {
        EXPECT_EQ(window_label_part(check.value), check.label_part) << check.value;
        EXPECT_EQ(encode_query_value(check.value), check.encoded) << check.value;
    }
}

class Windows : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Set before the first open, so no window of a test exists without the rules listening.
        windows().on_event = [this](WindowEvent& event) { on_window_event(application, event); };
        ASSERT_TRUE(windows().open({"main", "index.html", "Quorva Jyx", 880, 600, 720, 480}));
    }

    testing::FakeWindows& windows() { return application.fake_windows; }

    // Runs one command as if main had sent it. The invocation owns the responder, so the answers
    // are kept in a shared record that this function can still read afterwards. The count is
    // checked as soon as the router returns, so a command must have answered by then, and only
    // once.
    RecordingResponder::Answer call(std::string command, nlohmann::json args)
    {
        auto shared = std::make_shared<RecordingResponder::Shared>();
        Invocation invocation {std::move(command), std::move(args), "main", std::make_unique<RecordingResponder>(shared)};
        EXPECT_TRUE(route_command(application, invocation));
        EXPECT_EQ(shared->answers.size(), 1u);
        return shared->answers.front();
    }

    FakeApplication application;
};

// The id "a b/c" shows both forms at work: the label loses the space and the slash, while the URL
// carries the id in full.
TEST_F(Windows, OpenCaseBuildsTheWindowAndHidesMain)
{
    auto answer = call("open_case", {{"matterId", "a b/c"}, {"title", "Acme v. Beta"}});
    EXPECT_TRUE(answer.ok);
    auto* window = windows().find("case-abc");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->window_spec.url, "index.html?view=case&matter=a+b%2Fc");
    EXPECT_EQ(window->window_spec.title, "Acme v. Beta");
    EXPECT_EQ(std::tie(window->window_spec.width, window->window_spec.height, window->window_spec.min_width, window->window_spec.min_height),
              std::make_tuple(1440.0, 900.0, 1040.0, 640.0));
    EXPECT_FALSE(windows().find("main")->visible);
}

// The ids "a.b" and "ab" reduce to the same label, case-ab, so the second command meets the first
// one's window and builds none.
TEST_F(Windows, OpeningAnOpenCaseFocusesItKeepsItsTitleAndHidesMainAgain)
{
    call("open_case", {{"matterId", "a.b"}, {"title", "First"}});
    // Opening the case hid main, so it has to be visible again for the second hide to mean
    // anything.
    windows().show("main");
    windows().operations.clear();
    call("open_case", {{"matterId", "ab"}, {"title", "Second"}});
    EXPECT_EQ(windows().labels().size(), 2u);
    EXPECT_EQ(windows().find("case-ab")->window_spec.title, "First");
    EXPECT_EQ(windows().operations,
              (std::vector<std::string> {"unminimize case-ab", "show case-ab", "focus case-ab", "hide main"}));
}

// Main may be hidden only after the case window has been built; the other order would leave no
// window on screen when the build fails.
TEST_F(Windows, AFailedBuildAnswersItsTextAndLeavesMainAlone)
{
    windows().fail_next_open = "the display went away";
    auto answer = call("open_case", {{"matterId", "m1"}, {"title", "t"}});
    EXPECT_FALSE(answer.ok);
    EXPECT_EQ(answer.value(), "the display went away");
    EXPECT_TRUE(windows().find("main")->visible);
}

// The label joins the cleaned matter, kind and id, so "m/1", "evidence" and "E 7" give
// item-m1-evidence-E7.
TEST_F(Windows, ItemWindowsLeaveMainVisible)
{
    call("open_item", {{"matterId", "m/1"}, {"kind", "evidence"}, {"id", "E 7"}, {"title", "E7"}});
    auto* window = windows().find("item-m1-evidence-E7");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->window_spec.url, "index.html?view=item&matter=m%2F1&kind=evidence&id=E+7");
    EXPECT_EQ(window->window_spec.width, 1180);
    EXPECT_TRUE(windows().find("main")->visible);
}

// A case's windows share a web process; another case's, and the windows of
// no case, never join it.
TEST_F(Windows, ACaseAndItsItemWindowsShareOneProcessGroup)
{
    call("open_case", {{"matterId", "m/1"}, {"title", "One"}});
    call("open_item", {{"matterId", "m/1"}, {"kind", "evidence"}, {"id", "E7"}, {"title", "E7"}});
    call("open_item", {{"matterId", "m2"}, {"kind", "evidence"}, {"id", "E7"}, {"title", "E7"}});
    // Naming a matter does not put the preferences into that case's group.
    call("open_prefs", {{"matterId", "m/1"}});
    call("open_new_case", nlohmann::json::object());
    auto group = [&](char const* label) { return windows().find(label)->window_spec.process_group; };
    EXPECT_EQ(group("case-m1"), "case-m1");
    EXPECT_EQ(group("item-m1-evidence-E7"), "case-m1");
    // The group is named after the case even though no window for m2 was opened.
    EXPECT_EQ(group("item-m2-evidence-E7"), "case-m2");
    EXPECT_EQ(group("prefs"), "");
    EXPECT_EQ(group("newcase"), "");
    // Without a GPU only the item windows paint without layers, which an
    // evidence item's PDF preview fills; the case window keeps its long
    // lists' cheaper scrolling, and a paper its cheaper typing.
    call("open_item", {{"matterId", "m/1"}, {"kind", "document"}, {"id", "D1"}, {"title", "Brief"}});
    auto layers = [&](char const* label) { return windows().find(label)->window_spec.layers_without_gpu; };
    EXPECT_TRUE(layers("case-m1"));
    EXPECT_FALSE(layers("item-m1-evidence-E7"));
    EXPECT_TRUE(layers("item-m1-document-D1"));
    EXPECT_TRUE(layers("prefs"));
}

// Unlike a case window, an open preferences window is not merely focused: its URL must follow the
// latest call. A missing pane adds no parameter, but an empty one is still written as "pane=".
TEST_F(Windows, PreferencesAreRebuiltWithTheNewPaneAndOneWindowRemains)
{
    call("open_prefs", nlohmann::json::object());
    EXPECT_EQ(windows().find("prefs")->window_spec.url, "index.html?view=prefs");
    call("open_prefs", {{"pane", "firm"}, {"matterId", "m1"}});
    EXPECT_EQ(windows().find("prefs")->window_spec.url, "index.html?view=prefs&pane=firm&matter=m1");
    call("open_prefs", {{"pane", ""}});
    EXPECT_EQ(windows().find("prefs")->window_spec.url, "index.html?view=prefs&pane=");
    auto labels = windows().labels();
    EXPECT_EQ(std::count(labels.begin(), labels.end(), "prefs"), 1);
    EXPECT_EQ(windows().find("prefs")->window_spec.title, "Settings");
}

TEST_F(Windows, NewCaseWindowIsOneAndShowCasesBringsMainBack)
{
    call("open_new_case", nlohmann::json::object());
    call("open_new_case", nlohmann::json::object());
    EXPECT_EQ(windows().labels(), (std::vector<std::string> {"main", "newcase"}));
    EXPECT_EQ(windows().find("newcase")->window_spec.title, "New Case");
    windows().hide("main");
    EXPECT_TRUE(call("show_cases", nlohmann::json::object()).ok);
    EXPECT_TRUE(windows().find("main")->visible);
}

// With no case open, closing main really removes it, and the command must cope with having nothing
// to show.
TEST_F(Windows, ShowCasesWithoutMainStillSucceeds)
{
    windows().user_closes("main");
    ASSERT_FALSE(windows().exists("main"));
    EXPECT_TRUE(call("show_cases", nlohmann::json::object()).ok);
}

// The label main comes from the invocation that call builds, not from the arguments, which are
// empty.
TEST_F(Windows, PrintActsOnTheInvokingWindow)
{
    EXPECT_TRUE(call("print_window", nlohmann::json::object()).ok);
    EXPECT_EQ(windows().printed, std::vector<std::string> {"main"});
}

// Main is shown again first because open_case hid it; the close is then turned into a hide.
TEST_F(Windows, ClosingMainWhileACaseIsOpenOnlyHidesIt)
{
    call("open_case", {{"matterId", "m1"}, {"title", "t"}});
    windows().show("main");
    windows().user_closes("main");
    ASSERT_TRUE(windows().exists("main"));
    EXPECT_FALSE(windows().find("main")->visible);
}

TEST_F(Windows, MainComesBackOnlyWhenTheLastCaseWindowIsGone)
{
    call("open_case", {{"matterId", "m1"}, {"title", "one"}});
    call("open_case", {{"matterId", "m2"}, {"title", "two"}});
    // Minimized by hand, so that bringing main back has to undo this as well as the hiding.
    windows().find("main")->minimized = true;
    // The window for m2 is still open, so main must stay hidden.
    windows().user_closes("case-m1");
    EXPECT_FALSE(windows().find("main")->visible);
    windows().operations.clear();
    windows().user_closes("case-m2");
    EXPECT_EQ(windows().operations, (std::vector<std::string> {"unminimize main", "show main", "focus main"}));
    EXPECT_TRUE(windows().find("main")->visible);
    EXPECT_TRUE(windows().find("main")->focused);
}

// Item windows do not count as case windows. Closing one leaves a hidden main hidden, and with no
// case window open main closes for good.
TEST_F(Windows, ItemWindowsNeverBringMainBackNorKeepItOpen)
{
    call("open_item", {{"matterId", "m1"}, {"kind", "fact"}, {"id", "f1"}, {"title", "t"}});
    windows().hide("main");
    windows().user_closes("item-m1-fact-f1");
    EXPECT_FALSE(windows().find("main")->visible);
    windows().user_closes("main");
    EXPECT_FALSE(windows().exists("main"));
}

// The test is on the prefix with its hyphen: "case-" alone passes, "case" and "cases" do not, and
// "item-case-1" has it in the wrong place.
TEST(WindowRules, CaseWindowLabels)
{
    EXPECT_TRUE(is_case_window_label("case-"));
    EXPECT_TRUE(is_case_window_label("case-m1"));
    EXPECT_FALSE(is_case_window_label("case"));
    EXPECT_FALSE(is_case_window_label("cases"));
    EXPECT_FALSE(is_case_window_label("item-case-1"));
}

}
}
