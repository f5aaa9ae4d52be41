// Photo tools and food retouching end to end: the photo goes through the image host and the image
// task service of the sandbox and a rendered picture comes back.
#include <QImage>

#include <gtest/gtest.h>

#include "core/generation/ai_service.h"
#include "generation_sandbox.h"
#include "support/run_task.h"
#include "support/test_images.h"
#include "tools/sandbox/fault.h"

namespace velantis::sandbox::test {
namespace {

using velantis::test::runTask;
using velantis::test::solidPng;

class PhotoToolsAndFoodTest : public GenerationOperationsTest {
protected:
    // Lets the next result download through untouched, so that a fault queued after it hits the
    // download after that.
    void passNextResult()
    {
        Fault passThrough;
        passThrough.count = 1;
        // Because the fault has count 1, it spends itself on the first request under the results
        // path.
        sandbox->injectFault(QStringLiteral("/zarvo/api/v1/developer/results/"), passThrough);
    }

    static QSize sizeOf(const QByteArray& image) { return QImage::fromData(image).size(); }
};

TEST_F(PhotoToolsAndFoodTest, ToolTurnsAWidePhotoIntoAWideImage)
{
    const QByteArray photo = solidPng({320, 180}, Qt::darkGreen);

    // The prompt built from the tool and description is checked below against "Relight the scene
    // with soft window light.".
    const auto result = runTask(AiService::processPtsAi(photo, "relight", "soft window light"));

    ASSERT_TRUE(result);
    // A successful result must be larger than kFeatureImageFloor.
    EXPECT_GT(result->size(), AiService::kFeatureImageFloor);
    const QSize size = sizeOf(*result);
    EXPECT_GT(size.width(), size.height());

    const auto created = tasks->tasks();
    ASSERT_EQ(created.size(), 1);
    EXPECT_TRUE(created[0].prompt.startsWith("Relight the scene with soft window light. "));
    // The 320×180 photo is 16:9, and the task asks for that same ratio.
    EXPECT_EQ(created[0].aspectRatio, "16:9");
    EXPECT_EQ(created[0].resolution, "4k");
    EXPECT_EQ(created[0].references.size(), 1);
    // One running poll, then the completed one.
    EXPECT_EQ(waitSeconds(), (std::vector<long long>{5, 5}));
}

TEST_F(PhotoToolsAndFoodTest, SmallFirstFoodShotIsMadeAgainTwoSecondsLater)
{
    // With results shrunk, the first food shot comes back too small and a second task is created;
    // the waits show two polls, a 2-second pause, then two more polls.
    shrinkResults(3000);

    const auto result = runTask(AiService::enhanceFoodImage("pastel", solidPng({300, 500}, Qt::magenta)));

    ASSERT_TRUE(result);
    EXPECT_GT(result->size(), AiService::kFeatureImageFloor);
    const QSize size = sizeOf(*result);
    // The photo is 300×500, but food retouching always asks for 1:1 and gets a square picture
    // back.
    EXPECT_EQ(size.width(), size.height());

    const auto created = tasks->tasks();
    ASSERT_EQ(created.size(), 2);
    for (const auto& task : created) {
        EXPECT_EQ(task.aspectRatio, "1:1");
        EXPECT_EQ(task.resolution, "4k");
        EXPECT_EQ(task.references.size(), 1);
        EXPECT_TRUE(task.prompt.contains("Apply this professional photography style: STYLE — Pastel Cafe"));
    }
    EXPECT_EQ(waitSeconds(), (std::vector<long long>{5, 5, 2, 5, 5}));
}

TEST_F(PhotoToolsAndFoodTest, CostumeRoadCutsOutThenRetriesTheSceneAfterThreeSeconds)
{
    // The pass-through is queued before the shrink, so the cut-out result arrives whole and only
    // the scene result comes back small.
    passNextResult();
    shrinkResults(3000);

    const auto result = runTask(
        AiService::processPtsAi(solidPng({200, 400}, Qt::darkRed), "costume_ai", "A palace garden at dusk"));

    ASSERT_TRUE(result);
    EXPECT_GT(result->size(), AiService::kFeatureImageFloor);
    const QSize size = sizeOf(*result);
    EXPECT_LT(size.width(), size.height());

    const auto created = tasks->tasks();
    // The three tasks are the cut-out, the first scene and the retried scene.
    ASSERT_EQ(created.size(), 3);
    EXPECT_TRUE(created[0].prompt.startsWith("Remove the background completely from this photo."));
    EXPECT_EQ(created[0].references.size(), 1);
    for (int scene : {1, 2}) {
        EXPECT_TRUE(created[scene].prompt.startsWith("You have 2 reference images: Reference 1 is the "
                                                     "ORIGINAL photo. Reference 2 is the same person"));
        EXPECT_TRUE(created[scene].prompt.contains("A palace garden at dusk. CRITICAL: "));
        // Scene tasks carry two references: the original photo and the cut-out.
        EXPECT_EQ(created[scene].references.size(), 2);
    }
    for (const auto& task : created) {
        // The 200×400 photo is portrait, so every task asks for 9:16.
        EXPECT_EQ(task.aspectRatio, "9:16");
        EXPECT_EQ(task.resolution, "4k");
    }
    // Two polls for the cut-out, two for the first scene, a 3-second pause, then two for the
    // retried scene.
    EXPECT_EQ(waitSeconds(), (std::vector<long long>{5, 5, 5, 5, 3, 5, 5}));
}

} // namespace
} // namespace velantis::sandbox::test
