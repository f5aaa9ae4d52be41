#include <QFrame>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cstdlib>

#include "core/theme/app_theme.h"
#include "ui/colors.h"

namespace velantis {
namespace {

// The colour a painter lays over white.
QRgb paintedOverWhite(const QColor& color)
{
    QImage image(4, 4, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.fillRect(image.rect(), color);
    painter.end();
    return image.pixel(2, 2);
}

// A theme colour written into a style sheet shows as the same colour a painter draws with it, opaque
// and translucent alike.
TEST(ColorsTest, AThemeColourInAStyleSheetShowsAsThePaintedColour)
{
    for (const QRgb rgb : {AppTheme::kPrimary, AppTheme::kSecondary, AppTheme::kText}) {
        for (const int alpha : {255, 150, 70, 40, 20}) {
            SCOPED_TRACE(QStringLiteral("%1 at %2").arg(rgb, 8, 16).arg(alpha).toStdString());
            QWidget page;
            page.setStyleSheet(QStringLiteral("background: white;"));
            page.resize(40, 40);
            auto* box = new QFrame(&page);
            box->setGeometry(10, 10, 20, 20);
            box->setStyleSheet(QStringLiteral("background: %1;").arg(Colors::styleColor(rgb, alpha)));
            const QRgb shown = page.grab().toImage().pixel(20, 20);
            const QRgb painted = paintedOverWhite(Colors::translucent(rgb, alpha));
            EXPECT_LE(std::abs(qRed(shown) - qRed(painted)), 1);
            EXPECT_LE(std::abs(qGreen(shown) - qGreen(painted)), 1);
            EXPECT_LE(std::abs(qBlue(shown) - qBlue(painted)), 1);
            if (alpha == 255) {
                EXPECT_EQ(shown, rgb);
            }
        }
    }
}

} // namespace
} // namespace velantis
