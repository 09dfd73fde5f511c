#pragma once

// CONTEXT: src/drive is the case folder on the firm's drive: chosen paths and
// safe resolution, the saved case folders, status, adding, reading, writing
// through a partial file, text extraction and fingerprints. Tests: tests/unit/drive/.

#include "framework/commands.hpp"

namespace qj {

// drive_status, drive_allow, drive_add, drive_fingerprint, drive_path, drive_text,
// drive_read, drive_write, drive_reveal, save_text_file, save_bytes_file.
CommandTable drive_commands();

}
