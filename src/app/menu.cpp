/*
 * Builds the application menu from tables of rows and reacts to the choices made in it. Each
 * submenu's rows pass through one helper, which turns them into framework entries in the order
 * written and sends those with an id through menu_item, where the accelerator is parsed. A refused
 * accelerator travels back as an error text through each level, and build_menu then returns no
 * menu at all. The ids written in the tables are the link to the event handler, which compares
 * them as text and passes them on to the pages.
 */
#include "app/menu.hpp"

#include "app/window_commands.hpp"

#include <initializer_list>

namespace qj {

namespace {

// One row of a submenu table: an item with an id, a separator, or a toolkit item.
struct Row {
    // Decides which other fields count: Item reads id, label and accelerator, Predefined reads
    // only predefined, and Separator reads none. It has no default, so a row has to state its
    // kind.
    enum class Kind { Item, Separator, Predefined } kind;
    char const* id = nullptr;
    char const* label = nullptr;
    char const* accelerator = nullptr;
    // Cut is just a filler for the other two kinds, which never read this field.
    PredefinedItem predefined = PredefinedItem::Cut;
};

// The row keeps bare pointers, so the texts must outlive the submenu call; string literals do. A
// null accelerator means the item has none.
Row item(char const* id, char const* label, char const* accelerator = nullptr)
{
    return {Row::Kind::Item, id, label, accelerator};
}
Row separator() { return {Row::Kind::Separator}; }
Row predefined(PredefinedItem which) { return {Row::Kind::Predefined, nullptr, nullptr, nullptr, which}; }

// Turns the rows into entries, keeping their order. The first item that fails ends the loop, and
// the entries made so far are dropped with the local submenu.
Expected<Submenu, std::string> submenu(Application& application, char const* label, std::initializer_list<Row> rows)
{
    Submenu out {label, {}};
    for (auto const& row : rows) {
        switch (row.kind) {
        case Row::Kind::Separator:
            out.entries.emplace_back(MenuSeparator {});
            break;
        case Row::Kind::Predefined:
            out.entries.emplace_back(row.predefined);
            break;
        case Row::Kind::Item: {
            // The null test comes first because a string_view must not be built from a null
            // pointer. No accelerator therefore arrives as an empty optional, not as an empty text
            // to parse.
            auto entry = menu_item(application, row.id, row.label,
                                   row.accelerator ? std::optional<std::string_view>(row.accelerator) : std::nullopt);
            if (!entry)
                return unexpected(std::move(entry).error());
            out.entries.push_back(std::move(*entry));
            break;
        }
        }
    }
    return out;
}

}

// Without an accelerator this cannot fail. With one, the text is parsed before the entry is made,
// so "CmdOrCtrl+P" is either stored in parsed form or its error is returned in place of an item.
Expected<MenuEntry, std::string> menu_item(Application&, std::string id, std::string label,
                                           std::optional<std::string_view> accelerator)
{
    MenuItem out {std::move(id), std::move(label), std::nullopt};
    if (accelerator) {
        auto parsed = parse_accelerator(*accelerator);
        if (!parsed)
            return unexpected(std::move(parsed).error());
        out.accelerator = std::move(*parsed);
    }
    return MenuEntry(std::move(out));
}

// The order of the push_back calls is the order of the submenus. Each result is checked before it
// is moved from, since an Expected that holds an error has no submenu to give.
Expected<MenuSpec, std::string> build_menu(Application& application)
{
    using P = PredefinedItem;
    MenuSpec menu;

    auto file = submenu(application, "File",
                        {item("file.cases", "Cases", "CmdOrCtrl+Shift+O"),
                         item("file.new_case", "New Case\u2026", "CmdOrCtrl+Shift+N"), separator(),
                         item("file.read_in", "Read In a Pleading\u2026"), separator(),
                         item("file.reports", "Reports\u2026", "CmdOrCtrl+Shift+R"),
                         item("file.export_case", "Export Case\u2026"), item("file.print", "Print\u2026", "CmdOrCtrl+P"),
                         separator(), item("file.close_tab", "Close Tab", "CmdOrCtrl+W"),
                         item("file.close_window", "Close Window", "CmdOrCtrl+Shift+W"), separator(),
                         item("file.sign_out", "Sign Out")});
    if (!file)
        return unexpected(std::move(file).error());
    menu.submenus.push_back(std::move(*file));

    // Undo and Redo carry ids and so arrive at on_menu_event like other items, while the clipboard
    // rows and Select All are toolkit items without an id in this table.
    auto edit = submenu(application, "Edit",
                        {item("edit.undo", "Undo", "CmdOrCtrl+Z"), item("edit.redo", "Redo", "CmdOrCtrl+Shift+Z"),
                         separator(), predefined(P::Cut), predefined(P::Copy), predefined(P::Paste),
                         predefined(P::SelectAll), separator(), item("edit.find", "Find in Case\u2026", "CmdOrCtrl+K")});
    if (!edit)
        return unexpected(std::move(edit).error());
    menu.submenus.push_back(std::move(*edit));

    auto view = submenu(application, "View",
                        {item("view.navigator", "Show or Hide Navigator", "CmdOrCtrl+0"),
                         item("view.inspector", "Show or Hide Inspector", "CmdOrCtrl+Alt+0"),
                         item("view.ask_ai", "Ask AI", "CmdOrCtrl+J"), separator(),
                         item("view.theme.system", "Match System Appearance"), item("view.theme.light", "Light"),
                         item("view.theme.dark", "Dark"), separator(), item("view.reload", "Refresh", "CmdOrCtrl+R")});
    if (!view)
        return unexpected(std::move(view).error());
    menu.submenus.push_back(std::move(*view));

    // Evidence uses the letter E, so the digits skip it: Witnesses is fourth with Shift+4 only
    // because Evidence, listed before it, takes no number.
    auto matter = submenu(application, "Case",
                          {item("case.overview", "Overview", "CmdOrCtrl+Shift+1"),
                           item("case.counts", "Counts", "CmdOrCtrl+Shift+2"),
                           item("case.facts", "Facts", "CmdOrCtrl+Shift+3"),
                           item("case.evidence", "Evidence", "CmdOrCtrl+Shift+E"),
                           item("case.witnesses", "Witnesses", "CmdOrCtrl+Shift+4"),
                           item("case.timeline", "Timeline", "CmdOrCtrl+Shift+5")});
    if (!matter)
        return unexpected(std::move(matter).error());
    menu.submenus.push_back(std::move(*matter));

    // The tab items name Ctrl itself instead of CmdOrCtrl; on macOS, Cmd+Tab belongs to the
    // system's application switcher.
    auto window = submenu(application, "Window",
                          {predefined(P::Minimize), predefined(P::Maximize), separator(),
                           item("window.audit", "Audit Log"), separator(),
                           item("window.next_tab", "Show Next Tab", "Ctrl+Tab"),
                           item("window.prev_tab", "Show Previous Tab", "Ctrl+Shift+Tab")});
    if (!window)
        return unexpected(std::move(window).error());
    menu.submenus.push_back(std::move(*window));

    auto help = submenu(application, "Help", {item("help.guide", "Quorva Jyx Guide")});
    if (!help)
        return unexpected(std::move(help).error());
    menu.submenus.push_back(std::move(*help));
    return menu;
}

// Ids are matched exactly, so renaming one of these two in build_menu alone would stop its window
// from opening without an error.
void on_menu_event(Application& application, MenuEvent const& event)
{
    if (event.id == "file.cases")
        show_main_window(application);
    else if (event.id == "file.new_case")
        (void)new_case_window(application);   // a window that cannot open is dropped silently
    // Runs for each id, the two handled above included, and after their windows have been asked
    // for.
    application.windows().emit("menu", event.id, std::nullopt);
}

}
