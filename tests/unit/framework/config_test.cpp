/*
 * Pins the settings build_context gives the program, and the reading of byte ranges. The policy
 * text is compared whole, the permissions are asked through is_operation_permitted with a window
 * label, a module and an operation, and parse_byte_range turns a header and a file size into first
 * and last positions. A deliberate change to the settings has to be made here as well.
 */
#include "framework/byte_range.hpp"
#include "framework/config.hpp"
#include "framework/permissions.hpp"

#include <gtest/gtest.h>

namespace qj {
namespace {

TEST(BuiltInConfig, PolicyListsTheDirectivesInOrderWithThePageHashes)
{
    // The page's hash is expected in script-src, straight after 'self'; the other directives don't
    // depend on it.
    auto config = build_context();
    EXPECT_EQ(content_security_policy_text(config, {"'sha256-abc'"}),
              "default-src 'self'; img-src 'self' data: blob: asset: asset://localhost; "
              "media-src 'self' asset: asset://localhost; frame-src 'self' asset: asset://localhost; "
              "object-src 'self' asset: asset://localhost; style-src 'self' 'unsafe-inline'; font-src 'self' data:; "
              "script-src 'self' 'sha256-abc'; connect-src 'self' ipc: ipc://localhost");
    EXPECT_EQ(config.main_window.label, "main");
    EXPECT_EQ(config.main_window.title, "Quorva Jyx");
    EXPECT_EQ(config.main_window.width, 880);
    EXPECT_EQ(config.main_window.min_height, 480);
    EXPECT_FALSE(config.main_window.drag_drop_enabled);
    EXPECT_EQ(config.version, "0.1.33");
    EXPECT_EQ(config.identifier, "com.quorvajyx.desktop");
}

TEST(PermissionSet, GrantsTheListedOperationsToTheFiveWindowKinds)
{
    auto permissions = build_context().permissions;
    // Summed over all modules, so granting one more operation fails here even if no row below
    // names it.
    size_t total = 0;
    for (auto const& [module, operations] : permissions.operations)
        total += operations.size();
    EXPECT_EQ(total, 130u);

    struct Case {
        char const* label;
        char const* module;
        char const* operation;
        bool allowed;
    };
    // The answer depends on the label as well as the operation: a case window may close itself but
    // not set its size. Labels are matched with regard to case, and the hyphen belongs to the
    // prefix: "case-" passes with nothing after it, "cases" doesn't.
    for (auto const& check : std::initializer_list<Case> {
             {"main", "process", "restart", true},
             {"case-m1", "process", "exit", false},
             {"prefs", "process", "exit", false},
             {"case-m1", "window", "start_dragging", true},
             {"case-m1", "window", "toggle_maximize", true},
             {"case-m1", "window", "close", true},
             {"case-m1", "window", "set_size", false},
             {"case-m1", "window", "set_position", false},
             {"item-m1-evidence-e1", "dialog", "open", true},
             {"newcase", "updater", "check", true},
             {"case-", "app", "version", true},
             {"cases", "app", "version", false},
             {"webdriver-1", "app", "version", false},
             {"Main", "app", "version", false},
         })
        EXPECT_EQ(is_operation_permitted(permissions, check.label, check.module, check.operation), check.allowed)
            << check.label << " " << check.module << "." << check.operation;
}

TEST(ByteRange, ReadsOneSatisfiableRange)
{
    struct Case {
        char const* header;
        uint64_t size;
        std::optional<std::pair<uint64_t, uint64_t>> range;
    };
    // Both ends are inclusive. For 1000 bytes, "-100" means the last hundred, 1000 - 100 = 900 up
    // to 999; "-5000" asks for more than there is and starts at 0; an end of 2000 is cut to 999. A
    // start of 1000 is already past the last byte. An empty file has no range to give, and "-0"
    // asks for no bytes.
    for (auto const& check : std::initializer_list<Case> {
             {"bytes=0-99", 1000, {{0, 99}}},
             {"bytes=900-", 1000, {{900, 999}}},
             {"bytes=-100", 1000, {{900, 999}}},
             {"bytes=-5000", 1000, {{0, 999}}},
             {"bytes=990-2000", 1000, {{990, 999}}},
             {"bytes=1000-", 1000, std::nullopt},
             {"bytes=5-4", 1000, std::nullopt},
             {"bytes=0-1,5-6", 1000, std::nullopt},
             {"items=0-1", 1000, std::nullopt},
             {"bytes=a-b", 1000, std::nullopt},
             {"bytes=0-", 0, std::nullopt},
             {"bytes=-0", 1000, std::nullopt},
         }) {
        auto range = parse_byte_range(check.header, check.size);
        // Stops the test on a mismatch, since the expected range is dereferenced below.
        ASSERT_EQ(range.has_value(), check.range.has_value()) << check.header;
        if (range) {
            EXPECT_EQ(std::make_pair(range->first, range->last), *check.range) << check.header;
        }
    }
}

}
}
