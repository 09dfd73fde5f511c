#include "server/credential_store.hpp"

// The item paths of a search tell locked from unlocked entries as the daemon
// sees them now, which the item objects' cached properties may not.
#define SECRET_API_SUBJECT_TO_CHANGE
#include <libsecret/secret.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace qj {

namespace {

struct ErrorDeleter {
    void operator()(GError* error) const { g_error_free(error); }
};
using ErrorHandle = std::unique_ptr<GError, ErrorDeleter>;

struct ValueDeleter {
    // libsecret keeps secrets in memory it clears on release.
    void operator()(SecretValue* value) const { secret_value_unref(value); }
};
using ValueHandle = std::unique_ptr<SecretValue, ValueDeleter>;

// One schema per service name, made once and kept for the process.
SecretSchema const* schema_for(std::string const& service)
{
    static std::mutex mutex;
    static std::map<std::string, SecretSchema*> schemas;
    std::lock_guard lock(mutex);
    auto& schema = schemas[service];
    if (!schema)
        schema = secret_schema_new(service.c_str(), SECRET_SCHEMA_NONE, "service", SECRET_SCHEMA_ATTRIBUTE_STRING,
                                   "account", SECRET_SCHEMA_ATTRIBUTE_STRING, nullptr);
    return schema;
}

bool storage_unreachable(GError const* error)
{
    // No session bus, no Secret Service on it, or a bus that went away.
    return error->domain == G_IO_ERROR || error->domain == G_DBUS_ERROR;
}

AppError keychain_error(GError* raw)
{
    ErrorHandle error(raw);
    std::string text = error && error->message ? error->message : "unknown error";
    if (error && g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED))
        text = "it did not answer in time";
    if (error && storage_unreachable(error.get())) {
        // The daemon may come back under a new connection: the next call
        // connects afresh instead of asking the one that is gone.
        secret_service_disconnect();
        return app_error_owned(0, "keychain", "Couldn't access platform secure storage: " + text);
    }
    return app_error_owned(0, "keychain", "Platform secure storage failure: " + text);
}

AppError locked_error()
{
    return app_error("keychain", "Platform secure storage is locked. Unlock your keyring, then try again.");
}

// No call to the keyring may wait for long: a daemon that answers nothing is
// cancelled after keyring_limit.
constexpr auto keyring_limit = std::chrono::seconds(10);

class TimedCall {
public:
    TimedCall() : m_cancellable(g_cancellable_new())
    {
        m_timer = std::thread([this] {
            std::unique_lock lock(m_mutex);
            if (!m_done.wait_for(lock, keyring_limit, [this] { return m_finished; }))
                g_cancellable_cancel(m_cancellable);
        });
    }
    ~TimedCall()
    {
        {
            std::lock_guard lock(m_mutex);
            m_finished = true;
        }
        m_done.notify_all();
        m_timer.join();
        g_object_unref(m_cancellable);
    }
    TimedCall(TimedCall const&) = delete;
    TimedCall& operator=(TimedCall const&) = delete;

    GCancellable* cancellable() const { return m_cancellable; }

private:
    GCancellable* m_cancellable;
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_finished = false;
    std::thread m_timer;
};

struct ObjectDeleter {
    void operator()(gpointer object) const { g_object_unref(object); }
};
template<typename T>
using ObjectHandle = std::unique_ptr<T, ObjectDeleter>;

struct HashTableDeleter {
    void operator()(GHashTable* table) const { g_hash_table_unref(table); }
};

struct PathList {
    gchar** unlocked = nullptr;
    gchar** locked = nullptr;
    ~PathList()
    {
        g_strfreev(unlocked);
        g_strfreev(locked);
    }
};

Result<ObjectHandle<SecretService>> connect(TimedCall const& call)
{
    GError* error = nullptr;
    ObjectHandle<SecretService> connected(secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, call.cancellable(), &error));
    if (error)
        return unexpected(keychain_error(error));
    return connected;
}

// Whether the default collection, where the entries are written, is locked
// now. Nothing (no error) when there is none.
Result<bool> default_collection_locked(SecretService* connected, TimedCall const& call)
{
    GError* error = nullptr;
    ObjectHandle<SecretCollection> collection(secret_collection_for_alias_sync(
        connected, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, call.cancellable(), &error));
    if (error)
        return unexpected(keychain_error(error));
    return collection && secret_collection_get_locked(collection.get());
}

// The entries of `service` for `account`. Never asks to unlock (that would
// show a prompt): an entry in a locked keyring is the locked error.
//
// The search names the attributes only, not the schema: gnome-keyring keeps
// a locked keyring's attributes hashed and loses the schema name of ours
// there, so a daemon that started again with the keyring locked would match
// nothing and an entry still stored would read as absent. For the same
// reason nothing found in a locked default collection is "locked", never
// "absent": the entry may be there, unreadable.
Expected<void, AppError> search(SecretService* connected, TimedCall const& call, std::string const& service,
                                std::string const& account, PathList& found)
{
    std::unique_ptr<GHashTable, HashTableDeleter> attributes(secret_attributes_build(
        schema_for(service), "service", service.c_str(), "account", account.c_str(), nullptr));
    GError* error = nullptr;
    secret_service_search_for_dbus_paths_sync(connected, nullptr, attributes.get(), call.cancellable(),
                                              &found.unlocked, &found.locked, &error);
    if (error)
        return unexpected(keychain_error(error));
    if (found.locked && found.locked[0])
        return unexpected(locked_error());
    if (!found.unlocked || !found.unlocked[0]) {
        auto locked = default_collection_locked(connected, call);
        if (!locked)
            return unexpected(std::move(locked).error());
        if (*locked)
            return unexpected(locked_error());
    }
    return {};
}

class SecretServiceStore final : public CredentialStore {
public:
    Result<std::optional<std::string>> get(std::string const& service, std::string const& account) override
    {
        TimedCall call;
        auto connected = connect(call);
        if (!connected)
            return unexpected(std::move(connected).error());
        PathList found;
        if (auto searched = search(connected->get(), call, service, account, found); !searched)
            return unexpected(std::move(searched).error());
        if (!found.unlocked || !found.unlocked[0])
            return std::optional<std::string>();
        GError* error = nullptr;
        ValueHandle value(secret_service_get_secret_for_dbus_path_sync(connected->get(), found.unlocked[0],
                                                                       call.cancellable(), &error));
        if (error)
            return unexpected(keychain_error(error));
        if (!value)
            return std::optional<std::string>();
        gsize length = 0;
        auto const* bytes = secret_value_get(value.get(), &length);
        if (!g_utf8_validate(bytes, static_cast<gssize>(length), nullptr))
            return unexpected(app_error("keychain", "Data is not UTF-8 encoded"));
        return std::optional<std::string>(std::string(bytes, length));
    }

    Result<void> set(std::string const& service, std::string const& account, std::string const& secret) override
    {
        TimedCall call;
        auto connected = connect(call);
        if (!connected)
            return unexpected(std::move(connected).error());
        auto locked = default_collection_locked(connected->get(), call);
        if (!locked)
            return unexpected(std::move(locked).error());
        if (*locked)
            return unexpected(locked_error());
        GError* error = nullptr;
        std::string label = "Quorva Jyx sign-in for " + account;
        // Stored with its length, so a token holding a NUL byte comes back whole.
        ValueHandle value(secret_value_new(secret.data(), static_cast<gssize>(secret.size()), "text/plain"));
        std::unique_ptr<GHashTable, HashTableDeleter> attributes(secret_attributes_build(
            schema_for(service), "service", service.c_str(), "account", account.c_str(), nullptr));
        gboolean stored = secret_service_store_sync(connected->get(), schema_for(service), attributes.get(),
                                                    SECRET_COLLECTION_DEFAULT, label.c_str(), value.get(),
                                                    call.cancellable(), &error);
        if (error)
            return unexpected(keychain_error(error));
        if (!stored)
            return unexpected(app_error("keychain", "Platform secure storage failure: the secret was not stored"));
        return {};
    }

    Result<void> remove(std::string const& service, std::string const& account) override
    {
        TimedCall call;
        auto connected = connect(call);
        if (!connected)
            return unexpected(std::move(connected).error());
        PathList found;
        if (auto searched = search(connected->get(), call, service, account, found); !searched)
            return unexpected(std::move(searched).error());
        for (gchar** path = found.unlocked; path && *path; ++path) {
            GError* error = nullptr;
            secret_service_delete_item_dbus_path_sync(connected->get(), *path, call.cancellable(), &error);
            if (error)
                return unexpected(keychain_error(error));
        }
        return {};
    }
};

}

std::unique_ptr<CredentialStore> secret_service_store()
{
    return std::make_unique<SecretServiceStore>();
}

}
