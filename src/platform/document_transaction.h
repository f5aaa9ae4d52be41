#pragma once

#include <QCoroTask>
#include <QHash>
#include <QJsonArray>
#include <QString>
#include <QVariantMap>

#include <optional>

#include "platform/app_exception.h"
#include "platform/document_path.h"
#include "platform/document_subscription.h"
#include "platform/firestore_endpoint.h"

namespace velantis {

class RequestBudget;

// The handle a DocumentClient::runTransaction body works with: reads first, then writes.
//
// get() reads a document as of the transaction; all reads come before the first set() or
// create() (a read after a write throws AppException). Writes are only collected here and are
// committed together, atomically, when the body returns. Each first write to a document that was
// read carries the version read as its precondition, so a change made elsewhere in between makes
// the commit fail and the whole body run again. A read that fails throws ReadError, which the
// client handles (retry or failure); the body need not catch it.
class DocumentTransaction final {
public:
    class ReadError final : public AppException {
    public:
        ReadError(QString message, QString status, bool retryable)
            : AppException(std::move(message)), status_(std::move(status)), retryable_(retryable)
        {
        }
        const QString& status() const { return status_; }
        bool retryable() const { return retryable_; }

    private:
        QString status_;
        bool retryable_;
    };

    QCoro::Task<DocumentSnapshot> get(DocumentPath path);
    // Replaces the document (merge false) or only the given top-level fields (merge true),
    // creating it when missing.
    void set(DocumentPath path, QVariantMap fields, bool merge = false);
    // A new document with an id made here in the collection; returns its path.
    DocumentPath create(DocumentPath collectionPath, QVariantMap fields);
    // A new document at `path`; the commit fails (and nothing of it is written) when one exists.
    // With an id drawn once, outside the body, a re-run writes the same document again.
    void createAt(DocumentPath path, QVariantMap fields);

    // An id as the database draws them: 20 of [A-Za-z0-9].
    static QString newDocumentId();

private:
    friend class DocumentClient;
    // The reads' time-outs are held within `budget` when there is one; it outlives the transaction.
    DocumentTransaction(QString id, FirestoreEndpoint endpoint, std::optional<QString> token,
                        const RequestBudget* budget);

    QJsonObject precondition(const DocumentPath& path);
    const QJsonArray& writes() const { return writes_; }
    // Whether the first read found its document (false before any read): for a body whose first
    // read is of what only its own commit creates, the proof that an earlier commit was applied.
    bool firstReadFound() const { return firstReadFound_; }

    QString id_;
    FirestoreEndpoint endpoint_;
    std::optional<QString> token_;
    const RequestBudget* budget_;
    QJsonArray writes_;
    // Path → the update time read ("" when the document did not exist), until its first write.
    QHash<QString, QString> readVersions_;
    bool anyRead_ = false;
    bool firstReadFound_ = false;
};

} // namespace velantis
