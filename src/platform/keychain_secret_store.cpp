/*
 * Reads, writes and removes secrets in the system keychain through QtKeychain jobs under the one
 * service name kServiceName. Each public method makes a job parented to the application, lets
 * runJob start and await it, then turns the job's error into its result and logs real failures.
 */
#include "platform/keychain_secret_store.h"

#include <QCoreApplication>
#include <QCoroSignal>
#include <QLoggingCategory>

#include <qt6keychain/keychain.h>

#include <memory>

Q_LOGGING_CATEGORY(lcSecrets, "velantis.secrets")

namespace velantis {
namespace {

// done records whether finished() has already fired, so runJob knows whether to wait.
struct JobOutcome {
    bool done = false;
    QKeychain::Error error = QKeychain::NoError;
    QString errorString;
    QString text;
};

// Runs a keychain job to its end. The outcome is copied out inside finished(), which some back ends
// emit from within start() already. The job is a child of the application so that one still
// waiting at exit is freed with it.
QCoro::Task<JobOutcome> runJob(QKeychain::Job* job, QString key)
{
    // The job must outlive finished(), since the outcome is read afterwards; deleteLater below
    // frees it.
    job->setAutoDelete(false);
    // No fallback to unprotected storage: failure is reported instead.
    job->setInsecureFallback(false);
    job->setKey(key);
    auto outcome = std::make_shared<JobOutcome>();
    QObject::connect(job, &QKeychain::Job::finished, job, [outcome](QKeychain::Job* finished) {
        outcome->done = true;
        outcome->error = finished->error();
        outcome->errorString = finished->errorString();
        if (auto* reader = qobject_cast<QKeychain::ReadPasswordJob*>(finished))
            outcome->text = reader->textData();
    });
    job->start();
    // When finished() already fired inside start(), awaiting it again would never return.
    if (!outcome->done)
        co_await qCoro(job, &QKeychain::Job::finished);
    job->deleteLater();
    co_return *outcome;
}

void logFailure(const char* operation, const QString& key, const JobOutcome& outcome)
{
    // Prints the key and the back end's error text, never the secret's value.
    qCWarning(lcSecrets).nospace().noquote()
        << "keychain " << operation << " of \"" << key << "\" failed (error " << int(outcome.error)
        << "): " << outcome.errorString;
}

} // namespace

QCoro::Task<std::optional<QString>> KeychainSecretStore::read(QString key)
{
    auto* job = new QKeychain::ReadPasswordJob(QString::fromLatin1(kServiceName), qApp);
    const JobOutcome outcome = co_await runJob(job, key);
    if (outcome.error == QKeychain::NoError)
        co_return outcome.text;
    // A missing entry is a normal absence: nullopt without a warning.
    if (outcome.error != QKeychain::EntryNotFound)
        logFailure("read", key, outcome);
    co_return std::nullopt;
}

QCoro::Task<bool> KeychainSecretStore::write(QString key, QString value)
{
    auto* job = new QKeychain::WritePasswordJob(QString::fromLatin1(kServiceName), qApp);
    job->setTextData(value);
    const JobOutcome outcome = co_await runJob(job, key);
    if (outcome.error != QKeychain::NoError)
        logFailure("write", key, outcome);
    co_return outcome.error == QKeychain::NoError;
}

QCoro::Task<bool> KeychainSecretStore::remove(QString key)
{
    auto* job = new QKeychain::DeletePasswordJob(QString::fromLatin1(kServiceName), qApp);
    const JobOutcome outcome = co_await runJob(job, key);
    // Removing an absent entry counts as success, so repeated removal returns true.
    if (outcome.error == QKeychain::NoError || outcome.error == QKeychain::EntryNotFound)
        co_return true;
    logFailure("remove", key, outcome);
    co_return false;
}

} // namespace velantis
