#pragma once

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <chrono>
#include <functional>
#include <optional>

#include "core/workflow/saved_workflow.h"
#include "platform/firestore_endpoint.h"
#include "platform/http_client.h"
#include "platform/token_provider.h"

namespace velantis {

// The user's saved workflows: documents of users/{uid}/workflows, written, listed and deleted through
// the document database's REST interface with the signed-in user's ID token. Class-level operations only.
//
// Nobody signed in (no uid or no token): every operation fails at once without a request. Ids are
// checked before anything is sent ("", "." or ".." and anything holding "/" are refused) and go into
// the address percent-encoded as one segment. A save counts only when the database answers 200 and,
// for a new document, names a usable id; every other outcome is a failure with a Vietnamese reason
// for the screen. An answer 401 (the token was revoked, or the database restarted) gets one
// replacement token and one more try. Failures also print one diagnostic line ("WorkflowService.save: " …);
// tokens never appear in one. The project is FIREBASE_PROJECT_ID when that is a well-formed project id, else
// the build's. Every call has a total time-out: 10 s for a save or a delete, 15 s per listing page. UI thread
// only; calls may overlap.
class WorkflowService final {
public:
    WorkflowService() = delete;

    struct SaveResult {
        std::optional<QString> id; // the stored document's id; none when the save failed
        QString reason;            // why it failed, in Vietnamese; empty on success
    };
    struct ListResult {
        bool ok = false;
        QList<SavedWorkflow> workflows; // newest first; empty when !ok
        QString reason;                 // why it failed, in Vietnamese; empty when ok
    };
    struct Timeouts {
        std::chrono::milliseconds document{10000}; // save, delete
        std::chrono::milliseconds page{15000};     // each listing page
    };

    static constexpr int kListPageSize = 100;
    // Listing stops after this many pages (with a diagnostic line), so a server that keeps handing out
    // page tokens cannot keep it going for ever.
    static constexpr int kMaxListPages = 50;

    // Without an id a new document is created (POST); with one the document is replaced as a whole
    // (PATCH without an update mask).
    static QCoro::Task<SaveResult> save(std::optional<QString> id, QString name, QList<QVariantMap> nodes,
                                        QList<QVariantMap> connections);
    // Every page of the listing. A document that cannot be read (no usable id, fields of the wrong
    // kind) is skipped with a diagnostic line; a page that fails fails the whole listing.
    static QCoro::Task<ListResult> list();
    // True only when the database confirmed the deletion.
    static QCoro::Task<bool> deleteWorkflow(QString id);

    // Why nothing could be stored now (in Vietnamese), or none when a user is signed in with a token.
    static QCoro::Task<std::optional<QString>> signInProblem();
    static std::optional<QString> uid();
    // The current ID token without forcing a refresh; none when signed out or when it cannot be had.
    static QCoro::Task<std::optional<QString>> token();

    // The request body {"fields": {name, updatedAt (now, UTC), nodes, connections}}.
    static QJsonObject buildDoc(const QString& name, const QList<QVariantMap>& nodes,
                                const QList<QVariantMap>& connections);
    // The typed-value encoding, except that a date-time is written as its text (only updatedAt is a
    // timestamp in the document).
    static QJsonObject toField(const QVariant& value);

    static QString projectId();
    // Where the requests go: the database origin of the environment with projectId().
    static FirestoreEndpoint endpoint();
    static HttpHeaders headers(const QString& token);

    static void setAuthForTest(std::function<std::optional<QString>()> uid, TokenProvider token);
    static void setBaseUrlForTest(const QString& baseUrl);
    static void setTimeoutsForTest(Timeouts timeouts);
    // Back to the authentication client, the environment's endpoint and the real time-outs.
    static void resetForTest();
};

} // namespace velantis
