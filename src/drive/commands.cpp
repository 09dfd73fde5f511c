#include "drive/commands.hpp"

#include "lib/app_error.hpp"

namespace qj {

namespace {

Reply not_built()
{
    return Reply::rejection_json(error_to_json_text(app_error("unavailable", "This isn't available in this build yet.")));
}

template<typename... Kinds>
TaskCommand task_stub(Kinds... kinds)
{
    return [=](Application&, CommandCall call) -> asio::awaitable<Reply> {
        auto args = decode_arguments(call, kinds...);
        if (!args)
            co_return Reply::rejection_text(args.error());
        co_return not_built();
    };
}

template<typename... Kinds>
MainCommand main_stub(Kinds... kinds)
{
    return [=](Application&, CommandCall const& call) {
        auto args = decode_arguments(call, kinds...);
        if (!args)
            return Reply::rejection_text(args.error());
        return not_built();
    };
}

}

CommandTable drive_commands()
{
    CommandTable table;
    table.tasks["drive_status"] = task_stub(Text {"root"});
    table.main_thread["drive_allow"] = main_stub(Text {"root"});
    table.tasks["drive_add"] = task_stub(Text {"root"}, Text {"subfolder"}, Text {"file"});
    table.tasks["drive_fingerprint"] = task_stub(Text {"root"}, Text {"relativePath"});
    table.main_thread["drive_path"] = main_stub(Text {"root"}, Text {"relativePath"});
    table.tasks["drive_text"] = task_stub(Text {"root"}, Text {"relativePath"});
    table.tasks["drive_read"] = task_stub(Text {"root"}, Text {"relativePath"});
    table.tasks["drive_write"] = task_stub(Text {"root"}, Text {"relativePath"}, Text {"text"});
    table.main_thread["drive_reveal"] = main_stub(Text {"root"}, Text {"relativePath"});
    table.main_thread["save_text_file"] = main_stub(Text {"dest"}, Text {"text"});
    table.main_thread["save_bytes_file"] = main_stub(Text {"dest"}, Bytes {"bytes"});
    return table;
}

}
