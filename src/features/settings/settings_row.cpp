/*
 * Builds one settings row widget from two glyph badges and three labels in a horizontal layout,
 * and turns pointer and key input into a single clicked() signal. The tappable flag sets the focus
 * policy, the cursor and the hover highlight. Together with the trailing widget it also decides
 * whether the chevron shows. Every setter that changes either of them reruns updateChevron(), so
 * that rule holds after any order of calls. Hover and focus only change what paintEvent draws,
 * which is a light translucent fill behind the children.
 */
#include "features/settings/settings_row.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "core/theme/app_theme.h"
#include "ui/colors.h"
#include "ui/glyph_badge.h"
#include "ui/glyphs.h"
#include "ui/text_styles.h"

namespace velantis {
namespace {

// Tint strength for the icon's backing square, used both here and in setColor(), so a recoloured
// row keeps the same contrast.
constexpr double kIconTint = 0.12;

} // namespace

SettingsRow::SettingsRow(char16_t icon, const QString& title, QWidget* parent)
    : QWidget(parent),
      icon_(new GlyphBadge(icon, QColor::fromRgba(AppTheme::kPrimary),
                           Colors::tint(QColor::fromRgba(AppTheme::kPrimary), kIconTint), 36, 20, 10, this)),
      title_(new QLabel(title, this)), subtitle_(new QLabel(this)), value_(new QLabel(this)),
      chevron_(new GlyphBadge(Glyph::kChevronRight, QColor::fromRgba(TextStyles::kLightGrey), Qt::transparent,
                              22, 22, 0, this)),
      layout_(new QHBoxLayout(this))
{
    setMinimumHeight(60);
    title_->setObjectName(QStringLiteral("rowTitle"));
    subtitle_->setObjectName(QStringLiteral("rowSubtitle"));
    value_->setObjectName(QStringLiteral("rowValue"));
    chevron_->setObjectName(QStringLiteral("rowChevron"));
    TextStyles::apply(title_, 14, QFont::DemiBold, QColor::fromRgba(AppTheme::kText));
    TextStyles::apply(subtitle_, 12, QFont::Normal, TextStyles::kGrey);
    TextStyles::apply(value_, 13, QFont::DemiBold, QColor::fromRgba(AppTheme::kPrimary));
    // Subtitle and value start hidden, so a bare row collapses to the title line; their setters
    // show them once they get non-empty text.
    subtitle_->hide();
    value_->hide();

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(title_);
    texts->addWidget(subtitle_);

    layout_->setContentsMargins(16, 10, 14, 10);
    layout_->setSpacing(12);
    layout_->addWidget(icon_);
    // The text column takes stretch 1, which pushes the value, the trailing widget and the chevron
    // to the right edge.
    layout_->addLayout(texts, 1);
    layout_->addWidget(value_);
    layout_->addWidget(chevron_);
    // The row starts untappable with no trailing widget, so this hides the chevron until
    // setTappable(true) is called.
    updateChevron();
}

void SettingsRow::setTitle(const QString& title)
{
    title_->setText(title);
}

QString SettingsRow::title() const
{
    return title_->text();
}

void SettingsRow::setSubtitle(const QString& subtitle)
{
    subtitle_->setText(subtitle);
    subtitle_->setVisible(!subtitle.isEmpty());
}

QString SettingsRow::subtitle() const
{
    return subtitle_->text();
}

void SettingsRow::setValue(const QString& value, const QColor& color)
{
    value_->setText(value);
    // The full style is reapplied because only the colour differs between calls; size and weight
    // match the constructor's.
    TextStyles::apply(value_, 13, QFont::DemiBold, color);
    value_->setVisible(!value.isEmpty());
}

QString SettingsRow::value() const
{
    return value_->text();
}

void SettingsRow::setTrailing(QWidget* trailing)
{
    // The row owns its trailing widget, so the earlier one is deleted here; passing nullptr only
    // removes it.
    delete trailing_;
    trailing_ = trailing;
    // Inserting at the chevron's index places the widget between the value and the chevron, which
    // updateChevron() then hides.
    if (trailing_)
        layout_->insertWidget(layout_->indexOf(chevron_), trailing_);
    updateChevron();
}

void SettingsRow::setTappable(bool tappable)
{
    tappable_ = tappable;
    setFocusPolicy(tappable ? Qt::StrongFocus : Qt::NoFocus);
    setCursor(tappable ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // Clearing hover here keeps a row that turns untappable under the pointer from staying
    // highlighted until the pointer leaves.
    if (!tappable)
        hovered_ = false;
    updateChevron();
    update();
}

void SettingsRow::setColor(const QColor& color)
{
    icon_->setColors(color, Colors::tint(color, kIconTint));
    TextStyles::apply(title_, 14, QFont::DemiBold, color);
}

void SettingsRow::setIcon(char16_t icon)
{
    icon_->setGlyph(icon);
}

bool SettingsRow::showsChevron() const
{
    // isHidden() reflects the row's own setting even while the row or its window is not on screen,
    // unlike isVisible().
    return !chevron_->isHidden();
}

void SettingsRow::updateChevron()
{
    chevron_->setVisible(tappable_ && !trailing_);
}

void SettingsRow::paintEvent(QPaintEvent*)
{
    if (!hovered_ && !hasFocus())
        return;
    QPainter painter(this);
    // Focus draws a slightly darker fill (alpha 14) than hover alone (alpha 8), inset by one pixel
    // on the left and right.
    painter.fillRect(rect().adjusted(1, 0, -1, 0), QColor(0, 0, 0, hasFocus() ? 14 : 8));
}

void SettingsRow::mouseReleaseEvent(QMouseEvent* event)
{
    // The release must land inside the row, so pressing and then dragging off before releasing
    // emits nothing.
    if (tappable_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

void SettingsRow::keyPressEvent(QKeyEvent* event)
{
    if (tappable_ &&
        (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        emit clicked();
        return;
    }
    // Other keys, and every key on an untappable row, go to the base class so they can propagate
    // to the parent.
    QWidget::keyPressEvent(event);
}

void SettingsRow::enterEvent(QEnterEvent*)
{
    // Only tappable rows light up on hover; an untappable row stays plain.
    hovered_ = tappable_;
    update();
}

void SettingsRow::leaveEvent(QEvent*)
{
    hovered_ = false;
    update();
}

} // namespace velantis
