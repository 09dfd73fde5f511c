/*
 * Turns a MenuSpec into the application's GTK menu bar and routes choices back to the program.
 * install() builds the menu model, binds its accelerators and keeps a list of the shifted ones; it
 * can run again to replace the menu. Choices arrive through two application-wide actions whose
 * string target says what was picked: one passes a program item's id to the choice handler, the
 * other has run_standard act on the active window or its web view. handle_key takes raw key
 * events, gives plain edit keys to a focused web view and matches the shifted accelerators itself.
 */
#include "platform/gtk/menu.hpp"

#include <webkit2/webkit2.h>

#include <cctype>

namespace qj::gtk {

namespace {

constexpr char const* menu_action_name = "menu";
constexpr char const* standard_action_name = "standard-item";

// Translates a key name of the specification into the name GTK's accelerator parser knows: "A"
// becomes "a", "7" and "F5" stay as they are, "PageUp" becomes "Page_Up". An unknown key gives an
// empty string, which install() reports as an error.
std::string gtk_key_name(std::string const& key)
{
    if (key.size() == 1 && std::isalpha(static_cast<unsigned char>(key[0])))
        return std::string(1, static_cast<char>(std::tolower(static_cast<unsigned char>(key[0]))));
    if (key.size() == 1 && std::isdigit(static_cast<unsigned char>(key[0])))
        return key;
    // A lone "F" has already been handled as a letter above. Only the first digit is checked here,
    // so a name such as "F5x" passes and is left for GTK's parser to refuse.
    if (key.size() >= 2 && key[0] == 'F' && std::isdigit(static_cast<unsigned char>(key[1])))
        return key;
    static std::pair<char const*, char const*> const names[] = {
        {"Tab", "Tab"},          {"Enter", "Return"},       {"Escape", "Escape"},      {"Space", "space"},
        {"Backspace", "BackSpace"}, {"Delete", "Delete"},   {"Insert", "Insert"},      {"Home", "Home"},
        {"End", "End"},          {"PageUp", "Page_Up"},     {"PageDown", "Page_Down"}, {"Up", "Up"},
        {"Down", "Down"},        {"Left", "Left"},          {"Right", "Right"},        {"Plus", "plus"},
        {"Minus", "minus"},      {"Comma", "comma"},        {"Period", "period"},      {"Slash", "slash"},
        {"Equal", "equal"},
    };
    for (auto const& [canonical, gtk_name] : names)
        if (key == canonical)
            return gtk_name;
    return {};
}

// The mask counterpart of the prefixes gtk_accelerator_name writes; handle_key compares it with
// the held modifiers, so both functions must treat the same flags alike. Alt is GDK's MOD1.
GdkModifierType accelerator_modifiers(Accelerator const& accelerator)
{
    unsigned mask = 0;
    if (accelerator.control)
        mask |= GDK_CONTROL_MASK;
    if (accelerator.shift)
        mask |= GDK_SHIFT_MASK;
    if (accelerator.alt)
        mask |= GDK_MOD1_MASK;
    if (accelerator.super)
        mask |= GDK_SUPER_MASK;
    return static_cast<GdkModifierType>(mask);
}

struct StandardItem {
    PredefinedItem item;
    char const* label;
    // Sent as the action's string target and compared by name in run_standard, so the two must
    // change together.
    char const* target;
    char const* accelerator;   // GTK's text, or null
};

// The toolkit's own labels (with their mnemonics) and shortcuts.
constexpr StandardItem standard_items[] = {
    {PredefinedItem::Cut, "Cu_t", "cut", "<Primary>x"},
    {PredefinedItem::Copy, "_Copy", "copy", "<Primary>c"},
    {PredefinedItem::Paste, "_Paste", "paste", "<Primary>v"},
    {PredefinedItem::SelectAll, "Select _All", "select-all", "<Primary>a"},
    {PredefinedItem::Minimize, "Minimize", "minimize", nullptr},
    {PredefinedItem::Maximize, "Maximize", "maximize", nullptr},
};

StandardItem const& standard_item(PredefinedItem which)
{
    for (auto const& item : standard_items)
        if (item.item == which)
            return item;
    return standard_items[0];
}

// Builds the name under which GTK looks up an accelerator, action and target in one text:
// "standard-item" with "copy" gives "app.standard-item::copy". GLib does the printing because a
// target with unusual characters needs its quoted form.
std::string detailed_action(char const* action, char const* target)
{
    // A new variant is floating; sinking it gives this function a reference of its own to release
    // below.
    GVariant* value = g_variant_ref_sink(g_variant_new_string(target));
    std::string name = std::string("app.") + action;
    gchar* detailed = g_action_print_detailed_name(name.c_str(), value);
    std::string out = detailed;
    g_free(detailed);
    g_variant_unref(value);
    return out;
}

}

// Control and Shift with "PageUp" give "<Primary><Shift>Page_Up". The result is empty, without
// modifiers, when the key has no GTK name.
std::string gtk_accelerator_name(Accelerator const& accelerator)
{
    auto key = gtk_key_name(accelerator.key);
    if (key.empty())
        return {};
    std::string out;
    if (accelerator.control)
        out += "<Primary>";
    if (accelerator.shift)
        out += "<Shift>";
    if (accelerator.alt)
        out += "<Alt>";
    if (accelerator.super)
        out += "<Super>";
    return out + key;
}

MenuBar::MenuBar(GtkApplication* application, ChoiceHandler on_choice, ViewFinder find_view)
    : m_application(application)
    , m_on_choice(std::move(on_choice))
    , m_find_view(std::move(find_view))
{
}

MenuBar::~MenuBar()
{
    // Both are null if no menu was ever installed.
    for (auto* action : {m_menu_action, m_standard_action}) {
        if (!action)
            continue;
        // The application holds its own reference to each action and may outlive this object, so
        // the handlers must go before their data pointer dangles.
        g_signal_handlers_disconnect_by_data(action, this);
        g_object_unref(action);
    }
}

Expected<void, std::string> MenuBar::install(MenuSpec const& menu)
{
    // The actions are registered once and serve every later menu, since the items differ only in
    // their string target.
    if (!m_menu_action) {
        m_menu_action = g_simple_action_new(menu_action_name, G_VARIANT_TYPE_STRING);
        g_signal_connect(m_menu_action, "activate", G_CALLBACK(on_menu_action), this);
        g_action_map_add_action(G_ACTION_MAP(m_application), G_ACTION(m_menu_action));
        m_standard_action = g_simple_action_new(standard_action_name, G_VARIANT_TYPE_STRING);
        g_signal_connect(m_standard_action, "activate", G_CALLBACK(on_standard_action), this);
        g_action_map_add_action(G_ACTION_MAP(m_application), G_ACTION(m_standard_action));
    }

    struct Accels {
        std::string action;
        std::string accelerator;
    };
    std::vector<Accels> accels;
    std::vector<ShiftedAccelerator> shifted;
    GMenu* bar = g_menu_new();
    for (auto const& submenu : menu.submenus) {
        GMenu* items = g_menu_new();
        GMenu* section = g_menu_new();
        // Ends the current section and drops our reference to it. Empty sections are skipped, so a
        // leading, trailing or doubled separator adds nothing. After a call, section must be
        // replaced before it is used again.
        auto close_section = [&] {
            if (g_menu_model_get_n_items(G_MENU_MODEL(section)) > 0)
                g_menu_append_section(items, nullptr, G_MENU_MODEL(section));
            g_object_unref(section);
        };
        for (auto const& entry : submenu.entries) {
            if (std::holds_alternative<MenuSeparator>(entry)) {
                close_section();
                section = g_menu_new();
            } else if (auto const* predefined = std::get_if<PredefinedItem>(&entry)) {
                auto const& standard = standard_item(*predefined);
                GMenuItem* item = g_menu_item_new(standard.label, nullptr);
                // The action takes over the floating target variant, so it needs no release here.
                g_menu_item_set_action_and_target_value(item, (std::string("app.") + standard_action_name).c_str(),
                                                        g_variant_new_string(standard.target));
                g_menu_append_item(section, item);
                g_object_unref(item);
                if (standard.accelerator)
                    accels.push_back({detailed_action(standard_action_name, standard.target), standard.accelerator});
            } else {
                auto const& plain = std::get<MenuItem>(entry);
                GMenuItem* item = g_menu_item_new(plain.label.c_str(), nullptr);
                g_menu_item_set_action_and_target_value(item, (std::string("app.") + menu_action_name).c_str(),
                                                        g_variant_new_string(plain.id.c_str()));
                g_menu_append_item(section, item);
                g_object_unref(item);
                if (plain.accelerator) {
                    auto name = gtk_accelerator_name(*plain.accelerator);
                    guint key = 0;
                    GdkModifierType modifiers {};
                    if (!name.empty())
                        gtk_accelerator_parse(name.c_str(), &key, &modifiers);
                    // Zero means the name was empty or GTK could not parse it. Accelerators and
                    // menu bar are applied only after the whole specification has been read, so
                    // returning here leaves the previous ones in place. Closing the section first
                    // hands it to items, and the remaining two references are then released.
                    if (key == 0) {
                        close_section();
                        g_object_unref(items);
                        g_object_unref(bar);
                        return unexpected("the accelerator of \"" + plain.id + "\" has a key GTK cannot name");
                    }
                    accels.push_back({detailed_action(menu_action_name, plain.id.c_str()), name});
                    // Bound through GTK like the others, but also remembered for handle_key, which
                    // compares the key without Shift's effect on it.
                    if (plain.accelerator->shift)
                        shifted.push_back({*plain.accelerator, plain.id});
                }
            }
        }
        close_section();
        g_menu_append_submenu(bar, submenu.label.c_str(), G_MENU_MODEL(items));
        g_object_unref(items);
    }

    for (auto const& [action, accelerator] : accels) {
        char const* list[] = {accelerator.c_str(), nullptr};
        gtk_application_set_accels_for_action(m_application, action.c_str(), list);
    }
    m_shifted_accelerators = std::move(shifted);
    gtk_application_set_menubar(m_application, G_MENU_MODEL(bar));
    g_object_unref(bar);
    return {};
}

bool MenuBar::handle_key(GtkWindow* window, GdkEventKey const* event)
{
    GdkKeymap* keymap = gdk_keymap_get_for_display(gdk_window_get_display(event->window));
    guint base = 0;
    // Translates the physical key with no modifiers, in the event's layout group. With
    // Ctrl+Shift+1 on a US layout the event itself carries "exclam", while base is "1", the key
    // the accelerator names.
    if (!gdk_keymap_translate_keyboard_state(keymap, event->hardware_keycode, static_cast<GdkModifierType>(0),
                                             event->group, &base, nullptr, nullptr, nullptr))
        return false;
    base = gdk_keyval_to_lower(base);
    GdkModifierType state = static_cast<GdkModifierType>(event->state);
    // Super usually arrives as a numbered modifier bit; this adds the virtual bit that the mask
    // below tests.
    gdk_keymap_add_virtual_modifiers(keymap, &state);
    // Caps Lock, Num Lock and mouse button bits are dropped, so they cannot spoil the exact
    // comparisons that follow.
    unsigned held = state & (GDK_CONTROL_MASK | GDK_SHIFT_MASK | GDK_MOD1_MASK | GDK_SUPER_MASK);

    // The standard edit keys go to the focused web view before the menu's
    // accelerators: WebKit performs them on text itself, after the page has
    // seen them, so a page may give one a meaning of its own (Ctrl+A in a grid
    // selects its rows). Chosen from the menu, the items still act directly.
    bool edit_key = base == GDK_KEY_a || base == GDK_KEY_c || base == GDK_KEY_x || base == GDK_KEY_v;
    GtkWidget* focus = window ? gtk_window_get_focus(window) : nullptr;
    // Control must be the only modifier held: Ctrl+Shift+C goes on to the shifted accelerators.
    // With the focus outside a web view, the edit keys are left to the menu.
    if (edit_key && held == GDK_CONTROL_MASK && focus && WEBKIT_IS_WEB_VIEW(focus)) {
        gtk_window_propagate_key_event(window, const_cast<GdkEventKey*>(event));
        return true;
    }

    if (m_shifted_accelerators.empty())
        return false;
    for (auto const& candidate : m_shifted_accelerators) {
        guint key = 0;
        GdkModifierType ignored {};
        // Only the key is taken from the parsed text; the modifiers come from the accelerator's
        // own flags. Each name already parsed with a nonzero key in install().
        gtk_accelerator_parse(gtk_accelerator_name(candidate.accelerator).c_str(), &key, &ignored);
        auto wanted = static_cast<unsigned>(accelerator_modifiers(candidate.accelerator));
        if (gdk_keyval_to_lower(key) == base && held == wanted) {
            auto id = candidate.id;   // the handler may reinstall the menu
            m_on_choice(id);
            // Leaves the loop at once, because a reinstalled menu replaces the list being walked.
            return true;
        }
    }
    return false;
}

void MenuBar::on_menu_action(GSimpleAction*, GVariant* parameter, gpointer self)
{
    // The target is read as a string below, so an activation without one is ignored.
    if (!parameter || !g_variant_is_of_type(parameter, G_VARIANT_TYPE_STRING))
        return;
    static_cast<MenuBar*>(self)->m_on_choice(g_variant_get_string(parameter, nullptr));
}

void MenuBar::on_standard_action(GSimpleAction*, GVariant* parameter, gpointer self)
{
    if (!parameter || !g_variant_is_of_type(parameter, G_VARIANT_TYPE_STRING))
        return;
    static_cast<MenuBar*>(self)->run_standard(g_variant_get_string(parameter, nullptr));
}

// Carries out a standard item on the active window; without one, nothing happens. The names are
// the targets in standard_items.
void MenuBar::run_standard(std::string const& which)
{
    GtkWindow* window = gtk_application_get_active_window(m_application);
    if (!window)
        return;
    // The two window items come before the view lookup, so they also work for a window that has no
    // web view.
    if (which == "minimize") {
        gtk_window_iconify(window);
        return;
    }
    // Acts as a toggle: choosing it on a maximized window restores the window.
    if (which == "maximize") {
        if (gtk_window_is_maximized(window))
            gtk_window_unmaximize(window);
        else
            gtk_window_maximize(window);
        return;
    }
    WebKitWebView* view = m_find_view(window);
    if (!view)
        return;
    // Select-all is the last case and has no test of its own, so a new editing item needs its own
    // branch before it.
    char const* command = which == "cut"     ? WEBKIT_EDITING_COMMAND_CUT
                          : which == "copy"  ? WEBKIT_EDITING_COMMAND_COPY
                          : which == "paste" ? WEBKIT_EDITING_COMMAND_PASTE
                                             : WEBKIT_EDITING_COMMAND_SELECT_ALL;
    webkit_web_view_execute_editing_command(view, command);
}

}
