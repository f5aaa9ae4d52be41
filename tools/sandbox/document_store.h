#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <optional>

#include "tools/sandbox/document_error.h"

namespace velantis::sandbox {

// One stored document: typed fields as received, server times as RFC 3339 text with microseconds.
struct StoredDocument {
    QJsonObject fields;
    QString createTime;
    QString updateTime;
};

struct Precondition {
    std::optional<bool> exists;
    QString updateTime; // empty: none
};

// One write of a commit (or of a patch, create or delete, which are one-write commits).
struct DocumentWrite {
    enum class Kind { Update, Delete, Transform };
    Kind kind = Kind::Update;
    QString path; // "users/u1"
    QJsonObject fields;
    // Update only: with a mask, only these paths change (a masked path absent from `fields` is
    // removed); without one, the document is replaced.
    std::optional<QList<QStringList>> mask;
    QJsonArray fieldTransforms; // applied after the update, or alone for Kind::Transform
    Precondition precondition;
};

struct WriteResult {
    QString updateTime; // empty for a delete
    QJsonArray transformResults;
};

struct CommitResult {
    std::optional<DocumentError> error;
    QList<WriteResult> results;
    QString commitTime;
};

// The documents of the sandbox's database, keyed by their path below ".../documents/".
// commit() applies writes in order and atomically: on any failure (precondition, transform, the
// caller's guard) nothing changes. updateTime advances on every write that changes a document and
// stays on a write that changes nothing; times increase strictly across commits.
class DocumentStore final {
public:
    // Decides whether a write may happen, seeing the document before and after it (null: absent).
    using Guard = std::function<std::optional<DocumentError>(
        const DocumentWrite&, const StoredDocument* before, const StoredDocument* after)>;

    const StoredDocument* find(const QString& path) const;
    // The documents directly in a collection ("users/u1/transactions"), in id order.
    QList<std::pair<QString, const StoredDocument*>> children(const QString& collectionPath) const;
    // Every document below `parentPath` ("" = root) in a collection named collectionId, any depth.
    QList<std::pair<QString, const StoredDocument*>> group(const QString& parentPath,
                                                           const QString& collectionId) const;

    // `namePrefix` ("projects/p/databases/(default)/documents/") names documents in error messages.
    CommitResult commit(const QList<DocumentWrite>& writes, const Guard& guard, const QString& namePrefix);

    // Admin: replace or remove without preconditions or guard.
    void put(const QString& path, const QJsonObject& fields);
    bool remove(const QString& path);
    void clear();

    // The current time in the stored form, for readTime.
    static QString nowText();

    QJsonObject save() const;
    void load(const QJsonObject& state);

private:
    QString nextTimestamp();

    std::map<QString, StoredDocument> documents_;
    qint64 lastMicros_ = 0;
};

} // namespace velantis::sandbox
