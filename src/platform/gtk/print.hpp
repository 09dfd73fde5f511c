#pragma once

#include "platform/gtk/gtk_application.hpp"

namespace qj::gtk {

// Prints a window's page on the paper its own @page rule asks for. WebKitGTK
// lays pages out on the print operation's page setup and ignores the rule's
// size, so the rule's size, orientation and margins are read from the page
// first and preset on the operation; a page without a rule, or with a size
// other than letter, legal, A4 or explicit lengths, prints on the defaults.
// The print dialog shows once the rule has been read.
//
// Test builds print to the PDF file named by QJ_TEST_PRINT_TO_PDF instead of
// showing the dialog; the file appears under that name only once it is whole.
void print_window_page(GtkWindows& windows, NativeWindow& window);

}
