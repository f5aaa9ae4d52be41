/*
 * Returns the store a test installed while one is set, otherwise a keychain store that is created
 * on first use and kept for the process.
 */
#include "platform/secret_store.h"

#include "platform/keychain_secret_store.h"

namespace velantis {
namespace {

SecretStore* installedStore = nullptr;

} // namespace

SecretStore& SecretStore::instance()
{
    static KeychainSecretStore keychain;
    return installedStore ? *installedStore : keychain;
}

void SecretStore::setInstance(SecretStore* store)
{
    installedStore = store;
}

} // namespace velantis
