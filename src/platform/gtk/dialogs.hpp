#pragma once

#include "platform/gtk/gtk_application.hpp"

namespace qj::gtk {

// The dialog extension, on the main thread without blocking it: the answer
// goes to the responder when the user closes the dialog. What the user picks
// widens the file-access scope: files singly, folders with everything below.
//
// open {multiple, directory, defaultPath, filters: [{name, extensions}], title}
//   -> a path, a list of paths (multiple), or null when cancelled
// save {defaultPath, filters, title} -> a path or null
// message {message, title, kind: "info" | "warning" | "error"} -> null
//
// Test builds answer from QJ_TEST_DIALOG_ANSWERS when it names a file holding
// a JSON array: each dialog takes the first element (a path, a list of paths
// or null) and writes the rest back; with the array empty, the real dialog shows.
void open_dialog(GtkFramework& framework, NativeWindow& window, nlohmann::json const& args,
                 std::unique_ptr<Responder> responder);
void save_dialog(GtkFramework& framework, NativeWindow& window, nlohmann::json const& args,
                 std::unique_ptr<Responder> responder);
void message_dialog(GtkFramework& framework, NativeWindow& window, nlohmann::json const& args,
                    std::unique_ptr<Responder> responder);

// "csv" -> "*.[cC][sS][vV]": GTK's patterns are case-sensitive.
std::string extension_pattern(std::string const& extension);

}
