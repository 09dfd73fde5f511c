#pragma once

#include "framework/expected.hpp"

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qj {

struct WindowSpec {
    std::string label;
    std::string url;   // relative to the embedded files: "index.html?view=..."
    std::string title;
    double width = 0;
    double height = 0;
    double min_width = 0;
    double min_height = 0;
    bool center = true;
    bool drag_drop_enabled = true;
    // Windows of one non-empty group share one web process; a window without
    // a group, or the first of its group, starts a process of its own.
    std::string process_group;
    // Whether the view composites its page in layers when there is no GPU.
    // Layers then live in the web process's own memory, and an embedded PDF
    // viewer keeps many (some 60 MB a window); a view without them paints
    // straight into its backing store, which costs more in long scrolls.
    bool layers_without_gpu = true;
};

// The native windows, each holding one web view, known by label. Every call
// happens on the UI thread; tasks go through UiThread::post.
class WindowSystem {
public:
    virtual ~WindowSystem() = default;

    virtual bool exists(std::string const& label) const = 0;
    virtual std::vector<std::string> labels() const = 0;
    virtual Expected<void, std::string> open(WindowSpec const& window_spec) = 0;

    // Requests whose outcome nobody waits for.
    virtual void show(std::string const& label) = 0;
    virtual void hide(std::string const& label) = 0;
    virtual void unminimize(std::string const& label) = 0;
    virtual void focus(std::string const& label) = 0;
    virtual void request_close(std::string const& label) = 0;
    // Closes the window without asking its page or the window rules again.
    virtual void destroy(std::string const& label) = 0;

    virtual Expected<void, std::string> print(std::string const& label) = 0;

    // An event to the page of one window, or of every window.
    virtual void emit(std::string const& event, nlohmann::json const& payload,
                      std::optional<std::string> const& target_label) = 0;
    // An event whose payload is JSON text already written, to the page of one
    // window; `handled` runs on the UI thread once that page has run its
    // listeners, or at once when there is no such window. Lets a sender keep
    // no more than one event in the page's queue.
    virtual void emit_text(std::string const& event, std::string const& payload_json, std::string const& target_label,
                           std::function<void()> handled)
    {
        emit(event, nlohmann::json::parse(payload_json), target_label);
        handled();
    }
};

enum class WindowEventKind { CloseRequested, Destroyed };

struct WindowEvent {
    WindowEventKind kind;
    std::string label;
    bool prevent_close = false;   // set by the handler of CloseRequested
};

}
