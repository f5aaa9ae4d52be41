/*
 * ToolPlaceholder builds a centred column: the tool's glyph in a tinted round badge, its title,
 * and a wrapping line taken from message().
 */
#include "features/dashboard/tools/tool_placeholder.h"

#include <QLabel>
#include <QVBoxLayout>

#include "core/theme/app_theme.h"
#include "ui/glyph_badge.h"
#include "ui/text_styles.h"

namespace velantis {
ToolPlaceholder::ToolPlaceholder(char16_t icon, const QString& title, QWidget* parent) : QWidget(parent)
{
    // Object names let these widgets be found by name.
    setObjectName(QStringLiteral("toolPlaceholder"));
    auto* heading = new QLabel(title, this);
    heading->setObjectName(QStringLiteral("toolPlaceholderTitle"));
    heading->setAlignment(Qt::AlignHCenter);
    TextStyles::apply(heading, 22, QFont::Bold, QColor::fromRgba(AppTheme::kText));
    auto* line = new QLabel(message(), this);
    line->setObjectName(QStringLiteral("toolPlaceholderMessage"));
    line->setAlignment(Qt::AlignHCenter);
    line->setWordWrap(true);
    TextStyles::apply(line, 14, QFont::Normal, QColor::fromRgba(TextStyles::kGrey));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(28, 28, 28, 28);
    // The stretches split spare height 1:2, so with 90 px spare there are 30 px above and 60 px
    // below, setting the block above centre.
    layout->addStretch(1);
    QColor tint = QColor::fromRgba(AppTheme::kPrimary);
    // The badge's background is the accent colour at 12% opacity.
    tint.setAlphaF(0.12f);
    layout->addWidget(
        new GlyphBadge(icon, QColor::fromRgba(AppTheme::kPrimary), tint, 72, 36, GlyphBadge::kCircle, this),
        0, Qt::AlignHCenter);
    layout->addSpacing(16);
    layout->addWidget(heading);
    layout->addSpacing(6);
    layout->addWidget(line);
    layout->addStretch(2);
}

// Static, so the text can be read without making a widget.
QString ToolPlaceholder::message()
{
    return QStringLiteral("Công cụ này chưa có trong phiên bản này.");
}

} // namespace velantis
