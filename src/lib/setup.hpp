#pragma once

#include "framework/application.hpp"

#include <string>

namespace qj {

// Runs once on the main thread after "main" exists: sweeps earlier processes'
// temp folders, re-allows the saved case folders, starts the update self-test
// when asked, installs the menu and its handler.
Expected<void, std::string> setup_app(Application& application);

}
