/*
 * Serves secrets from an in-memory hash; each call completes without suspending. While
 * unavailable, every call fails without touching the hash.
 */
#include "platform/memory_secret_store.h"

namespace velantis {

QCoro::Task<std::optional<QString>> MemorySecretStore::read(QString key)
{
    if (!available_)
        co_return std::nullopt;
    if (auto it = values_.constFind(key); it != values_.cend())
        co_return *it;
    co_return std::nullopt;
}

QCoro::Task<bool> MemorySecretStore::write(QString key, QString value)
{
    if (!available_)
        co_return false;
    values_.insert(key, value);
    co_return true;
}

QCoro::Task<bool> MemorySecretStore::remove(QString key)
{
    if (!available_)
        co_return false;
    // Removing an absent key still returns true.
    values_.remove(key);
    co_return true;
}

} // namespace velantis
