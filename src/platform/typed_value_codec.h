#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QVariant>
#include <QVariantMap>

#include <optional>

namespace velantis {

// The typed-value form of the document database's REST interface ({"integerValue": "5"} …), shared by
// FirestoreService, DocumentClient and the saved-workflow store.
//
// QVariant mapping, both ways:
//   none      <-> QVariant::fromValue(nullptr); an invalid QVariant also encodes as none. A decoded
//                 null is therefore isNull() and isValid(), so a stored null differs from an absent key.
//   boolean   <-> bool
//   integer   <-> qlonglong (any integral QVariant type encodes; decoding always gives qlonglong)
//   real      <-> double; a doubleValue holding a whole number (150, 150.0) decodes as qlonglong,
//                 the JSON number as it stands, so that readers of integer fields accept it. With
//                 WholeDouble::Real it stays a double, as the hosted SDK's realtime client gives it.
//   text      <-> QString
//   date-time <-> QDateTime, UTC, millisecond precision (finer digits on the wire are cut off)
//   list      <-> QVariantList (a QStringList encodes as a list too)
//   map       <-> QVariantMap (a QVariantHash encodes as a map too)
// Anything else encodes as the text QVariant::toString() gives for it. QVariantMap keeps its keys
// sorted, so maps and documents come back in key order rather than the order of the wire.
// Pure functions; any thread.
class TypedValueCodec final {
public:
    enum class WholeDouble { Integer, Real };

    static QJsonObject encodeValue(const QVariant& value);
    static QVariant decodeValue(const QJsonValue& typedValue, WholeDouble wholeDouble = WholeDouble::Integer);

    static QJsonObject encodeFields(const QVariantMap& fields);
    static QVariantMap decodeFields(const QJsonObject& fields,
                                    WholeDouble wholeDouble = WholeDouble::Integer);

    static QVariant none() { return QVariant::fromValue(nullptr); }
    static bool isNone(const QVariant& value);

    // The wire spelling of numbers, shared with the sandbox's database. A double is a JSON number, or
    // the text "NaN", "Infinity" or "-Infinity", which a JSON number cannot hold; nullopt for
    // anything else. An integer is its decimal text, or a JSON number that is an exact integer in
    // range (as a stand-in may send it).
    static QJsonValue doubleToWire(double value);
    static std::optional<double> doubleFromWire(const QJsonValue& value);
    static std::optional<qint64> integerFromWire(const QJsonValue& value);

    // The instant itself when the database can hold it, else the nearer end of its range
    // (0001-01-01T00:00:00Z … 9999-12-31T23:59:59.999Z) in UTC: outside it a written year would be
    // 0, negative or five digits long, which no reader parses again. Every written timestamp goes
    // through here. An invalid instant stays invalid.
    static QDateTime clampTimestamp(const QDateTime& instant);
    // "2026-03-04T17:02:11.006Z": UTC, always three fraction digits (QDateTime holds no microseconds),
    // clamped into the range above.
    static QString formatTimestamp(const QDateTime& instant);
    // ISO-8601 with any number of fraction digits (cut to milliseconds) and an offset or "Z"; a text
    // without an offset is local time. Invalid QDateTime when it does not parse; otherwise UTC.
    static QDateTime parseTimestamp(const QString& text);
};

} // namespace velantis
