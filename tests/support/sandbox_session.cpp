/*
 * Starts the default sandbox on a free port and points the secret store and the auth, Firestore
 * and document clients at it, resetting them on destruction. Sign-in creates the user in the
 * sandbox's identity service when missing, then signs in through the real client and keeps the uid
 * for userDoc(). Documents are written and read straight through the sandbox's document service,
 * with typed fields decoded by TypedValueCodec.
 */
#include "support/sandbox_session.h"

#include <QJsonDocument>
#include <QTemporaryDir>

#include "core/account/firestore_service.h"
#include "platform/auth_client.h"
#include "platform/document_client.h"
#include "platform/http_client.h"
#include "platform/secret_store.h"
#include "platform/typed_value_codec.h"
#include "support/run_task.h"
#include "tools/sandbox/document_service.h"
#include "tools/sandbox/identity_service.h"

namespace velantis::test {
namespace {

const QString kDocumentsRoot = QStringLiteral("/v1/projects/demo-velantis/databases/(default)/documents");

} // namespace

SandboxSession::SandboxSession() : sandbox_(sandbox::Sandbox::createDefault())
{
    // The clients are set up even when start fails; started_ keeps the result for the fixture to
    // check.
    started_ = sandbox_->start(0);
    SecretStore::setInstance(&secrets_);
    HttpClient::instance().setAllowLoopbackHttp(true);

    AuthClient::instance().resetForTest();
    AuthClient::Config config = AuthClient::defaultConfig();
    config.apiKey = QStringLiteral("sandbox-session-key");
    config.emulatorHost = sandbox_->hostPort();
    AuthClient::instance().configure(config);

    FirestoreService::instance().resetForTest();
    FirestoreService::instance().setBaseUrlForTest(documentsBaseUrl());
    DocumentClient::instance().resetForTest();
    DocumentClient::instance().setBaseUrlForTest(documentsBaseUrl());
}

SandboxSession::~SandboxSession()
{
    AuthClient::instance().resetForTest();
    FirestoreService::instance().resetForTest();
    DocumentClient::instance().resetForTest();
    SecretStore::setInstance(nullptr);
}

QString SandboxSession::signIn(const QString& email, const QString& password)
{
    // Only an unknown email creates a user, so a second sign-in with the same email reaches the
    // same account.
    if (identity().uidForEmail(email).isEmpty())
        identity().createUser(email, password);
    uid_ = runTask(AuthClient::instance().signInWithEmailAndPassword(email, password)).uid;
    return uid_;
}

void SandboxSession::signOut()
{
    runTask(AuthClient::instance().signOut());
}

bool SandboxSession::restart()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("state.json"));
    // Read before stopping, so the restarted sandbox listens at the address the clients were
    // given.
    const quint16 port = sandbox_->port();
    if (!dir.isValid() || !sandbox_->saveState(file))
        return false;
    sandbox_->stop();
    // The result needs both the load and the new listen to succeed; the state file is removed with
    // dir on return.
    const bool loaded = sandbox_->loadState(file);
    return sandbox_->start(port) && loaded;
}

QString SandboxSession::userDoc() const
{
    return QStringLiteral("users/") + uid_;
}

bool SandboxSession::put(const QString& path, const QString& typedFields)
{
    // Text that is not a JSON object becomes an empty field set rather than a failure.
    return put(path, QJsonDocument::fromJson(typedFields.toUtf8()).object());
}

bool SandboxSession::put(const QString& path, const QJsonObject& typedFields)
{
    return documents().setDocument(path, typedFields);
}

std::optional<QJsonObject> SandboxSession::document(const QString& path) const
{
    return sandbox_->service<sandbox::DocumentService>()->document(path);
}

std::optional<QVariantMap> SandboxSession::fields(const QString& path) const
{
    const std::optional<QJsonObject> typed = document(path);
    if (!typed)
        return std::nullopt;
    // nullopt marks a missing document, as distinct from one with no fields.
    return TypedValueCodec::decodeFields(*typed);
}

QList<QVariantMap> SandboxSession::collection(const QString& collectionPath) const
{
    QList<QVariantMap> decoded;
    // Reads the store directly and decodes each child's stored fields; the children's paths are
    // dropped.
    for (const auto& [path, stored] :
         sandbox_->service<sandbox::DocumentService>()->store().children(collectionPath))
        decoded.append(TypedValueCodec::decodeFields(stored->fields));
    return decoded;
}

sandbox::DocumentService& SandboxSession::documents()
{
    return *sandbox_->service<sandbox::DocumentService>();
}

sandbox::IdentityService& SandboxSession::identity()
{
    return *sandbox_->service<sandbox::IdentityService>();
}

QString SandboxSession::documentsBaseUrl() const
{
    return sandbox_->origin() + kDocumentsRoot;
}

QString SandboxSession::requestPath(const QString& documentPath)
{
    // A path without the origin: requestPath("users/u1") is the documents root followed by
    // "/users/u1", and methodPath appends ":" and the method instead.
    return kDocumentsRoot + QLatin1Char('/') + documentPath;
}

QString SandboxSession::methodPath(const QString& method)
{
    return kDocumentsRoot + QLatin1Char(':') + method;
}

} // namespace velantis::test
