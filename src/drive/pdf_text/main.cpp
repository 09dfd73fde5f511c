// quorva-jyx-pdf-text: turns the PDF on standard input into text on standard
// output. It runs as a process of its own, with limits on memory and
// processor time, so that a document that crashes the parser or never ends
// costs only this process. See protocol.hpp for the exit codes.

#include "drive/pdf_text/protocol.hpp"

#include <poppler-document.h>
#include <poppler-global.h>
#include <poppler-page.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

std::string g_last_parser_message;

void remember_parser_message(std::string const& message, void*) { g_last_parser_message = message; }

int fail(int code, std::string const& cause)
{
    std::fputs(cause.c_str(), stderr);
    std::fputc('\n', stderr);
    return code;
}

void limit(int resource, rlim_t value)
{
    rlimit bounds {value, value};
    ::setrlimit(resource, &bounds);
}

std::unique_ptr<poppler::document> load_input(std::vector<char>& bytes)
{
    // Reopening the descriptor lets the parser read the file in place.
    if (::access("/proc/self/fd/0", R_OK) == 0)
        return std::unique_ptr<poppler::document>(poppler::document::load_from_file("/proc/self/fd/0"));
    char buffer[65536];
    for (;;) {
        ssize_t count = ::read(0, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            break;
        bytes.insert(bytes.end(), buffer, buffer + count);
    }
    return std::unique_ptr<poppler::document>(
        poppler::document::load_from_raw_data(bytes.data(), static_cast<int>(bytes.size())));
}

}

int main(int argc, char** argv)
{
    // The limits come before the input is touched.
    limit(RLIMIT_CORE, 0);
    if (argc >= 3) {
        limit(RLIMIT_AS, static_cast<rlim_t>(std::strtoull(argv[1], nullptr, 10)));
        limit(RLIMIT_CPU, static_cast<rlim_t>(std::strtoull(argv[2], nullptr, 10)));
    }

    struct stat info {};
    if (::fstat(0, &info) != 0)
        return fail(qj::pdf_text::exit_io_error, std::strerror(errno));
    if (!S_ISREG(info.st_mode))
        return fail(qj::pdf_text::exit_io_error, "the input is not a file");
    char probe;
    if (::pread(0, &probe, 1, 0) < 0)
        return fail(qj::pdf_text::exit_io_error, std::strerror(errno));

    poppler::set_debug_error_function(remember_parser_message, nullptr);
    std::vector<char> bytes;
    auto document = load_input(bytes);
    if (!document)
        return fail(qj::pdf_text::exit_pdf_error,
                    g_last_parser_message.empty() ? "the file is not a PDF document" : g_last_parser_message);
    if (document->is_locked())
        return fail(qj::pdf_text::exit_pdf_encrypted, "the document is encrypted");

    size_t written = 0;
    int pages = document->pages();
    for (int index = 0; index < pages && written < qj::pdf_text::output_limit; ++index) {
        std::unique_ptr<poppler::page> page(document->create_page(index));
        if (!page)
            return fail(qj::pdf_text::exit_formatting_error,
                        "page " + std::to_string(index + 1) + " could not be read");
        auto text = page->text().to_utf8();
        if (index > 0) {
            std::fputc('\n', stdout);
            ++written;
        }
        written += std::fwrite(text.data(), 1, text.size(), stdout);
    }
    if (std::fflush(stdout) != 0)
        return fail(qj::pdf_text::exit_io_error, std::strerror(errno));
    return qj::pdf_text::exit_ok;
}
