// A signed-in user may write a voucher only to count one use: usedCount becomes the stored count plus
// one, nothing else changes, a use is left, and the same commit creates the user's marker of that
// voucher, which did not exist before.
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "sandbox_http_test.h"
#include "tools/sandbox/document_service.h"
#include "tools/sandbox/sandbox.h"

namespace velantis::sandbox {
namespace {

using test::integerValue;
using test::stringValue;

// Full resource-name prefix that each commit write's name needs before the document path.
const QString kPrefix = QStringLiteral("projects/demo-velantis/databases/(default)/documents/");

// Holds the commit helpers; the http client and sandbox come from the base fixture.
class VoucherRule : public test::SandboxHttpTest {
protected:
    // Builds one commit write. With a mask, only the listed fields are sent as fieldPaths; an
    // empty mask adds no updateMask at all.
    static QJsonObject update(const QString& path, const QJsonObject& fields, const QStringList& mask = {})
    {
        QJsonObject write{{"update", QJsonObject{{"name", kPrefix + path}, {"fields", fields}}}};
        if (!mask.isEmpty())
            write.insert("updateMask", QJsonObject{{"fieldPaths", QJsonArray::fromStringList(mask)}});
        return write;
    }
    // A plain commit with no transaction field, so the rules judge only the writes and the user's
    // token.
    test::HttpResult commit(const QString& token, const QJsonArray& writes)
    {
        return http->documents("POST", ":commit", token, {{"writes", writes}});
    }
};

TEST_F(VoucherRule, AUseIsCountedOnlyWithTheUsersNewMarkerInTheSameCommit)
{
    const test::Session user = http->signUp("user@example.org", "secret-1");
    DocumentService& documents = *sandbox->service<DocumentService>();
    // The user's marker for voucher v1, under the user's own document.
    const QString marker = QStringLiteral("users/") + user.uid + QStringLiteral("/used_vouchers/v1");

    // Created adds the marker write to the same commit; None sends only the count; ExistedBefore
    // stores the marker before the commit; OfAnotherVoucher writes the marker of v2 instead.
    enum class Marker { Created, None, ExistedBefore, OfAnotherVoucher };
    // Worked limits: stored 2 with maxUses 3 may become 3; stored 2 with maxUses 2 may not.
    // maxUses 0 or null allows "unlimited" counting, while a text maxUses refuses every use.
    const struct {
        const char* name;
        std::optional<qint64> stored; // none: the voucher has no usedCount yet
        // Stored raw, so a case can give maxUses as an integer, a real, a null or text.
        std::optional<QJsonObject> maxUses;
        QStringList mask;
        // An empty object with the usedCount mask removes the field ("removed").
        QJsonObject written;
        Marker marker;
        int status;
        std::optional<double> storedReal = std::nullopt; // the stored usedCount as a real instead
    } cases[] = {
        {"one more use", 3, {}, {"usedCount"}, {{"usedCount", integerValue(4)}}, Marker::Created, 200},
        {"the first use",
         std::nullopt,
         {},
         {"usedCount"},
         {{"usedCount", integerValue(1)}},
         Marker::Created,
         200},
        {"unchanged", 3, {}, {"usedCount"}, {{"usedCount", integerValue(3)}}, Marker::None, 200},
        {"one more use without the marker",
         3,
         {},
         {"usedCount"},
         {{"usedCount", integerValue(4)}},
         Marker::None,
         403},
        {"one more use, the marker already there",
         3,
         {},
         {"usedCount"},
         {{"usedCount", integerValue(4)}},
         Marker::ExistedBefore,
         403},
        {"one more use with another voucher's marker",
         3,
         {},
         {"usedCount"},
         {{"usedCount", integerValue(4)}},
         Marker::OfAnotherVoucher,
         403},
        {"two uses at once", 3, {}, {"usedCount"}, {{"usedCount", integerValue(5)}}, Marker::Created, 403},
        {"counted back", 3, {}, {"usedCount"}, {{"usedCount", integerValue(2)}}, Marker::Created, 403},
        {"reset to zero", 3, {}, {"usedCount"}, {{"usedCount", integerValue(0)}}, Marker::Created, 403},
        {"a huge count",
         3,
         {},
         {"usedCount"},
         {{"usedCount", integerValue(1'000'000)}},
         Marker::Created,
         403},
        {"first use as two",
         std::nullopt,
         {},
         {"usedCount"},
         {{"usedCount", integerValue(2)}},
         Marker::Created,
         403},
        {"as a double",
         3,
         {},
         {"usedCount"},
         {{"usedCount", QJsonObject{{"doubleValue", 4.0}}}},
         Marker::Created,
         403},
        {"as text", 3, {}, {"usedCount"}, {{"usedCount", stringValue("4")}}, Marker::Created, 403},
        {"removed", 3, {}, {"usedCount"}, {}, Marker::Created, 403},
        {"with another field",
         3,
         {},
         {"usedCount", "discountCredits"},
         {{"usedCount", integerValue(4)}, {"discountCredits", integerValue(9999)}},
         Marker::Created,
         403},
        {"at maxUses",
         2,
         integerValue(2),
         {"usedCount"},
         {{"usedCount", integerValue(3)}},
         Marker::Created,
         403},
        {"a use left",
         2,
         integerValue(3),
         {"usedCount"},
         {{"usedCount", integerValue(3)}},
         Marker::Created,
         200},
        {"unlimited",
         7,
         integerValue(0),
         {"usedCount"},
         {{"usedCount", integerValue(8)}},
         Marker::Created,
         200},
        {"null maxUses",
         4,
         QJsonObject{{"nullValue", QJsonValue()}},
         {"usedCount"},
         {{"usedCount", integerValue(5)}},
         Marker::Created,
         200},
        {"text maxUses",
         4,
         stringValue("9"),
         {"usedCount"},
         {{"usedCount", integerValue(5)}},
         Marker::Created,
         403},
        // Stored counts are whole numbers, also when another writer stored them as reals.
        {"3.0 of 5.0 uses",
         std::nullopt,
         QJsonObject{{"doubleValue", 5.0}},
         {"usedCount"},
         {{"usedCount", integerValue(4)}},
         Marker::Created,
         200,
         3.0},
        {"5.0 of 5.0 uses",
         std::nullopt,
         QJsonObject{{"doubleValue", 5.0}},
         {"usedCount"},
         {{"usedCount", integerValue(6)}},
         Marker::Created,
         403,
         5.0},
        {"3.5 uses",
         std::nullopt,
         {},
         {"usedCount"},
         {{"usedCount", integerValue(4)}},
         Marker::Created,
         403,
         3.5},
        {"5.5 allowed",
         3,
         QJsonObject{{"doubleValue", 5.5}},
         {"usedCount"},
         {{"usedCount", integerValue(4)}},
         Marker::Created,
         403},
    };
    // Every case rebuilds the voucher and clears both markers, so no case sees what an earlier one
    // wrote.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QJsonObject voucher{{"code", stringValue("SUMMER")}, {"discountCredits", integerValue(50)}};
        if (c.stored)
            voucher.insert("usedCount", integerValue(*c.stored));
        // The real cases leave stored empty, so usedCount is stored only as a double.
        if (c.storedReal)
            voucher.insert("usedCount", QJsonObject{{"doubleValue", *c.storedReal}});
        if (c.maxUses)
            voucher.insert("maxUses", *c.maxUses);
        // Written through the service directly, past the rules, to set up the state under test.
        ASSERT_TRUE(documents.setDocument("vouchers/v1", voucher));
        // Cleared so that "the marker did not exist before" holds unless the case stores it.
        documents.deleteDocument(marker);
        documents.deleteDocument(QStringLiteral("users/") + user.uid + QStringLiteral("/used_vouchers/v2"));
        QJsonArray writes{update("vouchers/v1", c.written, c.mask)};
        if (c.marker == Marker::Created)
            writes.append(update(marker, {{"code", stringValue("SUMMER")}}));
        if (c.marker == Marker::OfAnotherVoucher)
            writes.append(update(QStringLiteral("users/") + user.uid + QStringLiteral("/used_vouchers/v2"),
                                 {{"code", stringValue("SUMMER")}}));
        // The marker is put in place beforehand, and the commit carries no marker write, so it
        // cannot count as newly created.
        if (c.marker == Marker::ExistedBefore) {
            ASSERT_TRUE(documents.setDocument(marker, {{"code", stringValue("SUMMER")}}));
        }

        const test::HttpResult result = commit(user.idToken, writes);
        EXPECT_EQ(result.status, c.status) << result.body.toStdString();
        // An accepted count is stored exactly as sent, including its integerValue type.
        if (c.status == 200 && c.written.contains("usedCount")) {
            EXPECT_EQ(documents.document("vouchers/v1")->value("usedCount"), c.written.value("usedCount"));
        }
        // A refused commit is all-or-nothing: the voucher stays as stored, and the marker exists
        // only if the case put it there.
        if (c.status != 200) {
            EXPECT_EQ(documents.document("vouchers/v1"), voucher);
            EXPECT_EQ(documents.document(marker).has_value(), c.marker == Marker::ExistedBefore)
                << "nothing of a refused commit is written";
        }
    }

    // A plain write of the count alone, without the transaction's marker, is refused: five of them
    // would otherwise spend a five-use voucher.
    ASSERT_TRUE(
        documents.setDocument("vouchers/v1", {{"usedCount", integerValue(0)}, {"maxUses", integerValue(5)}}));
    // Without a marker the PATCHes below cannot pass as part of a redemption.
    documents.deleteDocument(marker);
    // Only count 1 is the stored 0 plus one; every PATCH is refused, so the stored count never
    // moves and the later counts stay more than one above it.
    for (qint64 count = 1; count <= 5; ++count) {
        EXPECT_EQ(http->documents("PATCH", "/vouchers/v1?updateMask.fieldPaths=usedCount", user.idToken,
                                  {{"fields", QJsonObject{{"usedCount", integerValue(count)}}}})
                      .status,
                  403);
    }
    // After five refusals the count is still the integer 0.
    EXPECT_EQ(documents.document("vouchers/v1")->value("usedCount").toObject(), integerValue(0));
}

// Eight client processes, each a user of its own, redeem a five-use voucher at once, each as the
// program does (one transaction: voucher, marker, credits). Five win; the other three find no use
// left; nothing is counted twice or without its marker.
TEST_F(VoucherRule, EightProcessesRedeemingAFiveUseVoucherMakeFiveUsesAndFiveMarkers)
{
    DocumentService& documents = *sandbox->service<DocumentService>();
    // Five uses of 100 credits each, none spent yet.
    ASSERT_TRUE(documents.setDocument("vouchers/five", {{"code", stringValue("FIVE")},
                                                        {"discountCredits", integerValue(100)},
                                                        {"maxUses", integerValue(5)},
                                                        {"usedCount", integerValue(0)}}));
    constexpr int kClients = 8;
    std::vector<test::Session> users;
    // A separate account for each client, so each has its own token and marker.
    for (int i = 0; i < kClients; ++i)
        users.push_back(http->signUp(QStringLiteral("client%1@example.org").arg(i), "secret-1"));

    std::vector<std::unique_ptr<QProcess>> clients;
    for (const test::Session& user : users) {
        auto process = std::make_unique<QProcess>();
        // The redeemer's error lines show in the test output.
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // The arguments follow the redeemer's order: origin, token, uid, voucher id.
        process->start(QStringLiteral(VELANTIS_VOUCHER_REDEEMER),
                       {sandbox->origin(), user.idToken, user.uid, QStringLiteral("five")});
        clients.push_back(std::move(process));
    }
    for (const auto& process : clients)
        ASSERT_TRUE(process->waitForStarted(10000));
    // The sandbox answers on this thread: wait by turning its event loop.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return std::all_of(clients.begin(), clients.end(),
                               [](const auto& process) { return process->state() == QProcess::NotRunning; });
        },
        120000));

    int redeemed = 0;
    int noneLeft = 0;
    int markers = 0;
    for (int i = 0; i < kClients; ++i) {
        SCOPED_TRACE(i);
        // An abnormal end leaves no exit code to judge, so the rest is skipped.
        ASSERT_EQ(clients[i]->exitStatus(), QProcess::NormalExit);
        const int code = clients[i]->exitCode();
        // 0 is redeemed and 3 is no use left; anything else (already redeemed, another error,
        // still losing) fails.
        EXPECT_TRUE(code == 0 || code == 3) << "exit code " << code;
        redeemed += code == 0 ? 1 : 0;
        noneLeft += code == 3 ? 1 : 0;
        const bool marked =
            documents
                .document(QStringLiteral("users/") + users[i].uid + QStringLiteral("/used_vouchers/five"))
                .has_value();
        // Exactly the winners have markers.
        EXPECT_EQ(marked, code == 0);
        markers += marked ? 1 : 0;
        const std::optional<QJsonObject> account =
            documents.document(QStringLiteral("users/") + users[i].uid);
        // Winners hold exactly the voucher's 100 credits; losers have no account or a different
        // value.
        EXPECT_EQ(account && account->value("credits").toObject() == integerValue(100), code == 0);
    }
    EXPECT_EQ(redeemed, 5);
    EXPECT_EQ(noneLeft, 3);
    EXPECT_EQ(markers, 5);
    // 5 stored uses match five winners, so no use was counted twice.
    EXPECT_EQ(documents.document("vouchers/five")->value("usedCount").toObject(), integerValue(5));
}

} // namespace
} // namespace velantis::sandbox
