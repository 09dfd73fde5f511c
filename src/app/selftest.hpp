#pragma once

#include "framework/application.hpp"
#include "app/updater.hpp"

#include <asio/awaitable.hpp>

#include <functional>
#include <string>
#include <string_view>

namespace qj {

// The text between double quotes, escaped so it stays on one line: \\ \" \t
// \r \n \0, and \u{hex} for every other character that is not printable.
std::string quote_report_text(std::string_view text);

struct SelftestOutcome {
    bool ok = false;
    std::string text;
};

// `Ok("…")` or `Err("…")` and a line feed.
std::string selftest_report_line(SelftestOutcome const& outcome);

using UpdaterFactory = std::function<Expected<Updater, std::string>()>;

// Asks the feed for a newer release, installs one when offered, writes the
// one-line report to `report_path` (a failure to write is ignored) and ends
// the program with exit code 0. Runs as a task on the runtime.
asio::awaitable<void> run_update_selftest(Application& application, std::string report_path);
asio::awaitable<void> run_update_selftest(Application& application, std::string report_path,
                                          UpdaterFactory make_updater);

}
