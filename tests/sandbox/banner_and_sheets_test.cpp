// Banners and person sheets end to end against the default sandbox.
#include <QColor>
#include <QImage>
#include <QUrl>

#include <functional>

#include "core/generation/ai_service.h"
#include "generation_sandbox.h"
#include "support/run_task.h"
#include "support/test_images.h"

namespace velantis::sandbox::test {
namespace {

using velantis::test::runTask;
using velantis::test::solidPng;

// Fixture for the banner and sheet tests. It inherits the sandbox tasks, the HTTP helper, the log
// and waitSeconds from GenerationOperationsTest, and uses them to check the image tasks each
// generation call created.
class BannerAndSheetsTest : public GenerationOperationsTest {
protected:
    // The banner call shared by the banner tests. It passes the three fixture images, a brand
    // name, a headline, an empty string, the style "cinematic" and a 16:9 ratio; each test awaits
    // it through runTask.
    QCoro::Task<std::optional<QByteArray>> banner()
    {
        return AiService::generateBanner(character, garment, logo, "Lan Boutique", "Giảm 30%", "",
                                         "cinematic", "16:9");
    }

    // The bytes the image host serves for each reference of a task, in the task's order.
    QList<QByteArray> referencedImages(const ImageTaskService::Task& task) const
    {
        // Only the URL's path is sent to the sandbox, so the host part of a reference does not
        // matter. Comparing the bodies with the uploaded PNGs shows that the bytes arrived
        // unchanged and in order.
        QList<QByteArray> images;
        for (const QString& reference : task.references)
            images.append(http->send("GET", QUrl(reference).path()).body);
        return images;
    }

    // The three images differ in size and colour, so each reference can be told apart byte for
    // byte. The character is portrait (60×90), while the banner must come back landscape.
    const QByteArray character = solidPng({60, 90}, Qt::red);
    const QByteArray garment = solidPng({40, 40}, Qt::blue);
    const QByteArray logo = solidPng({20, 20}, Qt::green);
};

TEST_F(BannerAndSheetsTest, BannerComesBackAsAPictureAboveTheFloorFromOneFourKTask)
{
    const std::optional<QByteArray> result = runTask(banner());

    ASSERT_TRUE(result);
    // The result has to clear the same size floor that the retry test pushes the first result
    // below.
    EXPECT_GT(result->size(), AiService::kFeatureImageFloor);
    QImage image;
    ASSERT_TRUE(image.loadFromData(*result, "PNG"));
    EXPECT_GT(image.width(), image.height());

    // Exactly one task means no retry happened.
    ASSERT_EQ(tasks->tasks().size(), 1);
    const ImageTaskService::Task task = tasks->tasks().front();
    EXPECT_EQ(task.resolution, "4k");
    EXPECT_EQ(task.aspectRatio, "16:9");
    EXPECT_TRUE(task.prompt.startsWith("Senior fashion advertising art director at Ogilvy."));
    // The headline appears on a line of its own, quoted, followed by a style note.
    EXPECT_TRUE(task.prompt.contains("\nHeadline promo: \"Giảm 30%\" (đậm, nổi bật, năng lượng)\n"));
    // The order follows generateBanner's arguments: character, garment, logo.
    EXPECT_EQ(referencedImages(task), (QList<QByteArray>{character, garment, logo}));
    // One "running" poll answer, then the completed one.
    EXPECT_EQ(waitSeconds(), (std::vector<long long>{5, 5}));
    // The retry message from the next test must not appear here.
    EXPECT_TRUE(log.lineContaining("returned no image").isEmpty());
}

TEST_F(BannerAndSheetsTest, SmallFirstBannerIsRetriedTwoSecondsLater)
{
    // Makes the first task's result too small, so generateBanner's first attempt counts as
    // returning no image.
    shrinkResults(3000);

    const std::optional<QByteArray> result = runTask(banner());

    ASSERT_TRUE(result);
    EXPECT_GT(result->size(), AiService::kFeatureImageFloor);
    ASSERT_EQ(tasks->tasks().size(), 2);
    // The retry reuses the first attempt's prompt unchanged.
    EXPECT_EQ(tasks->tasks()[0].prompt, tasks->tasks()[1].prompt);
    EXPECT_TRUE(log.messages().contains("generateBanner: attempt 1 returned no image, retrying..."));
    // The sequence is: two polls of 5 s for the first task, the 2 s pause before the retry, then
    // two more polls for the second task.
    EXPECT_EQ(waitSeconds(), (std::vector<long long>{5, 5, 2, 5, 5}));
}

// Each entry holds a trace label, a call taking the face and the clothing, and the aspect ratio
// its task must carry.
struct SheetRun {
    const char* name;
    std::function<QCoro::Task<std::optional<QByteArray>>(QByteArray, QByteArray)> run;
    QString ratio;
};

TEST_F(BannerAndSheetsTest, SheetsSendTheFaceFirstThenTheClothing)
{
    const QByteArray face = solidPng({50, 50}, Qt::yellow);
    const QByteArray clothing = solidPng({50, 70}, Qt::magenta);
    const SheetRun runs[] = {
        {"grid", [](QByteArray f, QByteArray c) { return AiService::generateMultiAngleGrid(f, c); }, "9:16"},
        {"pose",
         [](QByteArray f, QByteArray c) { return AiService::generateMultiAnglePose(f, c, "Twirling."); },
         "9:16"},
        {"photobox", [](QByteArray f, QByteArray c) { return AiService::generatePhotoboxStrip(f, c, 8); },
         "1:1"},
    };

    for (const SheetRun& sheet : runs) {
        SCOPED_TRACE(sheet.name);
        // Tasks pile up across loop iterations in the same fixture, so each sheet's task is the
        // last one, counted against this snapshot.
        const qsizetype before = tasks->tasks().size();
        const std::optional<QByteArray> result = runTask(sheet.run(face, clothing));

        ASSERT_TRUE(result);
        EXPECT_GT(result->size(), AiService::kFeatureImageFloor);
        ASSERT_EQ(tasks->tasks().size(), before + 1);
        const ImageTaskService::Task task = tasks->tasks().back();
        EXPECT_EQ(task.aspectRatio, sheet.ratio);
        // Every sheet is requested at "1k", unlike the banner's "4k".
        EXPECT_EQ(task.resolution, "1k");
        // The face is always sent first and the clothing second, whichever sheet is made.
        EXPECT_EQ(referencedImages(task), (QList<QByteArray>{face, clothing}));
    }
}

} // namespace
} // namespace velantis::sandbox::test
