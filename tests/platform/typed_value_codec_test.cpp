/*
 * Checks how TypedValueCodec maps QVariant values to and from typed JSON objects, each holding a
 * value under one kind key such as integerValue, doubleValue or mapValue. The encoding tables show
 * integers written as decimal text and non-finite doubles written as strings. Date-times are
 * converted to UTC and clamped to years 1 to 9999, and other kinds such as QDate and QUrl fall
 * back to stringValue. The decoding tables show which key wins when several are present and how
 * malformed integers and timestamps come back. They also show that the default
 * WholeDouble::Integer turns whole doubles into qlonglong, while WholeDouble::Real keeps them as
 * doubles. A field-map round trip ties encodeFields to decodeFields.
 */
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <limits>

#include "platform/typed_value_codec.h"
#include "support/json_values.h"
#include "support/variant_match.h"

namespace velantis {
namespace {

using test::jsonObject;
using test::printed;
using test::sameVariant;
using test::utc;

// One encoding row: a label for failure output, the input value, and the expected typed JSON as
// text, parsed by jsonObject before comparison.
struct EncodeCase {
    const char* name;
    QVariant value;
    const char* expected;
};

TEST(TypedValueCodec, EncodesEachKindOfValue)
{
    // 00:02:11.006 at UTC+7 is 17:02:11.006 UTC on the previous day, 3 March, which is what the
    // "offset date-time to utc" row expects.
    const QDateTime plus7(QDate(2026, 3, 4), QTime(0, 2, 11, 6), QTimeZone(7 * 3600));
    // TypedValueCodec::none() and an invalid QVariant both encode as nullValue. Integers travel as
    // text, so -9007199254740993 and the uint64 maximum keep every digit that a JSON double could
    // not hold. A string that looks like an ISO instant stays a stringValue, and 30.0 is written
    // as the number 30 but still under doubleValue.
    const EncodeCase cases[] = {
        {"null", TypedValueCodec::none(), R"({"nullValue":null})"},
        {"invalid", QVariant(), R"({"nullValue":null})"},
        {"true", true, R"({"booleanValue":true})"},
        {"false", false, R"({"booleanValue":false})"},
        {"int", 42, R"({"integerValue":"42"})"},
        {"negative int64", qlonglong(-9007199254740993LL), R"({"integerValue":"-9007199254740993"})"},
        {"uint64 max", qulonglong(18446744073709551615ULL), R"({"integerValue":"18446744073709551615"})"},
        {"double", 0.25, R"({"doubleValue":0.25})"},
        {"whole double", 30.0, R"({"doubleValue":30})"},
        {"nan", std::numeric_limits<double>::quiet_NaN(), R"({"doubleValue":"NaN"})"},
        {"-inf", -std::numeric_limits<double>::infinity(), R"({"doubleValue":"-Infinity"})"},
        {"text", QStringLiteral("Xu chào mừng"), R"({"stringValue":"Xu chào mừng"})"},
        {"empty text", QString(), R"({"stringValue":""})"},
        {"iso text stays text", QStringLiteral("2026-03-04T17:02:11.006Z"),
         R"({"stringValue":"2026-03-04T17:02:11.006Z"})"},
        {"utc date-time", utc(2026, 3, 4, 17, 2, 11, 6), R"({"timestampValue":"2026-03-04T17:02:11.006Z"})"},
        {"offset date-time to utc", plus7, R"({"timestampValue":"2026-03-03T17:02:11.006Z"})"},
        {"invalid date-time", QDateTime(), R"({"nullValue":null})"},
        {"list", QVariantList{1, QStringLiteral("a"), QVariantList{true}},
         R"({"arrayValue":{"values":[{"integerValue":"1"},{"stringValue":"a"},
            {"arrayValue":{"values":[{"booleanValue":true}]}}]}})"},
        {"empty list", QVariantList{}, R"({"arrayValue":{"values":[]}})"},
        {"string list", QStringList{QStringLiteral("x")},
         R"({"arrayValue":{"values":[{"stringValue":"x"}]}})"},
        {"map", QVariantMap{{"a", 1}, {"b", QVariantMap{{"c", TypedValueCodec::none()}}}},
         R"({"mapValue":{"fields":{"a":{"integerValue":"1"},
            "b":{"mapValue":{"fields":{"c":{"nullValue":null}}}}}}})"},
        {"hash", QVariantHash{{"k", 2.5}}, R"({"mapValue":{"fields":{"k":{"doubleValue":2.5}}}})"},
        {"other: date", QDate(2026, 1, 2), R"({"stringValue":"2026-01-02"})"},
        {"other: url", QUrl(QStringLiteral("https://example.org/a")),
         R"({"stringValue":"https://example.org/a"})"},
    };
    for (const auto& c : cases) {
        // Both sides are QJsonObjects, so the line breaks inside the expected raw strings vanish
        // on parsing.
        EXPECT_EQ(TypedValueCodec::encodeValue(c.value), jsonObject(c.expected)) << c.name;
    }
}

// Outside years 1 to 9999 a written year would be 0, negative or five digits long, and the text would
// no longer parse: every written instant is clamped to the ends of that range.
TEST(TypedValueCodec, WrittenTimestampsStayWithinTheYearsTheyCanHold)
{
    // The two ends of the writable range; every written instant in the table below becomes one of
    // them or lies between them.
    const QDateTime first = utc(1, 1, 1, 0, 0, 0, 0);
    const QDateTime last = utc(9999, 12, 31, 23, 59, 59, 999);
    // Worked offsets: 00:30 at UTC+1 on 1 January of year 1 is 23:30 UTC the day before, earlier
    // than `first`, so it clamps up to it. 00:00 at UTC-1 is 01:00 UTC and stays in range
    // unchanged. 23:30 at UTC-1 on 31 December 9999 is 00:30 UTC in year 10000, so it clamps down
    // to `last`.
    const struct {
        const char* name;
        QDateTime instant;
        const char* written;
    } cases[] = {
        {"the first instant", first, "0001-01-01T00:00:00.000Z"},
        {"year 1 with an offset east", QDateTime(QDate(1, 1, 1), QTime(0, 30), QTimeZone(3600)),
         "0001-01-01T00:00:00.000Z"},
        {"a millisecond before the first", first.addMSecs(-1), "0001-01-01T00:00:00.000Z"},
        {"before the common era", QDateTime(QDate(-200, 6, 1), QTime(12, 0), Qt::UTC),
         "0001-01-01T00:00:00.000Z"},
        {"year 1 with an offset west, in range", QDateTime(QDate(1, 1, 1), QTime(0, 0), QTimeZone(-3600)),
         "0001-01-01T01:00:00.000Z"},
        {"the last instant", last, "9999-12-31T23:59:59.999Z"},
        {"year 9999 with an offset west", QDateTime(QDate(9999, 12, 31), QTime(23, 30), QTimeZone(-3600)),
         "9999-12-31T23:59:59.999Z"},
        {"a millisecond after the last", last.addMSecs(1), "9999-12-31T23:59:59.999Z"},
        {"year 12000", QDateTime(QDate(12000, 1, 1), QTime(0, 0), Qt::UTC), "9999-12-31T23:59:59.999Z"},
        {"an ordinary instant", utc(2026, 3, 4, 17, 2, 11, 6), "2026-03-04T17:02:11.006Z"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each instant is checked three ways: the bare formatted text, the same text inside a
        // timestampValue, and that the text parses back to the clamped instant. Together they show
        // clamping and formatting agree to the millisecond.
        EXPECT_EQ(TypedValueCodec::formatTimestamp(c.instant), QString::fromLatin1(c.written));
        EXPECT_EQ(TypedValueCodec::encodeValue(c.instant),
                  (QJsonObject{{"timestampValue", QString::fromLatin1(c.written)}}));
        const QDateTime readBack = TypedValueCodec::parseTimestamp(QString::fromLatin1(c.written));
        ASSERT_TRUE(readBack.isValid());
        EXPECT_EQ(readBack, TypedValueCodec::clampTimestamp(c.instant));
    }
    // An invalid date-time is not moved to either end and stays invalid; the first table shows it
    // encoded as nullValue.
    EXPECT_FALSE(TypedValueCodec::clampTimestamp(QDateTime()).isValid());
}

// One decoding row: the typed JSON as text and the QVariant it must decode to.
struct DecodeCase {
    const char* name;
    const char* typed;
    QVariant expected;
};

TEST(TypedValueCodec, DecodesEachKeyWithTheFirstPresentKeyDeciding)
{
    // integerValue text is read as decimal with an optional plus sign. Trailing letters, an empty
    // string or hex give 0 rather than none, and a JSON number there is also accepted. Timestamp
    // fractions beyond milliseconds are cut, not rounded, so .999999999 stays in the same second.
    // An offset is converted to UTC: 19:02:11.5+02:00 becomes 17:02:11.500 UTC. Unreadable
    // timestamps, unknown kinds and bytesValue give none. With several keys present, the fixed
    // check order decides, not the order in the JSON.
    const DecodeCase cases[] = {
        {"null", R"({"nullValue":null})", TypedValueCodec::none()},
        {"bool", R"({"booleanValue":true})", true},
        {"integer text", R"({"integerValue":"-9007199254740993"})", qlonglong(-9007199254740993LL)},
        {"integer with plus", R"({"integerValue":"+12"})", qlonglong(12)},
        {"integer unparsable", R"({"integerValue":"12abc"})", qlonglong(0)},
        {"integer empty", R"({"integerValue":""})", qlonglong(0)},
        {"integer hex is not decimal", R"({"integerValue":"0x10"})", qlonglong(0)},
        {"integer as number", R"({"integerValue":7})", qlonglong(7)},
        {"double", R"({"doubleValue":0.25})", 0.25},
        {"whole double stays whole", R"({"doubleValue":30})", qlonglong(30)},
        {"double infinity", R"({"doubleValue":"Infinity"})", std::numeric_limits<double>::infinity()},
        {"text", R"({"stringValue":"Gói 3.000 xu"})", QStringLiteral("Gói 3.000 xu")},
        {"timestamp ms", R"({"timestampValue":"2026-03-04T17:02:11.006Z"})", utc(2026, 3, 4, 17, 2, 11, 6)},
        {"timestamp µs cut to ms", R"({"timestampValue":"2026-03-04T17:02:11.006999Z"})",
         utc(2026, 3, 4, 17, 2, 11, 6)},
        {"timestamp ns at a second's end", R"({"timestampValue":"2026-12-31T23:59:59.999999999Z"})",
         utc(2026, 12, 31, 23, 59, 59, 999)},
        {"timestamp without fraction", R"({"timestampValue":"2026-03-04T17:02:11Z"})",
         utc(2026, 3, 4, 17, 2, 11, 0)},
        {"timestamp offset to utc", R"({"timestampValue":"2026-03-04T19:02:11.5+02:00"})",
         utc(2026, 3, 4, 17, 2, 11, 500)},
        {"timestamp unparsable", R"({"timestampValue":"next tuesday"})", TypedValueCodec::none()},
        {"array",
         R"({"arrayValue":{"values":[{"integerValue":"1"},)"
         R"({"mapValue":{"fields":{"x":{"nullValue":null}}}}]}})",
         QVariantList{qlonglong(1), QVariantMap{{"x", TypedValueCodec::none()}}}},
        {"array without values", R"({"arrayValue":{}})", QVariantList{}},
        {"map without fields", R"({"mapValue":{}})", QVariantMap{}},
        {"unknown kind", R"({"geoPointValue":{"latitude":1,"longitude":2}})", TypedValueCodec::none()},
        {"bytes are not handled", R"({"bytesValue":"AAE="})", TypedValueCodec::none()},
        {"order: null before bool", R"({"booleanValue":true,"nullValue":null})", TypedValueCodec::none()},
        {"order: integer before string", R"({"stringValue":"x","integerValue":"3"})", qlonglong(3)},
    };
    for (const auto& c : cases) {
        const QVariant decoded = TypedValueCodec::decodeValue(jsonObject(c.typed));
        EXPECT_TRUE(sameVariant(decoded, c.expected))
            << c.name << ": got " << printed(decoded) << ", want " << printed(c.expected);
    }
    // A JSON value that is not an object, here the number 5, decodes to none.
    EXPECT_TRUE(TypedValueCodec::isNone(TypedValueCodec::decodeValue(QJsonValue(5))));
}

TEST(TypedValueCodec, DocumentFieldsRoundTripWithTheirKinds)
{
    // Mixes every kind, including a map inside a list, a list inside a list, an empty list and a
    // null inside a list.
    const QVariantMap fields{
        {"credits", qlonglong(1200)},
        {"initialized", true},
        {"membershipPlan", TypedValueCodec::none()},
        {"membershipExpiry", utc(2026, 4, 1, 0, 0, 0, 0)},
        {"rate", 1.5},
        {"history",
         QVariantList{QVariantMap{{"amount", qlonglong(-30)}, {"tags", QVariantList{QStringLiteral("a")}}},
                      QVariantList{QVariantList{}, TypedValueCodec::none()}}},
    };
    // credits travels as integerValue text and returns as qlonglong. rate is not whole, so it
    // stays a double even in the default WholeDouble::Integer mode.
    const QVariantMap back = TypedValueCodec::decodeFields(TypedValueCodec::encodeFields(fields));
    EXPECT_TRUE(sameVariant(back, fields)) << printed(back);
    // A stored null is a present key, unlike an absent one.
    EXPECT_TRUE(back.contains(QStringLiteral("membershipPlan")));
    EXPECT_TRUE(TypedValueCodec::isNone(back.value(QStringLiteral("membershipPlan"))));
}

// The same typed input, with its expected result under each decoding mode.
struct NumberCase {
    const char* typed;
    QVariant asRest; // WholeDouble::Integer, the default
    QVariant asSdk;  // WholeDouble::Real
};

TEST(TypedValueCodec, WholeDoublesDecodeAsIntegersUnlessRealIsAsked)
{
    using WholeDouble = TypedValueCodec::WholeDouble;
    const double inf = std::numeric_limits<double>::infinity();
    // 150, 150.0 and 1.5e2 parse to the same double, so all three read as qlonglong(150). -0.0
    // becomes integer 0 and loses its sign, while Real keeps -0.0. 2^53 fits a qint64, and -2^63
    // equals the qint64 minimum so it converts too. 1e300 and infinity stay doubles in both modes.
    const NumberCase cases[] = {
        {R"({"doubleValue":150})", qlonglong(150), 150.0},
        {R"({"doubleValue":150.0})", qlonglong(150), 150.0},
        {R"({"doubleValue":1.5e2})", qlonglong(150), 150.0},
        {R"({"doubleValue":-30})", qlonglong(-30), -30.0},
        {R"({"doubleValue":-0.0})", qlonglong(0), -0.0},
        {R"({"doubleValue":150.9})", 150.9, 150.9},
        {R"({"doubleValue":-0.5})", -0.5, -0.5},
        {R"({"doubleValue":9007199254740992})", qlonglong(9007199254740992LL), 9007199254740992.0},
        // 2^63 is whole but no qint64 holds it.
        {R"({"doubleValue":9223372036854775808})", 9223372036854775808.0, 9223372036854775808.0},
        {R"({"doubleValue":-9223372036854775808})", qlonglong(std::numeric_limits<qint64>::min()),
         -9223372036854775808.0},
        {R"({"doubleValue":1e300})", 1e300, 1e300},
        {R"({"doubleValue":"Infinity"})", inf, inf},
    };
    for (const auto& c : cases) {
        const QJsonObject typed = jsonObject(c.typed);
        const QVariant rest = TypedValueCodec::decodeValue(typed);
        // The mode is chosen per call; leaving the argument out means WholeDouble::Integer.
        const QVariant sdk = TypedValueCodec::decodeValue(typed, WholeDouble::Real);
        EXPECT_TRUE(sameVariant(rest, c.asRest)) << c.typed << ": got " << printed(rest);
        EXPECT_TRUE(sameVariant(sdk, c.asSdk)) << c.typed << ": got " << printed(sdk);
    }

    // Nested values follow the same choice; a whole double read as an integer is what integer
    // readers (a balance field) accept.
    const QJsonObject fields = jsonObject(R"({"credits":{"doubleValue":150},
        "plans":{"arrayValue":{"values":[{"mapValue":{"fields":{"price":{"doubleValue":199000.0}}}}]}}})");
    const QVariantMap rest = TypedValueCodec::decodeFields(fields);
    // The type is checked on its own because a double 150.0 would also give 150 through
    // toLongLong.
    EXPECT_EQ(rest.value("credits").metaType().id(), QMetaType::LongLong);
    EXPECT_EQ(rest.value("credits").toLongLong(), 150);
    EXPECT_TRUE(sameVariant(rest.value("plans"), QVariantList{QVariantMap{{"price", qlonglong(199000)}}}))
        << printed(rest.value("plans"));
    // Real mode keeps 150.0 and 199000.0 as doubles at every depth.
    const QVariantMap sdk = TypedValueCodec::decodeFields(fields, WholeDouble::Real);
    EXPECT_TRUE(sameVariant(sdk.value("credits"), 150.0)) << printed(sdk.value("credits"));
    EXPECT_TRUE(sameVariant(sdk.value("plans"), QVariantList{QVariantMap{{"price", 199000.0}}}))
        << printed(sdk.value("plans"));
}

} // namespace
} // namespace velantis
