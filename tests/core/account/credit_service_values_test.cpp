// CreditService with the values other writers may leave in the account document: a balance stored
// as a real number.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "credit_service_fixture.h"
#include "platform/app_exception.h"
#include "support/run_task.h"

namespace velantis::test {
namespace {

TEST_F(CreditServiceTest, BalanceStoredAsARealNumber)
{
    struct Case {
        const char* name;
        const char* credits;        // the typed value of credits
        std::optional<int> balance; // none: malformed, the read and the charge throw
    };
    const Case cases[] = {
        {"whole real", R"({"doubleValue":150.0})", 150},
        {"whole real zero", R"({"doubleValue":0.0})", 0},
        {"fractional real", R"({"doubleValue":150.5})", std::nullopt},
        {"whole real beyond the balance range", R"({"doubleValue":1e12})", std::nullopt},
    };
    service().bannerCost = 30;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString account = QStringLiteral(R"({"credits":%1})").arg(QLatin1String(c.credits));
        putUser(account);
        clearHistory();
        published.clear();
        if (!c.balance) {
            const std::optional<QJsonObject> before = session.document(session.userDoc());
            EXPECT_THROW(runTask(service().getCredits()), AppException);
            EXPECT_THROW(runTask(service().deductForBanner("nano-banana-pro")), AppException);
            EXPECT_EQ(session.document(session.userDoc()), before);
            EXPECT_TRUE(history().isEmpty());
            continue;
        }
        EXPECT_EQ(runTask(service().getCredits()), *c.balance);
        const bool covered = *c.balance >= 30;
        EXPECT_EQ(runTask(service().deductForBanner("nano-banana-pro")), covered);
        flush();
        if (covered) {
            EXPECT_EQ(userFields().value("credits"), QVariant(qlonglong(*c.balance - 30)))
                << "written back as an integer";
            EXPECT_EQ(history().size(), 1);
            EXPECT_EQ(published, std::vector<int>{*c.balance - 30});
        } else {
            EXPECT_TRUE(history().isEmpty());
        }
    }
}

} // namespace
} // namespace velantis::test
