#include "support/sandbox_session.h"

#include <QJsonDocument>

#include "core/env_loader.h"
#include "core/firestore_service.h"
#include "platform/auth_client.h"
#include "platform/document_client.h"
#include "platform/http_client.h"
#include "support/run_task.h"

namespace velantis::test {

SandboxSession::SandboxSession() : sandbox_(sandbox::Sandbox::createDefault())
{
    started_ = sandbox_->start();
    if (!started_)
        return;
    allowedLoopback_ = HttpClient::instance().allowLoopbackHttp();
    HttpClient::instance().setAllowLoopbackHttp(true);
    SecretStore::setInstance(&secrets_);
    AuthClient::Config config = AuthClient::defaultConfig();
    config.emulatorHost = sandbox_->hostPort();
    AuthClient::instance().configure(config);
    const QString documentsUrl =
        sandbox_->origin() + QStringLiteral("/v1/projects/demo-velantis/databases/(default)/documents");
    FirestoreService::instance().setBaseUrlForTest(documentsUrl);
    DocumentClient::instance().setBaseUrlForTest(documentsUrl);
    EnvLoader::instance().parseEnv(QStringLiteral("GOOGLE_AUTH_BASE_URL=") + sandbox_->origin() + '\n');
}

SandboxSession::~SandboxSession()
{
    if (!started_)
        return;
    AuthClient::instance().resetForTest();
    FirestoreService::instance().resetForTest();
    DocumentClient::instance().resetForTest();
    EnvLoader::instance().resetForTest();
    SecretStore::setInstance(nullptr);
    HttpClient::instance().setAllowLoopbackHttp(allowedLoopback_);
}

sandbox::IdentityService& SandboxSession::identity()
{
    return *sandbox_->service<sandbox::IdentityService>();
}

sandbox::DocumentService& SandboxSession::documents()
{
    return *sandbox_->service<sandbox::DocumentService>();
}

QString SandboxSession::signIn(const QString& email, const QString& password, const QString& displayName)
{
    const QString uid = identity().createUser(email, password, displayName);
    if (uid.isEmpty())
        return {};
    try {
        runTask(AuthClient::instance().signInWithEmailAndPassword(email, password));
    } catch (const std::exception&) {
        return {};
    }
    return uid;
}

bool SandboxSession::setDocument(const QString& path, const char* typedFields)
{
    return setDocument(path, QJsonDocument::fromJson(QByteArray(typedFields)).object());
}

bool SandboxSession::setDocument(const QString& path, const QJsonObject& typedFields)
{
    return documents().setDocument(path, typedFields);
}

} // namespace velantis::test
