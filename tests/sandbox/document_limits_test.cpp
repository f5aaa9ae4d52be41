// The hosted database's limits on what a request may ask for: field paths of at most 1500 bytes,
// fields nesting at most 20 levels, and numbers of a query or listing within their range. Beyond
// them the answer is 400 INVALID_ARGUMENT and nothing is written, so every stored state can be saved
// and loaded again.
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

#include "sandbox_http_test.h"
#include "tools/sandbox/document_service.h"
#include "tools/sandbox/sandbox.h"

namespace velantis::sandbox {
namespace {

using test::HttpResult;
using test::integerValue;

// Builds a field path of `segments` names joined by dots: dotted(3) is "a.a.a", 3 segments and 5
// bytes.
QString dotted(int segments)
{
    QStringList path;
    for (int i = 0; i < segments; ++i)
        path.append(QStringLiteral("a"));
    return path.join(QLatin1Char('.'));
}

// {"a": {"mapValue": {"fields": {"a": … {"a": 1}}}}}, `depth` levels.
QJsonObject nested(int depth)
{
    // nested(1) is {"a": 1}. Each extra level wraps the previous fields in a mapValue under "a",
    // so nested(3) holds 1 three maps deep.
    QJsonObject fields{{"a", integerValue(1)}};
    for (int level = 1; level < depth; ++level)
        fields = {{"a", QJsonObject{{"mapValue", QJsonObject{{"fields", fields}}}}}};
    return fields;
}

class DocumentLimits : public test::SandboxHttpTest {
protected:
    HttpResult patch(const QString& query, const QJsonObject& fields)
    {
        // Writes as "owner", which the access rules let write anywhere, so only the limits can
        // refuse.
        return http->documents("PATCH", "/limits/doc" + query, "owner", {{"fields", fields}});
    }
    void expectRefused(const HttpResult& result)
    {
        // Only the first 300 bytes of the body are printed, because refused paths can be thousands
        // of bytes long.
        EXPECT_EQ(result.status, 400) << result.body.left(300).toStdString();
        EXPECT_EQ(result.errorStatus(), "INVALID_ARGUMENT");
        // Refusal also means nothing was stored. This holds only because each case starts without
        // the document.
        EXPECT_FALSE(sandbox->service<DocumentService>()->document("limits/doc"));
    }
};

TEST_F(DocumentLimits, FieldPathsBeyondTheLimitsAreRefused)
{
    const QString longName(1500, QLatin1Char('n'));
    // The quoted case counts 1500 characters: a backtick, 1497 'n', 'é' and a backtick. Since 'é'
    // takes two bytes in UTF-8, that is 1501 bytes, so the limit counts bytes and includes the
    // quotes.
    const struct {
        const char* name;
        QString path;
        bool accepted;
    } cases[] = {
        {"20 segments", dotted(20), true},
        {"21 segments", dotted(21), false},
        {"6000 segments", dotted(6000), false},
        {"1500 bytes", longName, true},
        {"1501 bytes", longName + "n", false},
        {"1500 bytes quoted with a multi-byte letter", "`" + longName.left(1497) + "é`", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the document so that accepted cases do not leave it behind for a refused one's
        // check.
        sandbox->service<DocumentService>()->deleteDocument("limits/doc");
        // The body is empty, so the mask names an absent field, but the path itself is still
        // checked. Percent-encoding carries the backticks and the 'é'.
        const HttpResult result = patch("?updateMask.fieldPaths=" + QUrl::toPercentEncoding(c.path), {});
        if (c.accepted)
            EXPECT_EQ(result.status, 200) << result.body.left(300).toStdString();
        else
            expectRefused(result);
    }
    // Reads and queries name fields by path too.
    EXPECT_EQ(http->documents("GET", "/limits/doc?mask.fieldPaths=" + dotted(21), "owner").status, 400);
    const QJsonObject query{
        {"structuredQuery",
         QJsonObject{
             {"from", QJsonArray{QJsonObject{{"collectionId", "limits"}}}},
             {"orderBy", QJsonArray{QJsonObject{{"field", QJsonObject{{"fieldPath", dotted(21)}}}}}}}}};
    // A 21-segment path in orderBy is refused just as one in a mask is.
    EXPECT_EQ(http->documents("POST", ":runQuery", "owner", query).errorStatus(), "INVALID_ARGUMENT");
}

TEST_F(DocumentLimits, FieldsNestingDeeperThanTwentyLevelsAreRefusedHoweverTheyArise)
{
    // Twenty levels are allowed. The document is removed so the later refusals can check that
    // nothing was written.
    ASSERT_EQ(patch("", nested(20)).status, 200);
    sandbox->service<DocumentService>()->deleteDocument("limits/doc");

    expectRefused(patch("", nested(21)));
    // Arrays count as a level.
    const QJsonObject inArray{
        {"list",
         QJsonObject{{"arrayValue",
                      QJsonObject{{"values", QJsonArray{QJsonObject{
                                                 {"mapValue", QJsonObject{{"fields", nested(19)}}}}}}}}}}};
    // The depth here is 21: 1 for "list", 1 for the array and 19 inside the map it holds.
    expectRefused(patch("", inArray));
    // A masked path of ten levels holding a value of twelve.
    QJsonObject deepValue = nested(12);
    // body is nested(12) wrapped nine more times, the shape of nested(21). The ten-segment mask
    // path is legal on its own, but the value under it makes 21 levels.
    QJsonObject body = deepValue;
    for (int level = 1; level < 10; ++level)
        body = {{"a", QJsonObject{{"mapValue", QJsonObject{{"fields", body}}}}}};
    expectRefused(patch("?updateMask.fieldPaths=" + dotted(10), body));
    // A commit's writes are all refused with it.
    const QString name = "projects/demo-velantis/databases/(default)/documents/limits/";
    const QJsonObject commit{
        {"writes",
         QJsonArray{QJsonObject{{"update", QJsonObject{{"name", name + "other"}, {"fields", nested(1)}}}},
                    QJsonObject{{"update", QJsonObject{{"name", name + "doc"}, {"fields", nested(21)}}}}}}};
    // The first write is valid and the second too deep, so the whole commit is refused.
    expectRefused(http->documents("POST", ":commit", "owner", commit));
    EXPECT_FALSE(sandbox->service<DocumentService>()->document("limits/other"));

    QString error;
    // Direct writes through the service keep the same limit and report why.
    EXPECT_FALSE(sandbox->service<DocumentService>()->setDocument("limits/doc", nested(21), &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST_F(DocumentLimits, TheDeepestAcceptedDocumentSurvivesARestart)
{
    // Stores the deepest document allowed, under a mask of the longest path allowed.
    ASSERT_EQ(patch("?updateMask.fieldPaths=" + dotted(20), nested(20)).status, 200);
    QTemporaryDir dir;
    ASSERT_TRUE(sandbox->saveState(dir.filePath("state.json")));
    auto restored = Sandbox::createDefault();
    ASSERT_TRUE(restored->loadState(dir.filePath("state.json")));
    // Equal after a save and a load into a fresh sandbox, so the limits keep every stored state
    // loadable.
    EXPECT_EQ(restored->service<DocumentService>()->document("limits/doc"), nested(20));
}

TEST_F(DocumentLimits, PageSizesTokensLimitsAndOffsetsOutOfRangeAreRefused)
{
    // Creates three documents, d0 to d2, for the listings to page through.
    for (int i = 0; i < 3; ++i)
        sandbox->service<DocumentService>()->setDocument(QStringLiteral("limits/d%1").arg(i), nested(1));
    // The page token is the base64url of a decimal position. Traced cases: pageSize 0 gives all 3;
    // 2147483647 is accepted while 2147483648 is not; position 2 with a large page gives the 1
    // document left; and a position past the end gives none with 200.
    const struct {
        const char* query;
        const char* position; // the page token's position, or none
        int status;
        int documents;
    } listings[] = {
        {"pageSize=2147483647", nullptr, 200, 3}, {"pageSize=2", nullptr, 200, 2},
        {"pageSize=0", nullptr, 200, 3},          {"pageSize=9223372036854775807", nullptr, 400, 0},
        {"pageSize=2147483648", nullptr, 400, 0}, {"pageSize=-1", nullptr, 400, 0},
        {"pageSize=many", nullptr, 400, 0},       {"pageSize=1", "2147483647", 200, 0}, // past the end
        {"pageSize=2147483647", "2", 200, 1},     {"pageSize=2", "9223372036854775807", 400, 0},
    };
    for (const auto& c : listings) {
        SCOPED_TRACE(std::string(c.query) + " from " + (c.position ? c.position : "the start"));
        QString query = QString::fromLatin1(c.query);
        if (c.position)
            query += "&pageToken=" +
                     QString::fromLatin1(QByteArray(c.position).toBase64(QByteArray::Base64UrlEncoding));
        const HttpResult result = http->documents("GET", "/limits?" + query, "owner");
        EXPECT_EQ(result.status, c.status) << result.body.toStdString();
        // A refused listing has no documents array, so its count is 0.
        EXPECT_EQ(result.json().value("documents").toArray().size(), c.documents);
        if (c.status == 400) {
            EXPECT_EQ(result.errorStatus(), "INVALID_ARGUMENT");
        }
    }

    // Limit and offset are JSON numbers and must be whole values from 0 to 2147483647. The refused
    // cases are 1.5, -1, 2147483648 and ±1e300.
    const struct {
        const char* key;
        QJsonValue value;
        int status;
    } queries[] = {
        {"limit", 2147483647.0, 200}, {"offset", 2147483647.0, 200},
        {"limit", 1e300, 400},        {"offset", 1e300, 400},
        {"limit", -1, 400},           {"offset", 2147483648.0, 400},
        {"limit", 1.5, 400},          {"offset", -1e300, 400},
    };
    for (const auto& c : queries) {
        SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.value.toDouble()));
        const QJsonObject query{
            {"structuredQuery",
             QJsonObject{{"from", QJsonArray{QJsonObject{{"collectionId", "limits"}}}}, {c.key, c.value}}}};
        const HttpResult result = http->documents("POST", ":runQuery", "owner", query);
        EXPECT_EQ(result.status, c.status) << result.body.toStdString();
        if (c.status == 400) {
            EXPECT_EQ(result.errorStatus(), "INVALID_ARGUMENT");
        }
    }
}

} // namespace
} // namespace velantis::sandbox
