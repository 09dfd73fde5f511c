#pragma once

#include "drive/files.hpp"
#include "framework/app_error.hpp"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace qj {

// Texts answered to the page hold at most this many bytes of UTF-8.
inline constexpr size_t text_limit = 400'000;
// The most a DOCX part may unpack to before its text reaches the limit; beyond
// it the archive is treated as hostile (a small file can unpack to gigabytes,
// and reading them takes time even when nothing is kept).
inline constexpr uint64_t docx_entry_limit = 128ull << 20;

enum class TextKind { Plain, Pdf, Docx, None };

// The kind by the file name's extension, letters A-Z compared in lower case.
TextKind text_kind(std::string_view file_name);

// PDF parsing runs in a helper process, so that a document that crashes the
// parser or never ends cannot take the program down.
struct PdfTextHelper {
    std::filesystem::path executable;
    uint64_t memory_bytes = 2ull << 30;                  // address space of the helper
    unsigned cpu_seconds = 60;                           // processor time of the helper
    std::chrono::milliseconds wall_limit {120'000};      // then it is killed
};

// The helper installed beside the running program.
PdfTextHelper installed_pdf_text_helper();

// "This PDF could not be read.": the parser crashed, ran out of time or memory.
AppError pdf_unreadable_error();

struct ExtractedText {
    std::string text;
    bool truncated = false;   // the file holds more text than text_limit: the rest was left out
};

// The text of the open file `file` named `file_name`, cut to text_limit.
[[nodiscard]] Result<ExtractedText> extract_text(FileDescriptor file, std::string_view file_name,
                                                PdfTextHelper const& pdf);

}
