/*
 * Runs one whole update without a user and records how it ended. The outcome passes through check,
 * download and install, stopping at the first failure, whose text is prefixed with the step's
 * name. It is then quoted into a single line, written to the report file, and the program exits.
 * Finding no newer release counts as success.
 */
#include "app/selftest.hpp"

#include <fcntl.h>
#include <glib.h>
#include <unistd.h>

#include <cstdio>

namespace qj {

namespace {

// The next code point of `text` from `index`; an invalid sequence counts as
// one byte standing for U+FFFD.
char32_t next_code_point(std::string_view text, size_t& index)
{
    auto byte = [&](size_t at) { return static_cast<unsigned char>(text[at]); };
    unsigned char first = byte(index);
    if (first < 0x80) {
        ++index;
        return first;
    }
    // The lead byte gives the length, and 0 marks a byte that cannot start a sequence. For E2 82
    // AC the length is 3 and the mask 0x0F leaves 2, then the two following bytes make it 0x82 and
    // 0x20AC.
    size_t length = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : first >= 0xC2 ? 2 : 0;
    if (length == 0 || first > 0xF4 || index + length > text.size()) {
        ++index;
        return 0xFFFD;
    }
    char32_t value = first & (0x7F >> length);
    for (size_t offset = 1; offset < length; ++offset) {
        unsigned char next = byte(index + offset);
        if ((next & 0xC0) != 0x80) {
            // Only the lead byte is used up, so the byte that broke the sequence is read again as
            // a possible start.
            ++index;
            return 0xFFFD;
        }
        value = (value << 6) | (next & 0x3F);
    }
    // Refuses values written with more bytes than they need, such as E0 80 80 for 0. Two-byte
    // forms need no test, since lead bytes C0 and C1 were refused above.
    bool overlong = (length == 3 && value < 0x800) || (length == 4 && value < 0x10000);
    if (overlong || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        ++index;
        return 0xFFFD;
    }
    index += length;
    return value;
}

bool is_printable(char32_t code_point)
{
    // The plain space is let through first because its class, space separator, is refused below.
    if (code_point == ' ')
        return true;
    switch (g_unichar_type(static_cast<gunichar>(code_point))) {
    case G_UNICODE_CONTROL:
    case G_UNICODE_FORMAT:
    case G_UNICODE_SURROGATE:
    case G_UNICODE_PRIVATE_USE:
    case G_UNICODE_UNASSIGNED:
    case G_UNICODE_LINE_SEPARATOR:
    case G_UNICODE_PARAGRAPH_SEPARATOR:
    case G_UNICODE_SPACE_SEPARATOR:
        return false;
    default:
        return true;
    }
}

void append_utf8(std::string& out, char32_t code_point)
{
    // g_unichar_to_utf8 may write up to six bytes and adds no terminator, so the length is passed
    // on.
    char buffer[6];
    auto length = g_unichar_to_utf8(static_cast<gunichar>(code_point), buffer);
    out.append(buffer, static_cast<size_t>(length));
}

void write_report(std::string const& path, std::string const& line)
{
    if (path.empty())
        return;
    int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (file < 0)
        return;
    (void)!::write(file, line.data(), line.size());
    ::close(file);
}

// Both references are held across suspensions. The factory stays alive in the frame of
// run_update_selftest, which awaits this coroutine.
asio::awaitable<SelftestOutcome> selftest_outcome(Application& application, UpdaterFactory const& make_updater)
{
    auto updater = make_updater();
    if (!updater)
        co_return SelftestOutcome {false, "updater: " + updater.error()};
    auto found = co_await updater->check();
    if (!found)
        co_return SelftestOutcome {false, "check: " + found.error()};
    if (!*found)
        co_return SelftestOutcome {true, "no update"};
    Release release = std::move(**found);
    auto downloaded = co_await updater->download(release);
    if (!downloaded)
        co_return SelftestOutcome {false, "install: " + downloaded.error()};
    auto& installer = *updater;
    // Installing writes and flushes a file, so it runs on the blocking pool. The captured
    // references stay valid because this frame is suspended until the work ends.
    auto installed = co_await application.runtime().blocking(
        [&installer, &downloaded] { return installer.install(*downloaded); });
    if (!installed)
        co_return SelftestOutcome {false, "install: " + installed.error()};
    co_return SelftestOutcome {true, "installed " + release.version};
}

}

std::string quote_report_text(std::string_view text)
{
    std::string out = "\"";
    for (size_t index = 0; index < text.size();) {
        // Moves index on by at least one byte, so the loop ends on malformed text too.
        char32_t code_point = next_code_point(text, index);
        switch (code_point) {
        case '\\': out += "\\\\"; break;
        case '"': out += "\\\""; break;
        case '\t': out += "\\t"; break;
        case '\r': out += "\\r"; break;
        case '\n': out += "\\n"; break;
        case 0: out += "\\0"; break;
        default:
            if (is_printable(code_point)) {
                append_utf8(out, code_point);
            } else {
                char escaped[16];
                std::snprintf(escaped, sizeof escaped, "\\u{%x}", static_cast<unsigned>(code_point));
                out += escaped;
            }
        }
    }
    out += '"';
    return out;
}

std::string selftest_report_line(SelftestOutcome const& outcome)
{
    return std::string(outcome.ok ? "Ok(" : "Err(") + quote_report_text(outcome.text) + ")\n";
}

asio::awaitable<void> run_update_selftest(Application& application, std::string report_path)
{
    co_await run_update_selftest(application, std::move(report_path),
                                 [&application] { return configured_updater(application); });
}

asio::awaitable<void> run_update_selftest(Application& application, std::string report_path,
                                          UpdaterFactory make_updater)
{
    auto outcome = co_await selftest_outcome(application, make_updater);
    auto line = selftest_report_line(outcome);
    // Awaited before the exit, so the report is written by the time the program is told to end.
    co_await application.runtime().blocking([&] { write_report(report_path, line); });
    application.exit(false);
}

}
