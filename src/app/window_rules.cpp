/*
 * Reacts to window events by counting the open "case-" labels afresh each time, so it holds no
 * state that could fall out of step with the window system. Item windows do not count.
 */
#include "app/window_rules.hpp"

#include "app/window_commands.hpp"

namespace qj {

bool is_case_window_label(std::string_view label) { return label.starts_with("case-"); }

size_t count_case_windows(Application& application)
{
    size_t count = 0;
    for (auto const& label : application.windows().labels())
        count += is_case_window_label(label) ? 1 : 0;
    return count;
}

void on_window_event(Application& application, WindowEvent& event)
{
    switch (event.kind) {
    case WindowEventKind::CloseRequested:
        if (event.label == "main" && count_case_windows(application) > 0) {
            // Hiding alone is not enough: if the close went ahead, there would be no "main" left
            // to show later.
            event.prevent_close = true;
            application.windows().hide("main");
        }
        break;
    case WindowEventKind::Destroyed:
        // The destroyed window has already left the set of open windows.
        if (is_case_window_label(event.label) && count_case_windows(application) == 0)
            show_main_window(application);
        break;
    }
}

}
