/*
 * Finds the handler for a page's command by name and sees that its responder gets to whoever will
 * answer. The subsystems' tables are merged once into one constant table, and each invocation is
 * looked up among the main-thread, then the direct, then the task commands. A main-thread reply is
 * sent before the call returns, while the other two kinds take the responder with them.
 */
#include "app/router.hpp"

#include "drive/commands.hpp"
#include "app/window_commands.hpp"
#include "server/commands.hpp"
#include "transfer/commands.hpp"

#include <cassert>

namespace qj {

namespace {

// Moves the commands over kind by kind. For a repeated name emplace keeps the entry already there,
// and the assert stops a debug build.
void merge(CommandTable& into, CommandTable&& from)
{
    for (auto& [name, command] : from.main_thread) {
        [[maybe_unused]] bool inserted = into.main_thread.emplace(name, std::move(command)).second;
        assert(inserted && "each command name is registered once");
    }
    for (auto& [name, command] : from.tasks) {
        [[maybe_unused]] bool inserted = into.tasks.emplace(name, std::move(command)).second;
        assert(inserted && "each command name is registered once");
    }
    for (auto& [name, command] : from.direct) {
        [[maybe_unused]] bool inserted = into.direct.emplace(name, std::move(command)).second;
        assert(inserted && "each command name is registered once");
    }
}

// The call and responder are parameters by value, so they live in the coroutine's frame. The
// command is a reference, so its table must outlive the task.
asio::awaitable<void> run_task(TaskCommand const& command, Application& application, CommandCall call,
                               std::unique_ptr<Responder> responder)
{
    Reply reply = co_await command(application, std::move(call));
    std::move(reply).send_to(*responder);
}

}

CommandTable const& command_table()
{
    // Built on first use, and constant afterwards because running tasks hold references into it.
    static CommandTable const table = [] {
        CommandTable table;
        merge(table, window_commands());
        merge(table, server_commands());
        merge(table, drive_commands());
        merge(table, transfer_commands());
        return table;
    }();
    return table;
}

bool route_with_table(CommandTable const& table, Application& application, Invocation& invocation)
{
    CommandCall call {invocation.command, invocation.args, invocation.window_label};
    if (auto main = table.main_thread.find(invocation.command); main != table.main_thread.end()) {
        main->second(application, call).send_to(*invocation.responder);
        return true;
    }
    if (auto direct = table.direct.find(invocation.command); direct != table.direct.end()) {
        direct->second(application, std::move(call), std::move(invocation.responder));
        return true;
    }
    if (auto task = table.tasks.find(invocation.command); task != table.tasks.end()) {
        // The task owns the call and its responder; the router keeps nothing.
        application.runtime().spawn(run_task(task->second, application, std::move(call), std::move(invocation.responder)));
        return true;
    }
    // No branch has moved the responder here, so the caller can still answer an unknown command.
    return false;
}

bool route_command(Application& application, Invocation& invocation)
{
    return route_with_table(command_table(), application, invocation);
}

}
