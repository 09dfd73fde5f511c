#pragma once

#include "framework/application.hpp"
#include "framework/commands.hpp"

namespace qj {

// The one handler of every command a page invokes: an exact, case-sensitive
// match on the 29 names; main-thread commands answer before returning, task
// commands run on the runtime and answer when they end, and a direct command
// (api_request) starts on the calling thread and answers from wherever its
// work ends, taking a task of its own only when it must wait.
bool route_command(Application& application, Invocation& invocation);

// All 29 commands, assembled once from the subsystems' tables.
CommandTable const& command_table();

// Runs one invocation against a given table (what route_command does with
// command_table()); tests use it with tables of their own.
bool route_with_table(CommandTable const& table, Application& application, Invocation& invocation);

}
