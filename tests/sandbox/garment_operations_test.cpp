// Garment classification, analysis, try-on and face swap end to end against the sandbox.
#include <QColor>
#include <QImage>
#include <QSet>

#include <gtest/gtest.h>

#include <optional>
#include <ostream>

#include "core/generation/ai_service.h"
#include "generation_sandbox.h"
#include "platform/app_exception.h"
#include "support/run_task.h"
#include "support/test_images.h"
#include "tools/sandbox/chat_completion_service.h"

namespace velantis::sandbox::test {
namespace {

using velantis::test::runTask;
using velantis::test::solidPng;

class GarmentOperationsTest : public GenerationOperationsTest {
protected:
    // Builds the address the sandbox serves for a task's result, origin plus the image task base
    // path plus "/results/<id>.png", so the tests can check which task AiService::lastCompositeUrl
    // points at.
    QString resultAddress(const ImageTaskService::Task& task) const
    {
        return sandbox->origin() + QLatin1String(ImageTaskService::kBasePath) + QStringLiteral("/results/") +
               task.id + QStringLiteral(".png");
    }

    // Solid-colour PNG inputs: the model and clothing are portrait 90x160, the background is
    // landscape 160x90 and the face is 64x64.
    const QByteArray model = solidPng({90, 160}, QColor(230, 190, 170));
    const QByteArray clothing = solidPng({90, 160}, Qt::red);
    const QByteArray background = solidPng({160, 90}, Qt::darkGreen);
    const QByteArray face = solidPng({64, 64}, QColor(240, 200, 180));
};

TEST_F(GarmentOperationsTest, ClassificationAndAnalysisFollowTheChatServicesAnswers)
{
    // Four differently coloured garments, so the sandbox chat service can give them more than one
    // category.
    const QList<QByteArray> garments{solidPng({90, 160}, Qt::red), solidPng({90, 160}, Qt::blue),
                                     solidPng({90, 160}, Qt::yellow), solidPng({90, 160}, Qt::black)};
    QSet<QString> categories;
    for (const QByteArray& garment : garments)
        categories.insert(ChatCompletionService::categoryFor(garment));
    // Otherwise a constant answer would pass.
    ASSERT_GT(categories.size(), 1);

    // For each garment, the category is checked against what the sandbox reports for the same
    // bytes, not against a fixed string.
    for (const QByteArray& garment : garments) {
        const QString expected = ChatCompletionService::categoryFor(garment);

        EXPECT_EQ(runTask(AiService::classifyClothing(garment, QStringLiteral("image/png"))), expected);

        const ClothingAnalysis analysis = runTask(AiService::analyzeClothing(garment));
        EXPECT_TRUE(analysis.en.startsWith(QStringLiteral("wearing a "))) << analysis.en.toStdString();
        EXPECT_TRUE(analysis.vi.startsWith(QStringLiteral("Mặc "))) << analysis.vi.toStdString();
        EXPECT_EQ(analysis.category, expected);
    }
    // Each garment makes two chat calls, one to classify and one to analyze, so four garments give
    // eight calls, and every one must be a vision request.
    const auto calls = sandbox->service<ChatCompletionService>()->calls();
    ASSERT_EQ(calls.size(), garments.size() * 2);
    for (const ChatCompletionService::Call& call : calls)
        EXPECT_TRUE(call.vision);
}

TEST_F(GarmentOperationsTest, TryOnThenFaceSwapLeavesTheFaceSwapResultForTheNextVideo)
{
    // Runs the try-on with no value for the optional argument and a non-empty model description,
    // which should appear in the first prompt.
    const QByteArray dressed = runTask(AiService::generateTryonImage(
        background, clothing, std::nullopt, model, QStringLiteral("slim, long black hair")));

    EXPECT_GE(dressed.size(), AiService::kFeatureImageFloor);
    QImage picture;
    ASSERT_TRUE(picture.loadFromData(dressed, "PNG"));
    // 576x1024 matches the 9:16 aspect ratio at the "1k" resolution requested below.
    EXPECT_EQ(picture.size(), QSize(576, 1024));

    const std::optional<QByteArray> swapped = runTask(AiService::applyCustomerFace(dressed, face));
    ASSERT_TRUE(swapped);
    EXPECT_TRUE(QImage::fromData(*swapped, "PNG").size().isValid());

    // The try-on makes two image tasks, dressing the model and then placing the person on the
    // background, and the face swap adds a third.
    const QList<ImageTaskService::Task> created = tasks->tasks();
    ASSERT_EQ(created.size(), 3);
    EXPECT_TRUE(created[0].prompt.startsWith(
        QStringLiteral("Full body portrait fashion photo: dress the FEMALE MODEL from image 1")));
    EXPECT_TRUE(created[0].prompt.contains(QStringLiteral("The female model is: slim, long black hair. ")));
    EXPECT_TRUE(created[1].prompt.startsWith(QStringLiteral("Place the person from image 1")));
    EXPECT_TRUE(created[2].prompt.startsWith(QStringLiteral("Replace ONLY the face and head in image 1")));
    for (const ImageTaskService::Task& task : created) {
        EXPECT_EQ(task.references.size(), 2);
        EXPECT_EQ(task.aspectRatio, "9:16");
        EXPECT_EQ(task.resolution, "1k");
    }
    // After the face swap, the stored composite address is the face-swap result, not the try-on
    // result.
    EXPECT_EQ(AiService::lastCompositeUrl, resultAddress(created[2]));
    // Each task answers "running" once before it completes: two 5 s polls apiece.
    EXPECT_EQ(waitSeconds(), std::vector<long long>(6, 5));
}

// One row per size: the download size to force, the expected exception text, and how many image
// tasks should exist afterwards.
struct StepOneCase {
    const char* name;
    qsizetype bytes;
    QString error; // empty: the try-on succeeds
    int tasks;

    // Lets gtest print a row by its name instead of its raw bytes.
    friend void PrintTo(const StepOneCase& row, std::ostream* out) { *out << row.name; }
};

class TryOnFirstStepFloor : public GarmentOperationsTest,
                            public ::testing::WithParamInterface<StepOneCase> {};

TEST_P(TryOnFirstStepFloor, ASmallDressedImageEndsTheTryOnWithItsText)
{
    const StepOneCase& row = GetParam();
    // Both downloads get the same size, so a passing first step also passes the second.
    shrinkResults(row.bytes, 2);

    // Stays empty when the try-on succeeds; otherwise it holds the AppException message.
    QString error;
    try {
        const QByteArray result =
            runTask(AiService::generateTryonImage(background, clothing, std::nullopt, model, QString()));
        EXPECT_EQ(result.size(), row.bytes);
    } catch (const AppException& exception) {
        error = exception.message();
    }

    EXPECT_EQ(error, row.error);
    // A failed first step stops the try-on, so no second task is created.
    EXPECT_EQ(tasks->tasks().size(), row.tasks);
    // The completed task left its address whatever its size.
    ASSERT_FALSE(tasks->tasks().isEmpty());
    EXPECT_EQ(AiService::lastCompositeUrl, resultAddress(tasks->tasks().back()));
}

// The two sizes are one byte apart, which pins the boundary. With 4999 bytes the try-on fails
// after one task, and with 5000 bytes both tasks run. The name-generator lambda uses each row's
// name as the test name.
INSTANTIATE_TEST_SUITE_P(
    Sizes, TryOnFirstStepFloor,
    ::testing::Values(StepOneCase{"JustUnder", 4999,
                                  QStringLiteral("Try-on step 1 failed (null or too small)"), 1},
                      StepOneCase{"AtTheFloor", 5000, {}, 2}),
    [](const auto& row) { return std::string(row.param.name); });

} // namespace
} // namespace velantis::sandbox::test
