#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

namespace velantis {

// One saved workflow as a listing gives it: plain values decoded from the stored document.
//
// nodes hold the keys "uid", "bpId", "x", "y", "config" and, when stored, "imageUrl" or "imageBase64";
// connections hold "from" and "to". Whether a node's type is known, or its keys have the right kinds,
// is for the loader to judge: a listing only drops a node or connection whose typed values cannot be
// read at all (one diagnostic line each). Value type; any thread.
struct SavedWorkflow {
    QString id;
    QString name;
    QDateTime updatedAt;
    QList<QVariantMap> nodes;
    QList<QVariantMap> connections;

    // Built from a listed document's id and typed fields. A missing name reads "Workflow"; a missing
    // or unreadable updatedAt reads as the time of the call (local time), so it sorts as the newest.
    static SavedWorkflow fromFirestore(const QString& id, const QJsonObject& fields);

    // A typed value as a plain value: text, integer (a number already whole, or text that parses;
    // other text stays text), the double as the answer gives it (a whole number comes back as an
    // integer), bool, null, map, list. Timestamps and unknown kinds read as null, and so does a value
    // whose shape cannot be read (not an object, a map without an object of fields, a list without an
    // array of values); readValue tells those apart.
    static QVariant parseValue(const QJsonValue& typedValue);
    // nullopt for a value whose shape cannot be read, anywhere inside it.
    static std::optional<QVariant> readValue(const QJsonValue& typedValue);
};

} // namespace velantis
