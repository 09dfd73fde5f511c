#include "server/commands.hpp"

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

CommandTable server_commands()
{
    CommandTable table;
    table.tasks["auth_sign_in"] = stub(Text {"server"});
    table.tasks["auth_sign_out"] = stub();
    table.tasks["auth_restore"] = stub(Text {"server"});
    table.tasks["lock_idle"] = stub();
    table.tasks["api_meta"] = stub(Text {"server"});
    table.tasks["api_request"] = stub(Text {"method"}, Text {"path"}, OptionalJson {"body"});
    table.tasks["api_fetch_file"] = stub(Text {"path"});
    return table;
}

}
