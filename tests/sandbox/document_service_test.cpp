/*
 * Drives the sandbox's document service over HTTP as a signed-up user, as a caller without a
 * token, and as "owner", which may read and write any document. Results are checked both in the
 * answers and directly through DocumentService. SetUp signs "me" up over HTTP to get a real ID
 * token and creates "them" directly in IdentityService, giving two users whose documents the
 * access rules tell apart. Small builders produce the JSON of structured queries, filters,
 * orderings and commit writes. The tests cover masked and full patches, preconditions, creation,
 * paging, queries, transactions, transforms, access rules and value checks.
 */
#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "sandbox_http_test.h"
#include "tools/sandbox/document_service.h"
#include "tools/sandbox/identity_service.h"
#include "tools/sandbox/sandbox.h"

namespace velantis::sandbox {
namespace {

using test::fieldsOf;
using test::HttpResult;
using test::integerValue;
using test::SandboxHttp;
using test::stringValue;
using test::timestampValue;

// The full resource-name prefix. Names in answers and in commit writes carry it.
const QString kPrefix = QStringLiteral("projects/demo-velantis/databases/(default)/documents/");

// Returns the document ids from a runQuery answer in answer order. Entries without a document,
// like the lone readTime entry of an empty result, are skipped, so no match gives an empty list.
QStringList ids(const QJsonArray& runQueryAnswer)
{
    QStringList out;
    for (const auto& entry : runQueryAnswer) {
        const QString name = entry.toObject().value("document").toObject().value("name").toString();
        if (!name.isEmpty())
            out.append(name.section(QLatin1Char('/'), -1));
    }
    return out;
}

// Adds "from" to the caller's query fields. It overrides any "from" given in extra.
QJsonObject query(const QString& collection, const QJsonObject& extra = {})
{
    QJsonObject structured = extra;
    structured.insert("from", QJsonArray{QJsonObject{{"collectionId", collection}}});
    return {{"structuredQuery", structured}};
}

QJsonObject fieldFilter(const QString& field, const QString& op, const QJsonObject& value)
{
    return {{"fieldFilter",
             QJsonObject{{"field", QJsonObject{{"fieldPath", field}}}, {"op", op}, {"value", value}}}};
}

// A one-element orderBy array, as the structured query expects.
QJsonArray orderBy(const QString& field, const QString& direction)
{
    return {QJsonObject{{"field", QJsonObject{{"fieldPath", field}}}, {"direction", direction}}};
}

class DocumentServiceTest : public test::SandboxHttpTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(SandboxHttpTest::SetUp());
        documents = sandbox->service<DocumentService>();
        identity = sandbox->service<IdentityService>();
        // Signing up over HTTP yields the token the requests use. "them" gets no token, because it
        // only needs to own documents.
        const test::Session signedUp = http->signUp("me@example.org", "secret1");
        me = signedUp.uid;
        token = signedUp.idToken;
        them = identity->createUser("them@example.org", "secret1");
        ASSERT_FALSE(me.isEmpty());
        ASSERT_FALSE(token.isEmpty());
    }

    // `as` is a user's token, "owner", or empty for no Authorization header.
    HttpResult get(const QString& path, const QString& as) { return http->documents("GET", "/" + path, as); }
    HttpResult patch(const QString& pathAndQuery, const QJsonObject& fields, const QString& as)
    {
        return http->documents("PATCH", "/" + pathAndQuery, as, {{"fields", fields}});
    }
    // `extra` carries updateMask or currentDocument beside the update. The update's name has to be
    // the full resource name.
    QJsonObject writeUpdate(const QString& path, const QJsonObject& fields, const QJsonObject& extra = {})
    {
        QJsonObject write = extra;
        write.insert("update", QJsonObject{{"name", kPrefix + path}, {"fields", fields}});
        return write;
    }
    // Commits as "me"; a transaction is attached only when one is given.
    HttpResult commit(const QJsonArray& writes, const QString& transaction = {})
    {
        QJsonObject body{{"writes", writes}};
        if (!transaction.isEmpty())
            body.insert("transaction", transaction);
        return http->documents("POST", ":commit", token, body);
    }
    // Returns the id of a new transaction, or an empty string when the answer has none.
    QString beginTransaction()
    {
        return http->documents("POST", ":beginTransaction", token, {}).json().value("transaction").toString();
    }
    // The path of the signed-up user's own document, which the access rules let that user read and
    // write.
    QString userDoc() const { return "users/" + me; }

    DocumentService* documents = nullptr;
    IdentityService* identity = nullptr;
    QString me;
    QString token;
    QString them;
};

TEST_F(DocumentServiceTest, PatchWithMaskChangesOnlyMaskedFieldsAndWithoutMaskReplaces)
{
    // setDocument writes directly, bypassing HTTP and the access rules.
    ASSERT_TRUE(
        documents->setDocument(userDoc(), {{"credits", integerValue(100)},
                                           {"initialized", QJsonObject{{"booleanValue", true}}},
                                           {"notifLastRead", stringValue("2026-01-01T00:00:00.000Z")}}));
    const HttpResult original = get(userDoc(), token);
    ASSERT_EQ(original.status, 200);
    // The answer names the document by its full resource name.
    EXPECT_EQ(original.json().value("name").toString(), kPrefix + userDoc());

    // credits changes, membershipPlan is created, notifLastRead is masked but absent: removed;
    // "initialized" is in the body but not in the mask: ignored.
    const HttpResult patched =
        patch(userDoc() + "?updateMask.fieldPaths=credits&updateMask.fieldPaths=membershipPlan"
                          "&updateMask.fieldPaths=notifLastRead",
              {{"credits", integerValue(70)},
               {"membershipPlan", stringValue("plan_5000")},
               {"initialized", QJsonObject{{"booleanValue", false}}}},
              token);
    ASSERT_EQ(patched.status, 200) << patched.body.toStdString();
    const QJsonObject expected{{"credits", integerValue(70)},
                               {"initialized", QJsonObject{{"booleanValue", true}}},
                               {"membershipPlan", stringValue("plan_5000")}};
    // initialized is kept, because it was not in the mask. notifLastRead is gone, because it was
    // masked but absent from the body.
    EXPECT_EQ(fieldsOf(patched), expected);
    EXPECT_EQ(fieldsOf(get(userDoc(), token)), expected);
    // The create time stays fixed. The update times are compared as strings.
    EXPECT_EQ(patched.json().value("createTime"), original.json().value("createTime"));
    EXPECT_GT(patched.json().value("updateTime").toString(), original.json().value("updateTime").toString());

    // A write that changes nothing keeps the update time.
    const HttpResult same =
        patch(userDoc() + "?updateMask.fieldPaths=credits", {{"credits", integerValue(70)}}, token);
    EXPECT_EQ(same.json().value("updateTime"), patched.json().value("updateTime"));

    // Without a mask the body replaces the document, so every other field disappears.
    const HttpResult replaced = patch(userDoc(), {{"credits", integerValue(1)}}, token);
    ASSERT_EQ(replaced.status, 200);
    EXPECT_EQ(fieldsOf(replaced), (QJsonObject{{"credits", integerValue(1)}}));
}

TEST_F(DocumentServiceTest, PatchCreatesAMissingDocumentAndNestedPathsWork)
{
    const QString path = userDoc() + "/workflows/w1";
    // The backtick-quoted segment, sent as %60, allows the hyphen in due-date. "other" is not
    // masked, so it is dropped.
    const HttpResult created = patch(
        path + "?updateMask.fieldPaths=meta.color&updateMask.fieldPaths=meta.%60due-date%60",
        {{"meta", QJsonObject{{"mapValue",
                               QJsonObject{{"fields", QJsonObject{{"color", stringValue("red")},
                                                                  {"due-date", stringValue("soon")},
                                                                  {"other", stringValue("ignored")}}}}}}}},
        token);
    ASSERT_EQ(created.status, 200) << created.body.toStdString();
    const QJsonObject meta =
        fieldsOf(created).value("meta").toObject().value("mapValue").toObject().value("fields").toObject();
    EXPECT_EQ(meta, (QJsonObject{{"color", stringValue("red")}, {"due-date", stringValue("soon")}}));

    // Unquoted, the hyphenated segment is an invalid path.
    const HttpResult badPath = patch(path + "?updateMask.fieldPaths=meta.due-date", {}, token);
    EXPECT_EQ(badPath.status, 400);
    EXPECT_EQ(badPath.errorStatus(), "INVALID_ARGUMENT");
}

TEST_F(DocumentServiceTest, GetOfAMissingDocumentIsNotFound)
{
    // SetUp creates no user document, so it does not exist yet.
    const HttpResult missing = get(userDoc(), token);
    EXPECT_EQ(missing.status, 404);
    EXPECT_EQ(missing.errorStatus(), "NOT_FOUND");
    EXPECT_EQ(missing.json().value("error").toObject().value("code").toInt(), 404);
    EXPECT_TRUE(missing.errorMessage().contains(kPrefix + userDoc()));
}

TEST_F(DocumentServiceTest, PreconditionsGuardPatchAndDelete)
{
    // The stored update time is later used as a precondition that passes.
    ASSERT_TRUE(documents->setDocument(userDoc(), {{"credits", integerValue(5)}}));
    const QString stored = get(userDoc(), token).json().value("updateTime").toString();
    const QString missing = userDoc() + "/transactions/t1";

    struct Case {
        QByteArray method;
        QString pathAndQuery;
        int status;
        QString errorStatus;
    };
    const QString staleTime = QString::fromLatin1(QUrl::toPercentEncoding("2000-01-01T00:00:00.000000Z"));
    // Each case breaks its own precondition. exists=false on an existing document gives 409,
    // exists=true on a missing one gives 404, and a stale update time gives 400
    // FAILED_PRECONDITION.
    const QList<Case> cases{
        {"PATCH", userDoc() + "?currentDocument.exists=false", 409, "ALREADY_EXISTS"},
        {"PATCH", missing + "?currentDocument.exists=true", 404, "NOT_FOUND"},
        {"PATCH", userDoc() + "?currentDocument.updateTime=" + staleTime, 400, "FAILED_PRECONDITION"},
        {"DELETE", missing + "?currentDocument.exists=true", 404, "NOT_FOUND"},
        {"DELETE", userDoc() + "?currentDocument.updateTime=" + staleTime, 400, "FAILED_PRECONDITION"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.method + " " + c.pathAndQuery).toStdString());
        // Every request sends a body, DELETE included. The checks after it show that no case
        // changed or created anything.
        const HttpResult result = http->documents(c.method, "/" + c.pathAndQuery, token,
                                                  {{"fields", QJsonObject{{"credits", integerValue(9)}}}});
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.errorStatus(), c.errorStatus);
        EXPECT_EQ(documents->document(userDoc()), (QJsonObject{{"credits", integerValue(5)}}));
        EXPECT_FALSE(documents->document(missing).has_value());
    }

    const QString current = QString::fromLatin1(QUrl::toPercentEncoding(stored));
    EXPECT_EQ(
        patch(userDoc() + "?currentDocument.updateTime=" + current, {{"credits", integerValue(6)}}, token)
            .status,
        200);
    EXPECT_EQ(patch(userDoc() + "?currentDocument.exists=true", {{"credits", integerValue(7)}}, token).status,
              200);
    // Deleting a missing document without a precondition succeeds.
    EXPECT_EQ(http->documents("DELETE", "/" + missing, token).status, 200); // no precondition: fine
    // A successful delete answers with an empty object.
    EXPECT_EQ(http->documents("DELETE", "/" + userDoc(), token).json(), QJsonObject{});
    EXPECT_FALSE(documents->document(userDoc()).has_value());
}

TEST_F(DocumentServiceTest, CreateChoosesAnIdOrTakesTheGivenOneOnce)
{
    const QString collection = "/" + userDoc() + "/transactions";
    // POST to a collection without documentId creates a document under a generated 20-character
    // alphanumeric id.
    const HttpResult generated =
        http->documents("POST", collection, token, {{"fields", QJsonObject{{"amount", integerValue(-30)}}}});
    ASSERT_EQ(generated.status, 200) << generated.body.toStdString();
    const QString id = generated.json().value("name").toString().section(QLatin1Char('/'), -1);
    EXPECT_TRUE(QRegularExpression("\\A[A-Za-z0-9]{20}\\z").match(id).hasMatch()) << id.toStdString();
    EXPECT_EQ(documents->document(userDoc() + "/transactions/" + id),
              (QJsonObject{{"amount", integerValue(-30)}}));

    EXPECT_EQ(http->documents("POST", collection + "?documentId=fixed", token, {}).status, 200);
    const HttpResult again = http->documents("POST", collection + "?documentId=fixed", token, {});
    // A given id can be used only once; the second create conflicts.
    EXPECT_EQ(again.status, 409);
    EXPECT_EQ(again.errorStatus(), "ALREADY_EXISTS");
}

TEST_F(DocumentServiceTest, ListGivesDirectChildrenInPages)
{
    const QString collection = "/" + userDoc() + "/transactions";
    // An empty collection lists as {}, with no documents key.
    EXPECT_EQ(http->documents("GET", collection, token).json(), QJsonObject{});
    // The documents are inserted as c, a, b and listed as a, b, c. The document under a/nested is
    // not a direct child, so it is left out.
    for (const char* id : {"c", "a", "b"})
        documents->setDocument(userDoc() + "/transactions/" + id, {{"n", stringValue(id)}});
    documents->setDocument(userDoc() + "/transactions/a/nested/x", {{"n", stringValue("deep")}});

    const HttpResult all = http->documents("GET", collection, token);
    QStringList names;
    for (const auto& document : all.json().value("documents").toArray())
        names.append(document.toObject().value("name").toString().section(QLatin1Char('/'), -1));
    EXPECT_EQ(names, (QStringList{"a", "b", "c"}));
    EXPECT_FALSE(all.json().contains("nextPageToken"));

    const HttpResult first = http->documents("GET", collection + "?pageSize=2", token);
    ASSERT_EQ(first.json().value("documents").toArray().size(), 2);
    const QString next = first.json().value("nextPageToken").toString();
    ASSERT_FALSE(next.isEmpty());
    // With three documents and pages of 2, the second page holds the 1 left and carries no token.
    const HttpResult second = http->documents("GET", collection + "?pageSize=2&pageToken=" + next, token);
    ASSERT_EQ(second.json().value("documents").toArray().size(), 1);
    EXPECT_FALSE(second.json().contains("nextPageToken"));
}

TEST_F(DocumentServiceTest, AdminSetsThePageSizeOfAListingThatNamesNone)
{
    const QString collection = "/" + userDoc() + "/workflows";
    for (const char* id : {"a", "b", "c", "d", "e"})
        documents->setDocument(userDoc() + "/workflows/" + id, {{"n", stringValue(id)}});
    // Follows nextPageToken until no token comes back, adding it with "?" or "&" as the query
    // needs. The stop at 10 pages only guards against a token loop.
    const auto pageSizes = [&](const QString& query) {
        QList<qsizetype> sizes;
        QString next;
        do {
            QString pathAndQuery = collection + query;
            if (!next.isEmpty())
                pathAndQuery += (query.isEmpty() ? "?" : "&") + QStringLiteral("pageToken=") + next;
            const QJsonObject page = http->documents("GET", pathAndQuery, token).json();
            sizes.append(page.value("documents").toArray().size());
            next = page.value("nextPageToken").toString();
        } while (!next.isEmpty() && sizes.size() < 10);
        return sizes;
    };

    // The default page size 0 puts all five documents on one page.
    EXPECT_EQ(pageSizes(""), (QList<qsizetype>{5}));
    EXPECT_EQ(http->admin("documents/pageSize", {{"pageSize", 2}}).status, 200);
    EXPECT_EQ(documents->defaultPageSize(), 2);
    // Five documents at a default of 2 give pages of 2, 2 and 1.
    EXPECT_EQ(pageSizes(""), (QList<qsizetype>{2, 2, 1}));
    EXPECT_EQ(pageSizes("?pageSize=4"), (QList<qsizetype>{4, 1})) << "a size in the request still wins";

    // Negative, fractional, string and too-large sizes are refused and leave the setting
    // unchanged.
    for (const QJsonValue& bad : {QJsonValue(-1), QJsonValue(2.5), QJsonValue("3"), QJsonValue(3e10)})
        EXPECT_EQ(http->admin("documents/pageSize", {{"pageSize", bad}}).status, 400)
            << bad.toVariant().toString().toStdString();
    EXPECT_EQ(documents->defaultPageSize(), 2);

    sandbox->reset();
    // reset puts the default back to 0.
    EXPECT_EQ(documents->defaultPageSize(), 0);
}

TEST_F(DocumentServiceTest, RunQueryAtTheRootFiltersOrdersAndLimits)
{
    // The timestamps use different fractional precisions, and they must still be read back exactly
    // as stored.
    documents->setDocument("notifications/n1", {{"createdAt", timestampValue("2026-03-01T08:00:00Z")}});
    documents->setDocument("notifications/n2", {{"createdAt", timestampValue("2026-03-03T08:00:00.5Z")}});
    documents->setDocument("notifications/n3",
                           {{"createdAt", timestampValue("2026-03-02T08:00:00.123456Z")}});
    documents->setDocument("notifications/untimed", {{"title", stringValue("no createdAt")}});

    QJsonObject newestTwo =
        query("notifications", {{"orderBy", orderBy("createdAt", "DESCENDING")}, {"limit", 2}});
    const HttpResult newest = http->documents("POST", ":runQuery", token, newestTwo);
    ASSERT_EQ(newest.status, 200) << newest.body.toStdString();
    EXPECT_EQ(ids(newest.array()), (QStringList{"n2", "n3"}));
    // Every entry of a runQuery answer carries a read time.
    for (const auto& entry : newest.array())
        EXPECT_FALSE(entry.toObject().value("readTime").toString().isEmpty());
    EXPECT_EQ(newest.array().first().toObject().value("document").toObject().value("fields").toObject(),
              (QJsonObject{{"createdAt", timestampValue("2026-03-03T08:00:00.5Z")}}));

    documents->setDocument("vouchers/v1", {{"code", stringValue("SPRING")}, {"usedCount", integerValue(0)}});
    documents->setDocument("vouchers/v2", {{"code", stringValue("SUMMER")}});
    const HttpResult byCode = http->documents(
        "POST", ":runQuery", token,
        query("vouchers", {{"where", fieldFilter("code", "EQUAL", stringValue("SUMMER"))}, {"limit", 1}}));
    EXPECT_EQ(ids(byCode.array()), QStringList{"v2"});

    // A query matching nothing answers with one entry holding only readTime.
    const HttpResult none =
        http->documents("POST", ":runQuery", token,
                        query("vouchers", {{"where", fieldFilter("code", "EQUAL", stringValue("NOPE"))}}));
    ASSERT_EQ(none.status, 200);
    ASSERT_EQ(none.array().size(), 1);
    EXPECT_EQ(none.array().first().toObject().keys(), QStringList{"readTime"});
}

TEST_F(DocumentServiceTest, RunQueryUnderADocumentSeesOnlyItsDirectSubcollection)
{
    const QString mine = userDoc() + "/transactions/";
    documents->setDocument(mine + "t1", {{"createdAt", timestampValue("2026-01-01T00:00:00Z")}});
    documents->setDocument(mine + "t2", {{"createdAt", timestampValue("2026-01-02T00:00:00Z")}});
    // t1/sub/deep and them's document are newer than t1 and t2, so they would come first if the
    // query saw them.
    documents->setDocument(mine + "t1/sub/deep", {{"createdAt", timestampValue("2026-01-03T00:00:00Z")}});
    documents->setDocument("users/" + them + "/transactions/x",
                           {{"createdAt", timestampValue("2026-01-04T00:00:00Z")}});

    // Posting to the user's document path makes "transactions" its subcollection, not a root
    // collection.
    const HttpResult result = http->documents(
        "POST", "/" + userDoc() + ":runQuery", token,
        query("transactions", {{"orderBy", orderBy("createdAt", "DESCENDING")}, {"limit", 20}}));
    ASSERT_EQ(result.status, 200) << result.body.toStdString();
    EXPECT_EQ(ids(result.array()), (QStringList{"t2", "t1"}));
}

TEST_F(DocumentServiceTest, FieldFilterOperators)
{
    const QString base = userDoc() + "/items/";
    // Values: a holds integer 1 and tags [x], b holds double 2.5, c holds integer 3 and tags [y],
    // d holds a string, and e has no n.
    documents->setDocument(
        base + "a",
        {{"n", integerValue(1)},
         {"tags", QJsonObject{{"arrayValue", QJsonObject{{"values", QJsonArray{stringValue("x")}}}}}}});
    documents->setDocument(base + "b", {{"n", QJsonObject{{"doubleValue", 2.5}}}});
    documents->setDocument(
        base + "c",
        {{"n", integerValue(3)},
         {"tags", QJsonObject{{"arrayValue", QJsonObject{{"values", QJsonArray{stringValue("y")}}}}}}});
    documents->setDocument(base + "d", {{"n", stringValue("text")}});
    documents->setDocument(base + "e", {{"other", integerValue(1)}});

    const QJsonObject oneAndThree{
        {"arrayValue", QJsonObject{{"values", QJsonArray{integerValue(1), integerValue(3)}}}}};
    struct Case {
        QJsonObject where;
        QStringList expected;
    };
    // Traced: LESS_THAN 3 gives a and b, since integers and doubles compare as numbers and the
    // string and missing values are skipped. EQUAL to double 1.0 matches integer 1. NOT_EQUAL and
    // NOT_IN keep the string d but drop e, which lacks n. Results come in id order.
    const QList<Case> cases{
        {fieldFilter("n", "LESS_THAN", integerValue(3)), {"a", "b"}},
        {fieldFilter("n", "GREATER_THAN_OR_EQUAL", QJsonObject{{"doubleValue", 2.5}}), {"b", "c"}},
        {fieldFilter("n", "EQUAL", QJsonObject{{"doubleValue", 1.0}}), {"a"}},
        {fieldFilter("n", "NOT_EQUAL", integerValue(1)), {"b", "c", "d"}},
        {fieldFilter("n", "IN", oneAndThree), {"a", "c"}},
        {fieldFilter("n", "NOT_IN", oneAndThree), {"b", "d"}},
        {fieldFilter("tags", "ARRAY_CONTAINS", stringValue("y")), {"c"}},
        {QJsonObject{{"compositeFilter",
                      QJsonObject{{"op", "AND"},
                                  {"filters", QJsonArray{fieldFilter("n", "GREATER_THAN", integerValue(0)),
                                                         fieldFilter("n", "LESS_THAN", integerValue(3))}}}}},
         {"a", "b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QJsonDocument(c.where).toJson(QJsonDocument::Compact).toStdString());
        const HttpResult result = http->documents("POST", "/" + userDoc() + ":runQuery", token,
                                                  query("items", {{"where", c.where}}));
        ASSERT_EQ(result.status, 200) << result.body.toStdString();
        EXPECT_EQ(ids(result.array()), c.expected);
    }
}

TEST_F(DocumentServiceTest, TransactionCommitsAllWritesOrNone)
{
    documents->setDocument(userDoc(), {{"credits", integerValue(10)}});
    const QString transaction = beginTransaction();
    ASSERT_FALSE(transaction.isEmpty());
    const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(transaction));
    // A read inside the transaction, which the commit will check.
    ASSERT_EQ(get(userDoc() + "?transaction=" + encoded, token).status, 200);

    // The first write updates masked fields on a document that must exist. The second creates t1,
    // which must not exist.
    const HttpResult committed = commit(
        {writeUpdate(userDoc(),
                     {{"credits", integerValue(60)}, {"initialized", QJsonObject{{"booleanValue", true}}}},
                     {{"updateMask", QJsonObject{{"fieldPaths", QJsonArray{"credits", "initialized"}}}},
                      {"currentDocument", QJsonObject{{"exists", true}}}}),
         writeUpdate(userDoc() + "/transactions/t1", {{"amount", integerValue(50)}},
                     {{"currentDocument", QJsonObject{{"exists", false}}}})},
        transaction);
    ASSERT_EQ(committed.status, 200) << committed.body.toStdString();
    // One write result per write.
    EXPECT_EQ(committed.json().value("writeResults").toArray().size(), 2);
    EXPECT_FALSE(committed.json().value("commitTime").toString().isEmpty());
    EXPECT_EQ(documents->document(userDoc())->value("credits").toObject(), integerValue(60));
    EXPECT_TRUE(documents->document(userDoc() + "/transactions/t1").has_value());

    // A used transaction is closed.
    EXPECT_EQ(commit({}, transaction).errorStatus(), "INVALID_ARGUMENT");

    // The second write's precondition fails: the first must not land either.
    const HttpResult conflicting =
        commit({writeUpdate(userDoc(), {{"credits", integerValue(0)}},
                            {{"updateMask", QJsonObject{{"fieldPaths", QJsonArray{"credits"}}}}}),
                writeUpdate(userDoc() + "/transactions/t1", {{"amount", integerValue(1)}},
                            {{"currentDocument", QJsonObject{{"exists", false}}}})});
    EXPECT_EQ(conflicting.status, 409);
    EXPECT_EQ(conflicting.errorStatus(), "ALREADY_EXISTS");
    EXPECT_EQ(documents->document(userDoc())->value("credits").toObject(), integerValue(60));
    EXPECT_EQ(documents->document(userDoc() + "/transactions/t1")->value("amount").toObject(),
              integerValue(50));
}

TEST_F(DocumentServiceTest, TransactionWhoseReadChangedIsAborted)
{
    documents->setDocument(userDoc(), {{"credits", integerValue(10)}});
    const QString transaction = beginTransaction();
    const QJsonObject read = query("transactions");
    QJsonObject body = read;
    body.insert("transaction", transaction);
    // Both the query and the get are reads recorded by the transaction.
    ASSERT_EQ(http->documents("POST", "/" + userDoc() + ":runQuery", token, body).status, 200);
    ASSERT_EQ(
        get(userDoc() + "?transaction=" + QString::fromLatin1(QUrl::toPercentEncoding(transaction)), token)
            .status,
        200);

    ASSERT_EQ(patch(userDoc(), {{"credits", integerValue(11)}}, token).status, 200); // another writer

    const HttpResult aborted = commit({writeUpdate(userDoc(), {{"credits", integerValue(20)}})}, transaction);
    // The commit is aborted because the user document changed after the transaction read it. The
    // other writer's 11 stays.
    EXPECT_EQ(aborted.status, 409);
    EXPECT_EQ(aborted.errorStatus(), "ABORTED");
    EXPECT_EQ(documents->document(userDoc())->value("credits").toObject(), integerValue(11));
}

TEST_F(DocumentServiceTest, FieldTransformsInACommit)
{
    documents->setDocument(userDoc(), {{"credits", integerValue(4)}});
    // An increment of 1 on credits of 4 yields 5.
    const HttpResult result = commit({QJsonObject{
        {"transform",
         QJsonObject{{"document", kPrefix + userDoc()},
                     {"fieldTransforms",
                      QJsonArray{QJsonObject{{"fieldPath", "credits"}, {"increment", integerValue(1)}}}}}}}});
    ASSERT_EQ(result.status, 200) << result.body.toStdString();
    // transformResults holds the value after the transform.
    EXPECT_EQ(
        result.json().value("writeResults").toArray().first().toObject().value("transformResults").toArray(),
        QJsonArray{integerValue(5)});
    EXPECT_EQ(documents->document(userDoc())->value("credits").toObject(), integerValue(5));
}

TEST_F(DocumentServiceTest, AccessRulesAndTokens)
{
    documents->setDocument("users/" + them, {{"credits", integerValue(1)}});
    documents->setDocument("config/credit_costs", {{"bannerCost", integerValue(30)}});
    documents->setDocument("vouchers/v1", {{"code", stringValue("X")}, {"usedCount", integerValue(0)}});
    documents->setDocument(userDoc(),
                           {{"credits", integerValue(5)}, {"locked", QJsonObject{{"booleanValue", true}}}});
    documents->setDocument(userDoc() + "/used_vouchers/v1", {{"code", stringValue("X")}});
    documents->setDocument("bank_transactions/t1", {{"uid", stringValue(them)}, {"plan", stringValue("p")}});
    const QJsonObject marker{{"uid", stringValue(me)}, {"plan", stringValue("p")}};
    documents->setDocument("bank_transactions/t2", marker);

    QStringList parts = token.split(QLatin1Char('.'));
    // Changes the end of the third dot-separated part, which the case label calls the signature:
    // "AA" becomes "BB", anything else gets "AA", so the token always differs.
    parts[2] = parts[2].left(parts[2].size() - 2) + (parts[2].endsWith(QLatin1String("AA")) ? "BB" : "AA");
    const QString forged = parts.join(QLatin1Char('.'));
    // A lifetime of -1 issues a token that has already expired. The default is restored so later
    // tokens stay valid.
    identity->setTokenLifetime(-1);
    const QString expired = QString::fromLatin1(identity->issueIdToken(me));
    identity->setTokenLifetime(IdentityService::kDefaultTokenLifetimeSec);

    struct Case {
        const char* label;
        QByteArray method;
        QString pathAndQuery;
        QString as;
        QJsonObject fields;
        int status;
    };
    const QString theirs = "users/" + them;
    // Without a token the answer is 403, while a bad or expired token gives 401. Reading a missing
    // transfer marker gives 404 to a signed-in user but 403 when signed out.
    const QList<Case> cases{
        {"other user's document", "GET", theirs, token, {}, 403},
        {"other user's document write", "PATCH", theirs, token, {{"credits", integerValue(9)}}, 403},
        {"other user's subcollection", "GET", theirs + "/transactions", token, {}, 403},
        {"no Authorization header", "GET", userDoc(), QString(), {}, 403},
        {"forged signature", "GET", userDoc(), forged, {}, 401},
        {"expired token", "GET", userDoc(), expired, {}, 401},
        {"own document", "GET", userDoc(), token, {}, 200},
        {"own credits",
         "PATCH",
         userDoc() + "?updateMask.fieldPaths=credits",
         token,
         {{"credits", integerValue(6)}},
         200},
        {"own lock flag",
         "PATCH",
         userDoc() + "?updateMask.fieldPaths=locked",
         token,
         {{"locked", QJsonObject{{"booleanValue", false}}}},
         403},
        {"own document removed while locked", "DELETE", userDoc(), token, {}, 403},
        {"shared config read", "GET", "config/credit_costs", token, {}, 200},
        {"shared config write",
         "PATCH",
         "config/credit_costs",
         token,
         {{"bannerCost", integerValue(0)}},
         403},
        // Counting a use needs the user's new marker in the same commit (voucher_rule_test).
        {"voucher usedCount alone",
         "PATCH",
         "vouchers/v1?updateMask.fieldPaths=usedCount",
         token,
         {{"usedCount", integerValue(1)}},
         403},
        {"voucher other field",
         "PATCH",
         "vouchers/v1?updateMask.fieldPaths=code",
         token,
         {{"code", stringValue("Y")}},
         403},
        {"voucher created",
         "PATCH",
         "vouchers/v9?updateMask.fieldPaths=usedCount",
         token,
         {{"usedCount", integerValue(1)}},
         403},
        {"voucher deleted", "DELETE", "vouchers/v1", token, {}, 403},
        {"own voucher marker read", "GET", userDoc() + "/used_vouchers/v1", token, {}, 200},
        {"own voucher marker created",
         "PATCH",
         userDoc() + "/used_vouchers/v2",
         token,
         {{"code", stringValue("Y")}},
         200},
        {"own voucher marker changed",
         "PATCH",
         userDoc() + "/used_vouchers/v1",
         token,
         {{"code", stringValue("Z")}},
         403},
        {"own voucher marker rewritten as it is",
         "PATCH",
         userDoc() + "/used_vouchers/v1",
         token,
         {{"code", stringValue("X")}},
         403},
        {"own voucher marker deleted", "DELETE", userDoc() + "/used_vouchers/v1", token, {}, 403},
        {"missing voucher marker deleted", "DELETE", userDoc() + "/used_vouchers/v9", token, {}, 403},
        // Who may create a transfer marker, and with what: transfer_marker_rule_test.
        {"another's transfer marker read", "GET", "bank_transactions/t1", token, {}, 403},
        {"own transfer marker read", "GET", "bank_transactions/t2", token, {}, 200},
        {"missing transfer marker read", "GET", "bank_transactions/t9", token, {}, 404},
        {"transfer marker read signed out", "GET", "bank_transactions/t1", QString(), {}, 403},
        {"missing transfer marker read signed out", "GET", "bank_transactions/t9", QString(), {}, 403},
        {"transfer markers listed", "GET", "bank_transactions", token, {}, 403},
        {"transfer marker created alone", "PATCH", "bank_transactions/t3", token, marker, 403},
        {"transfer marker created signed out", "PATCH", "bank_transactions/t3", QString(), marker, 403},
        {"transfer marker changed", "PATCH", "bank_transactions/t1", token, marker, 403},
        {"own transfer marker changed",
         "PATCH",
         "bank_transactions/t2",
         token,
         {{"uid", stringValue(me)}, {"plan", stringValue("q")}},
         403},
        {"transfer marker deleted", "DELETE", "bank_transactions/t1", token, {}, 403},
        {"own transfer marker deleted", "DELETE", "bank_transactions/t2", token, {}, 403},
        {"all users listed", "GET", "users", token, {}, 403},
        {"admin writes config",
         "PATCH",
         "config/credit_costs",
         "owner",
         {{"bannerCost", integerValue(40)}},
         200},
        {"admin reads another user", "GET", theirs, "owner", {}, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Every case sends its fields as the body, even GET and DELETE.
        const HttpResult result =
            http->documents(c.method, "/" + c.pathAndQuery, c.as, {{"fields", c.fields}});
        EXPECT_EQ(result.status, c.status) << result.body.toStdString();
        // All refusals share one status and message.
        if (c.status == 403) {
            EXPECT_EQ(result.errorStatus(), "PERMISSION_DENIED");
            EXPECT_EQ(result.errorMessage(), "Missing or insufficient permissions.");
        }
        if (c.status == 401) {
            EXPECT_EQ(result.errorStatus(), "UNAUTHENTICATED");
        }
    }
    // None of the refused writes changed a stored document.
    EXPECT_EQ(documents->document(theirs)->value("credits").toObject(), integerValue(1));
    EXPECT_EQ(documents->document(userDoc() + "/used_vouchers/v1"),
              (QJsonObject{{"code", stringValue("X")}}));
    EXPECT_EQ(documents->document("bank_transactions/t1")->value("uid").toObject(), stringValue(them));
    EXPECT_EQ(documents->document("bank_transactions/t2"), marker);
    EXPECT_FALSE(documents->document("bank_transactions/t3"));
    EXPECT_EQ(documents->document("vouchers/v1")->value("usedCount").toObject(), integerValue(0));
    EXPECT_EQ(documents->document(userDoc())->value("locked").toObject(),
              (QJsonObject{{"booleanValue", true}}));

    // A root query over users is refused for a user token.
    const HttpResult rootQuery = http->documents("POST", ":runQuery", token, query("users"));
    EXPECT_EQ(rootQuery.status, 403);

    // One refused write in a commit refuses the whole commit.
    const HttpResult mixed =
        commit({writeUpdate(userDoc() + "/transactions/ok", {{"amount", integerValue(1)}}),
                writeUpdate(theirs, {{"credits", integerValue(999)}})});
    EXPECT_EQ(mixed.status, 403);
    // The allowed first write did not land either.
    EXPECT_FALSE(documents->document(userDoc() + "/transactions/ok").has_value());
}

TEST_F(DocumentServiceTest, ValuesAreCheckedAndKeptAsSent)
{
    // The integer is sent as a JSON number here, and an empty arrayValue object is accepted.
    const HttpResult stored = patch(userDoc(),
                                    {{"credits", QJsonObject{{"integerValue", 42}}},
                                     {"when", timestampValue("2026-03-04T17:02:11.006417Z")},
                                     {"none", QJsonObject{{"nullValue", QJsonValue::Null}}},
                                     {"empty", QJsonObject{{"arrayValue", QJsonObject{}}}}},
                                    token);
    ASSERT_EQ(stored.status, 200) << stored.body.toStdString();
    // The numeric 42 reads back equal to the test helper's integerValue(42).
    EXPECT_EQ(fieldsOf(stored).value("credits").toObject(), integerValue(42));
    EXPECT_EQ(fieldsOf(get(userDoc(), token)).value("when").toObject(),
              timestampValue("2026-03-04T17:02:11.006417Z"));
    EXPECT_EQ(fieldsOf(stored).value("none").toObject(), (QJsonObject{{"nullValue", QJsonValue::Null}}));

    // Malformed values, in order: a non-numeric integer, two value types at once, an unparseable
    // timestamp, an unknown value type, and an array directly inside an array.
    const QList<QJsonObject> malformed{
        {{"x", QJsonObject{{"integerValue", "12abc"}}}},
        {{"x", QJsonObject{{"stringValue", "a"}, {"integerValue", "1"}}}},
        {{"x", QJsonObject{{"timestampValue", "yesterday"}}}},
        {{"x", QJsonObject{{"colourValue", "red"}}}},
        {{"x",
          QJsonObject{{"arrayValue",
                       QJsonObject{{"values", QJsonArray{QJsonObject{{"arrayValue", QJsonObject{}}}}}}}}}},
    };
    for (const QJsonObject& fields : malformed) {
        SCOPED_TRACE(QJsonDocument(fields).toJson(QJsonDocument::Compact).toStdString());
        const HttpResult refused = patch(userDoc(), fields, token);
        EXPECT_EQ(refused.status, 400);
        EXPECT_EQ(refused.errorStatus(), "INVALID_ARGUMENT");
    }
    // The refused patches left the stored credits at 42.
    EXPECT_EQ(documents->document(userDoc())->value("credits").toObject(), integerValue(42));
}

} // namespace
} // namespace velantis::sandbox
