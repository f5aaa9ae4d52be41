#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>
#include <utility>

namespace velantis::sandbox {

// Typed values of the document REST interface ({"stringValue": …}, {"integerValue": "12"}, …):
// checked on the way in and ordered as the database orders them for filters and orderBy.
class TypedValue final {
public:
    // The value as it is stored: exactly as received, except an integerValue sent as a JSON number,
    // which becomes its decimal text. nullopt (with `error`) when the value is malformed: not
    // exactly one known key, an unparsable integer or timestamp, an array directly in an array…
    static std::optional<QJsonObject> normalized(const QJsonValue& value, QString* error);
    // A `fields` map whose every entry is normalized; an absent map is empty.
    static std::optional<QJsonObject> normalizedFields(const QJsonValue& fields, QString* error);

    // Database order: null < boolean < number < timestamp < string < bytes < reference <
    // geo point < array < map, then by value (integers and doubles compare as numbers, NaN first).
    static int compare(const QJsonObject& a, const QJsonObject& b);
    static bool equals(const QJsonObject& a, const QJsonObject& b) { return compare(a, b) == 0; }
    static int typeRank(const QJsonObject& value);
    static bool isNumber(const QJsonObject& value);
    static bool isNaN(const QJsonObject& value);
    static bool isNull(const QJsonObject& value) { return value.contains(QLatin1String("nullValue")); }

    // How deep a `fields` map nests: 1 for scalar fields only, one more for each map or array level.
    static int nestingDepth(const QJsonObject& fields);

    // RFC 3339 text to (seconds since the epoch, nanoseconds).
    static std::optional<std::pair<qint64, int>> parseTimestamp(const QString& text);
};

} // namespace velantis::sandbox
