#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace velantis::sandbox {

// Dotted field paths of the document interface ("meta.color", "meta.`due-date`") and their use on a
// `fields` map of typed values. A segment that is not [A-Za-z_][A-Za-z0-9_]* must be backtick-quoted,
// with ` and \ escaped by \, as the hosted service requires.
// The hosted database's limits apply: a path of at most kMaxPathBytes bytes (UTF-8), and fields that
// nest (through maps and arrays) at most kMaxDepth levels deep, so no path of more segments is valid.
class FieldPath final {
public:
    static constexpr int kMaxDepth = 20;
    static constexpr qsizetype kMaxPathBytes = 1500;

    // nullopt for a malformed path or one beyond the limits (then `error`, when given, says which).
    static std::optional<QStringList> parse(const QString& text, QString* error = nullptr);

    // The value at the path, descending through mapValue fields.
    static std::optional<QJsonObject> get(const QJsonObject& fields, const QStringList& path);
    // Sets the value, turning missing or non-map parents into maps.
    static void set(QJsonObject& fields, const QStringList& path, const QJsonObject& value);
    // Removes the value when present; nothing else changes.
    static void remove(QJsonObject& fields, const QStringList& path);
};

} // namespace velantis::sandbox
