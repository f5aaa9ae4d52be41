/*
 * Lays out one statistic card as a vertical column: a glyph badge tinted from the card's colour,
 * the value in large bold type, and the caption in small grey type. The card paints its own
 * rounded, bordered themed background behind these children. The value label starts empty until
 * setValue is called; value() and label() read the two labels' texts back.
 */
#include "features/settings/stat_card.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "core/theme/app_theme.h"
#include "ui/card_painter.h"
#include "ui/colors.h"
#include "ui/glyph_badge.h"
#include "ui/text_styles.h"

namespace velantis {

StatCard::StatCard(char16_t icon, const QColor& color, const QString& label, QWidget* parent)
    : QWidget(parent), value_(new QLabel(this)), label_(new QLabel(label, this))
{
    // The badge background comes from the same colour through Colors::tint with 0.12, so icon and
    // box share one hue.
    auto* box = new GlyphBadge(icon, color, Colors::tint(color, 0.12), 40, 22, 10, this);
    value_->setObjectName(QStringLiteral("statValue"));
    label_->setObjectName(QStringLiteral("statLabel"));
    TextStyles::apply(value_, 22, QFont::Bold, QColor::fromRgba(AppTheme::kText));
    TextStyles::apply(label_, 12, QFont::Normal, TextStyles::kGrey);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(6);
    layout->addWidget(box);
    layout->addSpacing(4);
    layout->addWidget(value_);
    layout->addWidget(label_);
    // With an Ignored horizontal policy the width comes from the parent layout alone, not from how
    // long the value text is.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void StatCard::setValue(const QString& value)
{
    value_->setText(value);
}

QString StatCard::value() const
{
    return value_->text();
}

QString StatCard::label() const
{
    return label_->text();
}

// Only the background is painted here; the badge and labels draw over it as child widgets.
void StatCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    CardPainter::paint(painter, QRectF(rect()), AppTheme::kCardRadius, QColor::fromRgba(AppTheme::kSurface),
                       QColor::fromRgba(AppTheme::kBorder));
}

} // namespace velantis
