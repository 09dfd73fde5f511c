#pragma once

#include "platform/gtk/gtk_application.hpp"

namespace qj::gtk {

// A framework operation called by a page through __QJ__.op(module, operation,
// args), checked against the permission set before it runs.
void run_operation(GtkFramework& framework, NativeWindow& window, std::string const& module,
                   std::string const& operation, nlohmann::json const& args, std::unique_ptr<Responder> responder);

}
