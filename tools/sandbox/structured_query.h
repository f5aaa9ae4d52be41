#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

#include "tools/sandbox/document_store.h"

namespace velantis::sandbox {

// A runQuery structuredQuery: one collection (direct children of the parent, or every depth with
// allDescendants), where (fieldFilter with every operator, unaryFilter, compositeFilter AND/OR),
// orderBy (documents lacking an ordered field drop out; ties go by name), offset and limit.
// select, startAt and endAt are refused rather than ignored.
class StructuredQuery final {
public:
    static std::optional<StructuredQuery> parse(const QJsonObject& query, QString* error);

    const QString& collectionId() const { return collectionId_; }
    bool allDescendants() const { return allDescendants_; }

    // `namePrefix` ("projects/p/databases/(default)/documents/") is what __name__ compares against.
    QList<std::pair<QString, const StoredDocument*>>
    run(const DocumentStore& store, const QString& parentPath, const QString& namePrefix) const;

    struct Order {
        QStringList path; // empty: __name__
        bool descending = false;
    };
    // orderBy of a list call: "field desc, other".
    static std::optional<QList<Order>> parseOrderText(const QString& text);
    static void sort(QList<std::pair<QString, const StoredDocument*>>& documents, const QList<Order>& orders,
                     const QString& namePrefix);

private:
    struct Filter {
        enum class Type { Field, Unary, Composite };
        Type type = Type::Field;
        QStringList path; // empty: __name__
        QString op;
        QJsonObject value;
        QList<Filter> children;
    };

    static std::optional<Filter> parseFilter(const QJsonObject& json, QString* error);
    static bool matches(const Filter& filter, const QString& path, const StoredDocument& document,
                        const QString& namePrefix);

    QString collectionId_;
    bool allDescendants_ = false;
    std::optional<Filter> where_;
    QList<Order> orders_;
    qint64 offset_ = 0;
    std::optional<qint64> limit_;
};

} // namespace velantis::sandbox
