#pragma once

// Which pages and frames of a window the shell trusts. Only the program's own
// pages (the embedded files under app://localhost/) reach the bridge, and only
// from a window's main frame; the main frame never leaves them, while inner
// frames (previews) may show local files and the page's own blob:, data: and
// about: documents. Pure rules, so they are tested without a display; the GTK
// layer applies them to its views. Tests: tests/unit/framework/page_rules_test.cpp.

#include <optional>
#include <string_view>

namespace qj {

// app://localhost/ and anything below it, exactly so: another host, a port,
// user information or another scheme is not the program's page.
inline constexpr std::string_view program_page_prefix = "app://localhost/";

bool is_program_page(std::string_view address);

enum class FrameKind { Main, Inner };

// Where a frame may go: the main frame only to the program's pages, an inner
// frame also to local files (asset://localhost/), blob:, data: and about:.
bool may_navigate(FrameKind frame, std::string_view address);

// Whether a bridge message may reach the commands at all: it must come from
// the main frame, and the window must be showing a program page. Decided
// before the message's key is looked at; the address is the window's, none
// while it has none.
bool may_reach_bridge(FrameKind sender, std::optional<std::string_view> window_address);

// The content security policy a local file goes out with (asset://, whatever
// frame shows it): a sandbox without scripts, forms, pop-ups or top-level
// navigation, so an HTML or SVG file of a case folder or the temp folder is
// shown as a document and never runs. A PDF alone goes without it, since the
// web view's PDF viewer is a script of its own in the file's frame.
std::string_view local_file_policy(std::string_view content_type);

// The per-run key, compared in constant time.
bool holds_run_key(std::string_view given, std::string_view run_key);

}
