/*
 * Sets up and tears down each CreditService test. SetUp signs one user into the sandbox, resets
 * the shared CreditService singleton, and records its creditsStream balances and configChanges
 * events through a listener object. TearDown resets the service again, flushes, and destroys that
 * listener. The other helpers write and read documents through the sandbox session, inject sandbox
 * faults keyed by a request or method path, and move the virtual clock so that listeners poll
 * again. Tests typically call put, then awaitSnapshot with the fields put returned, which waits
 * until the matching subscription's last snapshot holds exactly those fields.
 */
#include "credit_service_fixture.h"

#include <QCoreApplication>
#include <QTest>

#include "platform/document_client.h"
#include "platform/document_subscription.h"
#include "platform/typed_value_codec.h"
#include "support/wait_bound.h"
#include "tools/sandbox/document_service.h"
#include "tools/sandbox/fault.h"

namespace velantis::test {

void CreditServiceTest::SetUp()
{
    // A failed sandbox setup stops SetUp here, before sign-in is attempted.
    ASSERT_NO_FATAL_FAILURE(SandboxFixture::SetUp());
    uid = session.signIn();
    ASSERT_FALSE(uid.isEmpty());
    // The reset comes before the connections, so no state from an earlier test is seen.
    service().resetForTest();
    // listener_ is the context object of both connections. Destroying it disconnects the lambdas
    // that capture this, because the service singleton outlives the fixture.
    listener_ = std::make_unique<QObject>();
    QObject::connect(&service(), &CreditService::creditsStream, listener_.get(),
                     [this](int balance) { published.push_back(balance); });
    QObject::connect(&service(), &CreditService::configChanges, listener_.get(), [this] { ++configEvents; });
    // Lines printed during sign-in and reset are discarded, so tests see only their own output.
    console.clear();
}

void CreditServiceTest::TearDown()
{
    // Resetting and then flushing lets queued deliveries reach the still-connected lambdas while
    // the fixture's members are alive, before listener_ is destroyed.
    service().resetForTest();
    flush();
    listener_.reset();
}

void CreditServiceTest::flush()
{
    // Several rounds run events that were posted while earlier events were being handled.
    for (int round = 0; round < 3; ++round) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

void CreditServiceTest::putUser(const QString& typedFields)
{
    ASSERT_TRUE(session.put(session.userDoc(), typedFields));
}

void CreditServiceTest::putCredits(qint64 credits)
{
    putUser(QStringLiteral(R"({"credits":{"integerValue":"%1"},"initialized":{"booleanValue":true}})")
                .arg(credits));
}

std::optional<qint64> CreditServiceTest::storedCredits() const
{
    const std::optional<QVariantMap> fields = session.fields(session.userDoc());
    // Gives none when the document or its credits field is missing; otherwise the value is
    // converted with toLongLong.
    if (!fields || !fields->contains(QStringLiteral("credits")))
        return std::nullopt;
    return fields->value(QStringLiteral("credits")).toLongLong();
}

QVariantMap CreditServiceTest::userFields() const
{
    // A missing document reads as an empty map.
    return session.fields(session.userDoc()).value_or(QVariantMap());
}

QList<QVariantMap> CreditServiceTest::history() const
{
    return session.collection(session.userDoc() + QStringLiteral("/transactions"));
}

void CreditServiceTest::clearHistory()
{
    const QString collection = session.userDoc() + QStringLiteral("/transactions");
    // Deletes every document under the user's transactions collection one by one.
    for (const auto& [path, stored] : session.documents().store().children(collection))
        session.documents().deleteDocument(path);
}

void CreditServiceTest::failNext(const QString& documentPath, int status, int count)
{
    sandbox::Fault fault;
    fault.status = status;
    fault.body = R"({"error":{"code":500,"message":"injected","status":"INTERNAL"}})";
    // A count of 0 makes the fault apply to every matching request until the faults are cleared.
    fault.count = count;
    session.sandbox().injectFault(SandboxSession::requestPath(documentPath), fault);
}

void CreditServiceTest::refuseNextCommit()
{
    sandbox::Fault fault;
    fault.status = 403;
    fault.body = R"({"error":{"code":403,"message":"injected","status":"PERMISSION_DENIED"}})";
    // Keyed by the commit method rather than a document path, so it hits the transaction's commit
    // whatever document it writes.
    session.sandbox().injectFault(SandboxSession::methodPath(QStringLiteral("commit")), fault);
}

void CreditServiceTest::delayNextCommit(int milliseconds)
{
    sandbox::Fault fault;
    fault.delayMs = milliseconds;
    session.sandbox().injectFault(SandboxSession::methodPath(QStringLiteral("commit")), fault);
}

void CreditServiceTest::passNext(const QString& documentPath)
{
    session.sandbox().injectFault(SandboxSession::requestPath(documentPath), sandbox::Fault{});
}

QVariantMap CreditServiceTest::put(const QString& documentPath, const QString& typedFields)
{
    // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions
    // returning void.
    EXPECT_TRUE(session.put(documentPath, typedFields)) << documentPath.toStdString();
    return session.fields(documentPath).value_or(QVariantMap());
}

void CreditServiceTest::awaitSnapshot(const QString& documentPath, const QVariantMap& fields)
{
    // Only the first subscription with the path is examined, and its last snapshot must equal the
    // decoded fields exactly.
    const auto handled = [&] {
        for (const QPointer<DocumentSubscription>& subscription : service().configSubscriptions()) {
            if (subscription && subscription->path().toString() == documentPath)
                return subscription->lastSnapshot() && subscription->lastSnapshot()->fields == fields;
        }
        return false;
    };
    // On a timeout, the fatal failure returns from this helper only, so the caller's next
    // statements still run.
    ASSERT_TRUE(QTest::qWaitFor(handled, test::kWaitMs)) << documentPath.toStdString();
    // Runs the signal deliveries the snapshot queued, so published and configEvents reflect it.
    flush();
}

void CreditServiceTest::nextPoll()
{
    // One poll interval on the virtual clock triggers every listener's next read.
    clock.advance(DocumentClient::instance().pollInterval());
}

std::unique_ptr<ClockTimer> CreditServiceTest::faultEveryRequestFromTheFirstWait(sandbox::Fault fault)
{
    // The fault is forced to apply until cleared. It is installed on the "/v1/" prefix, which
    // covers every document request, once the clock reaches 500 ms.
    fault.count = 0;
    return clock.after(std::chrono::milliseconds{500}, nullptr,
                       [this, fault] { session.sandbox().injectFault(QStringLiteral("/v1/"), fault); });
}

} // namespace velantis::test
