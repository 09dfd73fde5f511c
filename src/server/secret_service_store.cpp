#include "server/credential_store.hpp"

#include <libsecret/secret.h>

#include <map>
#include <mutex>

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
    if (error && storage_unreachable(error.get()))
        return app_error_owned(0, "keychain", "Couldn't access platform secure storage: " + text);
    return app_error_owned(0, "keychain", "Platform secure storage failure: " + text);
}

class SecretServiceStore final : public CredentialStore {
public:
    Result<std::optional<std::string>> get(std::string const& service, std::string const& account) override
    {
        GError* error = nullptr;
        ValueHandle value(secret_password_lookup_binary_sync(schema_for(service), nullptr, &error, "service",
                                                             service.c_str(), "account", account.c_str(), nullptr));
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
        GError* error = nullptr;
        std::string label = "Quorva Jyx sign-in for " + account;
        // Stored with its length, so a token holding a NUL byte comes back whole.
        ValueHandle value(secret_value_new(secret.data(), static_cast<gssize>(secret.size()), "text/plain"));
        gboolean stored = secret_password_store_binary_sync(schema_for(service), SECRET_COLLECTION_DEFAULT,
                                                            label.c_str(), value.get(), nullptr, &error, "service",
                                                            service.c_str(), "account", account.c_str(), nullptr);
        if (error)
            return unexpected(keychain_error(error));
        if (!stored)
            return unexpected(app_error("keychain", "Platform secure storage failure: the secret was not stored"));
        return {};
    }

    Result<void> remove(std::string const& service, std::string const& account) override
    {
        GError* error = nullptr;
        secret_password_clear_sync(schema_for(service), nullptr, &error, "service", service.c_str(), "account",
                                   account.c_str(), nullptr);
        if (error)
            return unexpected(keychain_error(error));
        return {};
    }
};

}

std::unique_ptr<CredentialStore> secret_service_store()
{
    return std::make_unique<SecretServiceStore>();
}

}
