#pragma once

#include "framework/expected.hpp"
#include "framework/menu_model.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <string>
#include <vector>

namespace qj::gtk {

// GTK's accelerator text for `accelerator` ("<Primary><Shift>o"); empty when
// GTK has no name for its key.
std::string gtk_accelerator_name(Accelerator const& accelerator);

// The application-wide menu bar: a GMenuModel on the GtkApplication, with the
// items' accelerators registered for their actions. Choices of items with an
// id go to `on_choice`; the toolkit's standard items act on the focused
// window's web view by themselves.
class MenuBar {
public:
    using ChoiceHandler = std::function<void(std::string const& id)>;
    using ViewFinder = std::function<WebKitWebView*(GtkWindow* window)>;

    MenuBar(GtkApplication* application, ChoiceHandler on_choice, ViewFinder find_view);
    ~MenuBar();
    MenuBar(MenuBar const&) = delete;
    MenuBar& operator=(MenuBar const&) = delete;

    Expected<void, std::string> install(MenuSpec const& menu);

    // Connected to every window's key-press-event ahead of GTK's own handling.
    // GTK matches accelerators on the key's symbol, and with Shift held a key
    // reports its shifted symbol ("!" for 1, ISO_Left_Tab for Tab), so the
    // accelerators with Shift are matched here on the unshifted symbol of the
    // key's hardware keycode. Returns whether the key was taken.
    bool handle_key(GtkWindow* window, GdkEventKey const* event);

private:
    struct ShiftedAccelerator {
        Accelerator accelerator;
        std::string id;
    };

    static void on_menu_action(GSimpleAction* action, GVariant* parameter, gpointer self);
    static void on_standard_action(GSimpleAction* action, GVariant* parameter, gpointer self);
    void run_standard(std::string const& which);

    GtkApplication* m_application;
    ChoiceHandler m_on_choice;
    ViewFinder m_find_view;
    GSimpleAction* m_menu_action = nullptr;
    GSimpleAction* m_standard_action = nullptr;
    std::vector<ShiftedAccelerator> m_shifted_accelerators;
};

}
