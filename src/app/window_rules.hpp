#pragma once

#include "framework/application.hpp"

namespace qj {

// While a case window is open, closing "main" only hides it; when the last
// case window is gone, "main" comes back.
void on_window_event(Application& application, WindowEvent& event);

size_t count_case_windows(Application& application);
bool is_case_window_label(std::string_view label);

}
