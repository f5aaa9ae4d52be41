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

// What a commit's guard sees, in the terms of the hosted service's rules: any document as it was
// before the commit (get) and as it will be once every write of the commit is applied (getAfter);
// null for a document that is (or will be) absent.
class CommitView final {
public:
    using Lookup = std::function<const StoredDocument*(const QString& path)>;
    CommitView(Lookup before, Lookup after) : before_(std::move(before)), after_(std::move(after)) {}

    const StoredDocument* get(const QString& path) const { return before_(path); }
    const StoredDocument* getAfter(const QString& path) const { return after_(path); }
    bool exists(const QString& path) const { return get(path) != nullptr; }
    bool existsAfter(const QString& path) const { return getAfter(path) != nullptr; }

private:
    Lookup before_;
    Lookup after_;
};

// The documents of the sandbox's database, keyed by their path below ".../documents/".
// commit() applies writes in order and atomically: on any failure (precondition, transform, the
// caller's guard) nothing changes. The guard runs once every write is staged, once for each
// document the commit writes, in the order of their first writes, so that a rule may look at the
// whole commit. updateTime advances on every write that changes a document and stays on a write
// that changes nothing; times increase strictly across commits.
class DocumentStore final {
public:
    // Decides whether the commit may write the document at `path`.
    using Guard = std::function<std::optional<DocumentError>(const QString& path, const CommitView& view)>;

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
