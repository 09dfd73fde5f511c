#pragma once

#include "platform/gtk/gtk_application.hpp"

namespace qj::gtk {

// Files dragged onto a window from outside the program. WebKitGTK withholds a
// dropped file's path from the page, so the shell takes the paths from the
// drag itself (text/uri-list), allows each in the file-access scope (files
// singly, folders with everything below them) and sends the window's page the
// event "drag-drop" with {type: "enter" | "over" | "drop" | "leave", paths,
// position: {x, y}}: paths on enter and drop, a position on all but leave.
// Drags that start inside the program stay the page's own.
void connect_file_drops(GtkFramework& framework, NativeWindow& window);

}
