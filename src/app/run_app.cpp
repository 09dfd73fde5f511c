/*
 * Starts the program in a fixed order: file privacy first, then plugins, state and handlers on the
 * builder, then the built-in configuration, the build and the event loop. The configuration comes
 * from a helper thread that is joined before its result is read. A failure on the way prints one
 * line and ends the process, so the event loop runs only with a complete application.
 */
#include "app/run_app.hpp"

#include "app/router.hpp"
#include "app/setup.hpp"
#include "app/window_commands.hpp"
#include "framework/private_files.hpp"
#include "framework/temp_dir.hpp"
#include "app/window_rules.hpp"
#include "server/auth_state.hpp"

#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace qj {

namespace {

constexpr size_t configuration_stack_size = 8 * 1024 * 1024;

// Ends the process with exit code 101, so callers need no path for returning.
[[noreturn]] void fail_start(std::string const& message)
{
    std::fprintf(stderr, "%s\n", message.c_str());
    std::exit(101);
}

// The configuration is built once, on a thread with a large stack, and the
// main thread waits for it at once.
BuiltInConfig build_configuration_on_thread()
{
    // Shared with the thread by address. It may live on this stack, and needs no lock, because the
    // join comes before the first read.
    struct Work {
        std::optional<BuiltInConfig> config;
        bool failed = false;
    } work;

    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, configuration_stack_size);
    pthread_t thread;
    int created = pthread_create(
        &thread, &attributes,
        [](void* argument) -> void* {
            auto& work = *static_cast<Work*>(argument);
            // An exception leaving a thread's start function would terminate the process, so it
            // becomes a flag that the waiting thread reports.
            try {
                work.config = build_context();
            } catch (...) {
                work.failed = true;
            }
            return nullptr;
        },
        &work);
    pthread_attr_destroy(&attributes);
    // pthread_create returns its error number instead of setting errno.
    if (created != 0)
        fail_start(std::string("unable to create thread with 8MiB stack: ") + std::strerror(created));
    pthread_join(thread, nullptr);
    if (work.failed || !work.config)
        fail_start("failed to create the built-in configuration");
    return std::move(*work.config);
}

}

// The temp folder stays until the Exit event, as other events may come while its files are in use.
void on_run_event(Application&, RunEvent event)
{
    if (event == RunEvent::Exit)
        remove_process_temp_dir();
}

int run_app()
{
    // Before any thread, file or web process exists, so all of them keep to it.
    make_new_files_private();
    auto builder = default_application_builder();
    builder->plugin(Extension::Dialog)
        .plugin(Extension::Notification)
        .plugin(Extension::Updater)
        .plugin(Extension::Process);
    builder->state().manage(std::make_unique<AuthState>());
    builder->setup(setup_app).on_window_event(on_window_event).invoke_handler(route_command);

    auto config = build_configuration_on_thread();
    // getenv gives null when the variable is unset, and main_window_url receives that as it is.
    config.main_window.url = main_window_url(config.main_window.url, std::getenv(server_variable));
    if (auto built = builder->build(std::move(config)); !built)
        fail_start("error while running Quorva Jyx: " + built.error());
    return builder->run(on_run_event);
}

}
