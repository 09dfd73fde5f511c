#include "platform/gtk/notifications.hpp"

namespace qj::gtk {

void send_notification(GApplication* application, std::string const& title, std::string const& body)
{
    if (!application || !g_application_get_is_registered(application))
        return;
    GNotification* notification = g_notification_new(title.c_str());
    if (!body.empty())
        g_notification_set_body(notification, body.c_str());
    // No id: each notification stands on its own instead of replacing the last.
    g_application_send_notification(application, nullptr, notification);
    g_object_unref(notification);
}

}
