#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "core/app/env_loader.h"
#include "core/generation/ai_service.h"
#include "core/generation/groq_service.h"
#include "sandbox_http_test.h"
#include "support/log_capture.h"
#include "support/virtual_clock.h"
#include "tools/sandbox/image_task_service.h"

namespace velantis::sandbox::test {

// A default sandbox with the application's configuration pointing its chat, image host, stock-photo,
// image task and media gateway clients at it, as scripts/run does.
class GenerationSandboxTest : public SandboxHttpTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(SandboxHttpTest::SetUp());
        GroqService::resetForTesting(QStringList());
        const QString origin = sandbox->origin();
        EnvLoader::instance().parseEnv(QStringLiteral("GROQ_BASE_URL=%1/openai/v1\nGROQ_API_KEY_1=key-a\n"
                                                      "GROQ_API_KEY_2=key-b\nCLOUDINARY_API_BASE_URL=%1\n"
                                                      "PEXELS_BASE_URL=%1\nPEXELS_API_KEY=stock-key\n"
                                                      "ZARVO_BASE_URL=%1/zarvo/api/v1/developer\n"
                                                      "ZARVO_API_KEY=tasks-key\n"
                                                      "KESTROVA_BASE_URL=%1/kestrova/v1\n"
                                                      "KESTROVA_API_KEY=gateway-key\n")
                                           .arg(origin));
    }
};

// The generation operations end to end: the whole default sandbox on a virtual clock, so every
// wait of the clients is recorded and costs nothing.
class GenerationOperationsTest : public GenerationSandboxTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(GenerationSandboxTest::SetUp());
        tasks = sandbox->service<ImageTaskService>();
        ASSERT_TRUE(tasks);
    }

    // The next `count` result downloads give `bytes` bytes instead of the rendered picture.
    void shrinkResults(qsizetype bytes, int count = 1)
    {
        Fault fault;
        fault.status = 200;
        fault.body = QByteArray(bytes, 'x');
        fault.count = count;
        sandbox->injectFault(QStringLiteral("/zarvo/api/v1/developer/results/"), fault);
    }

    // The waits asked of the clock, in whole seconds.
    std::vector<long long> waitSeconds() const { return clock.waitSeconds(); }

    velantis::test::VirtualClock clock;
    velantis::test::ScopedClock scopedClock{clock};
    velantis::test::LogCapture log;
    ImageTaskService* tasks = nullptr;
};

} // namespace velantis::sandbox::test
