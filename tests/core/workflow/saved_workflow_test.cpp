// The saved-workflow document format: typed values written by WorkflowService::toField and buildDoc,
// read back by SavedWorkflow (its own reading rules, which differ from FirestoreService's).
#include <QJsonArray>
#include <QJsonDocument>
#include <QTimeZone>

#include <gtest/gtest.h>

#include "core/workflow/saved_workflow.h"
#include "core/workflow/workflow_service.h"
#include "platform/typed_value_codec.h"
#include "support/json_values.h"
#include "support/log_capture.h"
#include "support/variant_match.h"
#include "support/virtual_clock.h"

namespace velantis {
namespace {

using test::jsonObject;
using test::sameVariant;

// One row of the read table: a typed value as JSON text, and the plain QVariant that parseValue is
// expected to give for it.
struct ReadCase {
    const char* typed;
    QVariant plain;
};

// Each typed kind is read by SavedWorkflow's own rules, as the rows show. An integerValue may come
// as text or as a number, and text that is not a number stays a string. A whole doubleValue comes
// back as qlonglong (120 gives 120). Timestamps and geo points read as none rather than failing,
// and a string beside a null wins.
TEST(SavedWorkflowValues, ParseValueReadsEachKindByItsOwnRules)
{
    // none() is the codec's marker for an absent value, and rows that expect no value compare
    // against it, not against an invalid QVariant.
    const QVariant none = TypedValueCodec::none();
    const ReadCase cases[] = {
        {R"({"stringValue":"Xin chào"})", QStringLiteral("Xin chào")},
        {R"({"integerValue":"12"})", qlonglong(12)},
        {R"({"integerValue":-7})", qlonglong(-7)},
        {R"({"integerValue":"twelve"})", QStringLiteral("twelve")},
        {R"({"doubleValue":120})", qlonglong(120)},
        {R"({"doubleValue":0.25})", 0.25},
        {R"({"booleanValue":true})", true},
        {R"({"nullValue":null})", none},
        {R"({"stringValue":"s","nullValue":null})", QStringLiteral("s")},
        {R"({"timestampValue":"2026-03-04T17:02:11.006Z"})", none},
        {R"({"geoPointValue":{"latitude":1,"longitude":2}})", none},
        {R"({"mapValue":{}})", QVariantMap{}},
        {R"({"arrayValue":{}})", QVariantList{}},
        {R"({"mapValue":{"fields":{"a":{"arrayValue":{"values":[
             {"integerValue":"1"},{"stringValue":"b"}]}}}}})",
         QVariantMap{{"a", QVariantList{qlonglong(1), QStringLiteral("b")}}}},
    };
    // Every readable row must also give a value from readValue, so a passing parseValue here never
    // stands for a failed read.
    for (const ReadCase& c : cases) {
        const QJsonObject typed = jsonObject(c.typed);
        EXPECT_TRUE(sameVariant(SavedWorkflow::parseValue(typed), c.plain))
            << c.typed << " gave " << test::printed(SavedWorkflow::parseValue(typed));
        EXPECT_TRUE(SavedWorkflow::readValue(typed).has_value()) << c.typed;
    }
    // Malformed shapes: a bare string, fields or values of the wrong JSON type, and nested entries
    // that are not objects. readValue rejects each, and parseValue turns the rejection into none,
    // so one bad nested entry makes the whole value none.
    for (const char* unreadable :
         {R"("bare")", R"({"mapValue":{"fields":[]}})", R"({"arrayValue":{"values":{}}})",
          R"({"mapValue":{"fields":{"a":7}}})", R"({"arrayValue":{"values":[{"mapValue":3}]}})"}) {
        // A bare JSON string cannot be a document on its own, so each case is wrapped in an array
        // and its first element taken.
        const QJsonValue value = QJsonDocument::fromJson(QByteArray("[") + unreadable + "]").array().first();
        EXPECT_FALSE(SavedWorkflow::readValue(value).has_value()) << unreadable;
        EXPECT_TRUE(TypedValueCodec::isNone(SavedWorkflow::parseValue(value))) << unreadable;
    }
}

// toField writes a QDateTime as a UTC stringValue with milliseconds, not as a timestampValue.
// Lists and maps carry that through their members, and an empty map is written with an empty
// fields object.
TEST(SavedWorkflowValues, ToFieldWritesDateTimesAsText)
{
    // Six milliseconds, so the expected text shows ".006" and proves milliseconds are written as
    // three digits.
    const QDateTime instant(QDate(2026, 3, 4), QTime(17, 2, 11, 6), Qt::UTC);
    struct Case {
        QVariant value;
        const char* typed;
    };
    // Both the codec's none and an invalid QVariant are written as nullValue. Integers are written
    // as text, and -9007199254740993 lies just past the range a double holds exactly, so its
    // digits must come through unchanged.
    const Case cases[] = {
        {TypedValueCodec::none(), R"({"nullValue":null})"},
        {QVariant(), R"({"nullValue":null})"},
        {true, R"({"booleanValue":true})"},
        {42, R"({"integerValue":"42"})"},
        {qlonglong(-9007199254740993), R"({"integerValue":"-9007199254740993"})"},
        {1.5, R"({"doubleValue":1.5})"},
        {QStringLiteral("chữ"), R"({"stringValue":"chữ"})"},
        {instant, R"({"stringValue":"2026-03-04T17:02:11.006Z"})"},
        {QVariantList{instant, 1},
         R"({"arrayValue":{"values":[{"stringValue":"2026-03-04T17:02:11.006Z"},{"integerValue":"1"}]}})"},
        {QVariantMap{{"at", instant}, {"n", QVariantMap{}}},
         R"({"mapValue":{"fields":{"at":{"stringValue":"2026-03-04T17:02:11.006Z"},
             "n":{"mapValue":{"fields":{}}}}}})"},
        // Beyond the years a timestamp holds, the nearer end of the range: a reader parses it again.
        {QDateTime(QDate(10000, 1, 1), QTime(0, 0), Qt::UTC),
         R"({"stringValue":"9999-12-31T23:59:59.999Z"})"},
        {QDateTime(QDate(1, 1, 1), QTime(0, 0), QTimeZone(3600)),
         R"({"stringValue":"0001-01-01T00:00:00.000Z"})"},
    };
    // Whole JSON objects are compared, so any extra key in the written value fails the row.
    for (const Case& c : cases)
        EXPECT_EQ(WorkflowService::toField(c.value), jsonObject(c.typed)) << c.typed;

    // The clock is set past year 9999. buildDoc stamps updatedAt from the installed clock, and
    // that stamp must be clamped to the last millisecond of 9999, as toField clamps a QDateTime
    // value.
    test::VirtualClock farFuture(QDateTime(QDate(10000, 6, 1), QTime(0, 0), Qt::UTC));
    // ScopedClock keeps farFuture installed only until the end of this test.
    const test::ScopedClock installed(farFuture);
    EXPECT_EQ(
        WorkflowService::buildDoc(QStringLiteral("x"), {}, {}).value("fields").toObject().value("updatedAt"),
        jsonObject(R"({"timestampValue":"9999-12-31T23:59:59.999Z"})"));
}

// Round trip: buildDoc writes name, nodes, connections and updatedAt, the fields pass through JSON
// text, and fromFirestore reads them back with numbers and dates in their read-back forms.
TEST(SavedWorkflowValues, ADocumentReadsBackAsItWasBuilt)
{
    // Ten milliseconds past the second, so updatedAt is expected as ".010Z" and must come back
    // equal to clock.now().
    test::VirtualClock clock(QDateTime(QDate(2026, 5, 6), QTime(7, 8, 9, 10), Qt::UTC));
    const test::ScopedClock installed(clock);
    const QDateTime when(QDate(2026, 1, 2), QTime(3, 4, 5), Qt::UTC);
    const QList<QVariantMap> nodes{
        {{"uid", "a_1"},
         {"bpId", "note"},
         {"x", 12.5},
         {"y", 40.0},
         {"config", QVariantMap{{"note", "ghi chú"},
                                {"lines", 3},
                                {"ratio", 0.5},
                                {"on", true},
                                {"when", when},
                                {"list", QVariantList{1, "x"}}}},
         {"imageUrl", "https://res.cloudinary.com/x/a.jpg"}},
        {{"uid", "b_2"}, {"bpId", "gen_image"}, {"x", -3.0}, {"y", 0.0}, {"config", QVariantMap{}}},
    };
    // Two connections in opposite directions; their order must survive, as the checks on
    // connections[0] and [1] show.
    const QList<QVariantMap> connections{{{"from", "b_2"}, {"to", "a_1"}}, {{"from", "a_1"}, {"to", "b_2"}}};
    const QJsonObject document = WorkflowService::buildDoc(QStringLiteral("Thời trang"), nodes, connections);
    const QJsonObject fields = document.value("fields").toObject();
    // QJsonObject keys come back sorted, so this checks that exactly these four fields are written
    // and no others.
    EXPECT_EQ(fields.keys(), (QStringList{"connections", "name", "nodes", "updatedAt"}));
    EXPECT_EQ(fields.value("updatedAt").toObject(),
              (QJsonObject{{"timestampValue", "2026-05-06T07:08:09.010Z"}}));

    // Through the wire's text form, as a listing would hand it back.
    const QJsonObject reread = QJsonDocument::fromJson(QJsonDocument(fields).toJson()).object();
    // The id is passed apart from the fields; nothing in the fields names it.
    const SavedWorkflow workflow = SavedWorkflow::fromFirestore(QStringLiteral("w9"), reread);
    EXPECT_EQ(workflow.id, QStringLiteral("w9"));
    EXPECT_EQ(workflow.name, QStringLiteral("Thời trang"));
    EXPECT_EQ(workflow.updatedAt, clock.now());
    ASSERT_EQ(workflow.nodes.size(), 2);
    EXPECT_TRUE(sameVariant(workflow.nodes[0].value("x"), 12.5));
    // y was written as 40.0 and comes back as qlonglong(40), by the same rule as a whole
    // doubleValue in the read table.
    EXPECT_TRUE(sameVariant(workflow.nodes[0].value("y"), qlonglong(40)))
        << "a whole double comes back whole";
    // The QDateTime under "when" comes back as its ISO text with milliseconds, because toField
    // wrote it as a string. The ints come back as qlonglong.
    EXPECT_TRUE(sameVariant(workflow.nodes[0].value("config"),
                            QVariantMap{{"note", QStringLiteral("ghi chú")},
                                        {"lines", qlonglong(3)},
                                        {"ratio", 0.5},
                                        {"on", true},
                                        {"when", when.toString(Qt::ISODateWithMs)},
                                        {"list", QVariantList{qlonglong(1), QStringLiteral("x")}}}))
        << test::printed(workflow.nodes[0].value("config"));
    // A node key outside config, here imageUrl, is kept as written.
    EXPECT_EQ(workflow.nodes[0].value("imageUrl"), QStringLiteral("https://res.cloudinary.com/x/a.jpg"));
    ASSERT_EQ(workflow.connections.size(), 2);
    EXPECT_EQ(workflow.connections[0].value("from"), QStringLiteral("b_2"));
    EXPECT_EQ(workflow.connections[1].value("from"), QStringLiteral("a_1"));
}

// fromFirestore keeps going past bad fields. A name that is not a string becomes "Workflow", and
// an unreadable timestamp becomes the clock's now. Nodes that are not a list become empty, and a
// connection that is not a map is dropped with a logged line.
TEST(SavedWorkflowValues, MissingOrUnreadableFieldsTakeTheirFallbacks)
{
    // A default VirtualClock: the fallback for updatedAt is compared with whatever it reports.
    test::VirtualClock clock;
    const test::ScopedClock installed(clock);
    test::LogCapture log;
    // The unreadable connection is the array's first element and the log names it #1, so the count
    // in the message starts at one.
    const QJsonObject fields =
        jsonObject(R"({"name":{"integerValue":"5"},"updatedAt":{"timestampValue":"yesterday"},
        "nodes":{"stringValue":"not a list"},"connections":{"arrayValue":{"values":[{"stringValue":"x"},
        {"mapValue":{"fields":{"from":{"stringValue":"a"},"to":{"stringValue":"b"}}}}]}}})");
    const SavedWorkflow workflow = SavedWorkflow::fromFirestore(QStringLiteral("w1"), fields);
    EXPECT_EQ(workflow.name, QStringLiteral("Workflow"));
    EXPECT_EQ(workflow.updatedAt, clock.now());
    EXPECT_TRUE(workflow.nodes.isEmpty());
    ASSERT_EQ(workflow.connections.size(), 1);
    EXPECT_EQ(workflow.connections.first().value("to"), QStringLiteral("b"));
    // Each log line carries the class name and the workflow id passed in, which is how the
    // document is identified.
    EXPECT_FALSE(log.lineContaining("SavedWorkflow: workflow \"w1\": nodes is not a list").isEmpty());
    EXPECT_FALSE(
        log.lineContaining("SavedWorkflow: workflow \"w1\": connections #1 cannot be read").isEmpty());

    // An empty fields object takes every fallback, so no field is required.
    const SavedWorkflow empty = SavedWorkflow::fromFirestore(QStringLiteral("w2"), QJsonObject{});
    EXPECT_EQ(empty.name, QStringLiteral("Workflow"));
    EXPECT_TRUE(empty.nodes.isEmpty());
    EXPECT_TRUE(empty.connections.isEmpty());
}

} // namespace
} // namespace velantis
