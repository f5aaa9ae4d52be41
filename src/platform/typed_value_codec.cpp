/*
 * Converts between QVariant values and the database's typed-value JSON objects, each a single key
 * that names the type and carries its payload. encodeValue and decodeValue recurse through lists
 * and maps, and encodeFields and decodeFields handle a document's field map. Numbers and
 * timestamps go through the shared wire helpers, so encoding writes only spellings that decoding
 * reads back. The WholeDouble choice is passed down through every level of nesting.
 */
#include "platform/typed_value_codec.h"

#include <QDateTime>
#include <QJsonArray>
#include <QRegularExpression>
#include <QStringList>

#include <cmath>
#include <limits>

namespace velantis {
namespace {

// Covers the signed and unsigned integer types listed; char types are not among them, so they fall
// through to the final text branch of encodeValue.
bool isIntegral(const QMetaType& type)
{
    switch (type.id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}

bool isReal(const QMetaType& type)
{
    return type.id() == QMetaType::Double || type.id() == QMetaType::Float;
}

QJsonObject single(const char* key, const QJsonValue& value)
{
    QJsonObject object;
    object.insert(QLatin1String(key), value);
    return object;
}

// A whole number that a qint64 holds exactly; 2^63 itself is out of range.
bool isWhole(double number)
{
    // NaN and the infinities fail first. 150.0 passes and 150.5 fails the trunc check; -2^63 is
    // exactly representable, so the lower bound is inclusive.
    return std::isfinite(number) && std::trunc(number) == number && number >= -9223372036854775808.0 &&
           number < 9223372036854775808.0;
}

QJsonObject encodeList(const QVariantList& list)
{
    QJsonArray values;
    for (const QVariant& element : list)
        values.append(TypedValueCodec::encodeValue(element));
    return single("arrayValue", single("values", values));
}

} // namespace

QJsonValue TypedValueCodec::doubleToWire(double value)
{
    // A JSON number cannot hold NaN or an infinity, so these travel as the texts that
    // doubleFromWire reads back.
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    return value;
}

std::optional<double> TypedValueCodec::doubleFromWire(const QJsonValue& value)
{
    // A JSON number is taken as it stands. Any other value, including a numeric string such as
    // "1.5", gives nullopt unless it is one of the three special texts.
    if (value.isDouble())
        return value.toDouble();
    const QString text = value.toString();
    if (text == QLatin1String("NaN"))
        return std::numeric_limits<double>::quiet_NaN();
    if (text == QLatin1String("Infinity"))
        return std::numeric_limits<double>::infinity();
    if (text == QLatin1String("-Infinity"))
        return -std::numeric_limits<double>::infinity();
    return std::nullopt;
}

std::optional<qint64> TypedValueCodec::integerFromWire(const QJsonValue& value)
{
    if (value.isString()) {
        bool ok = false;
        // Text that is not a decimal qint64, such as "1.5" or a number out of range, makes
        // toLongLong fail and gives nullopt.
        const qint64 parsed = value.toString().toLongLong(&ok, 10);
        return ok ? std::optional<qint64>(parsed) : std::nullopt;
    }
    if (value.isDouble()) {
        const double number = value.toDouble();
        // The bounds sit slightly inside qint64's range, so the cast cannot overflow. 42.0 gives
        // 42, while 42.5 or a number beyond the bounds gives nullopt.
        if (std::trunc(number) == number && number >= -9.2e18 && number <= 9.2e18)
            return qint64(number);
    }
    return std::nullopt;
}

bool TypedValueCodec::isNone(const QVariant& value)
{
    return !value.isValid() || value.metaType() == QMetaType::fromType<std::nullptr_t>();
}

QJsonObject TypedValueCodec::encodeValue(const QVariant& value)
{
    const QMetaType type = value.metaType();
    if (isNone(value))
        return single("nullValue", QJsonValue::Null);
    if (type.id() == QMetaType::Bool)
        return single("booleanValue", value.toBool());
    if (isIntegral(type)) {
        // The unsigned 64-bit types go through toULongLong, so values above the qint64 maximum
        // keep their digits; every other listed type fits toLongLong. Either way the integer
        // travels as decimal text.
        const QString text = type.id() == QMetaType::ULongLong || type.id() == QMetaType::ULong
                                 ? QString::number(value.toULongLong())
                                 : QString::number(value.toLongLong());
        return single("integerValue", text);
    }
    if (isReal(type))
        return single("doubleValue", doubleToWire(value.toDouble()));
    if (type.id() == QMetaType::QString)
        return single("stringValue", value.toString());
    if (type.id() == QMetaType::QDateTime) {
        const QDateTime instant = value.toDateTime();
        // An invalid date-time names no instant; a null keeps the write acceptable to the server.
        if (!instant.isValid())
            return single("nullValue", QJsonValue::Null);
        return single("timestampValue", formatTimestamp(instant));
    }
    if (type.id() == QMetaType::QVariantList)
        return encodeList(value.toList());
    if (type.id() == QMetaType::QStringList) {
        // The QStringList is rebuilt as a QVariantList of strings, so encodeList writes each
        // element as a stringValue.
        QVariantList list;
        for (const QString& text : value.toStringList())
            list.append(text);
        return encodeList(list);
    }
    if (type.id() == QMetaType::QVariantMap)
        return single("mapValue", single("fields", encodeFields(value.toMap())));
    if (type.id() == QMetaType::QVariantHash) {
        const QVariantHash hash = value.toHash();
        QVariantMap map;
        for (auto it = hash.begin(); it != hash.end(); ++it)
            map.insert(it.key(), it.value());
        return single("mapValue", single("fields", encodeFields(map)));
    }
    // Any other type is written as its QVariant::toString() text, and that text decodes back as a
    // plain QString.
    return single("stringValue", value.toString());
}

QVariant TypedValueCodec::decodeValue(const QJsonValue& typedValue, WholeDouble wholeDouble)
{
    // A value that is not an object, such as a bare string or an undefined value, decodes as none
    // rather than failing.
    if (!typedValue.isObject())
        return none();
    const QJsonObject object = typedValue.toObject();
    // Keys are tested in a fixed order, so an object that carries more than one type key decodes
    // by the first match; nullValue wins over all the others.
    if (object.contains(QLatin1String("nullValue")))
        return none();
    if (object.contains(QLatin1String("booleanValue")))
        return object.value(QLatin1String("booleanValue")).toBool();
    if (object.contains(QLatin1String("integerValue")))
        return qlonglong(integerFromWire(object.value(QLatin1String("integerValue"))).value_or(0));
    if (object.contains(QLatin1String("doubleValue"))) {
        const std::optional<double> number = doubleFromWire(object.value(QLatin1String("doubleValue")));
        if (!number)
            return none();
        // With Integer, {"doubleValue": 150} gives qlonglong 150, while 150.5 stays a double. NaN
        // fails isWhole, so it too stays a double.
        if (wholeDouble == WholeDouble::Integer && isWhole(*number))
            return qlonglong(*number);
        return *number;
    }
    if (object.contains(QLatin1String("stringValue")))
        return object.value(QLatin1String("stringValue")).toString();
    if (object.contains(QLatin1String("timestampValue"))) {
        const QDateTime instant = parseTimestamp(object.value(QLatin1String("timestampValue")).toString());
        return instant.isValid() ? QVariant(instant) : none();
    }
    if (object.contains(QLatin1String("arrayValue"))) {
        QVariantList list;
        // A missing values array gives an empty list, because toObject and toArray return empty
        // containers for an absent key.
        const QJsonArray values =
            object.value(QLatin1String("arrayValue")).toObject().value(QLatin1String("values")).toArray();
        for (const QJsonValue& element : values)
            list.append(decodeValue(element, wholeDouble));
        return list;
    }
    if (object.contains(QLatin1String("mapValue")))
        return decodeFields(
            object.value(QLatin1String("mapValue")).toObject().value(QLatin1String("fields")).toObject(),
            wholeDouble);
    return none();
}

QJsonObject TypedValueCodec::encodeFields(const QVariantMap& fields)
{
    QJsonObject encoded;
    for (auto it = fields.begin(); it != fields.end(); ++it)
        encoded.insert(it.key(), encodeValue(it.value()));
    return encoded;
}

QVariantMap TypedValueCodec::decodeFields(const QJsonObject& fields, WholeDouble wholeDouble)
{
    QVariantMap decoded;
    for (auto it = fields.begin(); it != fields.end(); ++it)
        decoded.insert(it.key(), decodeValue(it.value(), wholeDouble));
    return decoded;
}

QDateTime TypedValueCodec::clampTimestamp(const QDateTime& instant)
{
    static const QDateTime first(QDate(1, 1, 1), QTime(0, 0), Qt::UTC);
    static const QDateTime last(QDate(9999, 12, 31), QTime(23, 59, 59, 999), Qt::UTC);
    if (!instant.isValid())
        return instant;
    if (instant < first)
        return first;
    if (instant > last)
        return last;
    return instant;
}

QString TypedValueCodec::formatTimestamp(const QDateTime& instant)
{
    // The clamp runs before toUTC, and the format always writes four year digits and three
    // fraction digits. An instant in the year 10000 is written as 9999-12-31T23:59:59.999Z.
    return clampTimestamp(instant).toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) +
           QLatin1Char('Z');
}

QDateTime TypedValueCodec::parseTimestamp(const QString& text)
{
    // Qt rounds a longer fraction, which could move the instant to the next second; the server
    // itself rounds down, so cut the fraction to milliseconds first.
    static const QRegularExpression longFraction(QStringLiteral("(\\.\\d{3})\\d+"));
    QString trimmed = text;
    // The replacement keeps only the captured dot and the first three digits. "12:00:00.9999Z"
    // becomes "12:00:00.999Z", which parses without rounding up to 12:00:01.
    trimmed.replace(longFraction, QStringLiteral("\\1"));
    const QDateTime parsed = QDateTime::fromString(trimmed, Qt::ISODateWithMs);
    // Each parsed instant is converted to UTC, so results compare and format alike whatever offset
    // the text carried.
    return parsed.isValid() ? parsed.toUTC() : QDateTime();
}

} // namespace velantis
