/*
 * Checks the scene and model presets from ApiService and the pose sentences from PosePrompts
 * against fixed expectations: table order, key sets, exact wording, the fallback for unknown ids,
 * shipped picture files, and how evenly random picks spread. column() flattens one key of a preset
 * list into a string list, so a whole column can be compared in one assertion. The tests share no
 * state and can run in any order.
 */
#include <QFileInfo>
#include <QImage>
#include <QMap>
#include <QSet>

#include <gtest/gtest.h>

#include "core/generation/api_service.h"
#include "core/generation/pose_prompts.h"

namespace velantis {
namespace {

// Reads key from each entry in table order and converts it to a string; an entry without the key
// gives an empty string, so the result always has one item per entry.
QStringList column(const QList<QVariantMap>& table, const QString& key)
{
    QStringList values;
    for (const QVariantMap& entry : table)
        values.append(entry.value(key).toString());
    return values;
}

TEST(ApiService, ScenesAndModelsInTableOrder)
{
    // The same preset list is read once per column, so each comparison also checks that the ids,
    // names and picture files line up row by row.
    EXPECT_EQ(column(ApiService::backgrounds(), "id"),
              (QStringList{"maychaybo", "studio", "bedroom", "mirror"}));
    EXPECT_EQ(column(ApiService::backgrounds(), "name"),
              (QStringList{"Máy Chạy Bộ", "Studio Zoom", "Walk & Turn", "Gương Soi"}));
    EXPECT_EQ(column(ApiService::backgrounds(), "image"),
              (QStringList{"mauchaybo.jpg", "studio.jpg", "bedroom.jpg", "mirror.jpg"}));
    for (const QVariantMap& scene : ApiService::backgrounds()) {
        // QVariantMap keeps its keys sorted, so this list is alphabetical, and the equality also
        // rules out any extra or missing key.
        EXPECT_EQ(scene.keys(), (QStringList{"compositePrompt", "id", "image", "name", "prompt"}));
        EXPECT_FALSE(scene.value("compositePrompt").toString().isEmpty());
        EXPECT_FALSE(scene.value("prompt").toString().isEmpty());
    }

    EXPECT_EQ(column(ApiService::models(), "id"), (QStringList{"model_1", "model_2", "model_3"}));
    EXPECT_EQ(column(ApiService::models(), "name"), (QStringList{"Mẫu 1", "Mẫu 2", "Mẫu 3"}));
    EXPECT_EQ(column(ApiService::models(), "image"), (QStringList{"mau1.jpg", "mau_nguday.jpg", "mau3.jpg"}));
    // Of the three model prompts, only the second one is pinned word for word here.
    EXPECT_EQ(ApiService::models().at(1).value("prompt").toString(),
              QStringLiteral(
                  "a young vibrant Vietnamese Gen Z woman, youthful energetic vibe, fresh dynamic "
                  "personality, trendy modern style, bright expressive face, full of life and confidence"));
}

TEST(ApiService, ScenePromptsKeepTheirExactWording)
{
    // getBackground returns the whole scene map for the id; only its compositePrompt is compared
    // in full.
    const QVariantMap studio = ApiService::getBackground("studio");
    EXPECT_EQ(studio.value("compositePrompt").toString(),
              QStringLiteral(
                  "Place the dressed person from image 1 into the exact studio background from image 2. "
                  "Keep 100% of the background — clean white/beige wall, lighting setup, floor. Position "
                  "the model standing naturally in the center of the studio. Keep the exact same face, "
                  "clothing, body proportions from image 1. Full body shot head to toe. Professional "
                  "studio lighting. Photorealistic, sharp focus, fashion photography aesthetic. AVOID: "
                  "deformed, blurry, changing background."));
    // The treadmill video prompt is only checked at its start and end, so changes in its middle
    // pass this test.
    const QString treadmill = ApiService::getBackground("maychaybo").value("prompt").toString();
    EXPECT_TRUE(
        treadmill.startsWith(QStringLiteral("A woman jogging in place on a treadmill, feet always moving")));
    EXPECT_TRUE(treadmill.endsWith(QStringLiteral("Soft ambient instrumental music, no speech, no text.")));
}

TEST(ApiService, LookupsMatchTheExactIdOrFallBackToTheFirstEntry)
{
    // Each pair is an input id and the id expected back. "Studio" and "Model_3" show that lookup
    // is case sensitive: they miss and, like an unknown or empty id, give the first entry.
    const QList<QPair<QString, QString>> scenes{{"mirror", "mirror"},
                                                {"bedroom", "bedroom"},
                                                {"phong_gym", "maychaybo"},
                                                {"", "maychaybo"},
                                                {"Studio", "maychaybo"}};
    for (const auto& [id, expected] : scenes)
        EXPECT_EQ(ApiService::getBackground(id).value("id").toString(), expected) << id.toStdString();

    const QList<QPair<QString, QString>> models{
        {"model_3", "model_3"}, {"Model_3", "model_1"}, {"", "model_1"}, {"model_2", "model_2"}};
    for (const auto& [id, expected] : models)
        EXPECT_EQ(ApiService::getModel(id).value("id").toString(), expected) << id.toStdString();
}

TEST(ApiService, EveryPresetPictureIsShippedAndReadable)
{
    // VELANTIS_SOURCE_DIR is a string macro joined to the literal at compile time, so the path
    // points into the source tree.
    const QString assets = QStringLiteral(VELANTIS_SOURCE_DIR "/data/assets/");
    for (const QVariantMap& scene : ApiService::backgrounds()) {
        const QString path = assets + "backgrounds/" + scene.value("image").toString();
        // A QImage built from a path is null when the file is missing or cannot be decoded, so
        // this checks both that the file exists and that it is readable.
        EXPECT_FALSE(QImage(path).isNull()) << path.toStdString();
    }
    for (const QVariantMap& model : ApiService::models()) {
        const QString path = assets + "models/" + model.value("image").toString();
        EXPECT_FALSE(QImage(path).isNull()) << path.toStdString();
    }
}

TEST(PosePrompts, NineCategoriesOfTenSentencesEach)
{
    QStringList categories;
    // prompts() yields category and sentence-list pairs in a fixed order, which is compared as a
    // whole against the nine names after the loop.
    for (const auto& [category, sentences] : PosePrompts::prompts()) {
        categories.append(category);
        EXPECT_EQ(sentences.size(), 10) << category.toStdString();
        // Turning the list into a set catches repeated sentences: ten entries with one repeat give
        // a set of nine.
        EXPECT_EQ(QSet<QString>(sentences.begin(), sentences.end()).size(), 10) << category.toStdString();
        // Only homewear_male uses "He "; every other category, including any new one, is expected
        // to open with "She ".
        const QString opening = category == QLatin1String("homewear_male") ? "He " : "She ";
        for (const QString& sentence : sentences) {
            EXPECT_TRUE(sentence.startsWith(opening)) << sentence.toStdString();
            EXPECT_TRUE(sentence.endsWith(u'.')) << sentence.toStdString();
        }
    }
    EXPECT_EQ(categories, (QStringList{"ao_dai", "yoga", "sun_protection", "office", "middle_aged",
                                       "homewear", "homewear_male", "t_shirt", "dress"}));

    // Given the order checked above, first() is ao_dai and last() is dress.
    const QStringList aoDai = PosePrompts::prompts().first().second;
    EXPECT_EQ(aoDai.at(0),
              QStringLiteral("She walks forward confidently with elegant posture, hands together at "
                             "center, glances at the camera with a warm smile, then turns to the left "
                             "showing the ao dai silhouette."));
    EXPECT_EQ(aoDai.at(7),
              QStringLiteral("She walks with purpose and poise, adjusts her posture, then continues "
                             "forward and turns, creating an elegant professional impression."));
    const QStringList dress = PosePrompts::prompts().last().second;
    EXPECT_EQ(dress.at(9),
              QStringLiteral("She strides with relaxed shoulders, gentle arm movement, dress flowing "
                             "softly with each step."));
}

TEST(PosePrompts, UnknownCategoryGivesTheFirstDressSentence)
{
    const QString fallback = QStringLiteral(
        "She walks confidently in place, arms swinging naturally, smiling warmly at the camera.");
    // "Dress" shows that the category match is case sensitive; an unknown name and an empty string
    // also fall back.
    for (const QString& category : {QStringLiteral("Dress"), QStringLiteral("jeans"), QString()})
        EXPECT_EQ(PosePrompts::getRandomPrompt(category), fallback) << category.toStdString();
}

TEST(PosePrompts, RandomSentenceIsUniformOverTheCategory)
{
    const QStringList yoga = PosePrompts::prompts().at(1).second;
    QMap<QString, int> counts;
    constexpr int kDraws = 5000;
    // 5000 draws over ten sentences give an expected 500 per sentence.
    for (int i = 0; i < kDraws; ++i)
        ++counts[PosePrompts::getRandomPrompt("yoga")];
    // Exactly ten distinct results, together with each yoga sentence being counted below, means
    // every draw came from the yoga list.
    EXPECT_EQ(counts.keys().size(), 10);
    for (const QString& sentence : yoga) {
        // Expected 500 each; the bounds lie more than seven standard deviations away.
        EXPECT_GT(counts.value(sentence), 350) << sentence.toStdString();
        EXPECT_LT(counts.value(sentence), 650) << sentence.toStdString();
    }
}

} // namespace
} // namespace velantis
