/*
 * Sandbox owns the local HTTP server and the list of services, and sends every request through
 * dispatch. Admin paths are handled here or by the matching service, while other paths may first
 * meet an injected fault. serve then routes the request to the first service whose matches accepts
 * it. Faults are kept in injection order with a path prefix and a use count, and held requests
 * wait on the heldReleased signal. saveState and loadState gather each service's settings into one
 * JSON file keyed by service name, and reset clears the faults and every service.
 */
#include "tools/sandbox/sandbox.h"

#include <QCoreApplication>
#include <QCoroSignal>
#include <QCoroTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QSaveFile>

#include <chrono>

#include "tools/sandbox/bank_transaction_service.h"
#include "tools/sandbox/chat_completion_service.h"
#include "tools/sandbox/document_service.h"
#include "tools/sandbox/google_authorization_service.h"
#include "tools/sandbox/identity_service.h"
#include "tools/sandbox/image_host_service.h"
#include "tools/sandbox/image_task_service.h"
#include "tools/sandbox/installer_host_service.h"
#include "tools/sandbox/media_gateway_service.h"
#include "tools/sandbox/stock_photo_service.h"
#include "tools/sandbox/viet_qr_service.h"

Q_LOGGING_CATEGORY(lcSandbox, "velantis.sandbox")

namespace velantis::sandbox {

namespace {

constexpr auto kAdminPrefix = QLatin1StringView("/__admin/");
constexpr auto kStateFormat = QLatin1StringView("velantis-sandbox-state");

LocalHttpResponse adminError(int status, const QString& message)
{
    return LocalHttpResponse::json(status, QJsonDocument(QJsonObject{{"error", message}}));
}

// A malformed-JSON fault defaults to status 200 and a cut-off JSON text when no body was given;
// other faults answer with their status and body as they are.
LocalHttpResponse faultAnswer(const Fault& fault)
{
    if (fault.malformedJson) {
        LocalHttpResponse response;
        response.status = fault.status > 0 ? fault.status : 200;
        response.body = fault.body.isEmpty() ? QByteArray("{\"truncated\": [1, 2") : fault.body;
        return response;
    }
    LocalHttpResponse response;
    response.status = fault.status;
    response.body = fault.body;
    return response;
}

} // namespace

Sandbox::Sandbox(QObject* parent) : QObject(parent)
{
    // The handlers keep only a QPointer, so a request that arrives or resumes after the sandbox is
    // destroyed sees null instead of a dangling pointer.
    QPointer<Sandbox> self(this);
    server_.setHandler([self](LocalHttpRequest request) { return dispatch(self, std::move(request)); });
    // The body limit is decided from the request head alone, by the service the request would
    // route to.
    server_.setBodyLimit([self](const LocalHttpRequest& head) -> std::optional<qint64> {
        const SandboxService* service = self ? self->route(head) : nullptr;
        return service ? service->maxBodyBytes(head) : std::nullopt;
    });
}

Sandbox::~Sandbox()
{
    // The held requests resume by queued calls; deliver them now, while the members live.
    closing_ = true;
    releaseHeld();
    // Runs the queued resumptions now; each one sees closing_ set and answers 503 without reaching
    // a service.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

void Sandbox::releaseHeld()
{
    // A second signal before the first one's queued resumption has run would resume a waiter twice.
    if (held_ == 0)
        return;
    held_ = 0;
    emit heldReleased();
}

std::unique_ptr<Sandbox> Sandbox::createDefault(QObject* parent)
{
    // The order matters, because route returns the first service whose matches accepts a request.
    auto sandbox = std::make_unique<Sandbox>(parent);
    sandbox->addService(std::make_unique<IdentityService>());
    sandbox->addService(std::make_unique<DocumentService>());
    sandbox->addService(std::make_unique<ChatCompletionService>());
    sandbox->addService(std::make_unique<ImageHostService>());
    sandbox->addService(std::make_unique<StockPhotoService>());
    sandbox->addService(std::make_unique<ImageTaskService>());
    sandbox->addService(std::make_unique<MediaGatewayService>());
    sandbox->addService(std::make_unique<GoogleAuthorizationService>());
    sandbox->addService(std::make_unique<BankTransactionService>());
    sandbox->addService(std::make_unique<VietQrService>());
    sandbox->addService(std::make_unique<InstallerHostService>());
    return sandbox;
}

bool Sandbox::start(quint16 port)
{
    return server_.listen(port);
}

void Sandbox::stop()
{
    server_.close();
}

void Sandbox::setConnectionTimeouts(LocalHttpServer::Timeouts timeouts)
{
    server_.setTimeouts(timeouts);
}

quint16 Sandbox::port() const
{
    return server_.port();
}

QString Sandbox::origin() const
{
    return server_.origin();
}

QString Sandbox::hostPort() const
{
    return QStringLiteral("127.0.0.1:%1").arg(server_.port());
}

void Sandbox::addService(std::unique_ptr<SandboxService> service)
{
    // A null service or a name already taken is refused with a warning; names also key the
    // services' entries in the state file.
    if (!service || serviceNamed(service->name())) {
        qCWarning(lcSandbox) << "service refused (missing or duplicate name)";
        return;
    }
    // This back pointer lets a service reach the sandbox, e.g. the media gateway builds its
    // addresses from origin().
    service->sandbox = this;
    services_.push_back(std::move(service));
}

SandboxService* Sandbox::serviceNamed(const QString& name) const
{
    for (const auto& service : services_) {
        if (service->name() == name)
            return service.get();
    }
    return nullptr;
}

bool Sandbox::saveState(const QString& file) const
{
    QJsonObject services;
    for (const auto& service : services_)
        services.insert(service->name(), service->saveState());
    const QJsonObject root{{"format", kStateFormat}, {"version", 1}, {"services", services}};

    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // save leaves the old state file as it was.
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly)) {
        qCWarning(lcSandbox) << "cannot write state file" << file << out.errorString();
        return false;
    }
    // Password hashes live here: owner-only before anything is written.
    out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    out.write(QJsonDocument(root).toJson(QJsonDocument::Indented));
    return out.commit();
}

bool Sandbox::loadState(const QString& file)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(in.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        qCWarning(lcSandbox) << "state file is not valid JSON:" << file;
        return false;
    }
    const QJsonObject root = document.object();
    // A file of another format, or one without a services object, is refused before anything is
    // reset.
    if (root.value("format").toString() != kStateFormat || !root.value("services").isObject()) {
        qCWarning(lcSandbox) << "not a sandbox state file:" << file;
        return false;
    }
    // Everything is reset first, so a service missing from the file receives an empty object and
    // falls back to its own defaults.
    reset();
    const QJsonObject services = root.value("services").toObject();
    for (const auto& service : services_)
        service->loadState(services.value(service->name()).toObject());
    return true;
}

void Sandbox::reset()
{
    clearFaults();
    for (const auto& service : services_)
        service->reset();
}

void Sandbox::injectFault(const QString& pathPrefix, Fault fault)
{
    faults_.append({pathPrefix, std::move(fault)});
}

void Sandbox::clearFaults()
{
    faults_.clear();
}

std::optional<Fault> Sandbox::takeFault(const QString& path)
{
    for (qsizetype i = 0; i < faults_.size(); ++i) {
        ActiveFault& active = faults_[i];
        // With wholePath the path must equal the prefix exactly; otherwise any path starting with
        // it matches. The first matching fault in injection order wins.
        if (active.fault.wholePath ? path != active.pathPrefix : !path.startsWith(active.pathPrefix))
            continue;
        Fault fault = active.fault;
        // The returned copy keeps the count from before the decrement. A count of 0 or less never
        // runs down, so that fault stays until cleared.
        if (active.fault.count > 0 && --active.fault.count == 0)
            faults_.removeAt(i);
        return fault;
    }
    return std::nullopt;
}

SandboxService* Sandbox::route(const LocalHttpRequest& request) const
{
    for (const auto& service : services_) {
        if (service->matches(request))
            return service.get();
    }
    return nullptr;
}

QCoro::Task<LocalHttpResponse> Sandbox::dispatch(QPointer<Sandbox> self, LocalHttpRequest request)
{
    // Answers 503 when the sandbox was destroyed before the request got here.
    if (!self)
        co_return LocalHttpResponse::text(503, "sandbox stopped");

    const bool admin = request.path.startsWith(kAdminPrefix);
    if (admin) {
        // Admin paths refuse any caller not on a loopback address before any other check.
        if (!request.remoteAddress.isLoopback())
            co_return adminError(403, QStringLiteral("admin endpoints answer loopback callers only"));
        // The three sandbox-wide actions are handled here. Other /__admin/ paths go on to serve,
        // which routes them to a service such as the media gateway, and they never meet a fault.
        if (request.path == QLatin1String("/__admin/fault") ||
            request.path == QLatin1String("/__admin/clearFaults") ||
            request.path == QLatin1String("/__admin/reset"))
            co_return self->handleAdmin(request);
    } else if (const std::optional<Fault> fault = self->takeFault(request.path)) {
        // A held request waits for heldReleased, which releaseHeld emits; held_ counts the
        // waiters.
        if (fault->hold) {
            ++self->held_;
            co_await qCoro(self.data(), &Sandbox::heldReleased);
            // After the wait the sandbox may be gone or closing, so both are checked before the
            // request goes on.
            if (!self || self->closing_)
                co_return LocalHttpResponse::text(503, "sandbox stopped");
        }
        if (fault->delayMs > 0) {
            // heldRequests_ counts the requests currently sleeping through a delay.
            ++self->heldRequests_;
            co_await QCoro::sleepFor(std::chrono::milliseconds(fault->delayMs));
            if (!self)
                co_return LocalHttpResponse::text(503, "sandbox stopped");
            --self->heldRequests_;
        }
        // WithoutApplying closes the connection without serving the request. AfterApplying serves
        // it first, so the service's change takes effect, and then closes.
        if (fault->close == Fault::Close::WithoutApplying) {
            LocalHttpResponse dropped;
            dropped.closeConnection = true;
            co_return dropped;
        }
        if (fault->close == Fault::Close::AfterApplying) {
            LocalHttpResponse dropped = co_await serve(self, std::move(request));
            dropped.closeConnection = true;
            co_return dropped;
        }
        // With apply, the request is served and its answer discarded before the fault's answer is
        // sent. A fault with only a hold or a delay falls through and is served normally.
        if (fault->status > 0 || fault->malformedJson) {
            if (fault->apply) {
                co_await serve(self, std::move(request));
                if (!self)
                    co_return LocalHttpResponse::text(503, "sandbox stopped");
            }
            co_return faultAnswer(*fault);
        }
    }
    co_return co_await serve(self, std::move(request));
}

QCoro::Task<LocalHttpResponse> Sandbox::serve(QPointer<Sandbox> self, LocalHttpRequest request)
{
    SandboxService* service = self ? self->route(request) : nullptr;
    // A path that no service accepts gets a JSON 404 with a nested error object.
    if (!service)
        co_return LocalHttpResponse::json(
            404,
            QJsonDocument(QJsonObject{
                {"error", QJsonObject{{"code", 404}, {"message", "Not Found"}, {"status", "NOT_FOUND"}}}}));
    co_return co_await service->handle(std::move(request));
}

LocalHttpResponse Sandbox::handleAdmin(const LocalHttpRequest& request)
{
    if (request.method != "POST")
        return adminError(405, QStringLiteral("use POST"));
    if (request.path == QLatin1String("/__admin/reset")) {
        reset();
        return LocalHttpResponse::json(200, QJsonDocument(QJsonObject{}));
    }
    if (request.path == QLatin1String("/__admin/clearFaults")) {
        clearFaults();
        return LocalHttpResponse::json(200, QJsonDocument(QJsonObject{}));
    }
    // A body that is not a JSON object reads as empty, which leaves pathPrefix empty so it is
    // refused below.
    const QJsonObject body = request.json().object();
    const QString prefix = body.value("pathPrefix").toString();
    if (!prefix.startsWith(QLatin1Char('/')))
        return adminError(400, QStringLiteral("pathPrefix must start with /"));
    Fault fault;
    fault.status = body.value("status").toInt(0);
    const QJsonValue faultBody = body.value("body");
    // A string body is sent as its UTF-8 bytes and an object or array as compact JSON; any other
    // type leaves the body empty.
    if (faultBody.isString())
        fault.body = faultBody.toString().toUtf8();
    else if (faultBody.isObject() || faultBody.isArray())
        fault.body = faultBody.isObject() ? QJsonDocument(faultBody.toObject()).toJson(QJsonDocument::Compact)
                                          : QJsonDocument(faultBody.toArray()).toJson(QJsonDocument::Compact);
    fault.delayMs = body.value("delayMs").toInt(0);
    fault.malformedJson = body.value("malformedJson").toBool(false);
    // count defaults to 1, so a fault lasts for one matching request; 0 keeps it until faults are
    // cleared.
    fault.count = body.value("count").toInt(1);
    const QJsonValue close = body.value("close");
    // An absent close keeps the default, and any other value, null included, is refused.
    if (close == QJsonValue(QStringLiteral("afterApplying")))
        fault.close = Fault::Close::AfterApplying;
    else if (close == QJsonValue(QStringLiteral("withoutApplying")))
        fault.close = Fault::Close::WithoutApplying;
    else if (!close.isUndefined())
        return adminError(400, QStringLiteral("close must be \"afterApplying\" or \"withoutApplying\""));
    if (fault.status < 0 || fault.status > 599 || fault.delayMs < 0)
        return adminError(400, QStringLiteral("status must be 0..599 and delayMs not negative"));
    const QJsonValue apply = body.value("apply");
    if (!apply.isUndefined() && !apply.isBool())
        return adminError(400, QStringLiteral("apply must be true or false"));
    fault.apply = apply.toBool(false);
    const QJsonValue wholePath = body.value("wholePath");
    if (!wholePath.isUndefined() && !wholePath.isBool())
        return adminError(400, QStringLiteral("wholePath must be true or false"));
    fault.wholePath = wholePath.toBool(false);
    // apply needs an answer to replace, either a status or malformed JSON, and is refused together
    // with a close, which already decides the outcome.
    if (fault.apply && ((fault.status == 0 && !fault.malformedJson) || fault.close != Fault::Close::No))
        return adminError(400, QStringLiteral("apply goes with a status (or malformedJson) and no close"));
    injectFault(prefix, fault);
    return LocalHttpResponse::json(200, QJsonDocument(QJsonObject{}));
}

} // namespace velantis::sandbox
