#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace velantis::test {

// An identity-toolkit server that the authentication client's contract runs against: the sandbox or
// the official local emulator. Calls block in a nested event loop (test code only).
class AuthServerUnderTest {
public:
    virtual ~AuthServerUnderTest() = default;

    virtual QString name() const = 0;
    // Starts the server if needed. nullopt when it serves; else why the cases must be skipped.
    virtual std::optional<QString> ensureStarted() = 0;
    // "127.0.0.1:PORT", for FIREBASE_AUTH_EMULATOR_HOST-style addressing.
    virtual QString hostPort() const = 0;

    // Admin: disables an account so that sign-in and token refresh are refused.
    virtual void disableUser(const QString& uid) = 0;
    // Admin: the hosted service's e-mail enumeration protection (wrong password and unknown e-mail
    // both answer INVALID_LOGIN_CREDENTIALS). False when the server cannot switch it.
    virtual bool setEmailEnumerationProtection(bool on) = 0;
};

struct AuthServerFactory {
    const char* name;
    // The shared instance for the whole test program; started on first use.
    std::function<AuthServerUnderTest&()> server;
};

} // namespace velantis::test
