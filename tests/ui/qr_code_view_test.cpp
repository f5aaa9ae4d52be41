#include <QImage>

#include <gtest/gtest.h>

#include "ui/qr_code_view.h"

namespace velantis {
namespace {

TEST(QrCodeViewTest, EncodesTheTextInTheSmallestVersionAndDrawsSquareModules)
{
    // 26 bytes: more than version 1 holds at level L in byte mode (17), within version 2 (32).
    const QString link = QStringLiteral("https://zalo.me/0901234567");
    QrCodeView view(link, 160);
    EXPECT_EQ(view.text(), link);
    EXPECT_EQ(view.accessibleName(), QStringLiteral("qr code"));
    EXPECT_EQ(view.version(), 2);
    ASSERT_EQ(view.moduleCount(), 25);
    // The three finder patterns: a dark ring, a light ring and a dark 3 x 3 core.
    for (const auto& [x0, y0] : {std::pair{0, 0}, std::pair{18, 0}, std::pair{0, 18}}) {
        EXPECT_TRUE(view.isDark(x0, y0));
        EXPECT_TRUE(view.isDark(x0 + 6, y0 + 6));
        EXPECT_FALSE(view.isDark(x0 + 1, y0 + 1));
        EXPECT_TRUE(view.isDark(x0 + 3, y0 + 3));
    }
    EXPECT_EQ(QrCodeView(QStringLiteral("short"), 160).version(), 1);

    // Drawn edge to edge: the top-left module's corner is black, and a light module is white.
    QImage image(view.size(), QImage::Format_RGB32);
    view.render(&image);
    EXPECT_EQ(image.pixel(0, 0), qRgb(0, 0, 0));
    const int module = 160 / 25;
    EXPECT_EQ(image.pixel(module + module / 2, module + module / 2), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(3 * module + module / 2, 3 * module + module / 2), qRgb(0, 0, 0));
}

TEST(QrCodeViewTest, WithoutLibqrencodeNoCodeIsDrawn)
{
    const QString link = QStringLiteral("https://zalo.me/0901234567");
    const struct {
        const char* name;
        QString library;
    } cases[] = {
        {"missing library", QStringLiteral("libvelantis-no-such-library.so")},
        {"library without libqrencode's functions", QStringLiteral("librlottie.so.0-1")},
    };
    for (const auto& c : cases) {
        QrCodeView::setLibrary(c.library);
        QrCodeView view(link, 160);
        QrCodeView::setLibrary({});
        EXPECT_EQ(view.text(), link) << c.name;
        EXPECT_EQ(view.version(), 0) << c.name;
        EXPECT_EQ(view.moduleCount(), 0) << c.name;
        EXPECT_FALSE(view.isDark(0, 0)) << c.name;
        QImage image(view.size(), QImage::Format_RGB32);
        view.render(&image);
        QImage white(view.size(), QImage::Format_RGB32);
        white.fill(Qt::white);
        EXPECT_EQ(image, white) << c.name;

        EXPECT_EQ(QrCodeView(link, 160).version(), 2) << c.name << ": the system's library again";
    }
}

} // namespace
} // namespace velantis
