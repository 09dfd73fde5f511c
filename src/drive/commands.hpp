#pragma once

// CONTEXT: src/drive is the case folder on the firm's drive: chosen paths and
// safe resolution (chosen.hpp), the saved case folders (case_folders.hpp),
// status, adding, reading, writing through a partial file, text extraction
// and fingerprints, and saving to files picked in a save dialog. It sees the
// framework's ports and its error value, nothing of GTK. Every path
// passes the chosen check before the disk is touched; file work runs on the
// runtime's blocking pool, and every open inside a case folder stays beneath
// it (files.hpp). PDF text comes from the helper process in pdf_text/, Word
// text from a streaming scan of the archive's parts (word_text.hpp).
// Tests: tests/unit/drive/.

#include "framework/commands.hpp"

namespace qj {

// drive_status, drive_allow, drive_add, drive_fingerprint, drive_path, drive_text,
// drive_read, drive_write, drive_reveal, save_text_file, save_bytes_file.
CommandTable drive_commands();

}
