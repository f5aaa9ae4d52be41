/*
 * Checks the two SecretStore implementations and the global instance through test::runTask.
 * MemorySecretStore is checked for reads, overwrites and removals, and when made unavailable it
 * answers as if there were no keychain while keeping what it holds. SecretStore::instance() is a
 * KeychainSecretStore until another store is installed and again after nullptr. The real keychain
 * is checked only for answers that agree with one another and for keeping the value out of the
 * log.
 */
#include <gtest/gtest.h>

#include "platform/keychain_secret_store.h"
#include "platform/memory_secret_store.h"
#include "support/log_capture.h"
#include "support/run_task.h"

namespace velantis {
namespace {

using test::runTask;

TEST(MemorySecretStore, RoundTripOverwriteAndRemove)
{
    MemorySecretStore store;
    EXPECT_EQ(runTask(store.read(QStringLiteral("refresh"))), std::nullopt);
    EXPECT_TRUE(runTask(store.write(QStringLiteral("refresh"), QStringLiteral("one"))));
    // A second write to the same key replaces the first value.
    EXPECT_TRUE(runTask(store.write(QStringLiteral("refresh"), QStringLiteral("two"))));
    EXPECT_EQ(runTask(store.read(QStringLiteral("refresh"))), QStringLiteral("two"));
    EXPECT_TRUE(runTask(store.remove(QStringLiteral("refresh"))));
    EXPECT_EQ(runTask(store.read(QStringLiteral("refresh"))), std::nullopt);
    // Removing a key that was never written still reports success.
    EXPECT_TRUE(runTask(store.remove(QStringLiteral("absent"))));
}

TEST(MemorySecretStore, UnavailableBehavesLikeAMissingKeychainAndKeepsContents)
{
    MemorySecretStore store;
    ASSERT_TRUE(runTask(store.write(QStringLiteral("refresh"), QStringLiteral("kept"))));
    store.setAvailable(false);
    EXPECT_EQ(runTask(store.read(QStringLiteral("refresh"))), std::nullopt);
    // While unavailable, every write and removal fails and every read finds nothing.
    EXPECT_FALSE(runTask(store.write(QStringLiteral("refresh"), QStringLiteral("new"))));
    EXPECT_FALSE(runTask(store.remove(QStringLiteral("refresh"))));
    store.setAvailable(true);
    // The value written before the store became unavailable is still there afterwards.
    EXPECT_EQ(runTask(store.read(QStringLiteral("refresh"))), QStringLiteral("kept"));
}

TEST(SecretStoreInstance, IsTheKeychainUntilAnotherIsInstalled)
{
    EXPECT_NE(dynamic_cast<KeychainSecretStore*>(&SecretStore::instance()), nullptr);
    MemorySecretStore memory;
    SecretStore::setInstance(&memory);
    EXPECT_EQ(&SecretStore::instance(), &memory);
    // Installing nullptr goes back to the keychain store.
    SecretStore::setInstance(nullptr);
    EXPECT_NE(dynamic_cast<KeychainSecretStore*>(&SecretStore::instance()), nullptr);
}

// This machine may or may not offer a keychain: either way nothing crashes, answers agree with each
// other, and the value never reaches a diagnostic line.
TEST(KeychainSecretStore, AnswersConsistentlyWhetherOrNotAKeychainIsThere)
{
    // Adding the process id to the key keeps runs in different processes off each other's entries.
    const QString key = QStringLiteral("velantis-test-%1").arg(QCoreApplication::applicationPid());
    const QString value = QStringLiteral("secret-value-7f3a");
    KeychainSecretStore store;
    test::LogCapture log;

    const bool written = runTask(store.write(key, value));
    const std::optional<QString> read = runTask(store.read(key));
    // Whether the keychain exists decides the branch: if the write worked, the read and removal
    // must agree with it; if not, the read must find nothing.
    if (written) {
        EXPECT_EQ(read, value);
        EXPECT_TRUE(runTask(store.remove(key)));
        EXPECT_EQ(runTask(store.read(key)), std::nullopt);
    } else {
        EXPECT_EQ(read, std::nullopt);
        // Its result is ignored, since with no keychain only the absence of a crash matters here.
        runTask(store.remove(key));
    }
    // No captured log line may contain the secret value.
    EXPECT_TRUE(log.lineContaining(value).isEmpty()) << log.lineContaining(value).toStdString();
}

} // namespace
} // namespace velantis
