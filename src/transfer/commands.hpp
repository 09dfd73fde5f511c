#pragma once

// CONTEXT: src/transfer moves files and streams between the web service and
// the pages: resumable uploads with "upload" progress events (upload.hpp), the
// server-sent event relay with its "stream" events (relay.hpp, cut into events
// by event_stream.hpp), one-shot multipart posts (multipart.hpp) and downloads
// to a chosen file (save_file.hpp). Each is written against TransferClient
// (client.hpp): the session's token and the HTTP client of src/server in the
// program (session_client.hpp), a scripted fake in tests. Chosen paths are
// checked by src/drive. Nothing here keeps state between calls but the runs
// of downloads a Cancel stops (SaveRuns), and nothing retries a request after a 401; only upload chunks are retried. Waits and time limits
// live in TransferTiming. Tests: tests/unit/transfer/ (the *OverHttp ones run
// against the stand-in web service and skip without node).

#include "framework/commands.hpp"

namespace qj {

// api_upload, api_stream, api_multipart, api_save_file.
CommandTable transfer_commands();

}
