#pragma once

#include <gio/gio.h>

#include <string>

namespace qj::gtk {

// A desktop notification through GNotification. Without a notification
// service the notification is lost; nothing waits for it or reports it.
void send_notification(GApplication* application, std::string const& title, std::string const& body);

}
