/*
 * Checks the built-in permission set by asking whether a window label may run an operation of a
 * module. A right needs both halves: the label has to match one of the window patterns, and the
 * operation has to be listed under its module. The fixture builds the configuration anew for each
 * test. The last test pins the lists themselves, so adding or dropping a grant means changing the
 * numbers here too.
 */
#include "framework/config.hpp"
#include "framework/permissions.hpp"

#include <gtest/gtest.h>

namespace qj {
namespace {

class Permissions : public ::testing::Test {
protected:
    BuiltInConfig config = build_context();
    bool allowed(std::string_view label, std::string_view module, std::string_view operation) const
    {
        return is_operation_permitted(config.permissions, label, module, operation);
    }
};

TEST_F(Permissions, EveryWindowOfTheProgramHoldsTheSameRights)
{
    struct Case {
        char const* module;
        char const* operation;
        bool allowed;
    };
    // The last two labels are bare prefixes: the star in "case-*" and "item-*" also matches
    // nothing at all.
    for (auto label : {"main", "case-m1", "item-m1-fact-f7", "newcase", "prefs", "case-", "item-"}) {
        for (auto const& [module, operation, expected] : std::initializer_list<Case> {
                 {"process", "restart", true},
                 {"process", "exit", false},
                 {"window", "start_dragging", true},
                 {"window", "toggle_maximize", true},
                 {"window", "close", true},
                 {"window", "set_badge_count", true},
                 {"window", "request_user_attention", true},
                 {"window", "set_size", false},
                 {"window", "set_position", false},
                 {"window", "set_min_size", false},
                 {"dialog", "open", true},
                 {"dialog", "save", true},
                 {"dialog", "message", true},
                 {"dialog", "ask", false},
                 {"notification", "notify", true},
                 {"updater", "download_and_install", true},
                 {"path", "resolve_directory", true},
                 {"event", "emit_to", true},
                 {"app", "version", true},
                 {"shell", "open", false},
                 {"fs", "read_file", false},
                 {"", "", false},
             })
            EXPECT_EQ(allowed(label, module, operation), expected) << label << " " << module << "." << operation;
    }
}

TEST_F(Permissions, AWindowOutsideThePatternsHoldsNothing)
{
    // Patterns cover the whole label and respect case: "mainx" runs past "main", "xcase-1" has a
    // letter before "case-", "Main" differs in case, and "newcase-2" fails because "newcase" has
    // no star.
    for (auto label : {"webdriver-1", "Main", "mainx", "xcase-1", "pref", "", "newcase-2"})
        for (auto [module, operation] : {std::pair {"app", "version"}, {"process", "restart"}, {"event", "listen"}})
            EXPECT_FALSE(allowed(label, module, operation)) << label << " " << module << "." << operation;
}

TEST_F(Permissions, TheSetListsTheGrantedOperationsOfEachModule)
{
    std::map<std::string, size_t> counts;
    size_t total = 0;
    for (auto const& [module, operations] : config.permissions.operations) {
        counts[module] = operations.size();
        total += operations.size();
    }
    // Comparing whole maps also catches a module that was added or left out, which a lookup of
    // single counts could miss.
    EXPECT_EQ(counts, (std::map<std::string, size_t> {{"app", 8},     {"dialog", 3},  {"event", 4},
                                                      {"image", 5},   {"menu", 22},   {"notification", 17},
                                                      {"path", 8},    {"process", 1}, {"resources", 1},
                                                      {"tray", 12},   {"updater", 4}, {"webview", 5},
                                                      {"window", 40}}));
    // The thirteen counts above add up to this.
    EXPECT_EQ(total, 130u);
    EXPECT_EQ(config.permissions.windows,
              (std::vector<std::string> {"main", "case-*", "item-*", "newcase", "prefs"}));
}

}
}
