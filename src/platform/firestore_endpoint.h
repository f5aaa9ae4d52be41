#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include "platform/document_path.h"

namespace velantis {

// Where the document database answers, and how its URLs and resource names are spelled.
//
// The hosted service: https://firestore.googleapis.com/v1/projects/<project>/databases/(default)/documents.
// With FIRESTORE_EMULATOR_HOST set to a loopback "host:port", the same path under http://host:port.
// Any other value refuses every request (its URLs are empty, which the HTTP client rejects): tokens
// never travel in clear text to another machine, and a test set-up never reaches the hosted data
// by mistake. Value type; any thread.
class FirestoreEndpoint final {
public:
    using QueryItems = QList<QPair<QString, QString>>;

    // The build's project id, hosted or emulator as the environment says.
    static FirestoreEndpoint fromEnvironment();
    // The same origin for another project id.
    static FirestoreEndpoint fromEnvironment(const QString& projectId);
    static FirestoreEndpoint forOrigin(const QString& origin, const QString& projectId);
    // A full documents-root URL such as "http://127.0.0.1:5000/v1/projects/p/databases/(default)/documents".
    static FirestoreEndpoint fromBaseUrl(const QString& baseUrl);

    // The emulator origin ("http://host:port") named by a FIRESTORE_EMULATOR_HOST value; empty when
    // the value is empty or not a loopback host with a port.
    static QString emulatorOrigin(const QString& emulatorHost);

    const QString& baseUrl() const { return baseUrl_; }
    bool isPlainHttp() const { return baseUrl_.startsWith(QLatin1String("http://")); }
    bool isRefused() const { return baseUrl_.isEmpty(); }

    // base + "/" + encoded path, with the query items percent-encoded (names and values).
    QUrl documentUrl(const DocumentPath& path, const QueryItems& query = {}) const;
    // base + "/" + encoded path + ":" + method, or base + ":" + method for an empty path
    // (runQuery at the root, beginTransaction, commit, rollback).
    QUrl methodUrl(const DocumentPath& parent, const QString& method) const;
    // "projects/<p>/databases/(default)/documents/<path>", the name a write in a commit carries.
    QString resourceName(const DocumentPath& path) const;

    // The query of a merge write: one updateMask.fieldPaths item per top-level field. An empty map
    // gives one empty item, which the database refuses, because no mask at all would replace the
    // whole document.
    static QueryItems updateMask(const QVariantMap& fields);
    // A top-level field name as a field path: backtick-quoted unless it is a plain identifier.
    static QString fieldPath(const QString& fieldName);

private:
    explicit FirestoreEndpoint(QString baseUrl);

    QString baseUrl_;  // no trailing "/"
    QString rootName_; // "projects/<p>/databases/(default)/documents"
};

} // namespace velantis
