// The photo workspace's widget-free parts: the catalogue tables, the instruction texts, the simulated
// progress, the brush mask and the paid run against the fake services.
#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QScopeGuard>
#include <QSet>

#include <gtest/gtest.h>

#include "features/dashboard/one_click/fake_one_click.h"
#include "features/dashboard/tools/pts_ai/pts_catalogue.h"
#include "features/dashboard/tools/pts_ai/pts_mask.h"
#include "features/dashboard/tools/pts_ai/pts_picture.h"
#include "features/dashboard/tools/pts_ai/pts_progress.h"
#include "features/dashboard/tools/pts_ai/pts_prompt.h"
#include "features/dashboard/tools/pts_ai/pts_run.h"
#include "support/run_task.h"
#include "support/test_images.h"

namespace velantis::test {
namespace {

// Checks the tool table as a whole: ids in a fixed grid order, each tool in a real category other
// than "all", a known badge, and each control's default fitting its type (a preset default among
// its options, a slider default within min..max with min below max, a toggle default stored as a
// bool).
TEST(PtsCatalogue, TenToolsInGridOrderWithValidControlsAndCategories)
{
    // The exact sequence ptsTools() must yield; the list comparison at the end checks membership
    // and order together, so adding or moving a tool means editing this list.
    const QStringList order{"remove_bg", "color_grade", "relight",       "face_enhance",    "style_transfer",
                            "outpaint",  "inpaint",     "text_to_image", "sketch_to_photo", "costume_ai"};
    QStringList ids;
    QSet<QString> categoryIds;
    // Category ids are gathered first so each tool's category can be looked up in the next loop.
    for (const PtsCategory& category : ptsCategories())
        categoryIds.insert(category.id);
    for (const PtsTool& tool : ptsTools()) {
        ids.append(tool.id);
        EXPECT_TRUE(categoryIds.contains(tool.category)) << tool.id.toStdString();
        // "all" exists as a category id, yet no tool may name it as its own category; it only
        // groups every tool, as the next test counts.
        EXPECT_NE(tool.category, QStringLiteral("all"));
        EXPECT_NE(tool.icon, 0);
        EXPECT_TRUE(tool.badge.isEmpty() || tool.badge == "HOT" || tool.badge == "NEW");
        // Comparing two bools checks both directions: a prompt hint is present for inpaint and
        // text_to_image and absent for every other tool.
        EXPECT_EQ(!tool.promptHint.isEmpty(), tool.id == "inpaint" || tool.id == "text_to_image");
        for (const ToolControl& control : tool.controls) {
            // Each of the three control types has its own check on the default value.
            switch (control.type) {
            case ToolControl::Type::Presets:
                EXPECT_TRUE(control.options.contains(control.defaultValue.toString()))
                    << control.key.toStdString();
                break;
            case ToolControl::Type::Slider:
                EXPECT_LT(control.min, control.max);
                EXPECT_GE(control.defaultValue.toDouble(), control.min);
                EXPECT_LE(control.defaultValue.toDouble(), control.max);
                break;
            case ToolControl::Type::Toggle:
                EXPECT_EQ(control.defaultValue.typeId(), QMetaType::Bool);
                break;
            }
        }
    }
    // Checked after the loop so per-tool failures are reported before the overall order mismatch.
    EXPECT_EQ(ids, order);
    // Five categories, with "all" first.
    EXPECT_EQ(ptsCategories().size(), 5);
    EXPECT_EQ(ptsCategories().first().id, QStringLiteral("all"));

    // text_to_image works from the prompt alone: it needs no photo but needs a prompt.
    const PtsTool& textToImage = *findPtsTool(QStringLiteral("text_to_image"));
    EXPECT_FALSE(textToImage.needsImage);
    EXPECT_TRUE(textToImage.needsPrompt);
    // inpaint has no controls and counts as a brush tool, so its input is the painted photo plus
    // the description.
    EXPECT_TRUE(findPtsTool(QStringLiteral("inpaint"))->controls.isEmpty());
    EXPECT_TRUE(findPtsTool(QStringLiteral("inpaint"))->isBrushTool());
    // An unknown id gives nullptr.
    EXPECT_EQ(findPtsTool(QStringLiteral("nope")), nullptr);
}

// "all" counts every tool and each other category counts tools naming it; 1 + 4 + 4 + 1 equals the
// 10 under "all", so every tool falls in exactly one named category.
TEST(PtsCatalogue, EachCategoryCountsItsTools)
{
    const QList<QPair<QString, int>> expected{
        {"all", 10}, {"photo_fix", 1}, {"creative", 4}, {"ai_generate", 4}, {"velantis_ai", 1}};
    for (const auto& [id, count] : expected) {
        int n = 0;
        for (const PtsTool& tool : ptsTools())
            n += (id == "all" || tool.category == id) ? 1 : 0;
        EXPECT_EQ(n, count) << id.toStdString();
    }
}

// initialControls seeds a map from each control's default: a preset as its string, a slider as a
// double (60.0, typed Double), a toggle as a bool; costume_ai gets one entry per control, six in
// all.
TEST(PtsPrompt, StartingControlsUseTheTablesDefaults)
{
    const QVariantMap relight = PtsPrompt::initialControls(*findPtsTool(QStringLiteral("relight")));
    EXPECT_EQ(relight.value("warmth"), QVariant(QStringLiteral("Tự nhiên")));
    EXPECT_EQ(relight.value("intensity").typeId(), QMetaType::Double);
    EXPECT_EQ(relight.value("intensity").toDouble(), 60.0);
    const QVariantMap costume = PtsPrompt::initialControls(*findPtsTool(QStringLiteral("costume_ai")));
    EXPECT_EQ(costume.value("weather"), QVariant(QStringLiteral("Nắng đẹp")));
    EXPECT_EQ(costume.value("keep_outfit"), QVariant(true));
    EXPECT_EQ(costume.size(), 6);
}

// Halves round away from zero (0.5 → 1, -0.5 → -1), and signedRounded adds "+" only when the
// rounded value is above zero, so -0.4 and 0.4 both give a bare "0", never "-0" or "+0".
TEST(PtsPrompt, SliderValuesRoundHalvesAwayFromZeroAndSignPositives)
{
    const QList<std::tuple<double, QString, QString>> cases{
        {0.4, "0", "0"},       {0.6, "1", "+1"}, {-0.5, "-1", "-1"}, {50, "50", "+50"},
        {-12.4, "-12", "-12"}, {0.5, "1", "+1"}, {-0.4, "0", "0"},   {0, "0", "0"}};
    for (const auto& [value, plain, withSign] : cases) {
        EXPECT_EQ(PtsPrompt::rounded(value), plain) << value;
        EXPECT_EQ(PtsPrompt::signedRounded(value), withSign) << value;
    }
}

// One instruction case: the tool id, control values to change on top of the defaults, the user's
// description, and the exact text expected.
struct PromptCase {
    const char* tool;
    QVariantMap changes;
    QString description;
    QString expected;
};

TEST(PtsPrompt, EveryToolsInstructionAtStartingAndChangedValues)
{
    const std::vector<PromptCase> cases{
        {"remove_bg",
         {},
         "",
         "Remove the background completely. Result background: Trắng. Edge refinement quality: 50/100 "
         "(hair/fur detail). No shadow. Output: clean cutout, pixel-perfect edges."},
        {"remove_bg",
         {{"bg_type", "Trong suốt"}, {"edge_refine", 72.5}, {"shadow", true}},
         "",
         "Remove the background completely. Result background: Trong suốt. Edge refinement quality: 73/100 "
         "(hair/fur detail). Add natural drop shadow beneath subject. Output: clean cutout, pixel-perfect "
         "edges."},
        {"color_grade",
         {},
         "",
         "Apply professional color grading. Style: Điện ảnh LUT. Contrast: 0. Saturation: 0. Exposure: 0. "
         "Keep subject recognizable. Photorealistic output."},
        {"color_grade",
         {{"style", "U tối"}, {"contrast", 0.6}, {"saturation", -0.5}, {"exposure", 50.0}},
         "",
         "Apply professional color grading. Style: U tối LUT. Contrast: +1. Saturation: -1. Exposure: +50. "
         "Keep subject recognizable. Photorealistic output."},
        {"relight",
         {},
         "",
         "Relight this photo professionally. Light direction: Trái. Color warmth: Tự nhiên. Intensity: "
         "60/100. "
         "Create volumetric 3D lighting, natural shadows, specular highlights. Do not change subject — only "
         "change lighting."},
        {"relight",
         {{"direction", "Hoàng hôn"}, {"warmth", "Ấm"}, {"intensity", 99.5}},
         "",
         "Relight this photo professionally. Light direction: Hoàng hôn. Color warmth: Ấm. Intensity: "
         "100/100. "
         "Create volumetric 3D lighting, natural shadows, specular highlights. Do not change subject — only "
         "change lighting."},
        {"face_enhance",
         {},
         "",
         "Enhance faces professionally. Mode: Tự nhiên. Skin smoothing: 40/100. Sharpness: 50/100. Eye "
         "brightness: 30/100. Preserve facial identity and natural look. Beauty retouching standard."},
        {"face_enhance",
         {{"mode", "Làm đẹp"}, {"smooth", 0.0}, {"sharpness", 100.0}, {"eye_bright", 12.49}},
         "",
         "Enhance faces professionally. Mode: Làm đẹp. Skin smoothing: 0/100. Sharpness: 100/100. Eye "
         "brightness: 12/100. Preserve facial identity and natural look. Beauty retouching standard."},
        {"style_transfer",
         {},
         "",
         "Transform this image into Anime art style. Full artistic style transfer — colors, textures, "
         "strokes "
         "should match Anime aesthetic. Preserve the main subject composition. High quality artistic "
         "output."},
        {"style_transfer",
         {{"style", "Pop art"}},
         "",
         "Transform this image into Pop art art style. Full artistic style transfer — colors, textures, "
         "strokes "
         "should match Pop art aesthetic. Preserve the main subject composition. High quality artistic "
         "output."},
        {"outpaint",
         {},
         "",
         "Outpaint/expand this image. Direction: Tất cả. Expansion amount: 50%. Generate seamless "
         "continuation "
         "of the scene — match lighting, style, perspective. No visible seams or artifacts at boundaries."},
        {"outpaint",
         {{"direction", "Dưới"}, {"expand", 25.2}},
         "",
         "Outpaint/expand this image. Direction: Dưới. Expansion amount: 25%. Generate seamless continuation "
         "of the scene — match lighting, style, perspective. No visible seams or artifacts at boundaries."},
        {"inpaint",
         {},
         "  thêm mũ đỏ \n",
         "thêm mũ đỏ. The white mask area should be replaced with natural scene content. Match surrounding "
         "lighting, texture, and style perfectly. Seamless result."},
        {"text_to_image",
         {},
         " cô gái váy trắng ",
         "cô gái váy trắng. Style: Chân thực. Aspect ratio: 1:1. High quality, detailed, professional "
         "photorealistic image."},
        {"text_to_image",
         {{"style", "Studio"}, {"ratio", "9:16"}},
         "mèo",
         "mèo. Style: Studio. Aspect ratio: 9:16. High quality, detailed, professional photorealistic "
         "image."},
        {"sketch_to_photo",
         {},
         "",
         "Convert this sketch/drawing into a photorealistic Chân thực image. Follow the sketch outline "
         "precisely. Add realistic textures, lighting, and details. "},
        {"sketch_to_photo",
         {{"style", "Anime"}},
         "",
         "Convert this sketch/drawing into a photorealistic Anime image. Follow the sketch outline "
         "precisely. Add realistic textures, lighting, and details. "},
        {"costume_ai",
         {},
         "",
         "Transform person into Hán phục cổ điển costume. Scene: Chùa cổ. Weather: Nắng đẹp. Outfit color: "
         "Hồng pastel. Camera: Canon RF 85mm f/1.2. Keep original outfit visible under the transformation. "},
        {"costume_ai",
         {{"style", "Hanbok Hàn"},
          {"scene", "Thác nước"},
          {"weather", "Mưa"},
          {"color", "Đỏ rực"},
          {"lens", "Phase One IQ4"},
          {"keep_outfit", false}},
         "",
         "Transform person into Hanbok Hàn costume. Scene: Thác nước. Weather: Mưa. Outfit color: Đỏ rực. "
         "Camera: Phase One IQ4. Full costume replacement. "},
    };
    // Every case starts from the tool's starting controls, so a case lists only the values it
    // changes.
    for (const PromptCase& test : cases) {
        const PtsTool& tool = *findPtsTool(QLatin1String(test.tool));
        QVariantMap ctrl = PtsPrompt::initialControls(tool);
        for (auto it = test.changes.begin(); it != test.changes.end(); ++it) {
            // A changed key must already exist, so a misspelt key fails here instead of adding an
            // entry the instruction never reads.
            ASSERT_TRUE(ctrl.contains(it.key())) << it.key().toStdString();
            ctrl.insert(it.key(), it.value());
        }
        // build takes the tool id, the control map and the raw description.
        EXPECT_EQ(PtsPrompt::build(tool.id, ctrl, test.description), test.expected) << test.tool;
    }
}

// Percent and status text after given tick counts: 6% per tick up to tick 5 (30%), smaller steps
// after that, and a stop at kCap, shown as 92% from tick 35 through tick 60. The status text
// changes between ticks 4 and 5 and again between ticks 12 and 13.
TEST(PtsProgress, TicksStepLargeThenSmallUpToTheCapWithTheirTexts)
{
    struct Case {
        int tick;
        int percent;
        const char* text;
    };
    const std::vector<Case> cases{{1, 6, "Đang phân tích ảnh..."},   {4, 24, "Đang phân tích ảnh..."},
                                  {5, 30, "AI đang xử lý..."},       {12, 59, "AI đang xử lý..."},
                                  {13, 60, "Hoàn thiện kết quả..."}, {35, 92, "Hoàn thiện kết quả..."},
                                  {60, 92, "Hoàn thiện kết quả..."}};
    // start sets a shorter opening text that is shown before the first tick.
    PtsProgress progress;
    progress.start();
    EXPECT_EQ(progress.text, QStringLiteral("Đang phân tích..."));
    int tick = 0;
    for (const Case& test : cases) {
        // tick receives each tick number in turn, catching up from the previous case's count, so
        // the run is one continuous sequence of ticks 1..60.
        while (tick < test.tick)
            progress.tick(++tick);
        EXPECT_EQ(progress.percentText(), QString::number(test.percent) + "%") << test.tick;
        EXPECT_EQ(progress.text, QString::fromUtf8(test.text)) << test.tick;
    }
    // After 60 ticks the value sits exactly on kCap, so the cap holds the value there instead of
    // letting it pass.
    EXPECT_DOUBLE_EQ(progress.value, PtsProgress::kCap);
}

// periodsBetween counts whole periods of 400 between two times: 4000 apart gives 10, 399 gives 0,
// and exactly 400 gives 1. A first tick passed 10 leaves the value at 0.015.
TEST(PtsProgress, ALateFirstTickCountsThePeriodsItMissed)
{
    PtsProgress progress;
    progress.start();
    const qint64 periods = PtsProgress::periodsBetween(1000, 1000 + 4000);
    EXPECT_EQ(periods, 10);
    progress.tick(periods);
    EXPECT_DOUBLE_EQ(progress.value, 0.015);
    EXPECT_EQ(PtsProgress::periodsBetween(1000, 1000 + 399), 0);
    EXPECT_EQ(PtsProgress::periodsBetween(1000, 1000 + 400), 1);
}

// Normalizing to RGB32 lets pixel() be compared with qRgb values whatever format the decoder
// picked.
QImage decode(const QByteArray& bytes)
{
    return QImage::fromData(bytes).convertToFormat(QImage::Format_RGB32);
}

// Quality 95 keeps the lossy test photos close to their fill colours, which the threshold checks
// below rely on.
QByteArray jpeg(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 95);
    return bytes;
}

// A stroke from (100,100) to (200,100), 20 wide, paints white at full photo size. (150,130) lies
// 30 below the line and (300,100) past its end, so both keep the photo colour.
TEST(PtsMask, DrawnAreasTurnWhiteAtFullSizeAndErasingGivesThePhotoBack)
{
    const QByteArray photo = solidPng({400, 300}, Qt::darkBlue);
    const Stroke draw{{{100, 100}, {200, 100}}, 20, false};
    const QImage painted = decode(PtsMask::apply(photo, {draw}));
    ASSERT_EQ(painted.size(), QSize(400, 300));
    EXPECT_EQ(painted.pixel(150, 100), qRgb(255, 255, 255));
    EXPECT_EQ(painted.pixel(150, 130), QColor(Qt::darkBlue).rgb());
    EXPECT_EQ(painted.pixel(300, 100), QColor(Qt::darkBlue).rgb());

    // The third field set to true makes an eraser stroke, applied after the drawn one: 30 wide
    // around (150,100) it brings back the photo there, while (110,100), 40 away, stays white.
    const Stroke erase{{{150, 100}}, 30, true};
    const QImage restored = decode(PtsMask::apply(photo, {draw, erase}));
    EXPECT_EQ(restored.pixel(150, 100), QColor(Qt::darkBlue).rgb());
    EXPECT_EQ(restored.pixel(110, 100), qRgb(255, 255, 255));

    // With no strokes the photo bytes come back unchanged, and a painted PNG photo is sent as PNG.
    EXPECT_EQ(PtsMask::apply(photo, {}), photo);
    EXPECT_TRUE(PtsMask::apply(photo, {draw}).startsWith("\x89PNG"));
}

// A JPEG photo is sent as JPEG (bytes start FF D8) at its own 320 × 240 size.
TEST(PtsMask, AJpegPhotoGoesAsJpegOfItsOwnSize)
{
    QImage image(320, 240, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    const QByteArray sent = PtsMask::apply(jpeg(image), {Stroke{{{10, 10}}, 8, false}});
    EXPECT_TRUE(sent.startsWith("\xFF\xD8"));
    EXPECT_EQ(decode(sent).size(), QSize(320, 240));
}

// Bytes that do not decode, including a JPEG cut to its first 40 bytes, give an empty result
// rather than a partly masked photo.
TEST(PtsMask, StrokesThatCannotBeAppliedGiveNoBytes)
{
    const QList<Stroke> strokes{Stroke{{{1, 1}}, 2, false}};
    EXPECT_EQ(PtsMask::apply("not a picture", strokes), QByteArray());
    EXPECT_EQ(PtsMask::apply(solidJpeg({64, 64}).left(40), strokes), QByteArray())
        << "cut before its picture";

    // A photo past the workspace's bound is shown (the decoder shrinks it) but cannot be masked.
    const QByteArray photo = solidJpeg({100, 80});
    // The pixel bound is shared state set through a static call; one pixel under 100 × 80 refuses
    // the photo, and the guard puts back kLargestPixels when the test ends so later tests see the
    // usual bound.
    PtsPicture::setLargestPixels(100 * 80 - 1);
    const auto restore = qScopeGuard([] { PtsPicture::setLargestPixels(PtsPicture::kLargestPixels); });
    EXPECT_EQ(PtsMask::apply(photo, strokes), QByteArray());
    // A photo of exactly the bound's pixel count is masked, so the bound is inclusive.
    PtsPicture::setLargestPixels(100 * 80);
    EXPECT_EQ(decode(PtsMask::apply(photo, strokes)).size(), QSize(100, 80));
}

// Orientation tag 6 turns the stored 400 × 300 image a quarter turn clockwise, so both the shown
// photo and the sent photo are 300 × 400 with the red half on top.
TEST(PtsMask, APhotoIsShownAndMaskedUprightAsItsOrientationTagSays)
{
    // Stored 400 x 300, left half red; the tag turns it clockwise, so the red half is on top.
    QImage stored(400, 300, QImage::Format_RGB32);
    stored.fill(QColor(40, 40, 200));
    QPainter(&stored).fillRect(0, 0, 200, 300, QColor(200, 40, 40));
    // withOrientation adds tag 6 to the JPEG bytes.
    const QByteArray photo = withOrientation(jpeg(stored), 6);

    const PtsPicture shown = PtsPicture::decode(photo);
    ASSERT_EQ(shown.size, QSize(300, 400));
    ASSERT_EQ(shown.image.size(), QSize(300, 400));
    EXPECT_GT(qRed(shown.image.pixel(150, 50)), 150);
    EXPECT_GT(qBlue(shown.image.pixel(150, 350)), 150);

    // A stroke in the upright photo's pixels lands there in the photo sent, which stands upright.
    const QImage sent = decode(PtsMask::apply(photo, {Stroke{{{250, 50}}, 20, false}}));
    ASSERT_EQ(sent.size(), QSize(300, 400));
    EXPECT_GT(qGreen(sent.pixel(250, 50)), 240);
    EXPECT_LT(qGreen(sent.pixel(50, 50)), 80);
    EXPECT_GT(qRed(sent.pixel(50, 50)), 150);
    EXPECT_GT(qBlue(sent.pixel(150, 350)), 150);
}

// 5800 × 5800 × 4 bytes is about 134.6 million bytes, just over the reader's 128 MB default, so a
// plain decode refuses it while the workspace's own decoding does not.
TEST(PtsMask, APhotoBeyondTheReadersDefaultLimitIsShownAndMasked)
{
    // 5800 × 5800 pixels decode to 135 MB, more than the image reader takes by default; the limit is
    // the whole process's, and the workspace leaves it as it is.
    const int limit = QImageReader::allocationLimit();
    // The test only means something at the default limit, so it stops if the process runs with
    // another one.
    ASSERT_EQ(limit, 128);
    QImage large(5800, 5800, QImage::Format_RGB32);
    large.fill(QColor(40, 40, 160));
    const QByteArray photo = jpeg(large);
    // The large source image is freed before decoding begins.
    large = QImage();
    ASSERT_TRUE(QImage::fromData(photo).isNull()) << "past the reader's limit";
    const PtsPicture shown = PtsPicture::decode(photo);
    ASSERT_FALSE(shown.image.isNull());
    EXPECT_EQ(shown.size, QSize(5800, 5800));
    // The shown image is shrunk to at most kDisplaySide wide, while size still reports the full
    // 5800 × 5800.
    EXPECT_LE(shown.image.width(), PtsPicture::kDisplaySide);

    const QByteArray masked = PtsMask::apply(photo, {Stroke{{{3000, 3000}}, 100, false}});
    // Masking leaves the process-wide reader limit at its default.
    EXPECT_EQ(QImageReader::allocationLimit(), limit);
    // decodeFull reads the masked photo at full size, where the stroke centre is white (blue and
    // red above 245) and a far corner keeps its dark blue.
    const QImage sent = PtsPicture::decodeFull(masked);
    ASSERT_EQ(sent.size(), QSize(5800, 5800));
    EXPECT_GT(qBlue(sent.pixel(3000, 3000)), 245);
    EXPECT_GT(qRed(sent.pixel(3000, 3000)), 245);
    EXPECT_LT(qRed(sent.pixel(100, 100)), 60);
}

// A 1000 × 1000 image in an 800 × 400 area is scaled by 0.4 to 400 × 400 and centred at x = 200;
// view point (300,100) maps to ((300 − 200) / 0.4, 100 / 0.4) = (250,250), and fromImage maps it
// back.
TEST(PtsMask, FittedRectangleMapsBothWays)
{
    const QRectF fitted = PtsMask::fitted({0, 0, 800, 400}, {1000, 1000});
    EXPECT_EQ(fitted, QRectF(200, 0, 400, 400));
    const QPointF image = PtsMask::toImage({300, 100}, fitted, {1000, 1000});
    EXPECT_EQ(image, QPointF(250, 250));
    EXPECT_EQ(PtsMask::fromImage(image, fitted, {1000, 1000}), QPointF(300, 100));
}

class PtsRunTest : public ::testing::Test {
protected:
    // A relight request with a 40 × 30 PNG photo and no strokes; the display name and user id
    // reach the charge call, and the instruction reaches the service as its note.
    PtsRun::Request request()
    {
        return {QStringLiteral("relight"),     QStringLiteral("Đổi Ánh Sáng"), solidPng({40, 30}), {},
                QStringLiteral("instruction"), QStringLiteral("user-1")};
    }
    // Runs the whole paid run against the fake and waits for its outcome.
    PtsRun::Outcome run(PtsRun::Request request)
    {
        return runTask(PtsRun::execute(fake.services(), std::move(request)));
    }
    FakeOneClick fake;
};

// The service is asked first, then the charge, then the gallery save named pts_ plus the tool id;
// a 5000-byte result is accepted and success carries no message.
TEST_F(PtsRunTest, RequestChargeAndAwaitedSaveInThatOrder)
{
    fake.answers["processPtsAi"] = QByteArray(5000, 'r');
    const PtsRun::Outcome outcome = run(request());
    EXPECT_EQ(fake.calls, QStringList({"processPtsAi(relight)", "deductForPtsAi(relight,Đổi Ánh Sáng,user-1)",
                                       "saveToGallery(pts_relight)"}));
    ASSERT_TRUE(outcome.result);
    EXPECT_EQ(outcome.result->size(), 5000);
    EXPECT_EQ(outcome.message, QString());
    EXPECT_EQ(fake.lastNote, QStringLiteral("instruction"));
    EXPECT_EQ(fake.lastImages.first(), solidPng({40, 30}));
}

// A result of 4999 bytes or none, or a failing service call, ends the run with no result, no
// charge call and nothing saved; the messages carry a "Lỗi: Exception: " prefix.
TEST_F(PtsRunTest, FailuresBeforeTheChargeChargeNothing)
{
    struct Case {
        const char* name;
        std::function<void(FakeOneClick&)> set;
        QString message;
    };
    const std::vector<Case> cases{
        {"4999 bytes", [](FakeOneClick& f) { f.answers["processPtsAi"] = QByteArray(4999, 'r'); },
         "Lỗi: Exception: Kết quả không hợp lệ, thử lại nhé"},
        {"no result", [](FakeOneClick& f) { f.answers["processPtsAi"] = std::nullopt; },
         "Lỗi: Exception: Kết quả không hợp lệ, thử lại nhé"},
        {"service failure", [](FakeOneClick& f) { f.failures["processPtsAi"] = "kestrova: 500"; },
         "Lỗi: Exception: kestrova: 500"},
    };
    for (const Case& test : cases) {
        // Each case uses its own fake so calls recorded in one case never count in another.
        FakeOneClick local;
        test.set(local);
        const PtsRun::Outcome outcome = runTask(PtsRun::execute(local.services(), request()));
        EXPECT_FALSE(outcome.result) << test.name;
        EXPECT_EQ(outcome.message, test.message) << test.name;
        EXPECT_EQ(local.count("deductForPtsAi"), 0) << test.name;
        EXPECT_TRUE(local.gallery.isEmpty()) << test.name;
    }
}

// A refused charge withholds the result only while the account is locked; once unlocked, the same
// refusal still delivers and saves. An unconfirmed charge delivers even while locked, with a
// notice. The gallery grows across runs on the shared fake.
TEST_F(PtsRunTest, ARefusedChargeDeliversNothingOnlyWhileLockedAndAnUnconfirmedOneDelivers)
{
    fake.answers["processPtsAi"] = QByteArray(6000, 'r');
    fake.deductResult = ChargeOutcome::Refused;
    fake.locked = true;
    PtsRun::Outcome outcome = run(request());
    EXPECT_FALSE(outcome.result);
    EXPECT_EQ(outcome.message, QStringLiteral("Lỗi: Tài khoản đã bị khóa"));
    EXPECT_TRUE(fake.gallery.isEmpty());

    fake.locked = false;
    outcome = run(request());
    EXPECT_TRUE(outcome.result);
    EXPECT_EQ(outcome.message, QString());
    EXPECT_EQ(fake.gallery, QStringList({"pts_relight"}));

    fake.deductResult = ChargeOutcome::NotConfirmed;
    fake.locked = true;
    outcome = run(request());
    EXPECT_TRUE(outcome.result);
    EXPECT_EQ(
        outcome.message,
        QStringLiteral("Chưa xác nhận được giao dịch do mất kết nối. Số dư sẽ được cập nhật khi có mạng."));
    EXPECT_EQ(fake.gallery, QStringList({"pts_relight", "pts_relight"}));
}

// A failed save keeps the result it was paid for; a charge left unconfirmed is still told above it.
TEST_F(PtsRunTest, AFailedSaveKeepsThePaidResult)
{
    // When the save fails, the paid result is still returned and the save error becomes the
    // message, placed on a line after the unconfirmed-charge notice when the charge was not
    // confirmed; the charge is made exactly once either way.
    const QString notConfirmed =
        QStringLiteral("Chưa xác nhận được giao dịch do mất kết nối. Số dư sẽ được cập nhật khi có mạng.");
    for (const auto& [charge, message] :
         {std::pair{ChargeOutcome::Paid, QStringLiteral("Lỗi: Exception: disk full")},
          std::pair{ChargeOutcome::NotConfirmed,
                    notConfirmed + QStringLiteral("\nLỗi: Exception: disk full")}}) {
        FakeOneClick local;
        local.answers["processPtsAi"] = QByteArray(6000, 'r');
        local.failures["saveToGallery"] = "disk full";
        local.deductResult = charge;
        const PtsRun::Outcome outcome = runTask(PtsRun::execute(local.services(), request()));
        ASSERT_TRUE(outcome.result);
        EXPECT_EQ(outcome.message, message);
        EXPECT_EQ(local.count("deductForPtsAi"), 1);
    }
}

// Strokes on a photo that cannot be decoded end the run before any service call, so nothing is
// asked, charged or saved, and the message says no coins were taken.
TEST_F(PtsRunTest, StrokesThatCannotBeAppliedEndTheRunBeforeTheRequest)
{
    fake.answers["processPtsAi"] = QByteArray(6000, 'r');
    PtsRun::Request masked = request();
    masked.photo = QByteArray("no picture");
    masked.strokes = {Stroke{{{20, 15}}, 10, false}};
    const PtsRun::Outcome outcome = run(masked);
    EXPECT_FALSE(outcome.result);
    EXPECT_EQ(outcome.message, QStringLiteral("Không áp dụng được vùng chọn lên ảnh này, chưa trừ xu"));
    EXPECT_TRUE(fake.calls.isEmpty()) << fake.calls.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(fake.gallery.isEmpty());
}

// The masked photo is sent at the request's 40 × 30 size: the stroke centre turns white (the low
// 24 bits ignore alpha), and (2,2), far from it, keeps the darkCyan fill.
TEST_F(PtsRunTest, StrokesSendTheMaskedPhotoAtItsSize)
{
    fake.answers["processPtsAi"] = QByteArray(6000, 'r');
    PtsRun::Request masked = request();
    masked.strokes = {Stroke{{{20, 15}}, 10, false}};
    run(masked);
    const QImage sent = QImage::fromData(fake.lastImages.first());
    ASSERT_EQ(sent.size(), QSize(40, 30));
    EXPECT_EQ(sent.pixel(20, 15) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(sent.pixel(2, 2), QColor(Qt::darkCyan).rgb());
}

} // namespace
} // namespace velantis::test
