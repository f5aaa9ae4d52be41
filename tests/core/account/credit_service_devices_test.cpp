// Two devices of one user: this process and another one (velantis_plan_buyer) against the same
// sandbox, each with its own CreditService. The balance queue orders one process only; what keeps
// one device from undoing the other's change is the document's version.
#include <QDateTime>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "credit_service_fixture.h"
#include "platform/typed_value_codec.h"
#include "support/run_task.h"
#include "support/started_task.h"
#include "support/wait_bound.h"
#include "tools/sandbox/fault.h"
#include "tools/sandbox/sandbox.h"

namespace velantis::test {
namespace {

class CreditServiceDevices : public CreditServiceTest {
protected:
    // Ada's account with a plan that expired an hour ago (on this process's clock).
    void putExpiredPlan(qint64 credits)
    {
        putUser(QStringLiteral(R"({"credits":{"integerValue":"%1"},"initialized":{"booleanValue":true},
                                  "membershipPlan":{"stringValue":"plan_3000"},
                                  "membershipExpiry":{"timestampValue":"%2"}})")
                    .arg(credits)
                    .arg(TypedValueCodec::formatTimestamp(clock.now().addSecs(-3600))));
    }
    // The next read of the account passes; the write after it is held until releaseHeld().
    void holdTheWriteAfterTheNextRead()
    {
        passNext(session.userDoc());
        sandbox::Fault held;
        held.hold = true;
        session.sandbox().injectFault(SandboxSession::requestPath(session.userDoc()), held);
    }
    bool awaitHeld()
    {
        return QTest::qWaitFor([this] { return session.sandbox().requestsAwaitingRelease() == 1; },
                               test::kWaitMs);
    }
    // The other device, signed in as the same user, buys a plan; what it printed.
    QString buyOnTheOtherDevice(const QString& planId, const QString& transferId)
    {
        QProcess device;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("FIREBASE_AUTH_EMULATOR_HOST"), session.sandbox().hostPort());
        environment.insert(QStringLiteral("FIRESTORE_EMULATOR_HOST"), session.sandbox().hostPort());
        device.setProcessEnvironment(environment);
        device.start(QStringLiteral(VELANTIS_PLAN_BUYER),
                     {QStringLiteral("ada@example.org"), QStringLiteral("secret-pw-1"), planId, transferId});
        // This process's event loop serves the other device's requests meanwhile.
        const bool ended =
            QTest::qWaitFor([&] { return device.state() == QProcess::NotRunning; }, test::kWaitMs);
        EXPECT_TRUE(ended) << "the other device did not finish";
        if (!ended) {
            device.kill();
            device.waitForFinished();
        }
        EXPECT_EQ(device.exitStatus(), QProcess::NormalExit);
        const QString output = QString::fromUtf8(device.readAllStandardOutput()).trimmed();
        if (output.isEmpty())
            ADD_FAILURE() << "the other device said: " << device.readAllStandardError().toStdString();
        return output;
    }
};

// Device 1 reads the expired plan and is about to clear it; device 2 buys a plan in between. The
// clear must not undo the purchase, and device 1 reports the plan it finds on reading again.
TEST_F(CreditServiceDevices, ClearingAnExpiredPlanKeepsAPlanBoughtOnAnotherDevice)
{
    putExpiredPlan(50);
    holdTheWriteAfterTheNextRead();
    StartedTask<std::optional<QVariantMap>> checking(service().getMembership());
    ASSERT_TRUE(awaitHeld()) << "device 1 read the expired plan and is clearing it";

    ASSERT_EQ(buyOnTheOtherDevice(QStringLiteral("plan_5000"), QStringLiteral("tx-device-2")),
              QStringLiteral("Applied"));
    const QVariantMap bought = userFields();
    ASSERT_EQ(bought.value("membershipPlan"), QVariant("plan_5000"));
    ASSERT_EQ(bought.value("credits"), QVariant(qlonglong(50 + 5399)));

    session.sandbox().releaseHeld();
    ASSERT_TRUE(QTest::qWaitFor([&] { return checking.done(); }, test::kWaitMs));
    EXPECT_EQ(userFields(), bought) << "device 2's plan, balance and expiry stay as it wrote them";
    ASSERT_TRUE(checking.value()) << checking.failure().toStdString();
    const std::optional<QVariantMap>& membership = *checking.value();
    ASSERT_TRUE(membership) << "the plan as read again";
    EXPECT_EQ(membership->value("plan"), QVariant("plan_5000"));
    EXPECT_EQ(membership->value("expiryDate"), bought.value("membershipExpiry").toDateTime().toUTC());
}

// The account keeps changing while the plan stays expired (another device charging its balance):
// after one new read and a second refused clear, nothing is cleared and the plan reads as none.
TEST_F(CreditServiceDevices, AnAccountChangedTwiceWhileClearingIsLeftAsItIs)
{
    putExpiredPlan(50);
    holdTheWriteAfterTheNextRead();
    StartedTask<std::optional<QVariantMap>> checking(service().getMembership());
    for (const qint64 balance : {40, 30}) {
        SCOPED_TRACE(balance);
        ASSERT_TRUE(awaitHeld());
        // Charged elsewhere; the held clear and the read after it then meet this version.
        putExpiredPlan(balance);
        holdTheWriteAfterTheNextRead();
        session.sandbox().releaseHeld();
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return checking.done(); }, test::kWaitMs));
    session.sandbox().clearFaults();
    ASSERT_TRUE(checking.value()) << checking.failure().toStdString();
    EXPECT_EQ(*checking.value(), std::nullopt);
    const QVariantMap account = userFields();
    EXPECT_EQ(account.value("membershipPlan"), QVariant("plan_3000")) << "left uncleared";
    EXPECT_EQ(account.value("credits"), QVariant(qlonglong(30)));

    // Once nothing writes in between, the next check clears it.
    EXPECT_EQ(runTask(service().getMembership()), std::nullopt);
    EXPECT_TRUE(TypedValueCodec::isNone(userFields().value("membershipPlan")));
    EXPECT_TRUE(TypedValueCodec::isNone(userFields().value("membershipExpiry")));
}

} // namespace
} // namespace velantis::test
