/*
 * Gives theme colours a chosen alpha, as a QColor for painters or as style-sheet text.
 */
#include "ui/colors.h"

namespace velantis {

QColor Colors::tint(const QColor& base, double opacity)
{
    QColor color = base;
    color.setAlphaF(opacity);
    return color;
}

QColor Colors::translucent(QRgb rgb, int alpha)
{
    QColor color = QColor::fromRgb(rgb);
    color.setAlpha(alpha);
    return color;
}

QString Colors::styleColor(QRgb rgb, int alpha)
{
    // At 255 or above, the alpha is dropped and the short hex name is written.
    if (alpha >= 255)
        return QColor::fromRgb(rgb).name();
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(qRed(rgb)).arg(qGreen(rgb)).arg(qBlue(rgb)).arg(alpha);
}

} // namespace velantis
