#pragma once

#include <QCoroTask>
#include <QMetaType>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <chrono>
#include <memory>
#include <optional>

#include "platform/document_path.h"

namespace velantis {

class ClockTimer;

// One state of a watched document.
struct DocumentSnapshot {
    bool exists = false;
    QVariantMap fields; // decoded (TypedValueCodec); empty when the document does not exist
    QString updateTime; // the server's version stamp; empty when the document does not exist

    bool operator==(const DocumentSnapshot& other) const = default;
};

// A live view of one document, made by DocumentClient::watchDocument.
//
// Emits snapshot() with the current state first (after the first read answers), then once per
// change. Changes are found by polling at the client's interval, every stream of an interval at the
// same moment (SharedTicks), so one made elsewhere shows up within one interval. A failed read emits error()
// with a printable reason — once per run of the same failure, not at every poll — and polling goes on; the
// last snapshot stays the latest known state. A read answered 401 (UNAUTHENTICATED) is made once more with a
// replacement token from the client's token provider, and polling goes on when that read succeeds. A read the
// database refuses to this reader (PERMISSION_DENIED, HTTP 403; or 401 again, or no replacement token to be
// had) ends the stream instead, as the hosted SDK's listeners end: error() once, then no more reads; the
// object stays until it is deleted, and only a new watchDocument() reads again.
// Polling stops when the subscription is deleted, which happens with its context object (its
// parent) at the latest. UI thread only.
class DocumentSubscription final : public QObject {
    Q_OBJECT
public:
    ~DocumentSubscription() override;

    const DocumentPath& path() const { return path_; }
    // The last snapshot emitted, if any.
    const std::optional<DocumentSnapshot>& lastSnapshot() const { return last_; }
    // A read is on its way; a poll that falls due meanwhile is skipped.
    bool isReading() const { return polling_; }
    // The database refused this reader; nothing is read any more.
    bool hasEnded() const { return ended_; }

signals:
    void snapshot(const velantis::DocumentSnapshot& snapshot);
    void error(const QString& message);

private:
    friend class DocumentClient;
    DocumentSubscription(DocumentPath path, QObject* context);

    void start(std::chrono::milliseconds interval);
    void poll();
    // One read; the subscription may be gone when it answers.
    static QCoro::Task<void> pollOnce(QPointer<DocumentSubscription> self, DocumentPath path);
    void apply(const DocumentSnapshot& current);
    void fail(const QString& message);
    void end(const QString& message);

    DocumentPath path_;
    std::optional<DocumentSnapshot> last_;
    QString lastError_;
    bool polling_ = false;
    bool ended_ = false;
    std::unique_ptr<ClockTimer> timer_;
};

} // namespace velantis

Q_DECLARE_METATYPE(velantis::DocumentSnapshot)
