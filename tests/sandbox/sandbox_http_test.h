#pragma once

#include <memory>

#include "sandbox_http.h"
#include "support/sandbox_fixture.h"

namespace velantis::sandbox::test {

// The sandbox fixture plus plain HTTP calls to it, for tests that speak its wire formats directly.
class SandboxHttpTest : public velantis::test::SandboxFixture {
protected:
    std::unique_ptr<SandboxHttp> http = std::make_unique<SandboxHttp>(sandbox->origin());
};

} // namespace velantis::sandbox::test
