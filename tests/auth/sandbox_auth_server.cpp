/*
 * Runs the project's sandbox in-process as one of the servers the auth contract cases use:
 * shared() creates a single instance on first use, ensureStarted() starts it once, and
 * stopShared() deletes it.
 */
#include "sandbox_auth_server.h"

#include <gtest/gtest.h>

#include "tools/sandbox/identity_service.h"

namespace velantis::test {

namespace {
SandboxAuthServer* sharedInstance = nullptr;
}

SandboxAuthServer& SandboxAuthServer::shared()
{
    if (!sharedInstance)
        sharedInstance = new SandboxAuthServer;
    return *sharedInstance;
}

void SandboxAuthServer::stopShared()
{
    delete sharedInstance;
    sharedInstance = nullptr;
}

std::optional<QString> SandboxAuthServer::ensureStarted()
{
    if (!sandbox_) {
        sandbox_ = sandbox::Sandbox::createDefault();
        // Port 0 takes any free loopback port; hostPort() then reports it.
        if (!sandbox_->start(0)) {
            // Reset so a later call tries again.
            sandbox_.reset();
            ADD_FAILURE() << "the sandbox could not listen on a loopback port";
            return QStringLiteral("the sandbox did not start");
        }
    }
    return std::nullopt;
}

QString SandboxAuthServer::hostPort() const
{
    return sandbox_->hostPort();
}

void SandboxAuthServer::disableUser(const QString& uid)
{
    ASSERT_TRUE(sandbox_->service<sandbox::IdentityService>()->setUserDisabled(uid, true));
}

bool SandboxAuthServer::setEmailEnumerationProtection(bool)
{
    // This server has no such switch; false makes the enumeration case skip.
    return false;
}

} // namespace velantis::test
