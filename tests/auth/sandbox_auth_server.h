#pragma once

#include <memory>

#include "support/auth_server_under_test.h"
#include "tools/sandbox/sandbox.h"

namespace velantis::test {

// The project's own sandbox, run in-process on a free loopback port; admin calls go straight to its
// identity service. One instance per test program (shared() / stopShared()).
class SandboxAuthServer final : public AuthServerUnderTest {
public:
    static SandboxAuthServer& shared();
    static void stopShared();

    QString name() const override { return QStringLiteral("sandbox"); }
    std::optional<QString> ensureStarted() override;
    QString hostPort() const override;
    void disableUser(const QString& uid) override;
    bool setEmailEnumerationProtection(bool on) override;

private:
    SandboxAuthServer() = default;
    std::unique_ptr<sandbox::Sandbox> sandbox_;
};

} // namespace velantis::test
