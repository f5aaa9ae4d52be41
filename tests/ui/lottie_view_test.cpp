/*
 * Checks LottieView against the ai.json asset. It loads the asset at a 140×140 design size, draws
 * the reference colour and changes between frames. At another size it scales to fit the height,
 * keeps its aspect and stays centred. Loading a missing, empty, malformed or truncated file fails
 * and clears an animation loaded before. When setLibrary points at a missing library or one
 * without rlottie's functions, new loads fail while an animation already loaded keeps drawing.
 * Rendering onto a transparent image and bounding the non-transparent pixels measures what the
 * view paints.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "ui/lottie_view.h"

namespace velantis {
namespace {

// The source directory comes from the build as a string-literal macro.
const QString kAsset = QStringLiteral(VELANTIS_SOURCE_DIR "/data/assets/ai.json");

// What the view paints over its parent: no window background.
QImage grabbed(LottieView& view)
{
    QImage image(view.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    // Rendering without the window-background flag leaves unpainted pixels transparent.
    view.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// The smallest rectangle holding every pixel that is not fully transparent.
QRect paintedArea(const QImage& image)
{
    QRect area;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0)
                area |= QRect(x, y, 1, 1);
    return area;
}

bool hasGold(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            // A pixel matches when it is fully opaque and each channel is within 7 of the
            // reference colour.
            if (qAlpha(p) == 255 && std::abs(qRed(p) - 0xD4) < 8 && std::abs(qGreen(p) - 0xA8) < 8 &&
                std::abs(qBlue(p) - 0x53) < 8)
                return true;
        }
    }
    return false;
}

TEST(LottieViewTest, TheAiAnimationDrawsGoldAndMovesAtTheViewsSize)
{
    LottieView view;
    ASSERT_TRUE(view.load(kAsset));
    EXPECT_EQ(view.designSize(), QSize(140, 140));
    EXPECT_EQ(view.sizeHint(), QSize(140, 140));
    view.resize(140, 140);
    view.show();

    const QImage first = grabbed(view);
    // 400 ms is long enough for the animation to reach a visibly different frame.
    QTest::qWait(400);
    const QImage later = grabbed(view);
    const QDir dir(QStringLiteral(VELANTIS_SCREENSHOT_DIR));
    ASSERT_TRUE(dir.mkpath(QStringLiteral(".")));
    first.save(dir.filePath(QStringLiteral("lottie_ai_first.png")));
    later.save(dir.filePath(QStringLiteral("lottie_ai_later.png")));

    const QRect area = paintedArea(first);
    EXPECT_GT(area.width(), 100) << "the ring spans most of the view";
    EXPECT_TRUE(hasGold(first));
    EXPECT_NE(first, later) << "the animation moves";

    view.resize(280, 200);
    const QImage large = grabbed(view);
    large.save(dir.filePath(QStringLiteral("lottie_ai_large.png")));
    const QRect largeArea = paintedArea(large);
    // At 280×200 the height limits the scale to 200/140; a 120-pixel-wide ring, for example,
    // becomes about 171 pixels wide.
    EXPECT_NEAR(largeArea.width(), area.width() * 200 / 140, 6) << "scaled to the height, keeping its aspect";
    // The view is 280 wide, so a centred drawing has its centre at x = 140.
    EXPECT_NEAR(largeArea.center().x(), 140, 3) << "centred";
}

TEST(LottieViewTest, NothingIsDrawnForWhatIsNoAnimation)
{
    QTemporaryDir dir;
    const auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    };
    QFile asset(kAsset);
    ASSERT_TRUE(asset.open(QIODevice::ReadOnly));
    const QByteArray json = asset.readAll();

    const struct {
        const char* name;
        QString path;
    } cases[] = {
        {"missing", dir.filePath(QStringLiteral("missing.json"))},
        {"folder", dir.path()},
        {"empty", write(QStringLiteral("empty.json"), {})},
        {"not json", write(QStringLiteral("text.json"), "hello")},
        {"json without animation", write(QStringLiteral("object.json"), "{}")},
        {"cut short", write(QStringLiteral("half.json"), json.left(json.size() / 2))},
    };
    for (const auto& c : cases) {
        LottieView view;
        // Loading a valid animation first shows that the failed load below clears it, rather than
        // that nothing was ever loaded.
        ASSERT_TRUE(view.load(kAsset));
        view.resize(140, 140);
        EXPECT_FALSE(view.load(c.path)) << c.name;
        EXPECT_FALSE(view.isLoaded()) << c.name;
        EXPECT_TRUE(view.designSize().isEmpty()) << c.name;
        EXPECT_TRUE(paintedArea(grabbed(view)).isEmpty()) << c.name;
    }
}

TEST(LottieViewTest, WithoutRlottieNothingIsDrawn)
{
    const struct {
        const char* name;
        QString library;
    } cases[] = {
        {"missing library", QStringLiteral("libvelantis-no-such-library.so")},
        {"library without rlottie's functions", QStringLiteral("libqrencode.so.4")},
    };
    for (const auto& c : cases) {
        // Loaded before the library is switched, to check that an existing animation is
        // unaffected.
        LottieView shown;
        ASSERT_TRUE(shown.load(kAsset)) << c.name;
        shown.resize(140, 140);

        // setLibrary is static, so it affects every later load until it is reset.
        LottieView::setLibrary(c.library);
        LottieView view;
        view.resize(140, 140);
        EXPECT_FALSE(view.load(kAsset)) << c.name;
        EXPECT_FALSE(view.isLoaded()) << c.name;
        EXPECT_TRUE(view.designSize().isEmpty()) << c.name;
        EXPECT_TRUE(paintedArea(grabbed(view)).isEmpty()) << c.name;
        EXPECT_FALSE(paintedArea(grabbed(shown)).isEmpty()) << c.name << ": a loaded animation still draws";

        // An empty name goes back to the default library, so the next case and other tests load
        // normally.
        LottieView::setLibrary({});
        EXPECT_TRUE(view.load(kAsset)) << c.name;
    }
}

} // namespace
} // namespace velantis
