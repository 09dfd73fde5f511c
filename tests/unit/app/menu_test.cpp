/*
 * Holds the built menu to its exact contents, the accelerator parser to its accepted and refused
 * texts, and menu choices to their effect on windows and pages. The first half turns menus and
 * accelerators into plain text, so that a whole submenu compares as a list of strings and a
 * mismatch reads easily. The second half runs on a fixture with an open main window, where a
 * choice goes through the application's menu handler and leaves its traces in the fake windows:
 * their state, the operations recorded and the events emitted.
 */
#include "fakes/fake_application.hpp"
#include "app/menu.hpp"
#include "app/window_rules.hpp"

#include <gtest/gtest.h>

#include <sstream>

namespace qj {
namespace {

using testing::FakeApplication;

// One line per entry: "id|label|accelerator", "---" for a separator,
// "standard:<name>" for a toolkit item.
std::string describe(Accelerator const& accelerator)
{
    // Modifiers come out in this fixed order whatever order the source text had, so expected texts
    // must be written as "Ctrl+Alt+0", never "Alt+Ctrl+0".
    std::string out;
    if (accelerator.control)
        out += "Ctrl+";
    if (accelerator.alt)
        out += "Alt+";
    if (accelerator.shift)
        out += "Shift+";
    if (accelerator.super)
        out += "Super+";
    return out + accelerator.key;
}

// The bar before the accelerator is written even when there is none, so an item without one ends
// in "|", as in "file.sign_out|Sign Out|".
std::vector<std::string> describe(Submenu const& submenu)
{
    // Indexed by the numeric value of PredefinedItem, so the names must stay in the order of its
    // enumerators, with an entry for each one that a menu uses.
    static char const* const standard_names[] = {"Cut", "Copy", "Paste", "SelectAll", "Minimize", "Maximize"};
    std::vector<std::string> lines;
    for (auto const& entry : submenu.entries) {
        if (std::holds_alternative<MenuSeparator>(entry)) {
            lines.push_back("---");
        } else if (auto const* standard = std::get_if<PredefinedItem>(&entry)) {
            lines.push_back(std::string("standard:") + standard_names[static_cast<int>(*standard)]);
        } else {
            // Whatever is neither a separator nor a toolkit item is taken to be a MenuItem;
            // std::get throws for any other alternative, so a new kind of entry needs its own
            // branch above.
            auto const& item = std::get<MenuItem>(entry);
            lines.push_back(item.id + "|" + item.label + "|" + (item.accelerator ? describe(*item.accelerator) : ""));
        }
    }
    return lines;
}

TEST(Menu, HasTheSixSubmenusItemByItem)
{
    FakeApplication application;
    auto menu = build_menu(application);
    ASSERT_TRUE(menu) << menu.error();

    // Order counts at both levels: submenus are compared by position, and so are the entries
    // within each, separators included. Moving an item in the menu means moving its line here.
    std::vector<std::pair<std::string, std::vector<std::string>>> expected {
        {"File",
         {"file.cases|Cases|Ctrl+Shift+O", "file.new_case|New Case\u2026|Ctrl+Shift+N", "---",
          "file.read_in|Read In a Pleading\u2026|", "---", "file.reports|Reports\u2026|Ctrl+Shift+R",
          "file.export_case|Export Case\u2026|", "file.print|Print\u2026|Ctrl+P", "---",
          "file.close_tab|Close Tab|Ctrl+W", "file.close_window|Close Window|Ctrl+Shift+W", "---",
          "file.sign_out|Sign Out|"}},
        {"Edit",
         {"edit.undo|Undo|Ctrl+Z", "edit.redo|Redo|Ctrl+Shift+Z", "---", "standard:Cut", "standard:Copy",
          "standard:Paste", "standard:SelectAll", "---", "edit.find|Find in Case\u2026|Ctrl+K"}},
        {"View",
         {"view.navigator|Show or Hide Navigator|Ctrl+0", "view.inspector|Show or Hide Inspector|Ctrl+Alt+0",
          "view.ask_ai|Ask AI|Ctrl+J", "---", "view.theme.system|Match System Appearance|",
          "view.theme.light|Light|", "view.theme.dark|Dark|", "---", "view.reload|Refresh|Ctrl+R"}},
        {"Case",
         {"case.overview|Overview|Ctrl+Shift+1", "case.counts|Counts|Ctrl+Shift+2", "case.facts|Facts|Ctrl+Shift+3",
          "case.evidence|Evidence|Ctrl+Shift+E", "case.witnesses|Witnesses|Ctrl+Shift+4",
          "case.timeline|Timeline|Ctrl+Shift+5"}},
        {"Window",
         {"standard:Minimize", "standard:Maximize", "---", "window.audit|Audit Log|", "---",
          "window.next_tab|Show Next Tab|Ctrl+Tab", "window.prev_tab|Show Previous Tab|Ctrl+Shift+Tab"}},
        {"Help", {"help.guide|Quorva Jyx Guide|"}},
    };
    // Fatal on purpose, because the loop indexes both lists with the same number and a shorter
    // menu would be read past its end.
    ASSERT_EQ(menu->submenus.size(), expected.size());
    for (size_t index = 0; index < expected.size(); ++index) {
        EXPECT_EQ(menu->submenus[index].label, expected[index].first);
        EXPECT_EQ(describe(menu->submenus[index]), expected[index].second) << expected[index].first;
    }
}

TEST(Menu, ItemsCarryTheirAcceleratorOrRefuseABadOne)
{
    FakeApplication application;
    auto plain = menu_item(application, "x.plain", "Plain");
    ASSERT_TRUE(plain);
    EXPECT_FALSE(std::get<MenuItem>(*plain).accelerator);

    // Modifiers with no key make the whole item fail; it is not built with the accelerator left
    // out. The error is the parser's own text, passed on unchanged.
    auto refused = menu_item(application, "x.bad", "Bad", "CmdOrCtrl+Shift");
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "invalid accelerator \"CmdOrCtrl+Shift\": no key");
}

TEST(Accelerators, ParseTheFrameworkTextForm)
{
    struct Case {
        char const* text;
        char const* parsed;   // described, or the refusal's reason
    };
    // The second row shows that case doesn't matter in the input: "cmdorctrl+k" gives Ctrl and the
    // key "K", the letter raised to upper case. CmdOrCtrl and Ctrl both end up as the same control
    // flag.
    for (auto const& [text, parsed] : std::initializer_list<Case> {
             {"CmdOrCtrl+Shift+O", "Ctrl+Shift+O"},
             {"cmdorctrl+k", "Ctrl+K"},
             {"Ctrl+Alt+0", "Ctrl+Alt+0"},
             {"Ctrl+Shift+Tab", "Ctrl+Shift+Tab"},
             {"Super+F12", "Super+F12"},
             {"Shift+PageDown", "Shift+PageDown"},
             {"F5", "F5"},
         }) {
        auto accelerator = parse_accelerator(text);
        ASSERT_TRUE(accelerator) << text << ": " << accelerator.error();
        EXPECT_EQ(describe(*accelerator), parsed) << text;
    }
    // Each row isolates one refusal. "Ctrl++" splits into "Ctrl" and two empty parts, so it is
    // refused for an empty part and not read as Ctrl with a plus key. "A+Ctrl" has a valid key and
    // a valid modifier, and fails on their order alone.
    for (auto const& [text, reason] : std::initializer_list<Case> {
             {"", "an empty part"},
             {"Ctrl++", "an empty part"},
             {"Ctrl+Shift", "no key"},
             {"Ctrl+Ctrl+A", "\"Ctrl\" twice"},
             {"Ctrl+A+B", "more than one key"},
             {"A+Ctrl", "a modifier after the key"},
             {"Ctrl+Hyper", "unknown key \"Hyper\""},
             {"F25", "unknown key \"F25\""},
         }) {
        auto accelerator = parse_accelerator(text);
        ASSERT_FALSE(accelerator) << text;
        // The refused text is quoted exactly as given, even when empty, followed by the reason
        // from the table.
        EXPECT_EQ(accelerator.error(), "invalid accelerator \"" + std::string(text) + "\": " + reason);
    }
}

// Each test gets its own application with one open window, "main", and the real menu handler
// installed, so choices run through the same function as in the program.
class MenuChoices : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Connected before the first window opens, so that any event raised by the opening already
        // reaches the window rules.
        windows().on_event = [this](WindowEvent& event) { on_window_event(application, event); };
        ASSERT_TRUE(windows().open({"main", "index.html", "Quorva Jyx", 880, 600, 720, 480}));
        application.set_menu_event_handler(on_menu_event);
    }
    testing::FakeWindows& windows() { return application.fake_windows; }
    // Reads back the choices in the order they were sent. It doesn't filter: any event with
    // another name, or one aimed at a single window, fails the calling test, which makes this a
    // check on everything emitted so far.
    std::vector<std::string> menu_events() const
    {
        std::vector<std::string> out;
        for (auto const& emitted : application.fake_windows.emitted) {
            EXPECT_EQ(emitted.event, "menu");
            EXPECT_FALSE(emitted.target) << "menu events go to every window";
            out.push_back(emitted.payload.get<std::string>());
        }
        return out;
    }

    FakeApplication application;
};

TEST_F(MenuChoices, CasesShowsAndFocusesMainThenTellsThePages)
{
    // A second window is open so that bringing main forward is tested with another window present.
    ASSERT_TRUE(windows().open({"case-m1", "index.html?view=case&matter=m1", "Acme", 1200, 800, 900, 600}));
    windows().hide("main");
    // Set directly on the fake, so main starts both hidden and minimized and the choice has to
    // undo each state separately.
    windows().find("main")->minimized = true;
    windows().operations.clear();

    application.choose_menu_item("file.cases");
    auto* main = windows().find("main");
    EXPECT_TRUE(main->visible);
    EXPECT_FALSE(main->minimized);
    EXPECT_TRUE(main->focused);
    // One event for the choice although two windows are open: it is emitted once without a target,
    // not once per window.
    EXPECT_EQ(menu_events(), std::vector<std::string> {"file.cases"});
}

TEST_F(MenuChoices, NewCaseOpensOneWindowThenBringsItForward)
{
    application.choose_menu_item("file.new_case");
    application.choose_menu_item("file.new_case");
    auto labels = windows().labels();
    // The second choice must find the existing "newcase" window. Without that lookup the count
    // would be 2 or the second opening would fail.
    EXPECT_EQ(std::count(labels.begin(), labels.end(), "newcase"), 1);
    EXPECT_TRUE(windows().find("newcase")->focused);
    // Pages hear of both choices, including the one that only brought the window forward.
    EXPECT_EQ(menu_events(), (std::vector<std::string> {"file.new_case", "file.new_case"}));
}

TEST_F(MenuChoices, AFailedNewCaseWindowStillSendsTheChoice)
{
    // Makes the next opening fail with this text. The event must not depend on the opening's
    // success, so the pages still learn of the choice.
    windows().fail_next_open = "no display";
    application.choose_menu_item("file.new_case");
    EXPECT_FALSE(windows().exists("newcase"));
    EXPECT_EQ(menu_events(), std::vector<std::string> {"file.new_case"});
}

TEST_F(MenuChoices, OtherChoicesOnlyReachThePages)
{
    ASSERT_TRUE(windows().open({"case-m1", "index.html?view=case&matter=m1", "Acme", 1200, 800, 900, 600}));
    // Forgets what the two openings recorded, so that the emptiness check below covers the menu
    // choices alone.
    windows().operations.clear();
    // The last id belongs to no menu item and is still passed on: the handler doesn't check ids
    // against the menu.
    for (auto id : {"edit.undo", "case.overview", "file.sign_out", "something.unknown"})
        application.choose_menu_item(id);
    EXPECT_TRUE(windows().operations.empty());
    EXPECT_EQ(menu_events(),
              (std::vector<std::string> {"edit.undo", "case.overview", "file.sign_out", "something.unknown"}));
}

}
}
