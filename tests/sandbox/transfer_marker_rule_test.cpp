// Who may mark a bank transfer as spent, and who may read the mark, by REST with a user's own token.
// A marker is created by its buyer only, together with the purchase that sets the plan it names, and
// is read by its buyer only. That narrows the hole without closing it: a user may write her own
// account, so she can still reserve a coming transfer id under her own uid (the known limit).
#include <gtest/gtest.h>

#include "sandbox_http_test.h"
#include "tools/sandbox/document_service.h"
#include "tools/sandbox/sandbox.h"

namespace velantis::sandbox {
namespace {

using test::integerValue;
using test::stringValue;

const QString kPrefix = QStringLiteral("projects/demo-velantis/databases/(default)/documents/");

class TransferMarkerRule : public test::SandboxHttpTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(SandboxHttpTest::SetUp());
        documents = sandbox->service<DocumentService>();
        me = http->signUp("buyer@example.org", "secret-1");
        them = http->signUp("other@example.org", "secret-1");
    }

    static QJsonObject update(const QString& path, const QJsonObject& fields, const QStringList& mask = {})
    {
        QJsonObject write{{"update", QJsonObject{{"name", kPrefix + path}, {"fields", fields}}}};
        if (!mask.isEmpty())
            write.insert("updateMask", QJsonObject{{"fieldPaths", QJsonArray::fromStringList(mask)}});
        return write;
    }
    static QJsonObject marker(const QString& uid, const QJsonObject& plan)
    {
        return {{"uid", stringValue(uid)}, {"plan", plan}};
    }
    // The purchase as the program commits it: the account's credits and plan, and the marker.
    static QJsonObject purchase(const QString& uid, const QString& plan, qint64 credits)
    {
        return update(QStringLiteral("users/") + uid,
                      {{"credits", integerValue(credits)}, {"membershipPlan", stringValue(plan)}},
                      {"credits", "membershipPlan"});
    }
    test::HttpResult commit(const QJsonArray& writes, const QString& token)
    {
        return http->documents("POST", ":commit", token, {{"writes", writes}});
    }
    QString account() const { return QStringLiteral("users/") + me.uid; }

    DocumentService* documents = nullptr;
    test::Session me;
    test::Session them;
};

TEST_F(TransferMarkerRule, AMarkerIsCreatedOnlyByItsBuyerWithThePurchaseOfItsPlan)
{
    const QString path = QStringLiteral("bank_transactions/92704");
    const QJsonObject plan = stringValue("plan_5000");
    const struct {
        const char* name;
        QJsonObject stored; // the account before the commit
        QJsonArray writes;
        int status;
    } cases[] = {
        {"with the plan's commit",
         {{"credits", integerValue(50)}},
         {purchase(me.uid, "plan_5000", 5449), update(path, marker(me.uid, plan))},
         200},
        {"the first purchase of a new account",
         {},
         {purchase(me.uid, "plan_5000", 5399), update(path, marker(me.uid, plan))},
         200},
        {"naming another uid",
         {{"credits", integerValue(50)}},
         {purchase(me.uid, "plan_5000", 5449), update(path, marker(them.uid, plan))},
         403},
        {"without the plan's commit",
         {{"credits", integerValue(50)}},
         {update(path, marker(me.uid, plan))},
         403},
        {"with another plan's commit",
         {{"credits", integerValue(50)}},
         {purchase(me.uid, "plan_3000", 3050), update(path, marker(me.uid, plan))},
         403},
        {"the account written but not changed",
         {{"credits", integerValue(50)}, {"membershipPlan", plan}},
         {purchase(me.uid, "plan_5000", 50), update(path, marker(me.uid, plan))},
         403},
        {"the plan not text",
         {{"credits", integerValue(50)}},
         {purchase(me.uid, "5000", 5449), update(path, marker(me.uid, integerValue(5000)))},
         403},
        {"without uid",
         {{"credits", integerValue(50)}},
         {purchase(me.uid, "plan_5000", 5449), update(path, {{"plan", plan}})},
         403},
        {"another's account with their marker",
         {{"credits", integerValue(50)}},
         {purchase(them.uid, "plan_5000", 5449), update(path, marker(them.uid, plan))},
         403},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        documents->deleteDocument(path);
        documents->deleteDocument(QStringLiteral("users/") + them.uid);
        if (c.stored.isEmpty())
            documents->deleteDocument(account());
        else
            ASSERT_TRUE(documents->setDocument(account(), c.stored));
        const test::HttpResult result = commit(c.writes, me.idToken);
        EXPECT_EQ(result.status, c.status) << result.body.toStdString();
        if (c.status == 200) {
            EXPECT_EQ(documents->document(path), marker(me.uid, plan));
            EXPECT_EQ(documents->document(account())->value("membershipPlan").toObject(), plan);
        } else {
            EXPECT_FALSE(documents->document(path)) << "nothing of a refused commit is written";
            EXPECT_EQ(documents->document(account()).value_or(QJsonObject()), c.stored);
        }
    }

    // Once made, it stays: not made again, changed or removed, also with a purchase.
    ASSERT_TRUE(documents->setDocument(path, marker(me.uid, plan)));
    ASSERT_TRUE(documents->setDocument(account(), {{"credits", integerValue(50)}}));
    EXPECT_EQ(
        commit({purchase(me.uid, "plan_5000", 5449), update(path, marker(me.uid, plan))}, me.idToken).status,
        403);
    EXPECT_EQ(http->documents("DELETE", "/" + path, me.idToken).status, 403);
    EXPECT_EQ(documents->document(path), marker(me.uid, plan));
}

TEST_F(TransferMarkerRule, OnlyItsBuyerReadsAMarker)
{
    ASSERT_TRUE(documents->setDocument("bank_transactions/1", marker(me.uid, stringValue("plan_5000"))));
    ASSERT_TRUE(documents->setDocument("bank_transactions/2", marker(them.uid, stringValue("plan_3000"))));
    const struct {
        const char* name;
        QString path;
        QString token;
        int status;
    } cases[] = {
        {"one's own", "bank_transactions/1", me.idToken, 200},
        {"another user's", "bank_transactions/2", me.idToken, 403},
        {"a missing one", "bank_transactions/3", me.idToken, 404},
        {"the other user's own", "bank_transactions/2", them.idToken, 200},
        {"signed out", "bank_transactions/1", QString(), 403},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const test::HttpResult result = http->documents("GET", "/" + c.path, c.token);
        EXPECT_EQ(result.status, c.status) << result.body.toStdString();
        if (c.status == 403) {
            EXPECT_EQ(result.errorStatus(), "PERMISSION_DENIED");
        }
    }
    // Inside a transaction, as the purchase reads it.
    const QString transaction =
        http->documents("POST", ":beginTransaction", me.idToken, {}).json().value("transaction").toString();
    const QString read =
        QStringLiteral("?transaction=") + QString::fromLatin1(QUrl::toPercentEncoding(transaction));
    EXPECT_EQ(http->documents("GET", "/bank_transactions/2" + read, me.idToken).status, 403);
    EXPECT_EQ(http->documents("GET", "/bank_transactions/3" + read, me.idToken).status, 404);
}

// The known limit: transfer ids are sequential, and a user may write her own account, so she can
// still take a coming id under her own uid without paying. The transfer's real buyer then cannot
// read the marker, and his page says the transfer was used for another account. Only a server that
// confirms transfers closes this.
TEST_F(TransferMarkerRule, KnownLimitAUserReservesAComingIdUnderHerOwnUid)
{
    ASSERT_TRUE(documents->setDocument(account(), {{"credits", integerValue(50)}}));
    const QString coming = QStringLiteral("bank_transactions/92705");
    const test::HttpResult reserved = commit(
        {purchase(me.uid, "plan_3000", 50 + 1), update(coming, marker(me.uid, stringValue("plan_3000")))},
        me.idToken);
    EXPECT_EQ(reserved.status, 200) << reserved.body.toStdString();
    EXPECT_EQ(documents->document(coming), marker(me.uid, stringValue("plan_3000")));
    EXPECT_EQ(http->documents("GET", "/" + coming, them.idToken).status, 403);
}

} // namespace
} // namespace velantis::sandbox
