#pragma once

#include <gtest/gtest.h>

#include "support/sandbox_session.h"

namespace velantis::test {

// The one way a test works against the in-process sandbox: a SandboxSession for the life of the
// fixture (the default sandbox on a free loopback port, the program's clients pointed at it, put back
// when the fixture goes). SetUp() stops the test when the sandbox could not listen; a derived SetUp()
// calls it first. The session is built before the derived fixture's members, so a test clock they
// install is in place before SetUp() signs anyone in.
class SandboxFixture : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(session.started()) << "the sandbox could not listen"; }

    SandboxSession session;
    // The session's sandbox, for its services, faults and address.
    sandbox::Sandbox* const sandbox = &session.sandbox();
};

} // namespace velantis::test
