#pragma once

#include <QJsonObject>
#include <QString>

#include <memory>

#include "platform/memory_secret_store.h"
#include "tools/sandbox/document_service.h"
#include "tools/sandbox/identity_service.h"
#include "tools/sandbox/sandbox.h"

namespace velantis::test {

// An in-process sandbox on an ephemeral loopback port with the application's clients pointed at
// it for the life of the object: the authentication client (with an in-memory secret store), the
// document database clients, loopback http, and the environment key of Google's authorisation page.
// Destruction signs out locally and puts every client back to its defaults.
class SandboxSession {
public:
    SandboxSession();
    ~SandboxSession();
    SandboxSession(const SandboxSession&) = delete;
    SandboxSession& operator=(const SandboxSession&) = delete;

    bool started() const { return started_; }
    sandbox::Sandbox& sandbox() { return *sandbox_; }
    sandbox::IdentityService& identity();
    sandbox::DocumentService& documents();

    // Creates a password account and signs it in through the authentication client; the new uid,
    // or "" when either step failed.
    QString signIn(const QString& email, const QString& password = QStringLiteral("secret1"),
                   const QString& displayName = {});
    // Replaces a document with typed fields given as JSON text ({"credits":{"integerValue":"5"}}).
    bool setDocument(const QString& path, const char* typedFields);
    bool setDocument(const QString& path, const QJsonObject& typedFields);

private:
    std::unique_ptr<sandbox::Sandbox> sandbox_;
    MemorySecretStore secrets_;
    bool started_ = false;
    bool allowedLoopback_ = false;
};

} // namespace velantis::test
