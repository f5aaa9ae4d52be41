// CreditService over the life of a session: a back end that restarts under a signed-in user (every
// ID token it issued is refused from then on), and a sign-out, after which nothing polls for the
// user who left.
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>

#include "core/workflow/workflow_service.h"
#include "credit_service_fixture.h"
#include "platform/auth_client.h"
#include "platform/document_client.h"
#include "platform/document_subscription.h"
#include "support/recording_proxy.h"
#include "support/run_task.h"
#include "support/wait_bound.h"
#include "tools/sandbox/document_service.h"

namespace velantis::test {
namespace {

using namespace std::chrono_literals;

const QString kRoot = QStringLiteral("/v1/projects/demo-velantis/databases/(default)/documents");

class CreditServiceSession : public CreditServiceTest {
protected:
    void TearDown() override
    {
        WorkflowService::resetForTest();
        CreditServiceTest::TearDown();
    }

    // Waits until every listener has answered its last read.
    void settle()
    {
        ASSERT_TRUE(QTest::qWaitFor(
            [] {
                for (const QPointer<DocumentSubscription>& subscription : service().configSubscriptions()) {
                    if (subscription && subscription->isReading())
                        return false;
                }
                return true;
            },
            test::kWaitMs));
        flush();
    }
};

// Each client of the document database meets the restart with the token it held before.
TEST_F(CreditServiceSession, ASignedInSessionOutlivesARestartOfTheBackEnd)
{
    putCredits(100);
    runTask(service().initUser());
    settle();
    const QString signedInAs = AuthClient::instance().currentUser()->uid;
    console.clear();

    ASSERT_TRUE(session.restart());
    EXPECT_EQ(runTask(service().getCredits()), 100) << "a single read";

    ASSERT_TRUE(session.restart());
    EXPECT_EQ(runTask(service().deductForBanner(QStringLiteral("model"), uid)), ChargeOutcome::Paid)
        << "a transaction";
    EXPECT_EQ(storedCredits(), 100 - service().bannerCost);

    // The listeners' next reads are refused, get a new token and go on: changes made now arrive.
    ASSERT_TRUE(session.restart());
    put(QStringLiteral("config/credit_costs"), R"({"bannerCost":{"integerValue":"30"}})");
    ASSERT_TRUE(session.documents().lockAccount(uid, true));
    nextPoll();
    settle();
    EXPECT_EQ(service().bannerCost, 30);
    EXPECT_TRUE(service().isLocked) << "the lock listener still follows the account";
    ASSERT_EQ(service().configSubscriptions().size(), 4);
    for (const QPointer<DocumentSubscription>& subscription : service().configSubscriptions())
        EXPECT_FALSE(subscription->hasEnded()) << subscription->path().toString().toStdString();

    // The saved-workflow store makes its own requests.
    WorkflowService::setBaseUrlForTest(session.documentsBaseUrl());
    ASSERT_TRUE(session.restart());
    const WorkflowService::SaveResult saved =
        runTask(WorkflowService::save(std::nullopt, QStringLiteral("Quy trình"), {}, {}));
    EXPECT_TRUE(saved.id.has_value()) << saved.reason.toStdString();

    EXPECT_TRUE(console.lines().filter("error").isEmpty()) << console.lines().join('\n').toStdString();
    ASSERT_TRUE(AuthClient::instance().isSignedIn()) << "nobody had to sign in again";
    EXPECT_EQ(AuthClient::instance().currentUser()->uid, signedInAs);
}

TEST_F(CreditServiceSession, SigningOutStopsTheConfigurationStreamsUntilTheNextUserStarts)
{
    RecordingProxy proxy(session.sandbox().hostPort());
    DocumentClient::instance().setBaseUrlForTest(QStringLiteral("http://") + proxy.hostPort() + kRoot);
    const auto requestsFor = [&](const QString& path) { return proxy.seenEndingWith(path).size(); };

    runTask(service().initUser());
    settle();
    ASSERT_GT(requestsFor(QStringLiteral("/config/credit_costs")), 0);

    session.signOut();
    EXPECT_TRUE(service().configSubscriptions().isEmpty());
    proxy.clear();
    for (int second = 0; second < 10; ++second) {
        clock.advance(1s);
        QTest::qWait(5);
    }
    EXPECT_TRUE(proxy.seen().isEmpty())
        << "no request for 10 s after the sign-out, " << proxy.seen().size() << " made";

    const QString next = session.signIn(QStringLiteral("bea@example.org"));
    runTask(service().initUser());
    settle();
    for (const QString& path : {QStringLiteral("/config/credit_costs"), QStringLiteral("/config/plans"),
                                QStringLiteral("/config/features"), QStringLiteral("/users/") + next})
        EXPECT_GT(requestsFor(path), 0) << path.toStdString();
    EXPECT_EQ(requestsFor(QStringLiteral("/users/") + uid), 0) << "nothing more for the user who left";
}

} // namespace
} // namespace velantis::test
