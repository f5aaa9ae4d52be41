#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <memory>
#include <optional>

#include "platform/memory_secret_store.h"
#include "tools/sandbox/sandbox.h"

namespace velantis::sandbox {
class DocumentService;
class IdentityService;
} // namespace velantis::sandbox

namespace velantis::test {

// The sandbox on a free loopback port with the program's clients pointed at it: AuthClient (the
// sandbox as its emulator host, an in-memory secret store), FirestoreService and DocumentClient (with
// their default token provider, so they act as whoever AuthClient has signed in). signIn() creates an
// account through the sandbox's admin interface and signs it in the way the program does. The
// destructor signs out and puts every client back as it was. Install a test clock before creating a
// session, so that the sign-in and the polls see the same time. One at a time; UI thread only.
class SandboxSession {
public:
    SandboxSession();
    ~SandboxSession();
    SandboxSession(const SandboxSession&) = delete;
    SandboxSession& operator=(const SandboxSession&) = delete;

    // False when the sandbox could not listen; a test then stops (ASSERT_TRUE(session.started())).
    bool started() const { return started_; }

    // Creates the account when it does not exist yet and signs it in; its uid.
    QString signIn(const QString& email = QStringLiteral("ada@example.org"),
                   const QString& password = QStringLiteral("secret-pw-1"));
    void signOut();
    // Stops the sandbox and starts it again on the same port and state, as a restarted back end:
    // accounts, sessions and documents stay, the ID tokens it issued before are refused. False when
    // the state could not be carried over or the port could not be bound again.
    bool restart();
    // The uid of the last signIn().
    const QString& uid() const { return uid_; }
    // "users/" + uid().
    QString userDoc() const;

    // An operator's write, straight into the store: `typedFields` is the document's typed field map
    // as JSON text ({"bannerCost":{"integerValue":"30"}}). Replaces the whole document.
    bool put(const QString& path, const QString& typedFields);
    bool put(const QString& path, const QJsonObject& typedFields);
    // The typed fields of a stored document, or none.
    std::optional<QJsonObject> document(const QString& path) const;
    // The stored document's fields decoded as the clients decode them, or none.
    std::optional<QVariantMap> fields(const QString& path) const;
    // The decoded fields of every document directly in a collection, in id order.
    QList<QVariantMap> collection(const QString& collectionPath) const;

    sandbox::Sandbox& sandbox() { return *sandbox_; }
    sandbox::DocumentService& documents();
    sandbox::IdentityService& identity();
    // The documents root on the sandbox, as the clients' base address.
    QString documentsBaseUrl() const;
    // The request path of a document below the root, the form Sandbox::injectFault matches.
    static QString requestPath(const QString& documentPath);
    // The request path of a database method at the root ("commit", "beginTransaction", "runQuery").
    static QString methodPath(const QString& method);

private:
    MemorySecretStore secrets_;
    std::unique_ptr<sandbox::Sandbox> sandbox_;
    QString uid_;
    bool started_ = false;
};

} // namespace velantis::test
