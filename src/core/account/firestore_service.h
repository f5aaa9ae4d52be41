#pragma once

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <chrono>
#include <optional>

#include "platform/document_path.h"
#include "platform/firestore_endpoint.h"
#include "platform/http_client.h"
#include "platform/token_provider.h"
#include "platform/transport_exception.h"

namespace velantis {

// The application's client of the document database's REST interface, one shared instance.
//
// Every call first awaits the signed-in user's ID token. Nobody signed in: the call returns its
// failure value at once, sends nothing and prints nothing. An answer 401 (the token was revoked, or
// the database restarted) gets one replacement token and one more try. A failure to obtain the
// token, also the replacement (the authentication client's exception), reaches the caller; no other
// failure does: a failed request
// returns the failure value (none, false, an empty list) and prints one diagnostic line,
// "Firestore GET|SET|ADD|CREATE|DELETE|LIST|QUERY error: " + status + " " + body, or the prefix +
// the error. A 404 on getDocument is silent, so its caller cannot tell a missing document from a
// failed read; readDocument tells them apart for callers that must never mistake one for the other.
//
// Paths: DocumentPath; an invalid path (empty, "." or ".." segment, an id holding "/") or one of
// the wrong kind (a collection where a document is wanted, or the reverse) is refused without a
// request, as a failed request. Values use TypedValueCodec's QVariant mapping (none is
// QVariant::fromValue(nullptr); maps come back in key order). No locking: a read followed by a
// write is not atomic. UI thread only; calls may overlap and finish in any order.
class FirestoreService final {
public:
    // What readDocument found: `ok` when the database answered, found or not.
    struct DocumentRead {
        bool ok = false;
        std::optional<QVariantMap> fields; // the document's fields when it exists
        // Why a request that was sent failed, for a caller that tells the user.
        std::optional<TransportException> failure;
        QString updateTime; // the version of the document found, as the database gave it
    };
    enum class CreateResult { Created, AlreadyExists, Failed };
    enum class ConditionalWrite { Written, Changed, Failed };

    struct Timeouts {
        std::chrono::milliseconds document{10000}; // get, set, add
        std::chrono::milliseconds query{15000};    // list, query
    };

    static FirestoreService& instance();

    // The document's decoded fields (an empty map for a document without fields), or nullopt.
    QCoro::Task<std::optional<QVariantMap>> getDocument(DocumentPath path);
    // The same read; a missing document is a successful read without fields.
    QCoro::Task<DocumentRead> readDocument(DocumentPath path);
    // Merge write of the given top-level fields (the update mask names exactly them); creates the
    // document when missing. A nested map is replaced as a whole.
    QCoro::Task<bool> setDocument(DocumentPath path, QVariantMap fields);
    // setDocument only while the document is still the version read (readDocument's updateTime):
    // Changed, silently, when it has been written since.
    QCoro::Task<ConditionalWrite> setDocumentIfUnchanged(DocumentPath path, QVariantMap fields,
                                                         QString updateTime);
    // A new document under an id the database chooses.
    QCoro::Task<bool> addDocument(DocumentPath collectionPath, QVariantMap fields);
    // Writes the document only if it does not exist yet (precondition currentDocument.exists=false),
    // so that of two writers of the same path exactly one succeeds. AlreadyExists is silent.
    QCoro::Task<CreateResult> createDocument(DocumentPath path, QVariantMap fields);
    // Removes the document; removing a missing one succeeds.
    QCoro::Task<bool> deleteDocument(DocumentPath path);
    // Which documents a list may hold: any, or only those whose "createdAt" is a timestamp. The
    // service orders a text above every timestamp, so where the field may be text, a list of the
    // newest by time must leave such documents out (a range filter on a timestamp matches only
    // timestamps).
    enum class CreatedAt { Any, Timestamp };

    // The newest `limit` documents by "createdAt", newest first; fields only, no ids.
    QCoro::Task<QList<QVariantMap>> listDocuments(DocumentPath collectionPath, int limit);
    // The same, but nullopt (not an empty list) when nobody is signed in or the request failed, for
    // a caller that must keep what it has rather than show an empty list after a failure.
    QCoro::Task<std::optional<QList<QVariantMap>>> tryListDocuments(DocumentPath collectionPath, int limit,
                                                                    CreatedAt createdAt = CreatedAt::Any);
    // Vouchers whose "code" equals `code` (at most one): {"id": document id} plus the fields; a
    // field named "id" replaces the document id. The code is sent as given.
    QCoro::Task<QList<QVariantMap>> queryByField(QString code);

    static QJsonObject encodeValue(const QVariant& value);
    static QVariant decodeValue(const QJsonValue& typedValue);
    static QJsonObject encodeFields(const QVariantMap& fields);
    static QVariantMap decodeFields(const QJsonObject& fields);

    // Structured-query bodies of listDocuments and queryByField.
    static QJsonObject listQueryBody(const QString& collectionId, int limit,
                                     CreatedAt createdAt = CreatedAt::Any);
    static QJsonObject voucherQueryBody(const QString& code);

    void setTokenProvider(TokenProvider provider);
    const FirestoreEndpoint& endpoint() const { return endpoint_; }

    void setBaseUrlForTest(const QString& baseUrl);
    void setTimeoutsForTest(Timeouts timeouts) { timeouts_ = timeouts; }
    // Back to the default token provider, the environment's endpoint and the real time-outs.
    void resetForTest();

private:
    FirestoreService();

    QCoro::Task<std::optional<QString>> getToken();
    static HttpHeaders headers(const QString& token);
    // Sends with the token; an answer 401 gets a replacement token from the provider and one more
    // try. A replacement that cannot be had throws as getToken() does.
    QCoro::Task<HttpResponse> send(HttpRequest request, QString token);
    // The merge write of setDocument and setDocumentIfUnchanged: PATCH {"fields": …} with an update
    // mask naming exactly `fields` and `conditions` added to its query. None, with nothing sent, when
    // nobody is signed in or the path is no document (one line after `prefix`).
    QCoro::Task<std::optional<HttpResponse>> mergeFields(DocumentPath path, QVariantMap fields,
                                                         FirestoreEndpoint::QueryItems conditions,
                                                         QString prefix);
    // Sends {"fields": …} with PATCH or POST; false (and one line after `prefix`) unless 200.
    QCoro::Task<bool> writeFields(QByteArray method, QUrl url, QVariantMap fields, QString token,
                                  QString prefix);

    TokenProvider tokenProvider_;
    FirestoreEndpoint endpoint_;
    Timeouts timeouts_;
};

} // namespace velantis
