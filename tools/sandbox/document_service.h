#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

#include "tools/sandbox/access_rules.h"
#include "tools/sandbox/document_store.h"
#include "tools/sandbox/sandbox_service.h"

namespace velantis::sandbox {

class FormData;

// Service "documents": the document database REST subset under
// /v1/projects/{any project}/databases/(default)/documents — get, patch (updateMask, currentDocument
// preconditions), create, delete, list, runQuery, beginTransaction, commit, rollback — with the
// hosted service's status strings. Every call needs "Authorization: Bearer <ID token>" issued by
// this sandbox's "auth" service and not expired (401 UNAUTHENTICATED otherwise; no header at all
// is an anonymous caller, refused by the rules with 403 like the hosted service), or
// "Bearer owner" for the admin. AccessRules decide the rest. Transactions are optimistic: a commit
// whose transactional reads have changed since is ABORTED. Admin calls (also under
// POST /__admin/documents/…) set, read and delete documents, lock accounts and set the page size a
// listing uses when the request names none.
class DocumentService final : public SandboxService {
public:
    QString name() const override { return QStringLiteral("documents"); }
    bool matches(const LocalHttpRequest& request) const override;
    QCoro::Task<LocalHttpResponse> handle(LocalHttpRequest request) override;
    QJsonObject saveState() const override;
    void loadState(const QJsonObject& state) override;
    void reset() override;

    // Admin. `path` is below ".../documents/", e.g. "config/credit_costs"; `fields` is a typed
    // field map ({"bannerCost": {"integerValue": "30"}}). setDocument replaces the whole document;
    // false (with `error`) for a malformed path or value.
    bool setDocument(const QString& path, const QJsonObject& fields, QString* error = nullptr);
    // The typed fields of a document, or nullopt when it does not exist.
    std::optional<QJsonObject> document(const QString& path) const;
    bool deleteDocument(const QString& path);
    // Sets users/{uid}.locked, creating the document when missing; its other fields stay.
    bool lockAccount(const QString& uid, bool locked);
    // How many documents a listing page holds when the request names no pageSize; 0 (the start
    // value, and after reset()) puts the whole collection on one page. False for a size out of range.
    bool setDefaultPageSize(qint64 pageSize);
    qint64 defaultPageSize() const { return defaultPageSize_; }

    const DocumentStore& store() const { return store_; }

private:
    struct Target {
        QString project;
        QStringList segments; // decoded path segments below documents/
        QString operation;    // "runQuery", "commit", … or empty
        QString namePrefix;   // "projects/p/databases/(default)/documents/"
        QString path() const { return segments.join(QLatin1Char('/')); }
    };
    struct Transaction {
        Principal owner;
        bool readOnly = false;
        QHash<QString, QString> reads; // path → updateTime seen ("" = absent)
        quint64 sequence = 0;
    };

    LocalHttpResponse respond(const LocalHttpRequest& request);
    LocalHttpResponse handleAdmin(const LocalHttpRequest& request);
    std::optional<LocalHttpResponse> authenticate(const LocalHttpRequest& request, Principal* who) const;

    LocalHttpResponse getDocument(const Target& target, const Principal& who, const FormData& query);
    LocalHttpResponse listDocuments(const Target& target, const Principal& who, const FormData& query);
    LocalHttpResponse patchDocument(const Target& target, const Principal& who, const FormData& query,
                                    const QByteArray& body);
    LocalHttpResponse createDocument(const Target& target, const Principal& who, const FormData& query,
                                     const QByteArray& body);
    LocalHttpResponse deleteDocumentCall(const Target& target, const Principal& who, const FormData& query);
    LocalHttpResponse runQuery(const Target& target, const Principal& who, const QByteArray& body);
    LocalHttpResponse beginTransaction(const Principal& who, const QByteArray& body);
    LocalHttpResponse commit(const Target& target, const Principal& who, const QByteArray& body);
    LocalHttpResponse rollback(const Principal& who, const QByteArray& body);

    CommitResult apply(const QList<DocumentWrite>& writes, const Principal& who, const QString& namePrefix);
    Transaction* transaction(const QString& id, const Principal& who);
    QString openTransaction(const Principal& who, bool readOnly);
    std::optional<QString> documentPathOf(const QString& name, const Target& target) const;

    DocumentStore store_;
    QHash<QString, Transaction> transactions_;
    quint64 transactionSequence_ = 0;
    qint64 defaultPageSize_ = 0;
};

} // namespace velantis::sandbox
