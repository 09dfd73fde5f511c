#pragma once

#include "framework/app_error.hpp"

#include <memory>
#include <optional>
#include <string>

namespace qj {

// Where the refresh tokens live: one secret per (service, account). The
// service is the application identifier, the account a server origin.
// Calls block (the Secret Service is a D-Bus round trip): run them on the
// runtime's blocking pool. Failures are "keychain" errors; nothing is ever
// written anywhere in the clear instead.
class CredentialStore {
public:
    virtual ~CredentialStore() = default;
    // The secret, nothing when there is no entry, or a "keychain" error.
    [[nodiscard]] virtual Result<std::optional<std::string>> get(std::string const& service, std::string const& account) = 0;
    [[nodiscard]] virtual Result<void> set(std::string const& service, std::string const& account,
                                           std::string const& secret) = 0;
    // Every failure, an absent entry included, is the caller's to ignore.
    [[nodiscard]] virtual Result<void> remove(std::string const& service, std::string const& account) = 0;
};

// The Secret Service through libsecret (gnome-keyring and the like).
std::unique_ptr<CredentialStore> secret_service_store();

}
