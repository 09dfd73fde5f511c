#pragma once

#include "framework/config.hpp"
#include "framework/expected.hpp"
#include "framework/invocation.hpp"
#include "framework/menu_model.hpp"
#include "framework/ports.hpp"
#include "framework/runtime.hpp"
#include "framework/scope.hpp"
#include "framework/state.hpp"
#include "framework/windows.hpp"

#include <functional>
#include <memory>
#include <string>

namespace qj {

class Application;

enum class Extension { Dialog, Notification, Updater, Process };
enum class RunEvent { Ready, ExitRequested, Exit, Other };

using SetupHook = std::function<Expected<void, std::string>(Application&)>;
using WindowEventHandler = std::function<void(Application&, WindowEvent&)>;
// Returns whether the name was handled; an unhandled invocation keeps its
// responder and the framework rejects it with its own not-found text.
using CommandHandler = std::function<bool(Application&, Invocation&)>;
using RunEventHandler = std::function<void(Application&, RunEvent)>;
using MenuEventHandler = std::function<void(Application&, MenuEvent const&)>;

// The running application as commands and hooks see it.
class Application {
public:
    virtual ~Application() = default;

    virtual BuiltInConfig const& config() const = 0;
    virtual WindowSystem& windows() = 0;
    virtual UiThread& ui() = 0;
    virtual Runtime& runtime() = 0;
    virtual StateStore& state() = 0;
    virtual FileAccessScope& asset_scope() = 0;
    virtual Clock& clock() = 0;
    virtual Random& random() = 0;

    // Hands an address to the system opener (the user's default program);
    // the text describes a failure.
    virtual Expected<void, std::string> open_external(std::string const& uri) = 0;

    // Ends the event loop after the current event; with `restart` the program
    // starts again once its clean-up has run.
    virtual void exit(bool restart) = 0;

    // Installs the application-wide menu bar, shown on every window that has
    // none of its own; the text describes a failure. UI thread only.
    virtual Expected<void, std::string> set_menu(MenuSpec const& menu) = 0;
    // Every choice of an item with an id of the program's own reaches the
    // handler on the UI thread.
    virtual void set_menu_event_handler(MenuEventHandler handler) = 0;
};

// The framework's builder: registrations are made in order, then build().
class ApplicationBuilder {
public:
    virtual ~ApplicationBuilder() = default;

    virtual ApplicationBuilder& plugin(Extension extension) = 0;
    virtual StateStore& state() = 0;
    virtual ApplicationBuilder& setup(SetupHook hook) = 0;
    virtual ApplicationBuilder& on_window_event(WindowEventHandler handler) = 0;
    virtual ApplicationBuilder& invoke_handler(CommandHandler handler) = 0;

    // Builds the application from the configuration; the text describes a failure.
    virtual Expected<void, std::string> build(BuiltInConfig config) = 0;
    // Runs the event loop on the calling thread until the program ends.
    virtual int run(RunEventHandler on_run_event) = 0;
};

// The builder with the framework's defaults; the platform layer provides it.
std::unique_ptr<ApplicationBuilder> default_application_builder();

}
