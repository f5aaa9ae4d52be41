// Every kind of generation with the back end stopped: what the user reads is the missing connection,
// in Vietnamese, also for the kinds that upload a reference picture first (try-on, background
// removal, image to image), where the upload is the step that fails.
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "ai_service_fixture.h"
#include "core/app/env_loader.h"
#include "core/generation/ai_service.h"
#include "core/generation/generation_support.h"
#include "platform/transport_exception.h"
#include "support/run_task.h"
#include "support/test_images.h"

namespace velantis::test {
namespace {

// Adds nothing to AiServiceFixture; the separate name only gives these cases their own suite.
class OfflineGeneration : public AiServiceFixture {};

TEST_F(OfflineGeneration, EveryKindSaysTheConnectionIsMissing)
{
    // The chat service too, so that nothing reaches past the stopped origin.
    EnvLoader::instance().parseEnv(
        QStringLiteral("GROQ_BASE_URL=%1/groq\nGROQ_API_KEY=chat-key\n").arg(server.origin()));
    // The server closes before any case is built, so every request aimed at its origin fails at
    // the transport level, including an upload that a kind sends before its generation request.
    server.close();
    const QByteArray photo = solidPng({64, 96}, Qt::red);
    const QByteArray garment = solidPng({40, 40}, Qt::blue);
    using Run = std::function<QCoro::Task<void>()>;
    // Each case pairs a trace label with a factory, so its task is only started inside the loop
    // below, after the server is already down.
    struct Case {
        const char* name;
        Run run;
    };
    // Awaits any task and drops its result, so calls that return different types all fit the one
    // Run signature.
    const auto ignore = [](auto task) -> QCoro::Task<void> { co_await std::move(task); };
    const Case cases[] = {
        {"text to image",
         [&] { return ignore(AiService::generateImagePublic("1:1", std::nullopt, "a cat")); }},
        {"image to image", [&] { return ignore(AiService::imageToImagePublic({photo}, "as a painting")); }},
        {"try-on",
         [&] {
             return ignore(AiService::generateTryonImage(photo, garment, std::nullopt, photo, "a model"));
         }},
        {"background removal", [&] { return ignore(AiService::removeBackgroundPublic(photo)); }},
        {"garment extraction", [&] { return ignore(AiService::extractClothingOnly(garment, "image/png")); }},
        {"face swap", [&] { return ignore(AiService::applyCustomerFace(photo, photo)); }},
        {"photo tool", [&] { return ignore(AiService::processPtsAi(photo, "relight", QString())); }},
        {"banner",
         [&] {
             return ignore(AiService::generateBanner(photo, garment, std::nullopt, "Lan", "-20%", QString(),
                                                     AiService::bannerStyles().first(), "16:9"));
         }},
        {"food", [&] { return ignore(AiService::enhanceFoodImage(AiService::foodStyles().first(), photo)); }},
        {"multi-angle grid", [&] { return ignore(AiService::generateMultiAngleGrid(photo, garment)); }},
        {"expression sheet", [&] { return ignore(AiService::generateExpressionSheet(photo)); }},
        {"photo booth", [&] { return ignore(AiService::generatePhotoboxStrip(photo, garment, 0)); }},
        {"video",
         [&] { return ignore(AiService::generateVideoWithDownload(8, false, "walk", photo, "720p")); }},
        {"dance",
         [&] {
             // The second argument is 3000 bytes of 'V', and the last is a callback that ignores
             // each string it is given.
             return ignore(AiService::generateDanceVideo(photo, QByteArray(3000, 'V'), "720p", 5,
                                                         [](const QString&) {}));
         }},
    };
    for (const Case& c : cases) {
        // Any failing expectation in this iteration reports the case name, which shows which kind
        // broke.
        SCOPED_TRACE(c.name);
        // Stays empty if the task finishes without throwing; an empty optional never equals the
        // expected text, so a case that succeeds also fails the check.
        std::optional<QString> shown;
        try {
            runTask(c.run());
        } catch (const TransportException& error) {
            // A transport error gives its own message, and any other std::exception goes through
            // describeFailure, so both paths must end in the same no-connection text.
            shown = error.message();
        } catch (const std::exception&) {
            shown = describeFailure(std::current_exception());
        }
        EXPECT_EQ(shown, TransportException::kNoConnectionText);
    }
}

} // namespace
} // namespace velantis::test
