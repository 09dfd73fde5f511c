/*
 * Turns the commands of the web pages into calls on the window system. The handlers decode their
 * arguments, build a WindowSpec from the ids and pass it to open_or_focus_window(), where the
 * label decides between bringing a window forward and opening one. Ids enter labels filtered and
 * addresses query-encoded, so the page still receives the whole id. The settings window is closed
 * and rebuilt instead. Failures travel as text and become rejections in window_reply().
 */
#include "app/window_commands.hpp"

#include "app/open_web.hpp"

namespace qj {

// Other characters are dropped, not replaced: "a.b/7" gives "ab7", and a value with nothing to
// keep gives an empty string. Letters outside ASCII go byte by byte.
std::string window_label_part(std::string_view value)
{
    std::string part;
    for (char c : value) {
        bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
        if (keep)
            part += c;
    }
    return part;
}

std::string main_window_url(std::string const& url, char const* server)
{
    // Null is tested before the first character is read, because an unset environment variable
    // comes as a null pointer.
    if (server == nullptr || *server == '\0')
        return url;
    // This starts the query, so `url` must not have one already.
    return url + "?server=" + encode_query_value(server);
}

namespace {

// The window may be minimized, hidden or just behind others, and the three calls together cover
// each case. Focus comes last because it needs a window that is on screen.
void bring_forward(WindowSystem& windows, std::string const& label)
{
    windows.unminimize(label);
    windows.show(label);
    windows.focus(label);
}

Reply window_reply(Expected<void, std::string> const& outcome)
{
    return outcome ? Reply::null() : Reply::rejection_text(outcome.error());
}

}

// The label alone identifies a window. If it is already open, the address, title and sizes in
// `window_spec` are not applied and the call still succeeds.
Expected<void, std::string> open_or_focus_window(Application& application, WindowSpec const& window_spec)
{
    auto& windows = application.windows();
    if (windows.exists(window_spec.label)) {
        bring_forward(windows, window_spec.label);
        return {};
    }
    return windows.open(window_spec);
}

// Does nothing when "main" no longer exists, so callers need not check first.
void show_main_window(Application& application)
{
    if (application.windows().exists("main"))
        bring_forward(application.windows(), "main");
}

// A case's window and its item windows share one web process, which no other
// case's windows use.
std::string case_process_group(std::string_view matter_id) { return "case-" + window_label_part(matter_id); }

WindowSpec case_window_spec(std::string_view matter_id, std::string title)
{
    // For the id "M-12/a" the label is "case-M-12a". The "case-" prefix is what
    // is_case_window_label() looks for, so changing it here would break the hiding and return of
    // "main".
    WindowSpec window {"case-" + window_label_part(matter_id),
                       "index.html?view=case&matter=" + encode_query_value(matter_id), std::move(title), 1440, 900,
                       1040, 640};
    window.process_group = case_process_group(matter_id);
    return window;
}

WindowSpec item_window_spec(std::string_view matter_id, std::string_view kind, std::string_view id, std::string title)
{
    // Case "7", kind "document" and id "42" give "item-7-document-42", so asking for the same item
    // again finds its window. The "item-" prefix keeps these windows out of the count of case
    // windows.
    WindowSpec window {"item-" + window_label_part(matter_id) + "-" + window_label_part(kind) + "-" +
                           window_label_part(id),
                       "index.html?view=item&matter=" + encode_query_value(matter_id) + "&kind=" +
                           encode_query_value(kind) + "&id=" + encode_query_value(id),
                       std::move(title), 1180, 820, 720, 480};
    // Taken from the same function as the case window's group, so that the two names cannot drift
    // apart.
    window.process_group = case_process_group(matter_id);
    // An item window shows one item (an evidence item with its file's
    // preview), where the memory matters more than the painting. A paper
    // ("document") keeps its layers: without them each key typed in a long
    // paper costs the editor about twice as long.
    window.layers_without_gpu = kind == "document";
    return window;
}

Expected<void, std::string> new_case_window(Application& application)
{
    return open_or_focus_window(application, {"newcase", "index.html?view=newcase", "New Case", 1180, 780, 940, 620});
}

// The pane and the case are handed over in the address, which open_or_focus_window() would not
// apply to a window already open. That is why an open settings window is replaced rather than
// focused.
Expected<void, std::string> prefs_window(Application& application, std::optional<std::string> const& pane,
                                         std::optional<std::string> const& matter_id)
{
    std::string url = "index.html?view=prefs";
    if (pane)
        url += "&pane=" + encode_query_value(*pane);
    if (matter_id)
        url += "&matter=" + encode_query_value(*matter_id);
    auto& windows = application.windows();
    // Closing on the UI thread takes effect at once, so the label is free again
    // before the new window is built.
    if (windows.exists("prefs"))
        windows.request_close("prefs");
    return windows.open({"prefs", url, "Settings", 860, 620, 760, 520});
}

CommandTable window_commands()
{
    CommandTable table;
    table.main_thread["open_case"] = [](Application& application, CommandCall const& call) {
        auto args = decode_arguments(call, Text {"matterId"}, Text {"title"});
        if (!args)
            return Reply::rejection_text(args.error());
        auto& [matter_id, title] = *args;
        auto opened = open_or_focus_window(application, case_window_spec(matter_id, title));
        // "main" is hidden only after the case window has opened or come forward, so a failed open
        // does not leave the user without a window. show_main_window() brings it back.
        if (opened && application.windows().exists("main"))
            application.windows().hide("main");
        return window_reply(opened);
    };
    table.main_thread["open_item"] = [](Application& application, CommandCall const& call) {
        auto args = decode_arguments(call, Text {"matterId"}, Text {"kind"}, Text {"id"}, Text {"title"});
        if (!args)
            return Reply::rejection_text(args.error());
        auto& [matter_id, kind, id, title] = *args;
        return window_reply(open_or_focus_window(application, item_window_spec(matter_id, kind, id, title)));
    };
    table.main_thread["show_cases"] = [](Application& application, CommandCall const&) {
        show_main_window(application);
        return Reply::null();
    };
    table.main_thread["open_new_case"] = [](Application& application, CommandCall const&) {
        return window_reply(new_case_window(application));
    };
    table.main_thread["open_prefs"] = [](Application& application, CommandCall const& call) {
        auto args = decode_arguments(call, OptionalText {"pane"}, OptionalText {"matterId"});
        if (!args)
            return Reply::rejection_text(args.error());
        auto& [pane, matter_id] = *args;
        return window_reply(prefs_window(application, pane, matter_id));
    };
    table.main_thread["print_window"] = [](Application& application, CommandCall const& call) {
        // The label comes from the call and not from an argument, so a page prints the window it
        // sits in.
        return window_reply(application.windows().print(call.window_label));
    };
    // Registered as a task because it awaits open_web(). The call is taken by value: a reference
    // could dangle once the coroutine has suspended and the caller has moved on.
    table.tasks["open_web"] = [](Application& application, CommandCall call) -> asio::awaitable<Reply> {
        auto args = decode_arguments(call, Text {"path"});
        if (!args)
            co_return Reply::rejection_text(args.error());
        auto opened = co_await open_web(application, std::get<0>(*args));
        co_return window_reply(opened);
    };
    return table;
}

}
