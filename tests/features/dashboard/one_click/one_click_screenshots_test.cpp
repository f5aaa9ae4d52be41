// Each one-click tool drawn offscreen with a result, into <build>/screenshots/one_click_*.png, and
// checked as drawn: the result shows inside its panel with its save button.
#include <QBuffer>
#include <QDir>
#include <QLinearGradient>
#include <QPainter>

#include "features/dashboard/one_click/one_click_fixture.h"
#include "features/dashboard/tool_tab.h"
#include "features/dashboard/tools/result_view.h"
#include "support/wait_bound.h"
#include "ui/app_button.h"

namespace velantis::test {
namespace {

// A picture a person recognises: a gradient with a caption, as PNG bytes.
QByteArray picture(const QSize& size, const QColor& from, const QColor& to, const QString& caption)
{
    // Format_RGB32 has no alpha channel, so the gradient covers every pixel opaquely and the white
    // caption is drawn over a fully filled background.
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, size.width(), size.height());
    gradient.setColorAt(0, from);
    gradient.setColorAt(1, to);
    painter.fillRect(image.rect(), gradient);
    QFont font = painter.font();
    // The caption is a tenth of the picture's height, so it grows with the picture: 45 px on the
    // 300x450 person picture and 80 px on the 800x800 banner.
    font.setPixelSize(size.height() / 10);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    // Word wrap lets a long caption such as the banner's break onto more lines instead of being
    // clipped at the picture's edges.
    painter.drawText(image.rect(), Qt::AlignCenter | Qt::TextWordWrap, caption);
    // The painter is ended before the image is encoded, so every stroke is in the image when it is
    // saved.
    painter.end();
    QByteArray bytes;
    // The buffer writes into `bytes`, so the PNG encoding of the image is what the function
    // returns.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

class OneClickScreenshots : public OneClickFixture {
protected:
    void shoot(int tab, const QString& resultName, const QString& file)
    {
        state().showTab(tab);
        settle();
        // The short wait after settling gives the newly shown tab time to lay out and paint before
        // its widgets are checked.
        QTest::qWait(50);
        auto* result = find<ResultView>(resultName);
        ASSERT_NE(result, nullptr);
        EXPECT_TRUE(result->isVisible());
        EXPECT_TRUE(result->hasResult());
        EXPECT_TRUE(result->saveButton()->isVisible());
        // The grab is taken only once decoding has finished, so it shows the decoded picture and
        // not the panel's empty background.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !result->isDecoding(); }, test::kWaitMs));
        settle();
        // grab renders the whole window offscreen, so the screenshot works without a visible
        // display.
        const QImage drawn = window->grab().toImage();
        // The result's middle is drawn from the picture, not the panel's white.
        const QPoint middle = result->mapTo(window, result->imageRect().center());
        EXPECT_NE(drawn.pixelColor(middle), QColor(Qt::white));
        // A width over 100 px rules out an image area that has collapsed to a sliver while still
        // holding a non-white middle pixel.
        EXPECT_TRUE(result->imageRect().width() > 100);
        // mkpath creates the directory and any missing parents, and it also succeeds when the
        // directory already exists.
        ASSERT_TRUE(QDir().mkpath(QStringLiteral(VELANTIS_SCREENSHOT_DIR)));
        const QString path =
            QDir(QStringLiteral(VELANTIS_SCREENSHOT_DIR)).filePath(file + QStringLiteral(".png"));
        EXPECT_TRUE(drawn.save(path)) << path.toStdString();
    }
};

TEST_F(OneClickScreenshots, EachToolWithAResult)
{
    const QByteArray person =
        picture({300, 450}, QColor(0x8D, 0x6E, 0x63), QColor(0x4E, 0x34, 0x2E), "Model");
    const QByteArray garment = picture({300, 300}, QColor(0x42, 0xA5, 0xF5), QColor(0x0D, 0x47, 0xA1), "Áo");
    const QByteArray logo = picture({200, 200}, QColor(0xFF, 0xCA, 0x28), QColor(0xFF, 0x6F, 0x00), "LOGO");
    const QByteArray banner =
        picture({800, 800}, QColor(0xE5, 0x39, 0x35), QColor(0xFF, 0xB3, 0x00), "FLASH SALE 50%");
    // This guards that the encoded banner is a real picture of several thousand bytes and not an
    // empty or truncated encoding.
    ASSERT_GT(banner.size(), 5000);
    // Answers are keyed by the call a tool makes, so each tool's run receives the matching picture
    // as its result.
    oneClick.answers[QStringLiteral("generateBanner")] = banner;
    oneClick.answers[QStringLiteral("enhanceFoodImage")] =
        picture({800, 600}, QColor(0x3E, 0x27, 0x23), QColor(0xBF, 0x36, 0x0C), "Phở bò");
    oneClick.answers[QStringLiteral("extractClothingOnly")] =
        picture({600, 600}, QColor(0xFA, 0xFA, 0xFA), QColor(0x19, 0x76, 0xD2), "Áo sơ mi");
    oneClick.answers[QStringLiteral("generatePhotoboxStrip")] =
        picture({400, 900}, QColor(0xF8, 0xBB, 0xD0), QColor(0xAD, 0x14, 0x57), "Life Four Cut");
    open();

    BannerTool& bannerTool = *state().banner;
    bannerTool.update([&] {
        bannerTool.bannerModelImage = person;
        bannerTool.bannerClothingImage = garment;
        bannerTool.bannerLogoImage = logo;
        bannerTool.shopNameController = QStringLiteral("FASHION STORE");
        bannerTool.promoController = QStringLiteral("SALE 50% - Chỉ hôm nay");
        // at(2) takes the third pose, so the pose list must hold at least three entries.
        bannerTool.bannerPose = BannerTool::poses().at(2).prompt;
    });
    bannerTool.generateBanner();
    settle();
    shoot(ToolTab::banner, QStringLiteral("bannerResult"), QStringLiteral("one_click_banner"));

    FoodTool& food = *state().food;
    food.update([&] {
        food.foodRefImage = picture({400, 300}, QColor(0x79, 0x55, 0x48), QColor(0xA1, 0x88, 0x7F), "Món ăn");
        food.foodStyleId = QStringLiteral("steam");
    });
    food.generateFood();
    settle();
    shoot(ToolTab::food, QStringLiteral("foodResult"), QStringLiteral("one_click_food"));

    ExtractClothingTool& extraction = *state().extractClothing;
    extraction.update([&] { extraction.extractImage = person; });
    extraction.runExtractClothing();
    settle();
    shoot(ToolTab::extractClothing, QStringLiteral("extractResult"), QStringLiteral("one_click_extract"));

    MultiAngleTool& sheets = *state().multiAngle;
    sheets.update([&] { sheets.maFaceImage = person; });
    // Type 2 is the photo-booth sheet, which sends generatePhotoboxStrip and is saved under the
    // expression_sheet_ name; style 0 is its first style.
    sheets.chooseType(2);
    sheets.choosePhotoboxStyle(0);
    sheets.generateMultiAngle();
    settle();
    shoot(ToolTab::multiAngle, QStringLiteral("maResult"), QStringLiteral("one_click_photobooth"));
}

} // namespace
} // namespace velantis::test
