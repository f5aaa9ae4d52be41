#pragma once

#include <QCoroTask>
#include <QJsonObject>
#include <QString>

#include <optional>

#include "platform/local_http_server.h"

namespace velantis::sandbox {

class Sandbox;

// One stand-in remote service of the sandbox. The Sandbox offers every request (after fault
// injection) to its services in registration order; the first whose matches() is true handles it.
// A service may also claim its own admin paths under "/__admin/<name>/"; the Sandbox lets only
// loopback callers reach those. saveState()/loadState() carry what must survive a restart;
// loadState() is called on a freshly reset service. reset() returns to the state right after
// construction. All calls arrive on the Sandbox's thread.
//
// A handle() that awaits must copy `sandbox` into a QPointer before its first co_await and check it
// afterwards: destroying the Sandbox destroys its services while their requests may be in flight.
class SandboxService {
public:
    virtual ~SandboxService() = default;
    virtual QString name() const = 0; // "auth", "documents", …
    virtual bool matches(const LocalHttpRequest& request) const = 0;
    virtual QCoro::Task<LocalHttpResponse> handle(LocalHttpRequest request) = 0;
    // The largest body a request may carry, asked once its head (no body yet) has arrived; a larger
    // one is refused with 413 before it is read. None: no limit.
    virtual std::optional<qint64> maxBodyBytes(const LocalHttpRequest&) const { return std::nullopt; }
    virtual QJsonObject saveState() const { return {}; }
    virtual void loadState(const QJsonObject&) {}
    virtual void reset() {}

protected:
    Sandbox* sandbox = nullptr; // set by Sandbox::addService
    friend class Sandbox;
};

} // namespace velantis::sandbox
