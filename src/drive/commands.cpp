/*
 * Answers the page's case-folder commands and the two that save to a picked file. A handler
 * decodes its arguments, checks the paths against the asset scope, does its file work and turns
 * the outcome into a Reply. Argument mistakes go back as plain text, while later failures become
 * JSON made from an AppError. The coroutine handlers wrap their work in guarded and await it on
 * the blocking pool; the plain ones do theirs on the main thread before they return.
 * drive_commands enters both kinds under their names, and no state is kept here between calls.
 */
#include "drive/commands.hpp"

#include "drive/add.hpp"
#include "drive/case_folders.hpp"
#include "drive/chosen.hpp"
#include "drive/files.hpp"
#include "drive/fingerprint.hpp"
#include "drive/status.hpp"
#include "drive/text.hpp"
#include "drive/unfinished.hpp"
#include "drive/utf8.hpp"
#include "framework/application.hpp"
#include "framework/app_error.hpp"
#include "framework/large_answers.hpp"
#include "framework/private_files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <exception>
#include <filesystem>
#include <type_traits>

namespace qj {

namespace {

Reply rejection(AppError const& error) { return Reply::rejection_json(error_to_json_text(error)); }

// A record with fixed members goes out in the order they are declared.
Reply record(nlohmann::ordered_json const& value)
{
    // Compact output with non-ASCII characters left as they are. The replace handler matters for
    // file names: the library's default is to throw on bytes that are not UTF-8, and here they
    // become U+FFFD instead.
    return Reply {true, value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace)};
}

// Wraps blocking work so that a failure of the work itself (it threw)
// answers "drive" with its description rather than taking the program down.
template<typename Work>
auto guarded(Work work)
{
    using Outcome = std::invoke_result_t<Work>;
    return [work = std::move(work)]() -> Outcome {
        try {
            return work();
        } catch (std::exception const& failure) {
            return unexpected(app_error_owned(0, "drive", failure.what()));
        } catch (...) {
            return unexpected(app_error("drive", "The case-folder work stopped unexpectedly."));
        }
    };
}

AppError missing_error() { return app_error("missing", "The file isn't in the case folder any more.", 404); }
AppError offline_error() { return app_error("offline", "The case folder isn't reachable."); }

// What opening a file inside the case folder for reading answers on failure.
AppError read_failure(std::error_code const& error, std::string_view code)
{
    // A link that leads outside is only noticed when the file is opened, yet it answers the same
    // "bad_path" as a ".." that join_inside refuses from the text.
    if (is_outside(error))
        return bad_path_error();
    return io_app_error(code, error);
}

// Expects the cleaned relative member of a CasePath, where "/" is the only separator: "a/b.txt"
// gives "b.txt", and "b.txt" comes back unchanged.
std::string last_component(std::string const& relative)
{
    auto slash = relative.rfind('/');
    return slash == std::string::npos ? relative : relative.substr(slash + 1);
}

std::string file_uri(std::string const& path)
{
    constexpr auto npos = std::string_view::npos;
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string uri = "file://";
    // The bytes are taken as unsigned so that the shift below gives an index from 0 to 15; a
    // negative char would index outside the digits.
    for (unsigned char character : path) {
        bool plain = (character >= 'A' && character <= 'Z') || (character >= 'a' && character <= 'z') ||
                     (character >= '0' && character <= '9') || std::string_view("-._~/").find(character) != npos;
        if (plain) {
            uri += static_cast<char>(character);
        } else {
            uri += '%';
            uri += digits[character >> 4];
            uri += digits[character & 0x0F];
        }
    }
    return uri;
}

Result<std::monostate> write_chosen_file(std::string const& destination, std::string_view bytes)
{
    // Has to come before the open: O_CREAT makes a missing file, and afterwards a new one could
    // not be told from one that was there.
    struct stat before {};
    bool existed = ::stat(destination.c_str(), &before) == 0;
    // O_NONBLOCK makes opening a named pipe that nobody reads fail at once instead of waiting.
    // This runs on the main thread, where such a wait would hold up everything else.
    int raw = ::open(destination.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
    if (raw < 0)
        return unexpected(io_app_error("file", last_system_error()));
    FileDescriptor file(raw);
    // A new file where the user chose gets the user's usual mode; one that was there keeps its own.
    if (!existed)
        give_user_mode(file.get());
    if (auto error = write_all(file.get(), bytes))
        return unexpected(io_app_error("file", error));
    // Closed by hand because some file systems, network ones above all, report a failed write only
    // at the close.
    if (auto error = file.close())
        return unexpected(io_app_error("file", error));
    return std::monostate {};
}

// ---- commands on the runtime

asio::awaitable<Reply> drive_status(Application& application, CommandCall call)
{
    auto args = decode_arguments(call, Text {"root"});
    if (!args)
        co_return Reply::rejection_text(args.error());
    auto [root] = std::move(args).value();
    if (auto chosen = ensure_chosen(application.asset_scope(), root); !chosen)
        co_return rejection(chosen.error());
    auto work = guarded([root]() -> Result<DriveStatus> { return folder_status(root); });
    auto status = co_await application.runtime().blocking(std::move(work));
    if (!status)
        co_return rejection(status.error());
    nlohmann::ordered_json value;
    value["online"] = status->online;
    value["writable"] = status->writable;
    value["files"] = status->files;
    value["bytes"] = status->bytes;
    co_return record(value);
}

asio::awaitable<Reply> drive_add(Application& application, CommandCall call)
{
    auto args = decode_arguments(call, Text {"root"}, Text {"subfolder"}, Text {"file"});
    if (!args)
        co_return Reply::rejection_text(args.error());
    auto [root, subfolder, file] = std::move(args).value();
    if (auto chosen = ensure_chosen(application.asset_scope(), root); !chosen)
        co_return rejection(chosen.error());
    // The source file needs its own check: the chosen root says nothing about a file that lies
    // elsewhere.
    if (auto chosen = ensure_chosen(application.asset_scope(), file); !chosen)
        co_return rejection(chosen.error());
    auto work = guarded([root, subfolder, file] { return add_file(root, subfolder, file); });
    auto added = co_await application.runtime().blocking(std::move(work));
    if (!added)
        co_return rejection(added.error());
    nlohmann::ordered_json value;
    value["relativePath"] = added->relative_path;
    value["filename"] = added->filename;
    value["size"] = added->size;
    value["sha256"] = added->sha256;
    value["inPlace"] = added->in_place;
    co_return record(value);
}

asio::awaitable<Reply> drive_fingerprint(Application& application, CommandCall call)
{
    auto args = decode_arguments(call, Text {"root"}, Text {"relativePath"});
    if (!args)
        co_return Reply::rejection_text(args.error());
    auto [root, relative] = std::move(args).value();
    auto place = resolve_in_case(application.asset_scope(), root, relative);
    if (!place)
        co_return rejection(place.error());
    auto work = guarded([place = std::move(place).value()]() -> Result<std::string> {
        auto file = open_case_file(place);
        if (!file)
            return unexpected(is_not_found(file.error()) ? missing_error() : read_failure(file.error(), "file"));
        auto digest = sha256_file(file->get());
        if (!digest)
            return unexpected(is_not_found(digest.error()) ? missing_error() : io_app_error("file", digest.error()));
        return std::move(digest).value();
    });
    auto fingerprint = co_await application.runtime().blocking(std::move(work));
    if (!fingerprint)
        co_return rejection(fingerprint.error());
    co_return Reply::value(*fingerprint);
}

asio::awaitable<Reply> drive_text(Application& application, CommandCall call)
{
    auto args = decode_arguments(call, Text {"root"}, Text {"relativePath"}, OptionalJson {"details"});
    if (!args)
        co_return Reply::rejection_text(args.error());
    auto [root, relative, details] = std::move(args).value();
    // With details the answer says whether the text was cut at the limit;
    // without, it is the text alone.
    if (details && !details->is_boolean())
        co_return Reply::rejection_text(bad_argument_text(call.command, "details", "expected a boolean"));
    bool with_details = details && details->get<bool>();
    auto place = resolve_in_case(application.asset_scope(), root, relative);
    if (!place)
        co_return rejection(place.error());
    auto work = guarded([place = std::move(place).value()]() -> Result<ExtractedText> {
        auto name = last_component(place.relative);
        // A kind without text needs nothing of the file.
        if (text_kind(name) == TextKind::None)
            return ExtractedText {};
        auto file = open_case_file(place);
        if (!file)
            return unexpected(read_failure(file.error(), "file"));
        return extract_text(std::move(file).value(), name, installed_pdf_text_helper());
    });
    auto text = co_await application.runtime().blocking(std::move(work));
    if (!text)
        co_return rejection(text.error());
    if (with_details)
        co_return Reply::value({{"text", std::move(text->text)}, {"truncated", text->truncated}});
    co_return Reply::text(std::move(text->text));
}

asio::awaitable<Reply> drive_read(Application& application, CommandCall call)
{
    auto args = decode_arguments(call, Text {"root"}, Text {"relativePath"});
    if (!args)
        co_return Reply::rejection_text(args.error());
    auto [root, relative] = std::move(args).value();
    auto place = resolve_in_case(application.asset_scope(), root, relative);
    if (!place)
        co_return rejection(place.error());
    // The work builds the whole Reply, because the answer has several shapes: null for a file that
    // is not there, plain text for a small one and shared memory for a large one.
    auto work = guarded([place = std::move(place).value()]() -> Result<Reply> {
        auto file = open_case_file(place);
        if (!file) {
            if (is_not_found(file.error()))
                return Reply::null();
            return unexpected(read_failure(file.error(), "file"));
        }
        // A file too large for the page is refused before it is read; one byte
        // past the limit also catches one that grows while it is read.
        struct stat info {};
        // When the size cannot be learned, the early refusal is skipped and the file takes the
        // shared-memory way below, where the read limit still bounds it.
        bool known = ::fstat(file->get(), &info) == 0;
        if (known && static_cast<uint64_t>(info.st_size) > largest_answer_bytes)
            return unexpected(file_too_large_to_open_error());
        // What was read, one byte past the limit at most: refused when too long
        // or not UTF-8 (replacing bad bytes would hand the page a changed draft
        // to save back).
        auto refusal = [](size_t size, bool utf8) -> std::optional<AppError> {
            // Length is judged first: a read that stopped at the limit may have cut a character in
            // two, and such a file should be called too large rather than badly encoded.
            if (size > largest_answer_bytes)
                return file_too_large_to_open_error();
            if (!utf8)
                return io_app_error("file", std::error_code(EILSEQ, std::system_category()));
            return std::nullopt;
        };
        // A file of exactly the threshold still goes this way. The size only picks the way; if the
        // file grows afterwards, the length check on what was really read decides.
        if (known && static_cast<uint64_t>(info.st_size) <= shared_answer_threshold) {
            auto bytes = read_all(file->get(), largest_answer_bytes + 1);
            if (!bytes)
                return unexpected(io_app_error("file", bytes.error()));
            if (auto refused = refusal(bytes->size(), is_valid_utf8(*bytes)))
                return unexpected(std::move(*refused));
            return Reply::text(std::move(bytes).value());
        }
        // A large file goes straight into the shared memory the page takes it from.
        auto bytes = read_all_shared(file->get(), largest_answer_bytes + 1);
        // Has to be asked before the general failure below, which would report a lack of room as
        // an ordinary read error.
        if (!bytes && is_out_of_room(bytes.error()))
            return unexpected(file_too_large_to_open_error());
        if (!bytes)
            return unexpected(io_app_error("file", bytes.error()));
        if (auto refused = refusal(bytes->bytes.size(), bytes->utf8))
            return unexpected(std::move(*refused));
        auto shared = std::move(bytes->bytes).seal();
        // This refusal is already a finished Reply, so it leaves the work as a success and is
        // passed on unchanged at the end instead of going through rejection.
        if (!shared)
            return Reply::rejection_json(undeliverable_answer_json("drive_read", is_out_of_room(shared.error())));
        return Reply::shared_answer(std::move(shared).value(), true);
    });
    auto reply = co_await application.runtime().blocking(std::move(work));
    if (!reply)
        co_return rejection(reply.error());
    co_return std::move(reply).value();
}

asio::awaitable<Reply> drive_write(Application& application, CommandCall call)
{
    auto args = decode_arguments(call, Text {"root"}, Text {"relativePath"}, Text {"text"});
    if (!args)
        co_return Reply::rejection_text(args.error());
    auto [root, relative, text] = std::move(args).value();
    auto place = resolve_in_case(application.asset_scope(), root, relative);
    if (!place)
        co_return rejection(place.error());
    // The steps depend on their order: refuse an unsuitable target, make the parent folders, fill
    // a temporary file in the target's own folder, and only then put it in the target's place. A
    // failure while writing returns before the replacement, so the earlier text is still there.
    auto work = guarded([place = std::move(place).value(), text = std::move(text)]() -> Result<std::monostate> {
        auto failure = [](std::error_code const& error) {
            return unexpected(is_outside(error) ? bad_path_error() : io_app_error("drive", error));
        };
        // The case folder itself is no file to write.
        if (place.relative.empty())
            return failure(std::error_code(EISDIR, std::system_category()));
        // "a/b/c.txt" gives the parent "a/b" and the name "c.txt". A bare "c.txt" gives an empty
        // parent, for which open_folder_beneath returns the case folder itself.
        auto slash = place.relative.rfind('/');
        auto parent = slash == std::string::npos ? std::string() : place.relative.substr(0, slash);
        auto name = last_component(place.relative);
        auto root_folder = open_folder(place.root);
        if (!root_folder)
            return failure(root_folder.error());
        // A link in the target's place that leads out of the folder is refused,
        // not replaced.
        auto existing = open_beneath(root_folder->get(), place.relative, O_PATH);
        if (!existing && is_outside(existing.error()))
            return failure(existing.error());
        // Declared before the temporary file so that it is destroyed after it. On an early return
        // its destructor removes the folders made here, newest first, and a folder can only be
        // removed once it is empty.
        NewFolders made;
        auto folder = open_folder_beneath(root_folder->get(), parent, CreateFolders::Yes, &made);
        if (!folder)
            return failure(folder.error());
        // A new temporary file each time: no user file can be it, and writes
        // of two targets never meet in one.
        auto temporary = TemporaryFile::create(folder->get(), name);
        if (!temporary)
            return failure(temporary.error());
        if (auto error = write_all(temporary->get(), text))
            return failure(error);
        if (auto error = temporary->replace(name))
            return failure(error);
        // Only now, with the file in its place, do the new folders stay. Any return above leaves
        // them to be removed again.
        made.keep();
        return std::monostate {};
    });
    auto written = co_await application.runtime().blocking(std::move(work));
    if (!written)
        co_return rejection(written.error());
    co_return Reply::null();
}

// ---- commands on the main thread

Reply drive_allow(Application& application, CommandCall const& call)
{
    auto args = decode_arguments(call, Text {"root"});
    if (!args)
        return Reply::rejection_text(args.error());
    auto [root] = std::move(args).value();
    if (auto chosen = ensure_chosen(application.asset_scope(), root); !chosen)
        return rejection(chosen.error());
    std::error_code error;
    // The overload with an error code answers false instead of throwing. That matters here,
    // because main-thread commands do not run inside guarded. A root that is a file, is gone or
    // cannot be reached answers "offline".
    if (!std::filesystem::is_directory(root, error))
        return rejection(offline_error());
    auto path = case_folders_path(application);
    // Without a place to store the list the command still succeeds, as the folder can be used for
    // this run.
    if (!path)
        return Reply::null();
    auto folders = load_case_folders(*path);
    // Compared in the form in which it is stored. A root with bytes that are not UTF-8 would
    // otherwise never match its saved entry and would be added again on each call.
    auto entry = to_valid_utf8(root);
    if (std::find(folders.begin(), folders.end(), entry) != folders.end())
        return Reply::null();
    folders.push_back(std::move(entry));
    // The folder is already chosen for this run; a failed save only means it
    // is not chosen again at the next start.
    [[maybe_unused]] auto ignored = save_case_folders(*path, folders);
    return Reply::null();
}

Reply drive_path(Application& application, CommandCall const& call)
{
    auto args = decode_arguments(call, Text {"root"}, Text {"relativePath"});
    if (!args)
        return Reply::rejection_text(args.error());
    auto [root, relative] = std::move(args).value();
    auto place = resolve_in_case(application.asset_scope(), root, relative);
    if (!place)
        return rejection(place.error());
    // Opened as the other drive commands open it, so a link that leads out of
    // the case folder is refused rather than its outside path handed to a page.
    auto file = open_case_file(*place);
    if (!file)
        return rejection(is_outside(file.error()) ? bad_path_error() : missing_error());
    return Reply::value(to_valid_utf8(place->joined));
}

Reply drive_reveal(Application& application, CommandCall const& call)
{
    auto args = decode_arguments(call, Text {"root"}, Text {"relativePath"});
    if (!args)
        return Reply::rejection_text(args.error());
    auto [root, relative] = std::move(args).value();
    auto place = resolve_in_case(application.asset_scope(), root, relative);
    if (!place)
        return rejection(place.error());
    std::error_code error;
    std::string folder = place->joined;
    // A folder is shown itself; for anything else, including a path that does not exist, its
    // parent is shown.
    if (!std::filesystem::is_directory(folder, error)) {
        // Trailing slashes have to go first, because parent_path only drops what follows the last
        // one: "/c/a.txt/" would give "/c/a.txt", whereas the stripped "/c/a.txt" gives "/c". The
        // size test keeps a lone "/" whole.
        while (folder.size() > 1 && folder.back() == '/')
            folder.pop_back();
        folder = std::filesystem::path(folder).parent_path().native();
        if (folder.empty())
            folder = place->root;
    }
    if (auto opened = application.open_external(file_uri(folder)); !opened)
        return rejection(app_error_owned(0, "drive", opened.error()));
    return Reply::null();
}

Reply save_text_file(Application& application, CommandCall const& call)
{
    auto args = decode_arguments(call, Text {"dest"}, Text {"text"});
    if (!args)
        return Reply::rejection_text(args.error());
    auto [destination, text] = std::move(args).value();
    if (auto chosen = ensure_chosen(application.asset_scope(), destination); !chosen)
        return rejection(chosen.error());
    if (auto written = write_chosen_file(destination, text); !written)
        return rejection(written.error());
    return Reply::null();
}

Reply save_bytes_file(Application& application, CommandCall const& call)
{
    auto args = decode_arguments(call, Text {"dest"}, Bytes {"bytes"});
    if (!args)
        return Reply::rejection_text(args.error());
    auto [destination, bytes] = std::move(args).value();
    if (auto chosen = ensure_chosen(application.asset_scope(), destination); !chosen)
        return rejection(chosen.error());
    // Only a view of the decoded bytes, so they must stay alive until the write returns. The
    // explicit length lets zero bytes in the content through.
    std::string_view content(reinterpret_cast<char const*>(bytes.data()), bytes.size());
    if (auto written = write_chosen_file(destination, content); !written)
        return rejection(written.error());
    return Reply::null();
}

}

// The kind of handler decides the table: those under tasks are coroutines that can wait for the
// blocking pool, while those under main_thread return their Reply directly and occupy that thread
// until they finish. Moving a command from one to the other means changing its signature as well.
CommandTable drive_commands()
{
    CommandTable table;
    table.tasks["drive_status"] = drive_status;
    table.main_thread["drive_allow"] = drive_allow;
    table.tasks["drive_add"] = drive_add;
    table.tasks["drive_fingerprint"] = drive_fingerprint;
    table.main_thread["drive_path"] = drive_path;
    table.tasks["drive_text"] = drive_text;
    table.tasks["drive_read"] = drive_read;
    table.tasks["drive_write"] = drive_write;
    table.main_thread["drive_reveal"] = drive_reveal;
    table.main_thread["save_text_file"] = save_text_file;
    table.main_thread["save_bytes_file"] = save_bytes_file;
    return table;
}

}
