#pragma once

#include <QHash>

#include "platform/secret_store.h"

namespace velantis {

// Secrets held in memory for the life of the object: the store of tests, and the fallback when the
// system keychain is unavailable (the session then ends with the process). setAvailable(false)
// makes it behave like a missing keychain: read() nullopt, write()/remove() false, contents kept.
class MemorySecretStore final : public SecretStore {
public:
    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<bool> write(QString key, QString value) override;
    QCoro::Task<bool> remove(QString key) override;

    void setAvailable(bool available) { available_ = available; }
    bool isAvailable() const { return available_; }

private:
    QHash<QString, QString> values_;
    bool available_ = true;
};

} // namespace velantis
