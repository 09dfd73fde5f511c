#pragma once

// CONTEXT: src/app assembles the program: start-up (run_app), the setup hook,
// the menu, the window commands and rules, the command router, open_web, the
// updater and its self-test. It sees the platform only through the ports of
// src/framework; the subsystems server, drive and transfer provide the command
// bodies the router calls.
// Tests: tests/unit/app/.

#include "framework/application.hpp"

namespace qj {

// Assembles the application and runs the event loop; does not return while
// the program runs.
int run_app();

void on_run_event(Application& application, RunEvent event);

}
