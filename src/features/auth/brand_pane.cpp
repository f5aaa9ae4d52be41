/*
 * Paints the navy brand side of the account card and lays out its logo, title, wrapped text and a
 * column of caller-supplied rows between two stretches, keeping the block vertically centred
 * within 48-pixel margins. Two static factories build the usual rows: a feature row with an icon
 * tile and two lines of text, and a benefit row led by a gold dot. The background is a diagonal
 * gradient in a shape whose left corners round by cornerRadius_, with two faint rings clipped to
 * that shape.
 */
#include "features/auth/brand_pane.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "core/theme/app_theme.h"
#include "ui/brand_logo.h"
#include "ui/icon_font.h"
#include "ui/text_styles.h"

namespace velantis {
namespace {

constexpr QRgb kNavyTop = 0xFF151C38;
constexpr QRgb kNavyBottom = 0xFF263A6E;
constexpr int kLogoSide = 64;
constexpr int kRowIconBox = 44;

// White at the given opacity, from 0 (transparent) to 1 (opaque).
QColor white(qreal alpha)
{
    QColor color(Qt::white);
    color.setAlphaF(alpha);
    return color;
}

// An icon-font glyph in a translucent rounded square.
class RowIcon final : public QWidget {
public:
    RowIcon(char16_t glyph, QWidget* parent) : QWidget(parent), glyph_(glyph)
    {
        // A fixed square, so the icon column of every feature row lines up.
        setFixedSize(kRowIconBox, kRowIconBox);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath box;
        box.addRoundedRect(QRectF(rect()), 12, 12);
        painter.fillPath(box, white(0.10));
        // The glyph is inset 11 pixels on each side, leaving a 22-pixel box inside the 44-pixel
        // tile.
        IconFont::paint(painter, glyph_, QRectF(rect()).adjusted(11, 11, -11, -11),
                        QColor::fromRgba(AppTheme::kPrimary));
    }

private:
    char16_t glyph_;
};

class GoldDot final : public QWidget {
public:
    // An 8-pixel filled circle in the theme's primary colour, used as the bullet of a benefit row.
    explicit GoldDot(QWidget* parent) : QWidget(parent) { setFixedSize(8, 8); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgba(AppTheme::kPrimary));
        painter.drawEllipse(QRectF(rect()));
    }
};

} // namespace

BrandPane::BrandPane(const QString& title, const QString& text, QWidget* parent)
    : QWidget(parent), rows_(new QVBoxLayout)
{
    auto* titleLabel = new QLabel(title, this);
    titleLabel->setObjectName(QStringLiteral("brandTitle"));
    TextStyles::apply(titleLabel, 36, QFont::Bold, Qt::white);
    auto* textLabel = new QLabel(text, this);
    textLabel->setObjectName(QStringLiteral("brandText"));
    textLabel->setWordWrap(true);
    TextStyles::apply(textLabel, 16, QFont::Normal, white(0.78));

    rows_->setContentsMargins(0, 0, 0, 0);
    rows_->setSpacing(20);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(48, 48, 48, 48);
    layout->setSpacing(0);
    layout->addStretch(1);
    layout->addWidget(new BrandLogo(kLogoSide, this));
    layout->addSpacing(28);
    layout->addWidget(titleLabel);
    layout->addSpacing(12);
    layout->addWidget(textLabel);
    layout->addSpacing(40);
    layout->addLayout(rows_);
    layout->addStretch(1);
}

void BrandPane::addRow(QWidget* row)
{
    // Reparenting lets the rows the factories return without a parent join the pane; the layout
    // stacks them in the order they are added.
    row->setParent(this);
    rows_->addWidget(row);
}

void BrandPane::setCornerRadius(int radius)
{
    // update() repaints with the new radius; the layout is left as it is.
    cornerRadius_ = radius;
    update();
}

QWidget* BrandPane::featureRow(char16_t icon, const QString& title, const QString& subtitle)
{
    // Returned without a parent; addRow gives it one.
    auto* row = new QWidget;
    auto* titleLabel = new QLabel(title, row);
    TextStyles::apply(titleLabel, 15, QFont::DemiBold, Qt::white);
    auto* subtitleLabel = new QLabel(subtitle, row);
    TextStyles::apply(subtitleLabel, 13, QFont::Normal, white(0.62));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(titleLabel);
    texts->addWidget(subtitleLabel);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    layout->addWidget(new RowIcon(icon, row), 0, Qt::AlignVCenter);
    // Stretch 1 gives the texts all the width left after the 44-pixel icon and the 16-pixel gap.
    layout->addLayout(texts, 1);
    return row;
}

QWidget* BrandPane::benefitRow(const QString& text)
{
    auto* row = new QWidget;
    auto* label = new QLabel(text, row);
    TextStyles::apply(label, 15, QFont::Normal, white(0.88));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);
    layout->addWidget(new GoldDot(row), 0, Qt::AlignVCenter);
    layout->addWidget(label, 1);
    return row;
}

void BrandPane::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area(rect());
    // A radius of 0 gives square corners, because both arcs then have zero size.
    const qreal r = cornerRadius_;
    // Rounded on the left only: the card's outer corners.
    QPainterPath shape;
    // Starts at the top-right corner, runs along the top, then follows the top-left quarter arc
    // from 90 to 180 degrees, the left side, and the bottom-left arc from 180 to 270 degrees, and
    // returns along the bottom; the right corners stay square.
    shape.moveTo(area.right(), area.top());
    shape.lineTo(area.left() + r, area.top());
    shape.arcTo(QRectF(area.left(), area.top(), 2 * r, 2 * r), 90, 90);
    shape.lineTo(area.left(), area.bottom() - r);
    shape.arcTo(QRectF(area.left(), area.bottom() - 2 * r, 2 * r, 2 * r), 180, 90);
    shape.lineTo(area.right(), area.bottom());
    shape.closeSubpath();
    // Diagonal, from kNavyTop at the top-left corner to kNavyBottom at the bottom-right.
    QLinearGradient navy(area.topLeft(), area.bottomRight());
    navy.setColorAt(0, QColor::fromRgba(kNavyTop));
    navy.setColorAt(1, QColor::fromRgba(kNavyBottom));
    painter.fillPath(shape, navy);
    // Two faint rings for depth; the card's gold stays on the logo and the dots.
    painter.setClipPath(shape);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(white(0.06), 1.5));
    painter.drawEllipse(QPointF(area.right(), area.top()), area.width() * 0.45, area.width() * 0.45);
    painter.drawEllipse(QPointF(area.right(), area.top()), area.width() * 0.62, area.width() * 0.62);
}

} // namespace velantis
