#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace velantis::sandbox {

// Dotted field paths of the document interface ("meta.color", "meta.`due-date`") and their use on a
// `fields` map of typed values. A segment that is not [A-Za-z_][A-Za-z0-9_]* must be backtick-quoted,
// with ` and \ escaped by \, as the hosted service requires.
class FieldPath final {
public:
    static std::optional<QStringList> parse(const QString& text);

    // The value at the path, descending through mapValue fields.
    static std::optional<QJsonObject> get(const QJsonObject& fields, const QStringList& path);
    // Sets the value, turning missing or non-map parents into maps.
    static void set(QJsonObject& fields, const QStringList& path, const QJsonObject& value);
    // Removes the value when present; nothing else changes.
    static void remove(QJsonObject& fields, const QStringList& path);
};

} // namespace velantis::sandbox
