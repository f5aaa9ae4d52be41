// FirestoreService against the sandbox's document database: values, merge writes, queries and the
// failures the access rules and faults produce.
#include <QJsonDocument>
#include <QTest>
#include <QTimeZone>

#include <gtest/gtest.h>

#include "core/account/firestore_service.h"
#include "platform/auth_client.h"
#include "platform/memory_secret_store.h"
#include "platform/typed_value_codec.h"
#include "support/debug_console.h"
#include "support/json_values.h"
#include "support/run_task.h"
#include "support/sandbox_fixture.h"
#include "support/variant_match.h"
#include "tools/sandbox/document_service.h"
#include "tools/sandbox/identity_service.h"

namespace velantis {
namespace {

using test::jsonObject;
using test::printed;
using test::runTask;
using test::sameVariant;
using test::utc;

// Runs the service against the sandbox's document and identity services with two accounts, signed
// in as the first, so the access rules can refuse the second account's data.
class FirestoreServiceSandbox : public test::SandboxFixture {
protected:
    void SetUp() override
    {
        // Stops SetUp early if the sandbox failed to start.
        ASSERT_NO_FATAL_FAILURE(SandboxFixture::SetUp());
        documents = sandbox->service<sandbox::DocumentService>();
        identity = sandbox->service<sandbox::IdentityService>();
        uid = identity->createUser("ada@example.org", "secret1");
        other = identity->createUser("bo@example.org", "secret1");
        ASSERT_FALSE(uid.isEmpty());
        // A real token from the sandbox, so requests pass the access rules as the first user.
        signIn(QString::fromLatin1(identity->issueIdToken(uid)));
    }

    static FirestoreService& service() { return FirestoreService::instance(); }
    // Same provider pattern as the scripted tests; std::nullopt means signed out.
    static void signIn(std::optional<QString> token)
    {
        service().setTokenProvider(
            [token](std::optional<QString>) -> QCoro::Task<std::optional<QString>> { co_return token; });
    }
    QString userDoc() const { return "users/" + uid; }
    // Writes raw wire-format fields straight into the sandbox, bypassing the service and the
    // access rules, to set up stored state.
    void put(const QString& path, const char* fields)
    {
        QString error;
        ASSERT_TRUE(documents->setDocument(path, jsonObject(fields), &error)) << error.toStdString();
    }

    // Owned by the sandbox; set in SetUp.
    sandbox::DocumentService* documents = nullptr;
    sandbox::IdentityService* identity = nullptr;
    QString uid;
    QString other;
    test::DebugConsole console;
};

TEST_F(FirestoreServiceSandbox, ValuesKeepTheirKindThroughTheDatabase)
{
    // The +7 h offset at 07:00 must read back in UTC at hour 0.
    const QDateTime atPlus7(QDate(2026, 3, 4), QTime(7, 0, 0, 250), QTimeZone(7 * 3600));
    const QVariantMap written{
        {"none", TypedValueCodec::none()},
        {"flag", false},
        {"credits", qlonglong(-9007199254740993LL)},
        {"small", 42},
        {"whole", 30.0},
        {"ratio", 0.125},
        {"text", QStringLiteral("Xu chào mừng")},
        {"isoText", QStringLiteral("2026-03-04T17:02:11.006Z")},
        {"when", atPlus7},
        // The database refuses a list directly inside a list; through a map it may nest.
        {"nested", QVariantList{QVariantMap{{"a", QVariantList{1, QVariantMap{{"deep", QVariantList{true}}}}},
                                            {"b", TypedValueCodec::none()}},
                                QStringLiteral("x"), 2.5}},
        {"map", QVariantMap{{"inner", QVariantMap{{"k", true}}}, {"empty", QVariantMap{}}}},
    };
    // On failure, the printed service lines explain why the write failed.
    ASSERT_TRUE(runTask(service().setDocument(userDoc(), written)))
        << console.lines().join('\n').toStdString();
    const std::optional<QVariantMap> read = runTask(service().getDocument(userDoc()));
    ASSERT_TRUE(read.has_value());

    // Integers read back as qlonglong, and a whole double such as 30.0 reads back as the integer
    // 30; the fractional ratio stays a double.
    const QVariantMap expected{
        {"none", TypedValueCodec::none()},
        {"flag", false},
        {"credits", qlonglong(-9007199254740993LL)},
        {"small", qlonglong(42)},
        {"whole", qlonglong(30)},
        {"ratio", 0.125},
        {"text", QStringLiteral("Xu chào mừng")},
        {"isoText", QStringLiteral("2026-03-04T17:02:11.006Z")},
        {"when", utc(2026, 3, 4, 0, 0, 0, 250)},
        {"nested", QVariantList{QVariantMap{{"a", QVariantList{qlonglong(1),
                                                               QVariantMap{{"deep", QVariantList{true}}}}},
                                            {"b", TypedValueCodec::none()}},
                                QStringLiteral("x"), 2.5}},
        {"map", QVariantMap{{"inner", QVariantMap{{"k", true}}}, {"empty", QVariantMap{}}}},
    };
    // Per-key checks name the key that differs, and the size check afterwards catches extra keys.
    for (auto it = expected.begin(); it != expected.end(); ++it) {
        EXPECT_TRUE(read->contains(it.key())) << it.key().toStdString();
        EXPECT_TRUE(sameVariant(read->value(it.key()), it.value()))
            << it.key().toStdString() << ": got " << printed(read->value(it.key())) << ", want "
            << printed(it.value());
    }
    EXPECT_EQ(read->size(), expected.size());
}

TEST_F(FirestoreServiceSandbox, StoredWireFormsDecodeAsDocumented)
{
    // Wire forms the service never writes itself: a microsecond timestamp, a timestamp with no
    // fraction, and a whole doubleValue.
    put(userDoc(), R"({"credits":{"integerValue":"1200"},
                       "micro":{"timestampValue":"2026-03-04T17:02:11.123456Z"},
                       "plain":{"timestampValue":"2026-03-04T17:02:11Z"},
                       "whole":{"doubleValue":5}})");
    const std::optional<QVariantMap> read = runTask(service().getDocument(userDoc()));
    ASSERT_TRUE(read.has_value());
    EXPECT_TRUE(sameVariant(read->value("credits"), qlonglong(1200)));
    // The microseconds are cut to milliseconds: .123456 becomes 123 ms.
    EXPECT_TRUE(sameVariant(read->value("micro"), utc(2026, 3, 4, 17, 2, 11, 123)))
        << printed(read->value("micro"));
    EXPECT_TRUE(sameVariant(read->value("plain"), utc(2026, 3, 4, 17, 2, 11, 0)));
    // A whole doubleValue reads as an integer, matching the round-trip test.
    EXPECT_TRUE(sameVariant(read->value("whole"), qlonglong(5)));
}

// Fields the merge does not name keep their stored values; a named nested map replaces the stored
// one whole.
TEST_F(FirestoreServiceSandbox, MergeWriteChangesOnlyTheNamedFields)
{
    put(userDoc(), R"({"credits":{"integerValue":"10"},"initialized":{"booleanValue":true},
                       "profile":{"mapValue":{"fields":{"x":{"integerValue":"1"},
                                                        "y":{"integerValue":"2"}}}}})");
    ASSERT_TRUE(
        runTask(service().setDocument(userDoc(), {{"credits", 7}, {"profile", QVariantMap{{"x", 9}}}})));
    const std::optional<QVariantMap> read = runTask(service().getDocument(userDoc()));
    ASSERT_TRUE(read.has_value());
    const QVariantMap expected{
        {"credits", qlonglong(7)},
        {"initialized", true},
        {"profile", QVariantMap{{"x", qlonglong(9)}}}}; // a nested map is replaced whole
    EXPECT_TRUE(sameVariant(*read, expected)) << printed(*read);

    // A merge write creates a missing document.
    ASSERT_TRUE(runTask(service().setDocument(userDoc() + "/used_vouchers/v1", {{"code", "SALE10"}})));
    EXPECT_TRUE(documents->document(userDoc() + "/used_vouchers/v1").has_value());
}

TEST_F(FirestoreServiceSandbox, ListsNewestFirstUnderTheirParent)
{
    // Added out of order, so the result's order has to come from createdAt.
    const QList<int> days{3, 9, 1, 7, 5};
    for (int day : days) {
        const QVariantMap entry{{"amount", day}, {"createdAt", utc(2026, 2, day, 12, 0, 0, 0)}};
        ASSERT_TRUE(runTask(service().addDocument(userDoc() + "/transactions", entry)));
    }
    // The other user's entry has a later createdAt; it would come first if the list were not
    // scoped to this user's collection.
    put("users/" + other + "/transactions/t1", R"({"amount":{"integerValue":"100"},
                                                   "createdAt":{"timestampValue":"2026-02-28T00:00:00Z"}})");
    // With a limit of 3 and days 3, 9, 1, 7 and 5, the newest three are 9, 7 and 5.
    const QList<QVariantMap> newest = runTask(service().listDocuments(userDoc() + "/transactions", 3));
    ASSERT_EQ(newest.size(), 3);
    EXPECT_EQ(newest[0].value("amount"), QVariant(qlonglong(9)));
    EXPECT_EQ(newest[1].value("amount"), QVariant(qlonglong(7)));
    EXPECT_EQ(newest[2].value("amount"), QVariant(qlonglong(5)));
    // Listed documents carry no id field.
    EXPECT_FALSE(newest[0].contains("id"));

    put("notifications/n1",
        R"({"title":{"stringValue":"old"},"createdAt":{"timestampValue":"2026-01-01T00:00:00Z"}})");
    put("notifications/n2",
        R"({"title":{"stringValue":"new"},"createdAt":{"timestampValue":"2026-01-02T00:00:00Z"}})");
    // A top-level collection is also listed newest first.
    const QList<QVariantMap> notifications = runTask(service().listDocuments("notifications", 30));
    ASSERT_EQ(notifications.size(), 2);
    EXPECT_EQ(notifications[0].value("title"), QVariant(QStringLiteral("new")));
    EXPECT_TRUE(console.lines().isEmpty()) << console.lines().join('\n').toStdString();
}

// Voucher codes are matched exactly, and each result starts from the document id, then its fields.
TEST_F(FirestoreServiceSandbox, VoucherLookUpGivesTheIdThenTheFields)
{
    put("vouchers/v1", R"({"code":{"stringValue":"SALE10"},"discountCredits":{"integerValue":"100"}})");
    put("vouchers/v2", R"({"code":{"stringValue":"OTHER"}})");
    put("vouchers/v3", R"({"code":{"stringValue":"OWNID"},"id":{"stringValue":"custom"}})");

    const QList<QVariantMap> sale = runTask(service().queryByField("SALE10"));
    ASSERT_EQ(sale.size(), 1);
    // The id comes from the document name, together with all of the stored fields.
    EXPECT_TRUE(sameVariant(sale[0], QVariantMap{{"id", QStringLiteral("v1")},
                                                 {"code", QStringLiteral("SALE10")},
                                                 {"discountCredits", qlonglong(100)}}))
        << printed(sale[0]);
    const QList<QVariantMap> own = runTask(service().queryByField("OWNID"));
    ASSERT_EQ(own.size(), 1);
    // A stored "id" field is used in place of the document name.
    EXPECT_EQ(own[0].value("id"), QVariant(QStringLiteral("custom")));
    EXPECT_TRUE(runTask(service().queryByField("sale10")).isEmpty()) << "the code is compared as given";
    EXPECT_TRUE(console.lines().isEmpty());
}

TEST_F(FirestoreServiceSandbox, FailuresGiveTheFailureValueAndTheirLine)
{
    // Missing document: silent.
    EXPECT_FALSE(runTask(service().getDocument("config/app_version")).has_value());
    EXPECT_TRUE(console.lines().isEmpty());

    // The access rules refuse another user's account and writes to the configuration.
    EXPECT_FALSE(runTask(service().getDocument("users/" + other)).has_value());
    EXPECT_FALSE(runTask(service().setDocument("config/plans", {{"plans", QVariantList{}}})));
    EXPECT_FALSE(runTask(service().addDocument("notifications", {{"title", "x"}})));
    EXPECT_TRUE(runTask(service().listDocuments("users/" + other + "/transactions", 20)).isEmpty());
    const QStringList denied = console.lines();
    ASSERT_EQ(denied.size(), 4) << denied.join('\n').toStdString();
    const char* prefixes[] = {"Firestore GET error: 403 ", "Firestore SET error: 403 ",
                              "Firestore ADD error: 403 ", "Firestore LIST error: 403 "};
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(denied[i].startsWith(prefixes[i])) << denied[i].toStdString();
        EXPECT_TRUE(denied[i].contains("PERMISSION_DENIED")) << denied[i].toStdString();
    }

    // A token the database does not accept.
    console.clear();
    // A token the database rejects gives a 401.
    signIn(QStringLiteral("not-a-token"));
    EXPECT_TRUE(runTask(service().queryByField("SALE10")).isEmpty());
    ASSERT_EQ(console.lines().size(), 1);
    EXPECT_TRUE(console.lines()[0].startsWith("Firestore QUERY error: 401 "))
        << console.lines()[0].toStdString();

    // Signed out: nothing is sent, so even a faulty peer prints nothing.
    console.clear();
    signIn(std::nullopt);
    // While signed out, nothing is sent, so this fault is still in place for the next call.
    sandbox->injectFault("/v1/", sandbox::Fault{500, "boom", 0, false, 0});
    EXPECT_FALSE(runTask(service().getDocument(userDoc())).has_value());
    EXPECT_TRUE(console.lines().isEmpty());

    // A server fault and a peer that does not answer within the time-out.
    signIn(QString::fromLatin1(identity->issueIdToken(uid)));
    // The fault reaches this list now that a token is present again.
    EXPECT_TRUE(runTask(service().listDocuments(userDoc() + "/transactions", 20)).isEmpty());
    ASSERT_EQ(console.lines().size(), 1);
    EXPECT_EQ(console.lines()[0], "Firestore LIST error: 500 boom");
    sandbox->clearFaults();

    console.clear();
    // Short time-outs, so the delayed answer below counts as no answer.
    service().setTimeoutsForTest({std::chrono::milliseconds(100), std::chrono::milliseconds(100)});
    // Makes the peer answer only after the 100 ms time-out.
    sandbox->injectFault("/v1/", sandbox::Fault{0, {}, 400, false, 1});
    EXPECT_FALSE(runTask(service().getDocument(userDoc())).has_value());
    ASSERT_EQ(console.lines().size(), 1);
    EXPECT_TRUE(console.lines()[0].startsWith("Firestore GET error: ")) << console.lines()[0].toStdString();
    // The late answer must not be reported as a success.
    EXPECT_FALSE(console.lines()[0].contains(" 200 "));
    // Waits for the late answer to finish before the sandbox is torn down.
    QTest::qWait(600); // the late answer ends before the sandbox goes
}

// readDocument separates three outcomes: found (ok with fields), missing (ok without fields) and
// failed (not ok).
TEST_F(FirestoreServiceSandbox, ReadTellsAMissingDocumentFromAFailedRead)
{
    put(userDoc(), R"({"credits":{"integerValue":"5"}})");
    const FirestoreService::DocumentRead found = runTask(service().readDocument(userDoc()));
    EXPECT_TRUE(found.ok);
    EXPECT_EQ(found.fields, (QVariantMap{{"credits", qlonglong(5)}}));

    const FirestoreService::DocumentRead missing = runTask(service().readDocument("config/app_version"));
    // A missing document counts as ok, with no fields and no line printed.
    EXPECT_TRUE(missing.ok);
    EXPECT_FALSE(missing.fields.has_value());
    EXPECT_TRUE(console.lines().isEmpty());

    sandbox->injectFault("/v1/", sandbox::Fault{500, "boom", 0, false, 1});
    const FirestoreService::DocumentRead failed = runTask(service().readDocument(userDoc()));
    EXPECT_FALSE(failed.ok);
    EXPECT_FALSE(failed.fields.has_value());
    EXPECT_EQ(console.lines(), QStringList{"Firestore GET error: 500 boom"});
}

// createDocument writes only where no document exists; deleting succeeds even when the document is
// already gone.
TEST_F(FirestoreServiceSandbox, CreateWritesOnlyWhereNothingIsAndDeleteRemoves)
{
    using Result = FirestoreService::CreateResult;
    // Below the user's own document, where deleting is allowed (unlike voucher markers).
    const QString document = userDoc() + "/notes/n1";
    EXPECT_EQ(runTask(service().createDocument(document, {{"code", "SALE10"}})), Result::Created);
    // The second create finds a document and must leave the first writer's data as it was.
    EXPECT_EQ(runTask(service().createDocument(document, {{"code", "OTHER"}})), Result::AlreadyExists);
    EXPECT_EQ(
        documents->document(document).value_or(QJsonObject()).value("code").toObject().value("stringValue"),
        "SALE10")
        << "the first writer's document stays";
    EXPECT_TRUE(console.lines().isEmpty()) << "an existing document is an answer, not a failure";

    // The access rules refuse a create under another user, which prints a CREATE line.
    EXPECT_EQ(runTask(service().createDocument("users/" + other + "/notes/n1", {{"code", "X"}})),
              Result::Failed);
    ASSERT_EQ(console.lines().size(), 1);
    EXPECT_TRUE(console.lines()[0].startsWith("Firestore CREATE error: 403 "))
        << console.lines()[0].toStdString();

    EXPECT_TRUE(runTask(service().deleteDocument(document)));
    EXPECT_FALSE(documents->document(document).has_value());
    // Deleting twice still succeeds, and the same id can then be created again.
    EXPECT_TRUE(runTask(service().deleteDocument(document))) << "a missing document is already gone";
    EXPECT_EQ(runTask(service().createDocument(document, {{"code", "AGAIN"}})), Result::Created);

    console.clear();
    sandbox->injectFault("/v1/", sandbox::Fault{500, "boom", 0, false, 1});
    EXPECT_FALSE(runTask(service().deleteDocument(document)));
    EXPECT_EQ(console.lines(), QStringList{"Firestore DELETE error: 500 boom"});
}

// After reset, with no provider from the test, the service uses the token of whoever is signed in
// through AuthClient.
TEST_F(FirestoreServiceSandbox, DefaultTokenIsTheSignedInUsersOwn)
{
    MemorySecretStore store;
    // A memory secret store for AuthClient's session; it is cleared again at the end.
    SecretStore::setInstance(&store);
    AuthClient& auth = AuthClient::instance();
    auth.resetForTest();
    AuthClient::Config config;
    config.apiKey = QStringLiteral("test-key");
    config.emulatorHost = sandbox->hostPort();
    auth.configure(config);
    // The reset drops the fixture's token provider and base URL, so the base URL has to be set
    // again.
    service().resetForTest();
    service().setBaseUrlForTest(sandbox->origin() +
                                "/v1/projects/demo-velantis/databases/(default)/documents");
    put(userDoc(), R"({"credits":{"integerValue":"3"}})");

    runTask(auth.signInWithEmailAndPassword("ada@example.org", "secret1"));
    const std::optional<QVariantMap> read = runTask(service().getDocument(userDoc()));
    EXPECT_TRUE(read.has_value()) << console.lines().join('\n').toStdString();
    runTask(auth.signOut());
    // After signOut, no token is available, so the read fails without a request.
    EXPECT_FALSE(runTask(service().getDocument(userDoc())).has_value());
    EXPECT_TRUE(console.lines().isEmpty()) << "signed out, nothing is sent";

    // Only EXPECTs come before this, so the cleanup always runs.
    auth.resetForTest();
    SecretStore::setInstance(nullptr);
}

} // namespace
} // namespace velantis
