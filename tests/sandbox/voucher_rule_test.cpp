// A signed-in user may write a voucher only to count one use: usedCount becomes the stored count plus
// one, and nothing else changes.
#include <gtest/gtest.h>

#include "sandbox_http_test.h"
#include "tools/sandbox/document_service.h"
#include "tools/sandbox/sandbox.h"

namespace velantis::sandbox {
namespace {

using test::integerValue;
using test::stringValue;

class VoucherRule : public test::SandboxHttpTest {};

TEST_F(VoucherRule, AUserMayOnlyCountOneUse)
{
    const QString token = http->signUp("user@example.org", "secret-1").idToken;
    DocumentService& documents = *sandbox->service<DocumentService>();

    const struct {
        const char* name;
        std::optional<qint64> stored; // none: the voucher has no usedCount yet
        QString mask;
        QJsonObject written;
        int status;
    } cases[] = {
        {"one more use", 3, "usedCount", {{"usedCount", integerValue(4)}}, 200},
        {"the first use", std::nullopt, "usedCount", {{"usedCount", integerValue(1)}}, 200},
        {"unchanged", 3, "usedCount", {{"usedCount", integerValue(3)}}, 200},
        {"two uses at once", 3, "usedCount", {{"usedCount", integerValue(5)}}, 403},
        {"counted back", 3, "usedCount", {{"usedCount", integerValue(2)}}, 403},
        {"reset to zero", 3, "usedCount", {{"usedCount", integerValue(0)}}, 403},
        {"a huge count", 3, "usedCount", {{"usedCount", integerValue(1'000'000)}}, 403},
        {"first use as two", std::nullopt, "usedCount", {{"usedCount", integerValue(2)}}, 403},
        {"as a double", 3, "usedCount", {{"usedCount", QJsonObject{{"doubleValue", 4.0}}}}, 403},
        {"as text", 3, "usedCount", {{"usedCount", stringValue("4")}}, 403},
        {"removed", 3, "usedCount", {}, 403},
        {"with another field",
         3,
         "usedCount&updateMask.fieldPaths=discountCredits",
         {{"usedCount", integerValue(4)}, {"discountCredits", integerValue(9999)}},
         403},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QJsonObject voucher{{"code", stringValue("SUMMER")}, {"discountCredits", integerValue(50)}};
        if (c.stored)
            voucher.insert("usedCount", integerValue(*c.stored));
        ASSERT_TRUE(documents.setDocument("vouchers/v1", voucher));
        const test::HttpResult result = http->documents(
            "PATCH", "/vouchers/v1?updateMask.fieldPaths=" + c.mask, token, {{"fields", c.written}});
        EXPECT_EQ(result.status, c.status) << result.body.toStdString();
        if (c.status != 200) {
            EXPECT_EQ(documents.document("vouchers/v1"), voucher);
        }
    }
}

} // namespace
} // namespace velantis::sandbox
