/*
 * Test base for driving CreateVideoTool through fake services instead of a screen. SetUp fixes the
 * prices, points assets at the source tree and builds the tool from the recording hooks and the
 * fakes. It also watches every changed signal, logging each distinct status and the largest
 * elapsed time. Tests set a garment with giveGarment, start and drain a run with run(), and answer
 * a resume prompt with answerResume(). TearDown resolves any prompt still pending before the tool
 * is destroyed. cacheIsEmpty() tells whether the tool has cleared its step counter, its label and
 * every cached pipeline result.
 */
#pragma once

#include <QCoreApplication>
#include <QFile>

#include <gtest/gtest.h>

#include <memory>

#include "core/account/credit_service.h"
#include "features/dashboard/create_video/fake_create_video_services.h"
#include "features/dashboard/tools/create_video/create_video_tool.h"
#include "platform/paths.h"
#include "support/virtual_clock.h"
#include "ui/async_result.h"

namespace velantis::test {

// A create-video tool without a screen: recording fakes for its services, hooks that record what the
// screen would show, the default prices (720p 100, 1080p 150, 8 s base, 20 per further second) and a
// virtual clock. The resume dialog waits for answerResume().
class CreateVideoToolFixture : public ::testing::Test {
protected:
    struct Preview {
        QString path, id, description;
    };

    void SetUp() override
    {
        CreditService::instance().resetForTest();
        CreditService::instance().videoCost720p = 100;
        CreditService::instance().videoCost1080p = 150;
        Paths::setOverride(Paths::Kind::Assets, QStringLiteral(VELANTIS_SOURCE_DIR "/data/assets"));
        tool.reset(new CreateVideoTool(hooks(), fake.services(), nullptr));
        // changed can fire many times with the same status, so only a status that differs from the
        // last one is appended: emissions A, A, B, A are recorded as A, B, A.
        QObject::connect(tool.get(), &DashboardTool::changed, [this] {
            if (statuses.isEmpty() || statuses.last() != tool->generationStatus)
                statuses.append(tool->generationStatus);
            maxElapsed = std::max(maxElapsed, tool->elapsedSeconds);
        });
    }
    void TearDown() override
    {
        if (pendingResume)
            pendingResume->resolve(std::nullopt);
        tool.reset();
        CreditService::instance().resetForTest();
        Paths::reset();
    }

    CreateVideoTool::Hooks hooks()
    {
        CreateVideoTool::Hooks h;
        h.showFailure = [this](QString text) { failures.append(text); };
        h.showNotice = [this](QString text) { notices.append(text); };
        h.showMissingGarment = [this](QString text) { missingGarment.append(text); };
        // The action is kept in topUp so a test can call it as the dialog's button would.
        h.showShortCredits = [this](QString text, std::function<void()> action) {
            shortCredits.append(text);
            topUp = std::move(action);
        };
        h.openCreditStore = [this] { ++creditStoreOpened; };
        h.openPreview = [this](QString path, QString id, QString description) {
            previews.append({path, id, description});
        };
        // Each prompt is recorded and a new pending result is stored; the tool stays suspended on
        // the returned task until answerResume() resolves that result.
        h.askResume = [this](CreateVideoTool::ResumePrompt prompt) {
            prompts.append(prompt);
            pendingResume.emplace();
            return waitFor(*pendingResume);
        };
        return h;
    }

    static QCoro::Task<std::optional<bool>> waitFor(AsyncResult<std::optional<bool>> answer)
    {
        co_return co_await answer;
    }

    // Fails the test if no prompt is waiting.
    void answerResume(bool goOn)
    {
        ASSERT_TRUE(pendingResume.has_value());
        // pendingResume is emptied before resolve(), so a second prompt raised while the tool
        // continues can store its own pending result without this call clearing it.
        auto answer = std::exchange(pendingResume, std::nullopt);
        answer->resolve(goOn);
        settle();
    }

    // A fixed 40 passes of the event loop, not a wait on a condition, letting queued continuations
    // of the tool's coroutines run.
    static void settle()
    {
        for (int i = 0; i < 40; ++i)
            QCoreApplication::processEvents();
    }

    void giveGarment(QString name = QStringLiteral("shirt.png"))
    {
        tool->clothingImage = garment;
        tool->clothingFileName = name;
    }

    void run()
    {
        tool->generateVideo();
        settle();
    }

    // Gives an empty array when the file can't be opened, so a missing asset shows up as empty
    // bytes.
    static QByteArray asset(const QString& path)
    {
        QFile file(QStringLiteral(VELANTIS_SOURCE_DIR "/data/assets/") + path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    bool cacheIsEmpty() const
    {
        return tool->pipelineStep == 0 && tool->pipelineStepLabel.isEmpty() && !tool->cachedClothing &&
               !tool->cachedCategory && !tool->cachedTryOn && !tool->cachedComposite &&
               !tool->cachedVideoPrompt && !tool->cachedModelImage && !tool->cachedBackgroundImage &&
               !tool->cachedModel && !tool->cachedBackground;
    }

    VirtualClock clock;
    ScopedClock scopedClock{clock};
    FakeCreateVideoServices fake;
    std::unique_ptr<CreateVideoTool> tool;
    // 9000 bytes of 'g', not a decodable image, which the fakes accept as a garment.
    const QByteArray garment = QByteArray(9000, 'g');

    QStringList statuses;
    qint64 maxElapsed = 0;
    QStringList failures;
    QStringList notices;
    QStringList missingGarment;
    QStringList shortCredits;
    std::function<void()> topUp;
    int creditStoreOpened = 0;
    QList<Preview> previews;
    QList<CreateVideoTool::ResumePrompt> prompts;
    std::optional<AsyncResult<std::optional<bool>>> pendingResume;
};

} // namespace velantis::test
