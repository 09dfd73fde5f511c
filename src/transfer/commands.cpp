#include "transfer/commands.hpp"

#include "lib/app_error.hpp"

namespace qj {

namespace {

Reply not_built()
{
    return Reply::rejection_json(error_to_json_text(app_error("unavailable", "This isn't available in this build yet.")));
}

template<typename... Kinds>
TaskCommand stub(Kinds... kinds)
{
    return [=](Application&, CommandCall call) -> asio::awaitable<Reply> {
        auto args = decode_arguments(call, kinds...);
        if (!args)
            co_return Reply::rejection_text(args.error());
        co_return not_built();
    };
}

}

CommandTable transfer_commands()
{
    CommandTable table;
    table.tasks["api_upload"] = stub(Text {"id"}, Text {"matterId"}, Text {"file"}, Json {"fields"});
    table.tasks["api_stream"] = stub(Text {"id"}, Text {"path"}, Json {"body"});
    table.tasks["api_multipart"] = stub(Text {"path"}, Text {"file"}, Text {"field"});
    table.tasks["api_save_file"] = stub(Text {"path"}, Text {"dest"});
    return table;
}

}
