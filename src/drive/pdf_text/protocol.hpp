#pragma once

// What the PDF text helper and the shell agree on. The helper reads the PDF
// from its standard input (an open file, never a path it could be tricked
// into), writes the text to its standard output and exits with one of these
// codes; on a failure its standard error holds the cause.
//
//     quorva-jyx-pdf-text <address-space bytes> <processor seconds>

#include <cstddef>

namespace qj::pdf_text {

inline constexpr int exit_ok = 0;
inline constexpr int exit_io_error = 3;           // the file could not be read
inline constexpr int exit_pdf_error = 4;          // the document could not be parsed
inline constexpr int exit_formatting_error = 5;   // its text could not be produced
inline constexpr int exit_pdf_encrypted = 6;      // the document needs a password

// The helper stops writing once this much text is out: the shell answers at
// most 400,000 bytes and needs a few more to end on a character boundary.
inline constexpr size_t output_limit = 400'000 + 4;

inline constexpr char executable_name[] = "quorva-jyx-pdf-text";

}
