#pragma once

// CONTEXT: src/app is the application shell: start-up (run_app), the setup
// hook, the menu, the window commands and rules, the command router, the error
// value, the per-process temp folder, open_web and the update self-test. It
// sees the platform only through the ports of src/framework; the subsystems
// server, drive and transfer provide the command bodies the router calls.
// Tests: tests/unit/app/.

#include "framework/application.hpp"

namespace qj {

// Assembles the application and runs the event loop; does not return while
// the program runs.
int run_app();

void on_run_event(Application& application, RunEvent event);

}
