// CreditService against writers outside this process: another device of the same user, or another
// user, changing the balance or using a voucher while an operation is under way.
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "credit_service_fixture.h"
#include "support/run_task.h"
#include "tools/sandbox/document_service.h"

namespace velantis::test {
namespace {

class CreditServiceConcurrency : public CreditServiceTest {
protected:
    // Another device writes while this process's next commit is held back: after this process has
    // read (its transaction then conflicts), or before it read at all; either way both must count.
    void otherDeviceWritesDuringTheNextCommit(std::function<void()> write)
    {
        otherDeviceDone = false;
        delayNextCommit(400);
        QTimer::singleShot(100, &session.sandbox(), [this, write] {
            write();
            otherDeviceDone = true;
        });
    }
    void putVoucher(qint64 maxUses, qint64 usedCount)
    {
        const QString fields =
            QStringLiteral(R"({"code":{"stringValue":"LAST"},"isActive":{"booleanValue":true},
            "discountCredits":{"integerValue":"100"},"maxUses":{"integerValue":"%1"},
            "usedCount":{"integerValue":"%2"}})")
                .arg(maxUses)
                .arg(usedCount);
        ASSERT_TRUE(session.put("vouchers/last", fields));
    }
    void putMarker(const QString& userDoc)
    {
        ASSERT_TRUE(session.put(userDoc + "/used_vouchers/last", R"({"code":{"stringValue":"LAST"}})"));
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
        otherDeviceWritesDuringTheNextCommit([this] { putCredits(900); }); // the other device charged 100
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

TEST_F(CreditServiceConcurrency, VoucherRedeemedElsewhereMeanwhileIsUsedOnce)
{
    struct Case {
        const char* name;
        qint64 maxUses;
        std::function<void()> elsewhere; // the other redemption, as it lands in the database
        QString result;
        qint64 credits; // this user's balance afterwards
        bool marked;    // this user's marker exists afterwards
    };
    const QString otherUser = QStringLiteral("users/someone-else");
    const Case cases[] = {
        {"another user takes the last use", 1,
         [&] {
             putVoucher(1, 1);
             putMarker(otherUser);
         },
         "Mã khuyến mãi đã hết lượt sử dụng", 50, false},
        {"the same user on another device", 0,
         [&] {
             putVoucher(0, 1);
             putMarker(session.userDoc());
             putCredits(150);
         },
         "Bạn đã sử dụng mã này rồi", 150, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        putCredits(50);
        putVoucher(c.maxUses, 0);
        session.documents().deleteDocument(session.userDoc() + "/used_vouchers/last");
        clearHistory();
        published.clear();
        otherDeviceWritesDuringTheNextCommit(c.elsewhere);
        EXPECT_EQ(runTask(service().redeemVoucher("last")), c.result);
        awaitOtherDevice();
        flush();
        EXPECT_EQ(session.fields("vouchers/last")->value("usedCount"), QVariant(qlonglong(1)));
        EXPECT_EQ(storedCredits(), c.credits);
        EXPECT_EQ(session.fields(session.userDoc() + "/used_vouchers/last").has_value(), c.marked);
        EXPECT_TRUE(history().isEmpty());
        EXPECT_TRUE(published.empty());
        // And again, now that nothing runs alongside: still refused.
        EXPECT_EQ(runTask(service().redeemVoucher("LAST")), c.result);
        EXPECT_EQ(storedCredits(), c.credits);
        session.sandbox().clearFaults();
    }
}

} // namespace
} // namespace velantis::test
