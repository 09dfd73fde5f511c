#pragma once

// Fakes of the framework's ports for unit tests: an application whose window
// system records what was done to which label, a UI thread that runs posted
// work when the test drains it, a clock the test moves, deterministic random
// bytes and a responder that records its one answer.

#include "framework/application.hpp"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace qj::testing {

class FakeClock final : public Clock {
public:
    time_point now() const override;
    std::chrono::system_clock::time_point wall_now() const override;
    void advance(duration by);

private:
    mutable std::mutex m_mutex;
    time_point m_now {std::chrono::hours(1)};
    std::chrono::system_clock::time_point m_wall {std::chrono::seconds(1'800'000'000)};
};

class FakeRandom final : public Random {
public:
    void fill(std::span<uint8_t> bytes) override;

private:
    std::mutex m_mutex;
    uint8_t m_next = 1;
};

class FakeUiThread final : public UiThread {
public:
    void post(std::function<void()> work) override;
    bool is_current() const override { return true; }
    // Runs everything posted so far (and what that posts in turn).
    size_t drain();

private:
    std::mutex m_mutex;
    std::deque<std::function<void()>> m_queue;
};

struct FakeWindow {
    WindowSpec window_spec;
    bool visible = true;
    bool minimized = false;
    bool focused = false;
};

class FakeWindows final : public WindowSystem {
public:
    bool exists(std::string const& label) const override;
    std::vector<std::string> labels() const override;
    Expected<void, std::string> open(WindowSpec const& window_spec) override;
    void show(std::string const& label) override;
    void hide(std::string const& label) override;
    void unminimize(std::string const& label) override;
    void focus(std::string const& label) override;
    void request_close(std::string const& label) override;
    void destroy(std::string const& label) override;
    Expected<void, std::string> print(std::string const& label) override;
    void emit(std::string const& event, nlohmann::json const& payload,
              std::optional<std::string> const& target_label) override;

    FakeWindow* find(std::string const& label);
    // What the framework does when the user closes a window: asks the handler,
    // then destroys the window unless the close was refused.
    void user_closes(std::string const& label);

    struct Emitted {
        std::string event;
        nlohmann::json payload;
        std::optional<std::string> target;
    };

    std::function<void(WindowEvent&)> on_event;
    std::vector<std::string> operations;   // "show main", "open case-m1", ...
    std::vector<Emitted> emitted;
    std::optional<std::string> fail_next_open;
    std::vector<std::string> printed;

private:
    void remove(std::string const& label);

    std::vector<FakeWindow> m_windows;
};

class FakeApplication final : public Application {
public:
    FakeApplication();
    ~FakeApplication() override;

    BuiltInConfig const& config() const override { return m_config; }
    WindowSystem& windows() override { return fake_windows; }
    UiThread& ui() override { return fake_ui; }
    Runtime& runtime() override { return m_runtime; }
    StateStore& state() override { return m_state; }
    FileAccessScope& asset_scope() override { return m_scope; }
    Clock& clock() override { return fake_clock; }
    Random& random() override { return fake_random; }
    Expected<void, std::string> open_external(std::string const& uri) override;
    void exit(bool restart) override;
    Expected<void, std::string> set_menu(MenuSpec const& menu) override;
    void set_menu_event_handler(MenuEventHandler handler) override;

    BuiltInConfig& mutable_config() { return m_config; }
    // What the framework does when the user picks a menu item: calls the
    // registered handler (nothing happens before one is registered).
    void choose_menu_item(std::string const& id);

    FakeWindows fake_windows;
    FakeUiThread fake_ui;
    FakeClock fake_clock;
    FakeRandom fake_random;
    std::vector<std::string> opened_externally;
    std::optional<std::string> opener_failure;
    int exit_requests = 0;
    bool restart_requested = false;
    std::optional<MenuSpec> installed_menu;
    std::optional<std::string> fail_set_menu;
    MenuEventHandler menu_handler;

private:
    BuiltInConfig m_config;
    StateStore m_state;
    FileAccessScope m_scope;
    Runtime m_runtime {2, 2};
};

// Records one answer; wait() blocks until it came (for task commands).
class RecordingResponder final : public Responder {
public:
    struct Answer {
        bool ok;
        std::string json_text;
        nlohmann::json value() const { return nlohmann::json::parse(json_text); }
    };
    struct Shared {
        std::mutex mutex;
        std::condition_variable changed;
        std::vector<Answer> answers;
    };

    explicit RecordingResponder(std::shared_ptr<Shared> shared) : m_shared(std::move(shared)) {}
    void resolve_json(std::string json_text) override { record({true, std::move(json_text)}); }
    void reject_json(std::string json_text) override { record({false, std::move(json_text)}); }

private:
    void record(Answer answer);
    std::shared_ptr<Shared> m_shared;
};

// Sends one invocation through `route` and waits for its answer.
struct CallResult {
    bool handled = false;
    std::optional<RecordingResponder::Answer> answer;
};

}
