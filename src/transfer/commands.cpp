/*
 * Exposes four transfer commands to the pages and turns their JSON arguments into calls on the
 * functions that do the moving. Each handler decodes its arguments first and refuses bad ones with
 * a text rejection, while a failure of the transfer itself comes back as a JSON rejection. Each
 * transfer gets its own SessionTransferClient, which lives in the coroutine frame until the
 * awaited work is over. Progress and stream events reach the windows through the UI queue, apart
 * from the command's reply. The registry of download runs is the one piece of state here that
 * outlasts a call.
 */
#include "transfer/commands.hpp"

#include "framework/app_error.hpp"
#include "transfer/multipart.hpp"
#include "transfer/relay.hpp"
#include "transfer/save_file.hpp"
#include "transfer/session_client.hpp"
#include "transfer/upload.hpp"

namespace qj {

namespace {

Reply rejection(AppError const& error)
{
    return Reply::rejection_json(error_to_json_text(error));
}

// Events go out on the UI thread, in the order they were made.
void emit_event(Application& application, std::string event, nlohmann::json payload, std::optional<std::string> target)
{
    // The post may run after the caller has gone on, so the closure owns the event, payload and
    // target; application is held by reference and must outlive whatever is still queued.
    application.ui().post([&application, event = std::move(event), payload = std::move(payload),
                           target = std::move(target)] { application.windows().emit(event, payload, target); });
}

asio::awaitable<Reply> api_upload(Application& application, CommandCall call)
{
    auto args = decode_arguments(call, Text {"id"}, Text {"matterId"}, Text {"file"}, Json {"fields"});
    if (!args)
        co_return Reply::rejection_text(args.error());
    // The bindings follow the order of the descriptors above; swapping two Text entries would
    // still compile and hand over the wrong values.
    auto [id, matter_id, file, fields] = std::move(args).value();
    SessionTransferClient client(application);
    auto emit = [&application](UploadProgress const& progress) {
        emit_event(application, "upload", upload_progress_json(progress), std::nullopt);
    };
    UploadJob job {std::move(id), std::move(matter_id), std::move(file), std::move(fields)};
    TransferTiming timing;
    auto result = co_await upload_file(application.runtime(), application.asset_scope(), client, timing, std::move(job),
                                       std::move(emit));
    if (!result)
        co_return rejection(result.error());
    co_return Reply::value(*result);
}

asio::awaitable<Reply> api_stream(Application& application, CommandCall call)
{
    auto args = decode_arguments(call, Text {"id"}, Text {"path"}, Json {"body"});
    if (!args)
        co_return Reply::rejection_text(args.error());
    auto [id, path, body] = std::move(args).value();
    SessionTransferClient client(application);
    // The page-side bridge hands each event of a batch to the "stream" listeners.
    auto sink = [&application, window = call.window_label](std::string batch, std::function<void()> taken) {
        // Mutable, because moving taken out of a const closure would copy it. The relay releases
        // the next batch after taken has been called, so the callback has to travel with its
        // batch.
        application.ui().post([&application, window, batch = std::move(batch), taken = std::move(taken)]() mutable {
            application.windows().emit_text("stream-batch", batch, window, std::move(taken));
        });
    };
    TransferTiming timing;
    auto result = co_await relay_event_stream(client, timing, std::move(path), std::move(body), std::move(id),
                                              std::move(sink));
    if (!result)
        co_return rejection(result.error());
    co_return Reply::null();
}

asio::awaitable<Reply> api_multipart(Application& application, CommandCall call)
{
    auto args = decode_arguments(call, Text {"path"}, Text {"file"}, Text {"field"});
    if (!args)
        co_return Reply::rejection_text(args.error());
    auto [path, file, field] = std::move(args).value();
    SessionTransferClient client(application);
    TransferTiming timing;
    auto result = co_await post_multipart(application.runtime(), application.asset_scope(), client, timing,
                                          application.random(), std::move(path), std::move(file), std::move(field));
    if (!result)
        co_return rejection(result.error());
    co_return Reply::value(*result);
}

// Every window's downloads that carry a run id.
SaveRuns& save_runs()
{
    // Built on first use and shared by every call, so that a cancel arriving as its own command
    // finds the run an earlier download registered.
    static SaveRuns runs;
    return runs;
}

// {path, dest, run?} downloads; {run, cancel: true} stops the run and removes
// the files it saved, so that a Cancel leaves the folder as it was.
asio::awaitable<Reply> api_save_file(Application& application, CommandCall call)
{
    auto cancel = call.args.is_object() ? call.args.find("cancel") : call.args.end();
    // Just the JSON value true selects the cancel; {cancel: 1} or {cancel: "true"} goes on as a
    // download and then needs path and dest.
    if (cancel != call.args.end() && *cancel == true) {
        auto args = decode_arguments(call, Text {"run"});
        if (!args)
            co_return Reply::rejection_text(args.error());
        save_runs().cancel(std::get<0>(*args));
        co_return Reply::null();
    }
    auto args = decode_arguments(call, Text {"path"}, Text {"dest"}, OptionalText {"run"});
    if (!args)
        co_return Reply::rejection_text(args.error());
    auto [path, dest, run_id] = std::move(args).value();
    SessionTransferClient client(application);
    // Without a run id the pointer is null and the download belongs to no run. The local owner
    // stays in the frame while save_server_file works with the raw pointer.
    auto run = run_id ? save_runs().ensure(*run_id) : nullptr;
    auto result = co_await save_server_file(application.runtime(), application.asset_scope(), client, std::move(path),
                                            std::move(dest), run.get());
    if (!result)
        co_return rejection(result.error());
    co_return Reply::null();
}

}

CommandTable transfer_commands()
{
    CommandTable table;
    table.tasks["api_upload"] = api_upload;
    table.tasks["api_stream"] = api_stream;
    table.tasks["api_multipart"] = api_multipart;
    table.tasks["api_save_file"] = api_save_file;
    return table;
}

}
