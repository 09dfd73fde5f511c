#include "drive/text.hpp"

#include "drive/pdf_text/protocol.hpp"
#include "drive/utf8.hpp"
#include "drive/word_text.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <memory>
#include <optional>
#include <vector>

namespace qj {

namespace {

constexpr size_t error_text_limit = 4096;

std::string lower_ascii(std::string_view text)
{
    std::string lower(text);
    for (char& character : lower)
        if (character >= 'A' && character <= 'Z')
            character = static_cast<char>(character - 'A' + 'a');
    return lower;
}

ExtractedText limited(std::string text)
{
    bool truncated = text.size() > text_limit;
    if (truncated)
        text.resize(cut_utf8(text, text_limit).size());
    return {std::move(text), truncated};
}

// ---- plain text

Result<ExtractedText> plain_text(int file)
{
    // Every input byte gives at least one output byte, so the first few bytes
    // past the limit are all the limit can ever need.
    auto bytes = read_all(file, text_limit + 4);
    if (!bytes)
        return unexpected(io_app_error("file", bytes.error()));
    // Text that is valid up to past the limit is answered in its own bytes:
    // whatever the rest holds (a character the read cut short), the cut at
    // the limit lands before it.
    size_t valid = valid_utf8_prefix(*bytes);
    if (valid == bytes->size() || valid > text_limit)
        return limited(std::move(bytes).value());
    return limited(to_valid_utf8(*bytes));
}

// ---- DOCX

std::string zip_error_text(int code)
{
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}

AppError zip_error_to_app(std::string text) { return app_error_owned(0, "file", std::move(text)); }

struct ArchiveCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct EntryCloser {
    void operator()(zip_file_t* entry) const { zip_fclose(entry); }
};

AppError invalid_utf8_error() { return io_app_error("file", std::error_code(EILSEQ, std::system_category())); }

// Checks UTF-8 as it arrives in pieces: a character split between two pieces
// is held back until the next one completes it.
class Utf8Check {
public:
    bool accept(std::string_view bytes)
    {
        if (!m_pending.empty()) {
            auto lead = static_cast<uint8_t>(m_pending[0]);
            size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
            size_t taken = std::min(length - m_pending.size(), bytes.size());
            m_pending.append(bytes.substr(0, taken));
            bytes.remove_prefix(taken);
            if (m_pending.size() < length)
                return could_become_character(m_pending);
            if (!is_valid_utf8(m_pending))
                return false;
            m_pending.clear();
        }
        size_t valid = valid_utf8_prefix(bytes);
        if (valid == bytes.size())
            return true;
        auto rest = bytes.substr(valid);
        if (rest.size() >= 4 || !could_become_character(rest))
            return false;
        m_pending = rest;
        return true;
    }
    bool finished() const { return m_pending.empty(); }

private:
    // The start of a character that more bytes could complete.
    static bool could_become_character(std::string_view start)
    {
        auto lead = static_cast<uint8_t>(start[0]);
        return lead >= 0xC2 && lead <= 0xF4 && to_valid_utf8(start) == "\xEF\xBF\xBD";
    }
    std::string m_pending;
};

// Reads the entry through the scanner until it ends or the text is full; the
// entry is never held whole, whatever it unpacks to.
std::optional<AppError> scan_entry(zip_t* archive, zip_uint64_t index, WordTextScanner& scanner)
{
    std::unique_ptr<zip_file_t, EntryCloser> entry(zip_fopen_index(archive, index, 0));
    if (!entry)
        return zip_error_to_app(zip_error_strerror(zip_get_error(archive)));
    // The declared size can lie; the cap holds whatever the entry unpacks to.
    std::vector<char> buffer(1 << 16);
    Utf8Check utf8;
    uint64_t unpacked = 0;
    while (!scanner.full()) {
        zip_int64_t count = zip_fread(entry.get(), buffer.data(), buffer.size());
        if (count < 0)
            return app_error_owned(0, "file", zip_error_strerror(zip_file_get_error(entry.get())));
        if (count == 0)
            return utf8.finished() ? std::nullopt : std::optional(invalid_utf8_error());
        unpacked += static_cast<uint64_t>(count);
        if (unpacked > docx_entry_limit)
            return io_app_error("file", make_error_code(DriveFailure::TooLarge));
        std::string_view piece(buffer.data(), static_cast<size_t>(count));
        if (!utf8.accept(piece))
            return invalid_utf8_error();
        scanner.feed(piece);
    }
    return std::nullopt;
}

Result<ExtractedText> docx_text(FileDescriptor file)
{
    int error_code = 0;
    std::unique_ptr<zip_t, ArchiveCloser> archive(zip_fdopen(file.get(), ZIP_RDONLY, &error_code));
    if (!archive)
        return unexpected(zip_error_to_app(zip_error_text(error_code)));
    file.release();   // the archive owns the descriptor now

    zip_int64_t index = zip_name_locate(archive.get(), "word/document.xml", 0);
    if (index < 0)
        return unexpected(zip_error_to_app(zip_error_strerror(zip_get_error(archive.get()))));
    std::string text;
    WordTextScanner body(text, text_limit);
    if (auto failure = scan_entry(archive.get(), static_cast<zip_uint64_t>(index), body))
        return unexpected(std::move(*failure));

    // The notes follow the body. They are a part of their own: one that is
    // missing, damaged or too large leaves the body's text as it is.
    for (auto name : {"word/footnotes.xml", "word/endnotes.xml"}) {
        if (text.size() > text_limit)
            break;
        zip_int64_t notes = zip_name_locate(archive.get(), name, 0);
        if (notes < 0)
            continue;
        auto before = text.size();
        WordTextScanner scanner(text, text_limit, WordPart::Notes);
        if (scan_entry(archive.get(), static_cast<zip_uint64_t>(notes), scanner))
            text.resize(before);
    }
    return limited(std::move(text));
}

// ---- PDF

struct SpawnActions {
    posix_spawn_file_actions_t actions;
    SpawnActions() { posix_spawn_file_actions_init(&actions); }
    ~SpawnActions() { posix_spawn_file_actions_destroy(&actions); }
};
struct SpawnAttributes {
    posix_spawnattr_t attributes;
    SpawnAttributes() { posix_spawnattr_init(&attributes); }
    ~SpawnAttributes() { posix_spawnattr_destroy(&attributes); }
};

struct Pipe {
    FileDescriptor read_end;
    FileDescriptor write_end;
};

IoResult<Pipe> make_pipe()
{
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0)
        return unexpected(last_system_error());
    return Pipe {FileDescriptor(ends[0]), FileDescriptor(ends[1])};
}

// Reads what is there; false at the end of the stream or on a failure.
bool drain_into(int descriptor, std::string& into, size_t cap)
{
    std::array<char, 65536> buffer;
    for (;;) {
        ssize_t count = ::read(descriptor, buffer.data(), buffer.size());
        if (count < 0) {
            if (errno == EINTR)
                continue;
            return errno == EAGAIN;   // nothing more for now; the stream is still open
        }
        if (count == 0)
            return false;
        auto room = cap > into.size() ? cap - into.size() : 0;
        into.append(buffer.data(), std::min(room, static_cast<size_t>(count)));
        return true;
    }
}

// One plain sentence, then the reader's own detail as a sentence of its
// own, without the reader's labels ("error: ", "Syntax Error: ").
AppError pdf_error_to_app(std::string_view sentence, std::string cause)
{
    std::string_view detail = cause;
    auto trim = [&] {
        while (!detail.empty() && (detail.back() == '\n' || detail.back() == '\r' || detail.back() == ' '))
            detail.remove_suffix(1);
        while (!detail.empty() && (detail.front() == '\n' || detail.front() == '\r' || detail.front() == ' '))
            detail.remove_prefix(1);
    };
    trim();
    for (;;) {
        auto colon = detail.find(": ");
        auto label = detail.substr(0, colon == std::string_view::npos ? 0 : colon);
        if (label.empty() || label.size() > 24 || !lower_ascii(label).ends_with("error"))
            break;
        detail.remove_prefix(colon + 2);
        trim();
    }
    std::string message(sentence);
    if (detail.empty())
        return app_error_owned(0, "file", std::move(message));
    auto plain = to_valid_utf8(detail);
    if (plain[0] >= 'a' && plain[0] <= 'z')
        plain[0] = static_cast<char>(plain[0] - 'a' + 'A');
    if (plain.back() != '.' && plain.back() != '!' && plain.back() != '?')
        plain += '.';
    return app_error_owned(0, "file", message + " " + plain);
}

Result<ExtractedText> pdf_text_in_helper(FileDescriptor file, PdfTextHelper const& helper)
{
    auto output = make_pipe();
    auto errors = make_pipe();
    if (!output || !errors)
        return unexpected(io_app_error("file", !output ? output.error() : errors.error()));

    SpawnActions actions;
    posix_spawn_file_actions_adddup2(&actions.actions, file.get(), 0);
    posix_spawn_file_actions_adddup2(&actions.actions, output->write_end.get(), 1);
    posix_spawn_file_actions_adddup2(&actions.actions, errors->write_end.get(), 2);
    posix_spawn_file_actions_addclosefrom_np(&actions.actions, 3);
    SpawnAttributes attributes;
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes.attributes, &none);
    posix_spawnattr_setsigdefault(&attributes.attributes, &all);
    posix_spawnattr_setflags(&attributes.attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    auto executable = helper.executable.native();
    auto memory = std::to_string(helper.memory_bytes);
    auto cpu = std::to_string(helper.cpu_seconds);
    char* arguments[] = {executable.data(), memory.data(), cpu.data(), nullptr};
    char* environment[] = {nullptr};
    pid_t child = 0;
    int spawn_error =
        ::posix_spawn(&child, executable.c_str(), &actions.actions, &attributes.attributes, arguments, environment);
    if (spawn_error != 0)
        return unexpected(app_error_owned(0, "file", "The PDF reader could not be started: " +
                                                         io_error_text({spawn_error, std::system_category()})));
    output->write_end.close();
    errors->write_end.close();
    file.close();
    ::fcntl(output->read_end.get(), F_SETFL, O_NONBLOCK);
    ::fcntl(errors->read_end.get(), F_SETFL, O_NONBLOCK);
    FileDescriptor exit_watch(static_cast<int>(::syscall(SYS_pidfd_open, child, 0)));

    auto deadline = std::chrono::steady_clock::now() + helper.wall_limit;
    std::string text;
    std::string cause;
    bool output_open = true;
    bool errors_open = true;
    bool exited = exit_watch.get() < 0;   // without a pidfd the pipes' end stands for the exit
    bool timed_out = false;
    bool enough_text = false;
    while (output_open || errors_open || !exited) {
        auto now = std::chrono::steady_clock::now();
        auto remaining = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now);
        if (remaining.count() <= 0) {
            timed_out = true;
            break;
        }
        std::array<pollfd, 3> watched {};
        nfds_t count = 0;
        int output_slot = -1, errors_slot = -1, exit_slot = -1;
        if (output_open) {
            output_slot = static_cast<int>(count);
            watched[count++] = {output->read_end.get(), POLLIN, 0};
        }
        if (errors_open) {
            errors_slot = static_cast<int>(count);
            watched[count++] = {errors->read_end.get(), POLLIN, 0};
        }
        if (!exited) {
            exit_slot = static_cast<int>(count);
            watched[count++] = {exit_watch.get(), POLLIN, 0};
        }
        int ready = ::poll(watched.data(), count, static_cast<int>(std::min<int64_t>(remaining.count(), 60'000)));
        if (ready < 0 && errno != EINTR)
            break;
        if (ready <= 0)
            continue;
        if (output_slot >= 0 && watched[output_slot].revents) {
            output_open = drain_into(output->read_end.get(), text, pdf_text::output_limit);
            if (text.size() >= pdf_text::output_limit) {
                enough_text = true;   // the rest is never answered; stop the helper
                break;
            }
        }
        if (errors_slot >= 0 && watched[errors_slot].revents)
            errors_open = drain_into(errors->read_end.get(), cause, error_text_limit);
        if (exit_slot >= 0 && watched[exit_slot].revents)
            exited = true;
    }
    if (timed_out || enough_text)
        ::kill(child, SIGKILL);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (enough_text)
        return limited(to_valid_utf8(text));
    if (timed_out || !WIFEXITED(status))
        return unexpected(pdf_unreadable_error());
    switch (WEXITSTATUS(status)) {
    case pdf_text::exit_ok:
        return limited(to_valid_utf8(text));
    case pdf_text::exit_io_error:
        return unexpected(pdf_error_to_app("This PDF couldn't be read from the disk.", cause));
    case pdf_text::exit_pdf_error:
        return unexpected(pdf_error_to_app("This PDF is damaged and can't be read.", cause));
    case pdf_text::exit_pdf_encrypted:
        return unexpected(pdf_error_to_app("This PDF is encrypted.", ""));
    case pdf_text::exit_formatting_error:
        return unexpected(pdf_error_to_app("The text of this PDF couldn't be read.", cause));
    default:
        // Out of memory or stopped by its limits in a way that is not a signal.
        return unexpected(pdf_unreadable_error());
    }
}

}

TextKind text_kind(std::string_view file_name)
{
    auto dot = file_name.rfind('.');
    if (dot == std::string_view::npos || dot == 0)
        return TextKind::None;
    auto extension = lower_ascii(file_name.substr(dot + 1));
    static constexpr std::array<std::string_view, 8> plain {"md", "txt", "csv", "eml", "xml", "htm", "json", "html"};
    if (std::find(plain.begin(), plain.end(), extension) != plain.end())
        return TextKind::Plain;
    if (extension == "pdf")
        return TextKind::Pdf;
    if (extension == "docx")
        return TextKind::Docx;
    return TextKind::None;
}

PdfTextHelper installed_pdf_text_helper()
{
    std::error_code error;
    auto program = std::filesystem::read_symlink("/proc/self/exe", error);
    PdfTextHelper helper;
    helper.executable = (error ? std::filesystem::path() : program.parent_path()) / pdf_text::executable_name;
    return helper;
}

AppError pdf_unreadable_error() { return app_error("file", "This PDF could not be read."); }

Result<ExtractedText> extract_text(FileDescriptor file, std::string_view file_name, PdfTextHelper const& pdf)
{
    switch (text_kind(file_name)) {
    case TextKind::Plain:
        return plain_text(file.get());
    case TextKind::Pdf:
        return pdf_text_in_helper(std::move(file), pdf);
    case TextKind::Docx:
        return docx_text(std::move(file));
    case TextKind::None:
        break;
    }
    return ExtractedText {};
}

}
