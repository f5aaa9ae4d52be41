#pragma once

#include "platform/secret_store.h"

namespace velantis {

// The system keychain through QtKeychain, under the service name "velantis". When no keychain is
// available (no secret service on the session bus, as on a headless machine) read() gives nullopt
// and write()/remove() false; there is no fallback to a plain file. Removing an absent key succeeds.
// Failures are logged with their error code only, never with a value. UI thread only.
class KeychainSecretStore final : public SecretStore {
public:
    static constexpr const char* kServiceName = "velantis";

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<bool> write(QString key, QString value) override;
    QCoro::Task<bool> remove(QString key) override;
};

} // namespace velantis
