#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

#include "platform/local_http_server.h"
#include "tools/sandbox/fault.h"
#include "tools/sandbox/sandbox_service.h"

namespace velantis::sandbox {

// The local stand-in for every remote service the application calls, on 127.0.0.1 only.
// It owns its services (SandboxService) and routes each request to the first that matches, after
// the fault injector has had its say. Its own admin endpoints are POST /__admin/fault,
// /__admin/clearFaults and /__admin/reset; every "/__admin/" path answers loopback callers only.
// State files hold every service's saveState() and are written owner-only. UI thread only.
class Sandbox final : public QObject {
    Q_OBJECT
public:
    // The project id the sandbox names in the tokens it issues.
    static constexpr const char* kProjectId = "demo-velantis";

    explicit Sandbox(QObject* parent = nullptr);
    ~Sandbox() override;

    // A sandbox with every stand-in service registered; new services are added here.
    static std::unique_ptr<Sandbox> createDefault(QObject* parent = nullptr);

    // Binds 127.0.0.1:port (0 = a free port). False when the port cannot be had.
    bool start(quint16 port = 0);
    // Stops listening; start() may bind again (the same port too).
    void stop();
    // How long a connection may take to send a request's head, and stay silent between requests or
    // within a body (default 10 s and 60 s); for connections accepted from then on.
    void setConnectionTimeouts(LocalHttpServer::Timeouts timeouts);
    quint16 port() const;
    QString origin() const;   // "http://127.0.0.1:PORT"
    QString hostPort() const; // "127.0.0.1:PORT", the form of the *_EMULATOR_HOST variables

    // Takes ownership; a second service with a name already registered is refused.
    void addService(std::unique_ptr<SandboxService> service);
    template <class T> T* service() const
    {
        for (const auto& candidate : services_) {
            if (auto* typed = dynamic_cast<T*>(candidate.get()))
                return typed;
        }
        return nullptr;
    }
    SandboxService* serviceNamed(const QString& name) const;

    // Writes {"services": {name: saveState()}} atomically, readable by the owner only.
    bool saveState(const QString& file) const;
    // Resets every service and loads the file's state into it, as a restart on that state does (ID
    // tokens issued before are refused). On a missing, unreadable or malformed file nothing changes
    // and the result is false.
    bool loadState(const QString& file);
    // Every service back to its fresh state (ID tokens issued before are refused); faults cleared.
    void reset();

    void injectFault(const QString& pathPrefix, Fault fault);
    void clearFaults();
    // Requests the fault injector is holding back now (their delay not over yet).
    int heldRequests() const { return heldRequests_; }

private:
    struct ActiveFault {
        QString pathPrefix;
        Fault fault;
    };

    static QCoro::Task<LocalHttpResponse> dispatch(QPointer<Sandbox> self, LocalHttpRequest request);
    // The request as its service answers it, past the fault injector.
    static QCoro::Task<LocalHttpResponse> serve(QPointer<Sandbox> self, LocalHttpRequest request);
    LocalHttpResponse handleAdmin(const LocalHttpRequest& request);
    std::optional<Fault> takeFault(const QString& path);
    SandboxService* route(const LocalHttpRequest& request) const;

    LocalHttpServer server_;
    std::vector<std::unique_ptr<SandboxService>> services_;
    QList<ActiveFault> faults_;
    int heldRequests_ = 0;
};

} // namespace velantis::sandbox
