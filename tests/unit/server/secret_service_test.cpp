// The credential store against a real Secret Service: gnome-keyring on a
// private session bus (dbus-run-session), unlocked with a password. The test
// program runs itself again inside that session for the child tests.

#include "server/credential_store.hpp"

#include <gtest/gtest.h>
#include <libsecret/secret.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace qj {
namespace {

bool in_child(char const* kind)
{
    char const* value = std::getenv("QJ_KEYRING_CHILD");
    return value && std::string(value) == kind;
}

std::string const service = "com.quorvajyx.desktop";

TEST(SecretServiceChild, KeepsOneEntryPerOrigin)
{
    if (!in_child("keyring"))
        GTEST_SKIP() << "runs inside SecretService.WorksOnAPrivateKeyring";
    auto store = secret_service_store();
    auto absent = store->get(service, "https://a.example");
    ASSERT_TRUE(absent) << absent.error().message;
    EXPECT_FALSE(*absent);

    std::string beyond_the_plane = "qjr_\xF0\x9F\x94\x91_token";
    ASSERT_TRUE(store->set(service, "https://a.example", beyond_the_plane));
    ASSERT_TRUE(store->set(service, "https://b.example:8443", "second"));
    ASSERT_TRUE(store->set(service, "https://a.example", "replaced"));
    EXPECT_EQ(store->get(service, "https://a.example").value(), "replaced");
    EXPECT_EQ(store->get(service, "https://b.example:8443").value(), "second");
    EXPECT_FALSE(store->get("another.identifier", "https://a.example").value()) << "the schema is the identifier";

    ASSERT_TRUE(store->set(service, "https://c.example", beyond_the_plane));
    EXPECT_EQ(store->get(service, "https://c.example").value(), beyond_the_plane);

    ASSERT_TRUE(store->remove(service, "https://a.example"));
    EXPECT_FALSE(store->get(service, "https://a.example").value());
    EXPECT_EQ(store->get(service, "https://b.example:8443").value(), "second");
    EXPECT_TRUE(store->remove(service, "https://a.example")) << "removing what is absent is no failure";
}

TEST(SecretServiceChild, ReportsBytesThatAreNotUtf8)
{
    if (!in_child("keyring"))
        GTEST_SKIP() << "runs inside SecretService.WorksOnAPrivateKeyring";
    // Written as another program might have: raw bytes under our schema.
    SecretSchema const* schema = secret_schema_new(service.c_str(), SECRET_SCHEMA_NONE, "service",
                                                   SECRET_SCHEMA_ATTRIBUTE_STRING, "account",
                                                   SECRET_SCHEMA_ATTRIBUTE_STRING, nullptr);
    SecretValue* value = secret_value_new("\xFF\xFE\x41", 3, "application/octet-stream");
    GError* error = nullptr;
    ASSERT_TRUE(secret_password_store_binary_sync(schema, SECRET_COLLECTION_DEFAULT, "odd", value, nullptr, &error,
                                                  "service", service.c_str(), "account", "https://odd.example",
                                                  nullptr));
    secret_value_unref(value);
    auto read = secret_service_store()->get(service, "https://odd.example");
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error(), app_error("keychain", "Data is not UTF-8 encoded"));
}

// Starts (or replaces) the keyring daemon of this session, unlocked with a
// password, and waits until it is on the bus: it registers there after
// --unlock returns, and a request before that would start a second, locked one.
std::string const keyring_start_script =
    "printf 'keyring-test-password' | gnome-keyring-daemon --replace --unlock --components=secrets > /dev/null 2>&1;"
    " for i in $(seq 100); do dbus-send --session --print-reply --dest=org.freedesktop.DBus"
    " /org/freedesktop/DBus org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets"
    " 2>/dev/null | grep -q true && break; sleep 0.05; done;";

bool start_keyring_daemon()
{
    return std::system((keyring_start_script + " dbus-send --session --print-reply --dest=org.freedesktop.DBus"
                        " /org/freedesktop/DBus org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets"
                        " 2>/dev/null | grep -q true").c_str()) == 0;
}

TEST(SecretServiceChild, ALockedKeyringAnswersAtOnceWithoutAPrompt)
{
    if (!in_child("keyring"))
        GTEST_SKIP() << "runs inside SecretService.WorksOnAPrivateKeyring";
    auto store = secret_service_store();
    ASSERT_TRUE(store->set(service, "https://locked.example", "token"));
    GError* error = nullptr;
    SecretService* connected = secret_service_get_sync(SECRET_SERVICE_LOAD_COLLECTIONS, nullptr, &error);
    ASSERT_TRUE(connected) << error->message;
    SecretCollection* collection =
        secret_collection_for_alias_sync(connected, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, &error);
    ASSERT_TRUE(collection);
    GList* objects = g_list_append(nullptr, collection);
    ASSERT_GE(secret_service_lock_sync(connected, objects, nullptr, nullptr, &error), 1);
    g_list_free(objects);

    // No prompter can show here: a call that asked to unlock would wait for one.
    auto locked = app_error("keychain", "Platform secure storage is locked. Unlock your keyring, then try again.");
    auto read = store->get(service, "https://locked.example");
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error(), locked) << read.error().message;
    auto written = store->set(service, "https://locked.example", "another");
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error(), locked) << written.error().message;
    auto removed = store->remove(service, "https://locked.example");
    ASSERT_FALSE(removed);
    EXPECT_EQ(removed.error(), locked) << removed.error().message;
    g_object_unref(collection);
    g_object_unref(connected);
}

TEST(SecretServiceChild, WorksAgainOnceTheDaemonComesBack)
{
    if (!in_child("keyring"))
        GTEST_SKIP() << "runs inside SecretService.WorksOnAPrivateKeyring";
    auto store = secret_service_store();
    ASSERT_TRUE(start_keyring_daemon()) << "an unlocked daemon to begin with";
    (void)store->get(service, "https://again.example");
    ASSERT_TRUE(store->set(service, "https://again.example", "before"));
    ASSERT_TRUE(start_keyring_daemon()) << "a new daemon in place of the old one";
    // The first call may still meet the old connection; none after it may.
    (void)store->get(service, "https://again.example");
    auto written = store->set(service, "https://again.example", "after");
    ASSERT_TRUE(written) << written.error().message;
    EXPECT_EQ(store->get(service, "https://again.example").value(), "after");
}

// Ends the keyring daemon of this session by its process id, as a crash
// would; the bus starts a new one, its keyring locked, on the next call.
bool kill_keyring_daemon()
{
    return std::system("pid=$(dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus"
                       " org.freedesktop.DBus.GetConnectionUnixProcessID string:org.freedesktop.secrets"
                       " | sed -n 's/.*uint32 //p'); [ -n \"$pid\" ] && kill $pid &&"
                       " while kill -0 $pid 2> /dev/null; do sleep 0.05; done") == 0;
}

TEST(SecretServiceChild, ADaemonStartedAgainLockedTellsLockedFromAbsent)
{
    if (!in_child("keyring"))
        GTEST_SKIP() << "runs inside SecretService.WorksOnAPrivateKeyring";
    auto store = secret_service_store();
    ASSERT_TRUE(start_keyring_daemon());
    (void)store->get(service, "https://kept.example");   // may still meet the connection to the old daemon
    ASSERT_TRUE(store->set(service, "https://kept.example", "kept-token"));
    ASSERT_TRUE(kill_keyring_daemon());

    // Whether an entry is stored or not, a locked keyring can't tell: every
    // call says locked, none says absent, and nothing is removed.
    auto locked = app_error("keychain", "Platform secure storage is locked. Unlock your keyring, then try again.");
    (void)store->get(service, "https://kept.example");
    for (auto const* account : {"https://kept.example", "https://never.example"}) {
        SCOPED_TRACE(account);
        auto read = store->get(service, account);
        ASSERT_FALSE(read) << "read as " << (read.value() ? "present" : "absent");
        EXPECT_EQ(read.error(), locked) << read.error().message;
        auto removed = store->remove(service, account);
        ASSERT_FALSE(removed);
        EXPECT_EQ(removed.error(), locked) << removed.error().message;
    }

    ASSERT_TRUE(start_keyring_daemon()) << "unlocked again, as after a log-in";
    (void)store->get(service, "https://kept.example");
    EXPECT_EQ(store->get(service, "https://kept.example").value(), "kept-token");
    EXPECT_FALSE(store->get(service, "https://never.example").value());
    ASSERT_TRUE(store->remove(service, "https://kept.example"));
    EXPECT_FALSE(store->get(service, "https://kept.example").value());
}

TEST(SecretServiceChild, WithoutASecretServiceEveryCallFails)
{
    if (!in_child("no-service"))
        GTEST_SKIP() << "runs inside SecretService.FailsWithoutOne";
    auto store = secret_service_store();
    auto read = store->get(service, "https://a.example");
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error().code, "keychain");
    EXPECT_TRUE(read.error().message.starts_with("Couldn't access platform secure storage: ")) << read.error().message;
    auto written = store->set(service, "https://a.example", "t");
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error().code, "keychain");
}

int run_child(std::string const& kind, std::string const& filter, std::string const& session_setup, std::string& output)
{
    auto folder = std::filesystem::temp_directory_path() / ("qj-keyring-" + std::to_string(getpid()) + "-" + kind);
    std::filesystem::create_directories(folder / "home" / "data");
    std::filesystem::create_directories(folder / "run");
    std::filesystem::permissions(folder / "run", std::filesystem::perms::owner_all);
    auto self = std::filesystem::read_symlink("/proc/self/exe");
    // The private folders are set before the bus starts: a daemon the bus
    // starts on demand takes the bus's environment, and must find this
    // keyring, not the user's.
    std::ofstream(folder / "inner.sh") << session_setup << " exec '" << self.string() << "' --gtest_filter='" << filter
                                       << "'";
    std::ofstream(folder / "child.sh") << "export HOME='" << (folder / "home").string() << "' XDG_DATA_HOME='"
                                       << (folder / "home" / "data").string() << "' XDG_RUNTIME_DIR='"
                                       << (folder / "run").string() << "' QJ_KEYRING_CHILD=" << kind
                                       << "; unset DISPLAY WAYLAND_DISPLAY; exec "
                                       << (kind == "keyring" ? "dbus-run-session -- " : "") << "sh '"
                                       << (folder / "inner.sh").string() << "'";
    std::string command = "sh '" + (folder / "child.sh").string() + "' > '" + (folder / "child.log").string() + "' 2>&1";
    int status = std::system(command.c_str());
    std::ifstream log(folder / "child.log");
    output.assign(std::istreambuf_iterator<char>(log), {});
    std::filesystem::remove_all(folder);
    return status;
}

TEST(SecretService, WorksOnAPrivateKeyring)
{
    if (std::system("command -v dbus-run-session > /dev/null && command -v gnome-keyring-daemon > /dev/null") != 0)
        GTEST_SKIP() << "needs dbus-run-session and gnome-keyring";
    std::string output;
    int status = run_child("keyring", "SecretServiceChild.KeepsOne*:SecretServiceChild.Reports*:SecretServiceChild.ALocked*:SecretServiceChild.WorksAgain*:"
                           "SecretServiceChild.ADaemon*",
                           keyring_start_script, output);
    EXPECT_EQ(status, 0) << output;
    EXPECT_NE(output.find("[  PASSED  ] 5 tests"), std::string::npos) << output;
}

TEST(SecretService, FailsWithoutOne)
{
    std::string output;
    int status = run_child("no-service", "SecretServiceChild.Without*",
                           "export DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/qj-bus;", output);
    EXPECT_EQ(status, 0) << output;
    EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
}

}
}
