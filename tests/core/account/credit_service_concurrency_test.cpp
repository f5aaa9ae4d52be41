// CreditService against writers outside this process: another device of the same user changing the
// balance while an operation is under way.
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "credit_service_fixture.h"
#include "support/run_task.h"

namespace velantis::test {
namespace {

class CreditServiceConcurrency : public CreditServiceTest {
protected:
    // Another device writes `credits` while this process's next commit is held back: after this
    // process has read the account (its transaction then conflicts), or before it read at all.
    void otherDeviceWritesDuringTheNextCommit(qint64 credits)
    {
        otherDeviceDone = false;
        delayNextCommit(400);
        QTimer::singleShot(100, &session.sandbox(), [this, credits] {
            putCredits(credits);
            otherDeviceDone = true;
        });
    }
    void awaitOtherDevice()
    {
        ASSERT_TRUE(QTest::qWaitFor([this] { return otherDeviceDone; }, 10000));
    }

    bool otherDeviceDone = false;
};

TEST_F(CreditServiceConcurrency, BalanceWrittenElsewhereMeanwhileIsNotOverwritten)
{
    struct Case {
        const char* name;
        std::function<QCoro::Task<bool>()> operation;
        qint64 change;
        QString type;
    };
    CreditService& s = service();
    s.bannerCost = 30;
    const Case cases[] = {
        {"a deduction", [&] { return s.deductForBanner("nano-banana-pro"); }, -30, "banner"},
        {"a plan purchase", [&] { return s.purchaseMonthlyPlan("plan_3000"); }, 3000, "plan_purchase"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        putCredits(1000);
        clearHistory();
        published.clear();
        otherDeviceWritesDuringTheNextCommit(900); // the other device charged 100
        EXPECT_TRUE(runTask(c.operation()));
        awaitOtherDevice();
        flush();
        EXPECT_EQ(storedCredits(), 900 + c.change);
        const QList<QVariantMap> entries = history();
        ASSERT_EQ(entries.size(), 1);
        EXPECT_EQ(entries[0].value("type"), QVariant(c.type));
        EXPECT_EQ(entries[0].value("amount"), QVariant(qlonglong(c.change)));
        EXPECT_EQ(published, std::vector<int>{int(900 + c.change)});
        session.sandbox().clearFaults();
    }
}

} // namespace
} // namespace velantis::test
