/*
 * Stands in for the framework in tests: it records what the tested code asks for and plays the
 * framework's side back to it. Window calls change an in-memory list and append to a log, and
 * closing a window reports through on_event, whose handler can refuse a close request. Posted work
 * waits until the test drains it, and a menu pick goes to the handler registered earlier. The
 * clock, random source, UI queue and responder lock a mutex; the window and application records do
 * not, so they need callers on one thread.
 */
#include "fakes/fake_application.hpp"

#include "server/auth_state.hpp"

#include <algorithm>

namespace qj::testing {

Clock::time_point FakeClock::now() const
{
    std::lock_guard lock(m_mutex);
    return m_now;
}

std::chrono::system_clock::time_point FakeClock::wall_now() const
{
    std::lock_guard lock(m_mutex);
    return m_wall;
}

void FakeClock::advance(duration by)
{
    // Both times move under one lock, but now() and wall_now() lock separately, so a pair of reads
    // can straddle an advance.
    std::lock_guard lock(m_mutex);
    m_now += by;
    m_wall += std::chrono::duration_cast<std::chrono::system_clock::duration>(by);
}

void FakeRandom::fill(std::span<uint8_t> bytes)
{
    // Held for the whole buffer, so one fill gets consecutive bytes even when threads compete.
    std::lock_guard lock(m_mutex);
    // Counts up from 1: a first fill of four gives 1, 2, 3, 4 and the next starts at 5. After 255
    // it wraps to 0.
    for (auto& byte : bytes)
        byte = m_next++;
}

void FakeUiThread::post(std::function<void()> work)
{
    std::lock_guard lock(m_mutex);
    m_queue.push_back(std::move(work));
}

size_t FakeUiThread::drain()
{
    size_t ran = 0;
    for (;;) {
        // Taken out under the lock but run without it, because the work may call post(), which
        // locks the same mutex. If A posts B, both run and the result is 2; work that always posts
        // again would never let this return.
        std::function<void()> work;
        {
            std::lock_guard lock(m_mutex);
            if (m_queue.empty())
                return ran;
            work = std::move(m_queue.front());
            m_queue.pop_front();
        }
        work();
        ++ran;
    }
}

// Null when there is no such window. The pointer goes into the vector, so opening or removing a
// window can invalidate it.
FakeWindow* FakeWindows::find(std::string const& label)
{
    auto found = std::find_if(m_windows.begin(), m_windows.end(), [&](auto& window) { return window.window_spec.label == label; });
    return found == m_windows.end() ? nullptr : &*found;
}

bool FakeWindows::exists(std::string const& label) const
{
    return std::any_of(m_windows.begin(), m_windows.end(), [&](auto& window) { return window.window_spec.label == label; });
}

std::vector<std::string> FakeWindows::labels() const
{
    std::vector<std::string> out;
    for (auto const& window : m_windows)
        out.push_back(window.window_spec.label);
    return out;
}

Expected<void, std::string> FakeWindows::open(WindowSpec const& window_spec)
{
    // Fails one call only, ahead of the duplicate check, and leaves the list and the log
    // unchanged.
    if (fail_next_open) {
        auto text = *fail_next_open;
        fail_next_open.reset();
        return unexpected(text);
    }
    // Keeps labels unique, which find() depends on.
    if (exists(window_spec.label))
        return unexpected("a window labelled `" + window_spec.label + "` already exists");
    m_windows.push_back({window_spec});
    operations.push_back("open " + window_spec.label);
    return {};
}

void FakeWindows::show(std::string const& label)
{
    // Logged even when no window has this label.
    operations.push_back("show " + label);
    if (auto* window = find(label))
        window->visible = true;
}

void FakeWindows::hide(std::string const& label)
{
    operations.push_back("hide " + label);
    if (auto* window = find(label))
        window->visible = false;
}

void FakeWindows::unminimize(std::string const& label)
{
    operations.push_back("unminimize " + label);
    if (auto* window = find(label))
        window->minimized = false;
}

void FakeWindows::focus(std::string const& label)
{
    operations.push_back("focus " + label);
    // At most one window has focus; an unknown label takes it from all of them.
    for (auto& window : m_windows)
        window.focused = window.window_spec.label == label;
}

void FakeWindows::request_close(std::string const& label)
{
    operations.push_back("close " + label);
    user_closes(label);
}

void FakeWindows::user_closes(std::string const& label)
{
    if (!exists(label))
        return;
    // Passed by reference so the handler can set prevent_close, which is read back below.
    WindowEvent request {WindowEventKind::CloseRequested, label};
    if (on_event)
        on_event(request);
    if (request.prevent_close)
        return;
    remove(label);
}

// Unlike a close request, this does not ask the handler first, and an unknown label leaves no log
// entry.
void FakeWindows::destroy(std::string const& label)
{
    if (!exists(label))
        return;
    operations.push_back("destroy " + label);
    remove(label);
}

void FakeWindows::remove(std::string const& label)
{
    // Erased before the event goes out, so a handler that calls exists() already gets false.
    std::erase_if(m_windows, [&](auto& window) { return window.window_spec.label == label; });
    WindowEvent destroyed {WindowEventKind::Destroyed, label};
    if (on_event)
        on_event(destroyed);
}


Expected<void, std::string> FakeWindows::print(std::string const& label)
{
    if (!exists(label))
        return unexpected("no window labelled `" + label + "`");
    printed.push_back(label);
    return {};
}

void FakeWindows::emit(std::string const& event, nlohmann::json const& payload,
                       std::optional<std::string> const& target_label)
{
    emitted.push_back({event, payload, target_label});
}

FakeApplication::FakeApplication()
{
    m_config = build_context();
    // As at start-up: the empty session is the one managed value.
    m_state.manage(std::make_unique<AuthState>());
}

// The body runs before members are destroyed, so the runtime is stopped while the windows, clock
// and state still exist.
FakeApplication::~FakeApplication() { m_runtime.stop(); }

Expected<void, std::string> FakeApplication::open_external(std::string const& uri)
{
    // Stays in force for later calls until the test clears it, unlike fail_next_open.
    if (opener_failure)
        return unexpected(*opener_failure);
    opened_externally.push_back(uri);
    return {};
}

void FakeApplication::exit(bool restart)
{
    ++exit_requests;
    // Sticky: exit(true) followed by exit(false) counts two requests and still reports a restart.
    restart_requested = restart_requested || restart;
}

Expected<void, std::string> FakeApplication::set_menu(MenuSpec const& menu)
{
    // On failure the previously installed menu stays in place.
    if (fail_set_menu)
        return unexpected(*fail_set_menu);
    installed_menu = menu;
    return {};
}

void FakeApplication::set_menu_event_handler(MenuEventHandler handler) { menu_handler = std::move(handler); }

void FakeApplication::choose_menu_item(std::string const& id)
{
    if (menu_handler)
        menu_handler(*this, MenuEvent {id});
}

void RecordingResponder::record(Answer answer)
{
    // Appending under the lock that goes with `changed` keeps a waiting thread from missing the
    // answer.
    std::lock_guard lock(m_shared->mutex);
    m_shared->answers.push_back(std::move(answer));
    m_shared->changed.notify_all();
}

}
