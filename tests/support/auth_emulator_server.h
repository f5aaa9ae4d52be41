#pragma once

#include <QProcess>
#include <QTemporaryDir>

#include <memory>

#include "support/auth_server_under_test.h"

namespace velantis::test {

// The hosted service's official local authentication emulator (npm firebase-tools, installed by
// scripts/bootstrap into .cache/firebase-tools), run on a free loopback port in a scratch folder of
// its own with the network-facing extras off. One instance per test program: shared() starts it on
// first use, stopShared() ends it. Skips (never fails) only where Node.js is older than 20 or the
// tools are not installed; a start that goes wrong otherwise is a failure.
class AuthEmulatorServer final : public AuthServerUnderTest {
public:
    static AuthEmulatorServer& shared();
    static void stopShared();

    ~AuthEmulatorServer() override;

    QString name() const override { return QStringLiteral("emulator"); }
    std::optional<QString> ensureStarted() override;
    QString hostPort() const override;
    void disableUser(const QString& uid) override;
    bool setEmailEnumerationProtection(bool on) override;

private:
    AuthEmulatorServer() = default;
    // True when it serves; otherwise *failure says why.
    bool startOnce(QString* failure);
    void stop();

    std::unique_ptr<QTemporaryDir> scratch_;
    std::unique_ptr<QProcess> process_;
    quint16 port_ = 0;
    std::optional<QString> skipReason_;
    QString startFailure_;
    bool tried_ = false;
};

} // namespace velantis::test
