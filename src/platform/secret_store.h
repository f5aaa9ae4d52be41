#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>

namespace velantis {

// Keeps small secrets (the refresh token) out of plain files. read() gives nullopt when the key is
// absent or the store is unavailable; write()/remove() report false on failure, and callers then
// keep the secret in memory only. Never logs values.
class SecretStore {
public:
    virtual ~SecretStore() = default;

    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    virtual QCoro::Task<bool> write(QString key, QString value) = 0;
    virtual QCoro::Task<bool> remove(QString key) = 0;

    // Process-wide store: the system keychain unless a test installed another (caller keeps ownership).
    static SecretStore& instance();
    static void setInstance(SecretStore* store);
};

} // namespace velantis
