#pragma once

// CONTEXT: src/transfer moves files and streams between the web service and
// the pages: authorized transfer requests, resumable uploads with progress
// events, the server-sent event relay, one-shot multipart posts and downloads
// to a chosen file. Tests: tests/unit/transfer/.

#include "framework/commands.hpp"

namespace qj {

// api_upload, api_stream, api_multipart, api_save_file.
CommandTable transfer_commands();

}
