#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "core/env_loader.h"
#include "core/groq_service.h"
#include "platform/http_client.h"
#include "sandbox_http.h"
#include "tools/sandbox/sandbox.h"

namespace velantis::sandbox::test {

// A default sandbox with the application's configuration pointing its chat, image host and stock-photo
// clients at it, as scripts/run does.
class GenerationSandboxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        sandbox = Sandbox::createDefault();
        ASSERT_TRUE(sandbox->start());
        http = std::make_unique<SandboxHttp>(sandbox->origin());
        HttpClient::instance().setAllowLoopbackHttp(true);
        GroqService::resetForTesting(QStringList());
        const QString origin = sandbox->origin();
        EnvLoader::instance().resetForTest();
        EnvLoader::instance().parseEnv(QStringLiteral("GROQ_BASE_URL=%1/openai/v1\nGROQ_API_KEY_1=key-a\n"
                                                      "GROQ_API_KEY_2=key-b\nCLOUDINARY_API_BASE_URL=%1\n"
                                                      "PEXELS_BASE_URL=%1\nPEXELS_API_KEY=stock-key\n")
                                           .arg(origin));
    }

    void TearDown() override
    {
        EnvLoader::instance().resetForTest();
        GroqService::resetForTesting();
    }

    std::unique_ptr<Sandbox> sandbox;
    std::unique_ptr<SandboxHttp> http;
};

} // namespace velantis::sandbox::test
