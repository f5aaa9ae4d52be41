/*
 * Validates, measures and orders typed values: JSON objects with one kind key, such as
 * {"integerValue": "5"}. normalized() checks each kind's shape and rewrites some values into one
 * form: integers as text, null as JSON null, and empty arrays and maps without their inner list.
 * For maps it recurses through normalizedFields(). nestingDepth() measures how deeply maps and
 * arrays nest. typeRank() and compare() order values first by type class, then within the class,
 * and parseTimestamp() turns RFC 3339 text into seconds and nanoseconds for timestamps.
 */
#include "tools/sandbox/typed_value.h"

#include <QDateTime>
#include <QJsonArray>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/typed_value_codec.h"

namespace velantis::sandbox {

namespace {

// Type classes in the order compare() ranks them across kinds, so every boolean sorts before every
// number and every array before every map. Integers and doubles share kNumber.
enum Rank { kNull, kBoolean, kNumber, kTimestamp, kString, kBytes, kReference, kGeoPoint, kArray, kMap };

// The first key, which for a normalized value is its only key. An empty object gives an empty kind
// and so ranks as null.
QString kindOf(const QJsonObject& value)
{
    return value.isEmpty() ? QString() : value.begin().key();
}

int sign(long double difference)
{
    return difference < 0 ? -1 : (difference > 0 ? 1 : 0);
}

// Needs only operator<, so it serves ranks, booleans, pairs, byte arrays and sizes alike.
template <class T> int threeWay(const T& a, const T& b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

// Two integers compare as exact 64-bit values without going through floating point. A mixed pair
// is widened to long double: integerValue 2 against doubleValue 2.5 gives -1. NaN sorts below
// every number and equal to NaN. integer() dereferences the decoded value, so integer operands
// must be valid, which normalized() checks.
int compareNumbers(const QJsonObject& a, const QJsonObject& b)
{
    const auto integer = [](const QJsonObject& v) {
        return *TypedValueCodec::integerFromWire(v.value("integerValue"));
    };
    const auto real = [](const QJsonObject& v) {
        return TypedValueCodec::doubleFromWire(v.value("doubleValue")).value_or(0);
    };
    const bool aInt = a.contains(QLatin1String("integerValue"));
    const bool bInt = b.contains(QLatin1String("integerValue"));
    if (aInt && bInt)
        return threeWay(integer(a), integer(b));
    const long double x = aInt ? static_cast<long double>(integer(a)) : static_cast<long double>(real(a));
    const long double y = bInt ? static_cast<long double>(integer(b)) : static_cast<long double>(real(b));
    if (std::isnan(x) || std::isnan(y))
        return std::isnan(x) ? (std::isnan(y) ? 0 : -1) : 1;
    return sign(x - y);
}

// Strings compare by their UTF-8 bytes, not by QString's UTF-16 units.
int compareUtf8(const QString& a, const QString& b)
{
    const QByteArray x = a.toUtf8();
    const QByteArray y = b.toUtf8();
    return threeWay(x, y);
}

// A scalar counts 1. An array counts 1 plus its deepest element, so an empty one counts 1. A map
// counts 1 plus the depth of its fields, so a map holding one integer counts 2.
int valueDepth(const QJsonObject& value)
{
    if (value.contains(QLatin1String("mapValue")))
        return 1 + TypedValue::nestingDepth(value.value("mapValue").toObject().value("fields").toObject());
    if (value.contains(QLatin1String("arrayValue"))) {
        int deepest = 0;
        for (const auto& element : value.value("arrayValue").toObject().value("values").toArray())
            deepest = std::max(deepest, valueDepth(element.toObject()));
        return 1 + deepest;
    }
    return 1;
}

} // namespace

// The pattern is anchored, so trailing text, more than nine fraction digits or a missing zone all
// fail, and QDateTime then rejects impossible calendar values. The clock reading is taken as UTC
// and the offset removed: 12:00:00+02:00 gives the same seconds as 10:00:00Z, and +05:30 is 19800
// seconds.
std::optional<std::pair<qint64, int>> TypedValue::parseTimestamp(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral(
        "\\A(\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2})(?:\\.(\\d{1,9}))?(Z|[+-]\\d{2}:\\d{2})\\z"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    QDateTime base = QDateTime::fromString(match.captured(1), Qt::ISODate);
    if (!base.isValid())
        return std::nullopt;
    base.setTimeSpec(Qt::UTC);
    qint64 seconds = base.toSecsSinceEpoch();
    const QString zone = match.captured(3);
    if (zone != QLatin1String("Z")) {
        const int offset = zone.mid(1, 2).toInt() * 3600 + zone.mid(4, 2).toInt() * 60;
        seconds -= zone.startsWith(QLatin1Char('+')) ? offset : -offset;
    }
    // The fraction is right-padded to nine digits to become nanoseconds: .5 gives 500000000 and
    // .000001 gives 1000.
    const QString fraction = match.captured(2).leftJustified(9, QLatin1Char('0'));
    return std::pair<qint64, int>(seconds, match.captured(2).isEmpty() ? 0 : fraction.toInt());
}

std::optional<QJsonObject> TypedValue::normalized(const QJsonValue& value, QString* error)
{
    const auto fail = [error](const QString& message) -> std::optional<QJsonObject> {
        if (error)
            *error = message;
        return std::nullopt;
    };
    // A value must hold exactly one kind key; an object with two kinds or none fails here.
    if (!value.isObject() || value.toObject().size() != 1)
        return fail(QStringLiteral("a value must be an object with exactly one value kind"));
    const QJsonObject object = value.toObject();
    const QString kind = object.begin().key();
    const QJsonValue inner = object.begin().value();

    if (kind == QLatin1String("nullValue")) {
        // Accepts JSON null or the text NULL_VALUE. Any other value reads as empty text and fails.
        if (!inner.isNull() && inner.toString() != QLatin1String("NULL_VALUE"))
            return fail(QStringLiteral("nullValue must be null"));
        return QJsonObject{{"nullValue", QJsonValue::Null}};
    }
    if (kind == QLatin1String("booleanValue"))
        return inner.isBool() ? std::optional(object)
                              : fail(QStringLiteral("booleanValue must be a boolean"));
    if (kind == QLatin1String("integerValue")) {
        const std::optional<qint64> number = TypedValueCodec::integerFromWire(inner);
        if (!number)
            return fail(QStringLiteral("integerValue must be a 64-bit integer"));
        // Text that the codec accepts is kept as given. A number it accepts is rewritten as
        // decimal text, so a normalized integerValue always holds a string.
        return QJsonObject{{"integerValue", inner.isString() ? inner.toString() : QString::number(*number)}};
    }
    if (kind == QLatin1String("doubleValue"))
        return TypedValueCodec::doubleFromWire(inner) ? std::optional(object)
                                                      : fail(QStringLiteral("doubleValue must be a number"));
    if (kind == QLatin1String("timestampValue")) {
        if (!inner.isString() || !parseTimestamp(inner.toString()))
            return fail(QStringLiteral("timestampValue must be an RFC 3339 time"));
        // The text is kept as written, not rewritten to UTC; compare() parses it again each time.
        return object;
    }
    if (kind == QLatin1String("stringValue"))
        return inner.isString() ? std::optional(object)
                                : fail(QStringLiteral("stringValue must be a string"));
    if (kind == QLatin1String("bytesValue")) {
        // This is standard base64, not the url-safe form. The isString test is needed because a
        // non-string reads as empty text, which decodes without error.
        const auto decoded = QByteArray::fromBase64Encoding(inner.toString().toLatin1(),
                                                            QByteArray::AbortOnBase64DecodingErrors);
        if (!inner.isString() || !decoded)
            return fail(QStringLiteral("bytesValue must be base64"));
        return object;
    }
    if (kind == QLatin1String("referenceValue")) {
        // Only the presence of /documents/ is checked, not the shape of the rest of the name.
        if (!inner.isString() || !inner.toString().contains(QLatin1String("/documents/")))
            return fail(QStringLiteral("referenceValue must be a document name"));
        return object;
    }
    if (kind == QLatin1String("geoPointValue")) {
        const QJsonObject point = inner.toObject();
        // latitude and longitude may each be missing, but a present one must be a number.
        // compare() reads a missing one as 0.
        if (!inner.isObject() || (point.contains("latitude") && !point.value("latitude").isDouble()) ||
            (point.contains("longitude") && !point.value("longitude").isDouble()))
            return fail(QStringLiteral("geoPointValue must hold latitude and longitude numbers"));
        return object;
    }
    if (kind == QLatin1String("arrayValue")) {
        if (!inner.isObject())
            return fail(QStringLiteral("arrayValue must be an object"));
        QJsonArray values;
        for (const auto& element : inner.toObject().value("values").toArray()) {
            // Only direct elements are checked, so an array nested in a map inside an array
            // passes.
            if (element.toObject().contains(QLatin1String("arrayValue")))
                return fail(QStringLiteral("Cannot have nested arrays"));
            const std::optional<QJsonObject> checked = normalized(element, error);
            if (!checked)
                return std::nullopt;
            values.append(*checked);
        }
        // An empty array is stored as an arrayValue with no values key, and the map case below
        // does the same with fields, so empty values have one form.
        return QJsonObject{
            {"arrayValue", values.isEmpty() ? QJsonObject{} : QJsonObject{{"values", values}}}};
    }
    if (kind == QLatin1String("mapValue")) {
        if (!inner.isObject())
            return fail(QStringLiteral("mapValue must be an object"));
        const std::optional<QJsonObject> fields = normalizedFields(inner.toObject().value("fields"), error);
        if (!fields)
            return std::nullopt;
        return QJsonObject{
            {"mapValue", fields->isEmpty() ? QJsonObject{} : QJsonObject{{"fields", *fields}}}};
    }
    return fail(QStringLiteral("unknown value kind \"%1\"").arg(kind));
}

// Absent or null fields mean an empty map. Each key must be non-empty and each value must
// normalize. A failure is prefixed with its key, and since maps recurse through here a nested
// failure reads like: field "outer": field "inner": integerValue must be a 64-bit integer.
std::optional<QJsonObject> TypedValue::normalizedFields(const QJsonValue& fields, QString* error)
{
    if (fields.isUndefined() || fields.isNull())
        return QJsonObject{};
    if (!fields.isObject()) {
        if (error)
            *error = QStringLiteral("fields must be an object");
        return std::nullopt;
    }
    QJsonObject out;
    const QJsonObject object = fields.toObject();
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (it.key().isEmpty()) {
            if (error)
                *error = QStringLiteral("field names must not be empty");
            return std::nullopt;
        }
        const std::optional<QJsonObject> value = normalized(it.value(), error);
        if (!value) {
            if (error)
                *error = QStringLiteral("field \"%1\": %2").arg(it.key(), *error);
            return std::nullopt;
        }
        out.insert(it.key(), *value);
    }
    return out;
}

// The deepest value among the fields, or 0 for no fields. Fields a (an integer) and b (a map with
// one integer) give 2.
int TypedValue::nestingDepth(const QJsonObject& fields)
{
    int deepest = 0;
    for (auto it = fields.begin(); it != fields.end(); ++it)
        deepest = std::max(deepest, valueDepth(it.value().toObject()));
    return deepest;
}

// nullValue, an empty object and any unknown kind all rank as kNull, so compare() treats them as
// equal.
int TypedValue::typeRank(const QJsonObject& value)
{
    const QString kind = kindOf(value);
    if (kind == QLatin1String("booleanValue"))
        return kBoolean;
    if (kind == QLatin1String("integerValue") || kind == QLatin1String("doubleValue"))
        return kNumber;
    if (kind == QLatin1String("timestampValue"))
        return kTimestamp;
    if (kind == QLatin1String("stringValue"))
        return kString;
    if (kind == QLatin1String("bytesValue"))
        return kBytes;
    if (kind == QLatin1String("referenceValue"))
        return kReference;
    if (kind == QLatin1String("geoPointValue"))
        return kGeoPoint;
    if (kind == QLatin1String("arrayValue"))
        return kArray;
    if (kind == QLatin1String("mapValue"))
        return kMap;
    return kNull;
}

bool TypedValue::isNumber(const QJsonObject& value)
{
    return typeRank(value) == kNumber;
}

// Only a doubleValue whose decoded number is NaN counts; integers and other kinds never do.
bool TypedValue::isNaN(const QJsonObject& value)
{
    const std::optional<double> number = TypedValueCodec::doubleFromWire(value.value("doubleValue"));
    return value.contains(QLatin1String("doubleValue")) && number && std::isnan(*number);
}

int TypedValue::compare(const QJsonObject& a, const QJsonObject& b)
{
    const int rankA = typeRank(a);
    const int rankB = typeRank(b);
    // Different type classes order by rank alone, so booleanValue true sorts before integerValue
    // 0.
    if (rankA != rankB)
        return threeWay(rankA, rankB);
    // The payload of the kind key. An empty object gives a null QJsonValue.
    const QJsonValue x = a.begin() != a.end() ? a.begin().value() : QJsonValue();
    const QJsonValue y = b.begin() != b.end() ? b.begin().value() : QJsonValue();
    switch (rankA) {
    case kNull:
        return 0;
    case kBoolean:
        return threeWay(x.toBool(), y.toBool());
    case kNumber:
        return compareNumbers(a, b);
    case kTimestamp:
        // Timestamps compare as (seconds, nanoseconds) pairs. Text that does not parse counts as
        // (0, 0).
        return threeWay(parseTimestamp(x.toString()).value_or(std::pair<qint64, int>()),
                        parseTimestamp(y.toString()).value_or(std::pair<qint64, int>()));
    case kString:
        return compareUtf8(x.toString(), y.toString());
    case kBytes:
        // Bytes compare after decoding, not by their base64 text.
        return threeWay(QByteArray::fromBase64(x.toString().toLatin1()),
                        QByteArray::fromBase64(y.toString().toLatin1()));
    // References compare segment by segment, and a prefix sorts first: a/b comes before a/b/c, and
    // a/b before a/c on the second segment.
    case kReference: {
        const QStringList left = x.toString().split(QLatin1Char('/'));
        const QStringList right = y.toString().split(QLatin1Char('/'));
        for (qsizetype i = 0; i < qMin(left.size(), right.size()); ++i) {
            if (const int order = compareUtf8(left[i], right[i]))
                return order;
        }
        return threeWay(left.size(), right.size());
    }
    case kGeoPoint: {
        const QJsonObject p = x.toObject();
        const QJsonObject q = y.toObject();
        // Latitude decides first; longitude only breaks ties.
        if (const int order = sign(p.value("latitude").toDouble() - q.value("latitude").toDouble()))
            return order;
        return sign(p.value("longitude").toDouble() - q.value("longitude").toDouble());
    }
    case kArray: {
        const QJsonArray left = x.toObject().value("values").toArray();
        const QJsonArray right = y.toObject().value("values").toArray();
        // Arrays compare element by element, then the shorter one comes first: [1] sorts before
        // [1, 2], and [2] after [1, 5].
        for (qsizetype i = 0; i < qMin(left.size(), right.size()); ++i) {
            if (const int order = compare(left[i].toObject(), right[i].toObject()))
                return order;
        }
        return threeWay(left.size(), right.size());
    }
    case kMap: {
        // QJsonObject keeps its keys sorted, which is the order maps compare in.
        const QJsonObject left = x.toObject().value("fields").toObject();
        const QJsonObject right = y.toObject().value("fields").toObject();
        auto l = left.begin();
        auto r = right.begin();
        // Keys and values compare pairwise in key order, and then the map with fewer fields comes
        // first.
        for (; l != left.end() && r != right.end(); ++l, ++r) {
            if (const int order = compareUtf8(l.key(), r.key()))
                return order;
            if (const int order = compare(l.value().toObject(), r.value().toObject()))
                return order;
        }
        return threeWay(left.size(), right.size());
    }
    }
    return 0;
}

} // namespace velantis::sandbox
