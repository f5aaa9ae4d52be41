// Every prompt and text table of the generation services, compared whole with the text that is sent
// (or, for constant tables and pure functions, returned): a changed phrase anywhere fails its row.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cctype>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "ai_service_fixture.h"
#include "core/app/env_loader.h"
#include "core/generation/ai_service.h"
#include "core/generation/api_service.h"
#include "core/generation/groq_service.h"
#include "core/generation/photobox_style.h"
#include "core/generation/pose_prompts.h"
#include "expected_text.h"
#include "prompt_texts.h"
#include "support/run_task.h"

namespace velantis::test {
namespace {

namespace expect = prompts;

// SetUp routes this path, and chatMessage and visionInstruction read requests from it. It lies
// under the GROQ_BASE_URL that SetUp writes into the environment, so every chat or vision request
// of the services under test should reach this one route.
const QString kChatPath = QStringLiteral("/openai/v1/chat/completions");
// kPhoto goes wherever an operation takes the person's photo, and kSecondPhoto wherever it takes a
// garment or second image. The rows compare only prompt text, so the bytes only need to differ
// from one another.
const QByteArray kPhoto("portrait photo bytes");
const QByteArray kSecondPhoto("garment photo bytes");

// PromptCase's std::function takes a PromptTexts&, while PromptTexts derives from
// WithParamInterface<PromptCase>, so the name must be declared before either type is complete.
class PromptTexts;

// PromptCase is one parameter row. sent runs an operation against the fixture and returns the text
// it produced, and expected judges that text through mismatch, which can leave gaps where the
// wording is free.
struct PromptCase {
    std::string name; // the operation and its inputs
    std::function<QString(PromptTexts&)> sent;
    ExpectedText expected;

    // GoogleTest calls PrintTo to show a parameter in failure output. Without it, the
    // std::function member would print as raw bytes; with it, only the row name appears.
    friend void PrintTo(const PromptCase& row, std::ostream* out) { *out << row.name; }
};

// The scripted server stands in for the chat service too. Generated images are over every feature's
// size floor unless a row says otherwise, so each operation makes only the requests it must.
class PromptTexts : public AiServiceFixture, public ::testing::WithParamInterface<PromptCase> {
public:
    // The order matters. The base fixture starts first, because the environment line below needs
    // server.origin(). GroqService is reset before the key is parsed, so the new environment is
    // read from a clean start.
    void SetUp() override
    {
        AiServiceFixture::SetUp();
        // This runs with an empty list here and with no argument in TearDown, so each test both
        // starts and ends with GroqService reset.
        GroqService::resetForTesting(QStringList());
        EnvLoader::instance().parseEnv(
            QStringLiteral("GROQ_BASE_URL=%1/openai/v1\nGROQ_API_KEY_1=chat-key\n").arg(server.origin()));
        // Every chat request gets the same 200 reply with a single choice whose assistant content
        // is "dress". Operations that wait on a chat answer therefore go on to their image steps.
        server.route("POST", kChatPath, [](const LocalHttpRequest&) {
            const QJsonObject message{{"role", "assistant"}, {"content", "dress"}};
            return LocalHttpResponse::json(
                200, QJsonDocument(QJsonObject{
                         {"choices", QJsonArray{QJsonObject{{"index", 0}, {"message", message}}}}}));
        });
        // This sets a default result size that is over every feature's floor, so each operation
        // makes only the requests it must. Rows that need a smaller result call imageSizes again
        // inside their own lambda, which runs after SetUp.
        imageSizes({kLargeImage});
    }

    // TearDown undoes SetUp in reverse order: the GroqService reset comes before the base fixture
    // shuts down.
    void TearDown() override
    {
        GroqService::resetForTesting();
        AiServiceFixture::TearDown();
    }

    // 6000 counts as large. The costume rows use 4000 as the undersized cutout, so the floor on
    // that path lies between the two.
    static constexpr qsizetype kLargeImage = 6000;

    // This gives the row lambdas, which live in free functions, a name to call for the fixture's
    // resultSizes. The sizes are taken in the order the operation asks for results.
    void imageSizes(const std::vector<qsizetype>& sizes) { resultSizes(sizes); }

    // The prompt of the index-th image task created.
    QString taskPrompt(size_t index) const
    {
        const auto sent = creates();
        // An index past the tasks created yields the marker "<no task>" instead of an out-of-range
        // access. For example, asking for step 1 after only one task was made makes the row fail
        // with a readable text.
        return index < sent.size() ? bodyOf(sent[index])["prompt"].toString() : QStringLiteral("<no task>");
    }

    // The content of the first chat request's message with this role.
    QString chatMessage(const QString& role) const
    {
        // Only the first request on the chat path is examined. Each row runs one operation, and
        // every chat-based operation sends its prompt in its first request.
        const auto chats = server.receivedAt(kChatPath);
        if (chats.empty())
            return QStringLiteral("<no chat request>");
        // This returns the first message whose role matches. If none matches, it returns a "<no
        // role message>" marker that names the role so a failure shows what was missing.
        for (const QJsonValue message : bodyOf(chats.front())["messages"].toArray()) {
            if (message.toObject()["role"].toString() == role)
                return message.toObject()["content"].toString();
        }
        return QStringLiteral("<no ") + role + QStringLiteral(" message>");
    }

    // The instruction of the first vision request.
    QString visionInstruction() const
    {
        const auto chats = server.receivedAt(kChatPath);
        if (chats.empty())
            return QStringLiteral("<no vision request>");
        // A vision request carries an array as the first message's content. The instruction is
        // read from its second part.
        const QJsonArray content =
            bodyOf(chats.front())["messages"].toArray().at(0).toObject()["content"].toArray();
        // QJsonArray::at past the end returns an undefined value, so a request with fewer than two
        // parts yields an empty string and a failed row, not a crash.
        return content.at(1).toObject()["text"].toString();
    }
};

TEST_P(PromptTexts, AreSentWordForWord)
{
    // Each row runs its operation once on a fresh fixture. An empty mismatch means the text
    // matched; otherwise the difference is printed together with the whole text that was sent.
    const QString sent = GetParam().sent(*this);
    const QString difference = GetParam().expected.mismatch(sent);
    EXPECT_TRUE(difference.isEmpty()) << difference.toStdString() << "\n\nthe whole text:\n"
                                      << sent.toStdString();
}

// GoogleTest allows only letters, digits and underscores in parameter names, so every other byte
// becomes '_'. For example, a name containing a colon or a UTF-8 byte gets an underscore in each
// such position.
std::string caseName(const ::testing::TestParamInfo<PromptCase>& info)
{
    std::string name = info.param.name;
    for (char& c : name) {
        // The cast to unsigned char keeps std::isalnum defined for bytes above 127, such as those
        // in UTF-8 text.
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    }
    return name;
}

// ---- Chat completion ----------------------------------------------------------------------------

QString expansionSystemPrompt(PromptTexts& test, const QString& type)
{
    // The user text is fixed, so only the type argument decides which system prompt gets sent.
    runTask(GroqService::expandPrompt(QStringLiteral("a girl dancing in the rain"), type));
    return test.chatMessage(QStringLiteral("system"));
}

std::vector<PromptCase> chatCases()
{
    // The first two rows read the prompts straight from GroqService. The others check that
    // expandPrompt actually sends them. The "Video" row expects the image prompt, so only the
    // exact lower-case "video" selects the video prompt.
    return {
        {"videoSystemPrompt", [](PromptTexts&) { return GroqService::videoSystemPrompt(); },
         expect::videoExpansionSystemPrompt()},
        {"imageSystemPrompt", [](PromptTexts&) { return GroqService::imageSystemPrompt(); },
         expect::imageExpansionSystemPrompt()},
        {"expandPrompt_video", [](PromptTexts& test) { return expansionSystemPrompt(test, "video"); },
         expect::videoExpansionSystemPrompt()},
        {"expandPrompt_Video_capital", [](PromptTexts& test) { return expansionSystemPrompt(test, "Video"); },
         expect::imageExpansionSystemPrompt()},
        {"expandPrompt_image", [](PromptTexts& test) { return expansionSystemPrompt(test, "image"); },
         expect::imageExpansionSystemPrompt()},
        {"translateToEnglish",
         [](PromptTexts& test) {
             // The translation prompt is expected as the user message, built around the query
             // itself.
             runTask(AiService::translateToEnglish(QStringLiteral("áo dài đỏ đi biển")));
             return test.chatMessage(QStringLiteral("user"));
         },
         expect::translationPrompt(QStringLiteral("áo dài đỏ đi biển"))},
    };
}

// Every group below instantiates the same fixture and test under its own prefix, so one failing
// row names its group and case.
INSTANTIATE_TEST_SUITE_P(Chat, PromptTexts, ::testing::ValuesIn(chatCases()), caseName);

// ---- Garments, try-on and faces -------------------------------------------------------------------

struct TryonCall {
    // TryonCall is used only for the arguments that change the prompts. Empty braces leave no
    // composite, an empty description and no bust.
    std::optional<QString> compositePrompt;
    QString modelDescription;
    std::optional<QString> bustPrompt;
};

// step picks the image task: 0 is the dressing step and 1 is the placement step of the same
// generateTryonImage run.
QString tryonPrompt(PromptTexts& test, const TryonCall& call, size_t step)
{
    runTask(AiService::generateTryonImage("background bytes", kSecondPhoto, call.compositePrompt, kPhoto,
                                          call.modelDescription, call.bustPrompt));
    return test.taskPrompt(step);
}

std::vector<PromptCase> garmentCases()
{
    const QString description = QStringLiteral("a tall Vietnamese woman in her twenties");
    const QString bust = QStringLiteral("Naturally full rounded bust.");
    const QString sceneComposite = QStringLiteral("Place her beside the window of image 2.");
    return {
        {"classifyClothing",
         [](PromptTexts& test) {
             // Classification and analysis go to the vision route rather than creating an image
             // task, so their rows read visionInstruction.
             runTask(AiService::classifyClothing(kSecondPhoto, QStringLiteral("image/png")));
             return test.visionInstruction();
         },
         expect::classificationPrompt()},
        {"analyzeClothing",
         [](PromptTexts& test) {
             runTask(AiService::analyzeClothing(kSecondPhoto));
             return test.visionInstruction();
         },
         expect::analysisPrompt()},
        {"extractClothingOnly",
         [](PromptTexts& test) {
             runTask(AiService::extractClothingOnly(kPhoto, QStringLiteral("image/jpeg")));
             return test.taskPrompt(0);
         },
         expect::extractionPrompt()},
        {"removeBackgroundPublic",
         [](PromptTexts& test) {
             runTask(AiService::removeBackgroundPublic(kPhoto));
             return test.taskPrompt(0);
         },
         expect::backgroundRemovalPrompt()},
        {"generateTryonImage_step1_noDescription_noBust",
         [](PromptTexts& test) { return tryonPrompt(test, {}, 0); }, expect::tryonDressingPrompt({}, {})},
        {"generateTryonImage_step1_description_noBust",
         [description](PromptTexts& test) {
             return tryonPrompt(test, {{}, description, {}}, 0);
         },
         expect::tryonDressingPrompt(description, {})},
        {"generateTryonImage_step1_description_bust",
         [description, bust](PromptTexts& test) {
             return tryonPrompt(test, {{}, description, bust}, 0);
         },
         expect::tryonDressingPrompt(description, bust)},
        {"generateTryonImage_step1_noDescription_bust",
         [bust](PromptTexts& test) {
             return tryonPrompt(test, {{}, {}, bust}, 0);
         },
         expect::tryonDressingPrompt({}, bust)},
        {"generateTryonImage_step2_builtInPlacement",
         [](PromptTexts& test) { return tryonPrompt(test, {}, 1); }, expect::tryonPlacementPrompt()},
        {"generateTryonImage_step2_sceneComposite",
         [sceneComposite](PromptTexts& test) {
             return tryonPrompt(test, {sceneComposite, {}, {}}, 1);
         },
         sceneComposite},
        {"applyCustomerFace",
         [](PromptTexts& test) {
             runTask(AiService::applyCustomerFace(kPhoto, "face bytes"));
             return test.taskPrompt(0);
         },
         expect::faceSwapPrompt()},
    };
}

INSTANTIATE_TEST_SUITE_P(Garment, PromptTexts, ::testing::ValuesIn(garmentCases()), caseName);

// ---- Video prompt -------------------------------------------------------------------------------

std::vector<PromptCase> videoCases()
{
    // Inputs holds the arguments that are fed both to buildVideoPrompt and to the independent
    // expected text.
    struct Inputs {
        const char* name;
        QString scene;
        QString clothing;
        QStringList motions;
    };
    const QString scene = QStringLiteral("A bright studio with a white wall, soft light.");
    // Besides an ordinary row, these cover empty clothing with no motions, a 130-character
    // clothing text made of 100 x's and 30 y's, and clothing that already begins with "wearing".
    const QList<Inputs> inputs{
        {"clothing_twoMotions",
         scene,
         "a red silk dress with a sweetheart neckline",
         {"she walks forward", "turns to the left"}},
        {"noClothing_noMotions", scene, "", {}},
        {"clothingOf130Characters_oneMotion", scene, QString(100, 'x') + QString(30, 'y'), {"she waves"}},
        {"clothingStartingWithWearing", scene, "wearing a blue linen shirt", {"she smiles"}},
    };
    std::vector<PromptCase> cases;
    for (const Inputs& in : inputs) {
        // Each lambda captures its Inputs by value, because the list it is copied from is
        // destroyed when videoCases returns.
        cases.push_back(
            {std::string("buildVideoPrompt_") + in.name,
             [in](PromptTexts&) { return AiService::buildVideoPrompt(in.scene, in.clothing, in.motions); },
             expect::videoPrompt(in.scene, in.clothing, in.motions)});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Video, PromptTexts, ::testing::ValuesIn(videoCases()), caseName);

// ---- Built-in presets and motion sentences --------------------------------------------------------

std::vector<PromptCase> presetCases()
{
    std::vector<PromptCase> cases;
    // Each scene preset yields one row per field, named by position, id and key, such as
    // backgrounds_1_<id>_prompt. This lets a failure point at a single field.
    const QList<expect::ScenePreset> scenes = expect::scenes();
    for (qsizetype i = 0; i < scenes.size(); ++i) {
        const expect::ScenePreset& scene = scenes[i];
        // compositePrompt and prompt are already ExpectedText and may hold gaps. The plain QString
        // fields become ExpectedText that must match exactly.
        const QList<std::pair<const char*, ExpectedText>> fields{{"id", scene.id},
                                                                 {"name", scene.name},
                                                                 {"image", scene.image},
                                                                 {"compositePrompt", scene.compositePrompt},
                                                                 {"prompt", scene.prompt}};
        for (const auto& [key, expected] : fields) {
            cases.push_back(
                {"backgrounds_" + std::to_string(i + 1) + "_" + scene.id.toStdString() + "_" + key,
                 [i, key = QString::fromLatin1(key)](PromptTexts&) {
                     // The value lookups let a missing preset or key come back as empty text, so
                     // the row fails instead of reading out of range.
                     return ApiService::backgrounds().value(i).value(key).toString();
                 },
                 expected});
        }
    }
    const QList<expect::ModelPreset> models = expect::models();
    for (qsizetype i = 0; i < models.size(); ++i) {
        const expect::ModelPreset& model = models[i];
        // Model presets hold only plain strings, so each of their fields must match exactly.
        const QList<std::pair<const char*, QString>> fields{
            {"id", model.id}, {"name", model.name}, {"image", model.image}, {"prompt", model.prompt}};
        for (const auto& [key, expected] : fields) {
            cases.push_back({"models_" + std::to_string(i + 1) + "_" + model.id.toStdString() + "_" + key,
                             [i, key = QString::fromLatin1(key)](PromptTexts&) {
                                 return ApiService::models().value(i).value(key).toString();
                             },
                             expected});
        }
    }

    // The categories are compared as one joined string, so their order matters as well as their
    // names.
    cases.push_back({"PosePrompts_categories",
                     [](PromptTexts&) {
                         QStringList categories;
                         for (const PosePrompts::CategoryPrompts& entry : PosePrompts::prompts())
                             categories.append(entry.first);
                         return categories.join(QStringLiteral(", "));
                     },
                     expect::motionCategories().join(QStringLiteral(", "))});
    // Each category's sentences are joined by line feeds in the same way motions(category) joins
    // them. A category missing from the table returns a marker instead.
    for (const QString& category : expect::motionCategories()) {
        cases.push_back({"PosePrompts_" + category.toStdString(),
                         [category](PromptTexts&) {
                             for (const PosePrompts::CategoryPrompts& entry : PosePrompts::prompts()) {
                                 if (entry.first == category)
                                     return entry.second.join(QLatin1Char('\n'));
                             }
                             return QStringLiteral("<no such category>");
                         },
                         expect::motions(category)});
    }
    // Both names are expected to give the single fallback sentence. That is what lets
    // getRandomPrompt be compared against one fixed text with no random pick involved.
    for (const char* category : {"Dress", "phong_gym"}) {
        cases.push_back({std::string("getRandomPrompt_fallback_") + category,
                         [category](PromptTexts&) { return PosePrompts::getRandomPrompt(category); },
                         expect::fallbackMotion()});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Presets, PromptTexts, ::testing::ValuesIn(presetCases()), caseName);

// ---- Photo tools --------------------------------------------------------------------------------

std::vector<PromptCase> photoToolCases()
{
    std::vector<PromptCase> cases;
    for (const expect::PhotoTool& tool : expect::photoTools()) {
        // Tools that draw from text alone run without a photo; the costume tool takes its own road
        // when it has one.
        const bool withPhoto =
            tool.id != QLatin1String("text_to_image") && tool.id != QLatin1String("costume_ai");
        cases.push_back(
            {"processPtsAi_" + tool.id.toStdString() + (withPhoto ? "_withPhoto" : "_withoutPhoto"),
             [tool, withPhoto](PromptTexts& test) {
                 // std::optional(kPhoto) deduces std::optional<QByteArray>, so both branches of
                 // the conditional have the same type.
                 runTask(AiService::processPtsAi(withPhoto ? std::optional(kPhoto) : std::nullopt, tool.id,
                                                 tool.sampleText));
                 return test.taskPrompt(0);
             },
             tool.instruction});
    }
    const QString unknownText = QStringLiteral("Make the edges crisp and the colours warmer.");
    // A tool id that is not in the table is expected to send the user's text unchanged as the
    // prompt.
    cases.push_back({"processPtsAi_unknownTool",
                     [unknownText](PromptTexts& test) {
                         runTask(
                             AiService::processPtsAi(kPhoto, QStringLiteral("sharpen_more"), unknownText));
                         return test.taskPrompt(0);
                     },
                     unknownText});

    const QString costume = QStringLiteral("Wearing a red hanfu in a bamboo forest at dawn");
    // costumeRoad sets the first result, the cutout, to cutoutSize, and the second, the scene, to
    // a large size. It then returns the prompt of the given step: 0 is the cutout and 1 is the
    // scene.
    const auto costumeRoad = [costume](PromptTexts& test, qsizetype cutoutSize, size_t step) {
        test.imageSizes({cutoutSize, PromptTexts::kLargeImage});
        runTask(AiService::processPtsAi(kPhoto, QStringLiteral("costume_ai"), costume));
        return test.taskPrompt(step);
    };
    cases.push_back(
        {"processPtsAi_costume_ai_withPhoto_cutout",
         [costumeRoad](PromptTexts& test) { return costumeRoad(test, PromptTexts::kLargeImage, 0); },
         expect::costumeCutoutPrompt()});
    cases.push_back(
        {"processPtsAi_costume_ai_withPhoto_sceneWithCutout",
         [costumeRoad](PromptTexts& test) { return costumeRoad(test, PromptTexts::kLargeImage, 1); },
         expect::costumeScenePrompt(true, costume)});
    // A 4000-byte cutout is under the floor, so the scene prompt must be the variant that leaves
    // the cutout out.
    cases.push_back({"processPtsAi_costume_ai_withPhoto_sceneWithSmallCutoutLeftOut",
                     [costumeRoad](PromptTexts& test) { return costumeRoad(test, 4000, 1); },
                     expect::costumeScenePrompt(false, costume)});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(PhotoTools, PromptTexts, ::testing::ValuesIn(photoToolCases()), caseName);

// ---- Banners ------------------------------------------------------------------------------------

std::vector<PromptCase> bannerCases()
{
    // Every style once (and one the tables lack), each with another aspect ratio, set of images and
    // set of shop texts, so that every format sentence, image-role variant and text line is met.
    const QStringList aspectRatios{"1:1", "9:16", "16:9", "4:5"};
    struct Texts {
        const char* name;
        QString shopName;
        QString promotion;
        QString note;
    };
    const QList<Texts> texts{
        {"allTexts", "Tiệm Nhà Mây", "GIẢM 50% TOÀN BỘ", "Tông màu pastel, phong cách Hàn Quốc"},
        {"noTexts", "", "", ""},
        {"shopNameOnly", "Tiệm Nhà Mây", "", ""},
        {"promotionAndNote", "", "MUA 1 TẶNG 1", "Nền xanh lá"},
    };
    QStringList styles = expect::bannerStyles();
    // retro_unknown is missing from the style tables, so its row shows what the banner prompt must
    // be for an unrecognised style.
    styles.append(QStringLiteral("retro_unknown"));

    std::vector<PromptCase> cases;
    for (qsizetype i = 0; i < styles.size(); ++i) {
        // The image set shifts by one every four styles so that it does not stay tied to the
        // aspect ratio, which cycles as i % 4. For example, i = 0..3 gives sets 0, 1, 2 and 3, i =
        // 4 gives (4 + 1) % 4 = 1 and i = 7 gives 0.
        const int imageSet = static_cast<int>((i + i / 4) % 4);
        // Each text set serves two styles in a row: i = 0 and 1 take allTexts, i = 2 and 3 take
        // noTexts, and the cycle returns to allTexts at i = 8.
        const Texts& text = texts[(i / 2) % texts.size()];
        const expect::BannerInputs in{styles[i],
                                      aspectRatios[i % aspectRatios.size()],
                                      imageSet == 1 || imageSet == 3,
                                      imageSet >= 2,
                                      text.shopName,
                                      text.promotion,
                                      text.note};
        // The names follow the flags set above: 0 has no extra image, 1 has the garment, 2 has the
        // logo and 3 has both.
        const char* const images[] = {"characterOnly", "garment", "logo", "garmentAndLogo"};
        cases.push_back({"generateBanner_" + in.style.toStdString() + "_" + in.aspectRatio.toStdString() +
                             "_" + images[imageSet] + "_" + text.name,
                         [in](PromptTexts& test) {
                             runTask(AiService::generateBanner(
                                 kPhoto, in.garment ? std::optional(kSecondPhoto) : std::nullopt,
                                 in.logo ? std::optional(QByteArray("logo bytes")) : std::nullopt,
                                 in.shopName, in.promotion, in.note, in.style, in.aspectRatio));
                             return test.taskPrompt(0);
                         },
                         expect::bannerPrompt(in)});
    }
    cases.push_back({"refineBannerFace",
                     [](PromptTexts& test) {
                         runTask(AiService::refineBannerFace(QStringLiteral("9:16"), "banner bytes", kPhoto));
                         return test.taskPrompt(0);
                     },
                     expect::bannerFaceRefinementPrompt()});
    // The style list is compared as one joined string, so its order and its count are both
    // checked.
    cases.push_back({"bannerStyles", [](PromptTexts&) { return AiService::bannerStyles().join(", "); },
                     expect::bannerStyles().join(", ")});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Banner, PromptTexts, ::testing::ValuesIn(bannerCases()), caseName);

// ---- Food ---------------------------------------------------------------------------------------

std::vector<PromptCase> foodCases()
{
    QStringList styles = expect::foodStyles();
    // bbq_night plays the same role here that retro_unknown plays for banners.
    styles.append(QStringLiteral("bbq_night"));
    std::vector<PromptCase> cases;
    for (const QString& style : styles) {
        cases.push_back({"enhanceFoodImage_" + style.toStdString(),
                         [style](PromptTexts& test) {
                             runTask(AiService::enhanceFoodImage(style, "dish photo bytes"));
                             return test.taskPrompt(0);
                         },
                         expect::foodPrompt(style)});
    }
    cases.push_back({"foodStyles", [](PromptTexts&) { return AiService::foodStyles().join(", "); },
                     expect::foodStyles().join(", ")});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Food, PromptTexts, ::testing::ValuesIn(foodCases()), caseName);

// ---- Pose, expression and photo-booth sheets ------------------------------------------------------

std::vector<PromptCase> sheetCases()
{
    std::vector<PromptCase> cases{
        {"generateMultiAngleGrid",
         [](PromptTexts& test) {
             runTask(AiService::generateMultiAngleGrid(kPhoto, kSecondPhoto));
             return test.taskPrompt(0);
         },
         expect::multiAngleGridPrompt()},
        {"generateExpressionSheet",
         [](PromptTexts& test) {
             runTask(AiService::generateExpressionSheet(kPhoto));
             return test.taskPrompt(0);
         },
         expect::expressionSheetPrompt()},
        {"photoboxLabels", [](PromptTexts&) { return PhotoboxStyle::labels().join(", "); },
         expect::photoboxLabels().join(", ")},
    };
    // An empty pose is tried alongside a real one, and the expected text handles the empty case
    // separately.
    for (const QString& pose :
         {QStringLiteral("Walking toward the camera, one hand in the pocket."), QString()}) {
        cases.push_back({std::string("generateMultiAnglePose_") + (pose.isEmpty() ? "emptyPose" : "pose"),
                         [pose](PromptTexts& test) {
                             runTask(AiService::generateMultiAnglePose(kPhoto, kSecondPhoto, pose));
                             return test.taskPrompt(0);
                         },
                         expect::multiAnglePosePrompt(pose)});
    }

    struct Print {
        int index;
        int row;
        bool clothing;
    };
    QList<Print> prints;
    // Each style index from 0 to kCount - 1 expects its own row, with clothing on even indices.
    // Index 12 expects row 9 and index -3 expects row 0, so an out-of-range index must be clamped
    // to the nearer end.
    for (int index = 0; index < PhotoboxStyle::kCount; ++index)
        prints.append({index, index, index % 2 == 0});
    prints.append({12, 9, true});
    prints.append({-3, 0, false});
    for (const Print& print : prints) {
        // A negative index is spelled "minus3" so the case name stays readable instead of turning
        // the sign into an underscore.
        const std::string index =
            print.index < 0 ? "minus" + std::to_string(-print.index) : std::to_string(print.index);
        cases.push_back(
            {"generatePhotoboxStrip_" + index + (print.clothing ? "_withClothing" : "_faceOnly"),
             [print](PromptTexts& test) {
                 runTask(AiService::generatePhotoboxStrip(
                     kPhoto, print.clothing ? std::optional(kSecondPhoto) : std::nullopt, print.index));
                 return test.taskPrompt(0);
             },
             expect::photoboxPrompt(print.row, print.clothing)});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Sheets, PromptTexts, ::testing::ValuesIn(sheetCases()), caseName);

} // namespace
} // namespace velantis::test
