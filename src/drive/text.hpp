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
// The most a DOCX document part may unpack to; beyond it the archive is
// treated as hostile (a small file can unpack to gigabytes).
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

// The text of the open file `file` named `file_name`, cut to text_limit.
[[nodiscard]] Result<std::string> extract_text(FileDescriptor file, std::string_view file_name,
                                              PdfTextHelper const& pdf);

// The text of a DOCX document part: paragraph ends as line feeds, tab
// elements as tabs, markup removed, the five predefined entities replaced
// once from left to right.
std::string reduce_document_xml(std::string_view xml);

}
