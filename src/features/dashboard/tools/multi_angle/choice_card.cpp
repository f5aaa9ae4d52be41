/*
 * Paints a ChoiceCard entirely by hand. sizeHint derives a fixed height from the content.
 * paintEvent draws, from top to bottom, the border, the optional number square and check icon, the
 * title row with its tag, the optional subtitle and the wrapped description, moving a running y
 * down and pulling the left and right edges in as each piece is placed. Selection changes both the
 * colours and the check icon.
 */
#include "features/dashboard/tools/multi_angle/choice_card.h"

#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include "core/theme/app_theme.h"
#include "ui/glyphs.h"
#include "ui/icon_font.h"
#include "ui/text_styles.h"

namespace velantis {
namespace {

constexpr int kPadding = 12;
constexpr int kTitleHeight = 20;
constexpr int kLineHeight = 17;
constexpr int kNumberSize = 26;

// Returns a copy of the widget's font with the size, weight and slant set, so the widget's own
// font is left untouched.
QFont sized(QFont font, int pixelSize, int weight, bool italic = false)
{
    font.setPixelSize(pixelSize);
    font.setWeight(QFont::Weight(weight));
    font.setItalic(italic);
    return font;
}

} // namespace

ChoiceCard::ChoiceCard(Content content, QWidget* parent)
    : QAbstractButton(parent), content_(std::move(content))
{
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ChoiceCard::setSelected(bool selected)
{
    if (selected_ == selected)
        return;
    selected_ = selected;
    update();
}

QSize ChoiceCard::sizeHint() const
{
    const int subtitle = content_.subtitle.isEmpty() ? 0 : kLineHeight;
    // The height is the padding twice, the title row, an optional subtitle line, a 4 px gap and
    // one row per description line. Both card kinds on the multi-angle tab come to 82: no subtitle
    // with two lines gives 24 + 20 + 0 + 4 + 34, and a subtitle with one line gives 24 + 20 + 17 +
    // 4 + 17.
    return {260, 2 * kPadding + kTitleHeight + subtitle + 4 + content_.descriptionLines * kLineHeight};
}

QSize ChoiceCard::minimumSizeHint() const
{
    // Keeps the full height, so the card can narrow to 160 without losing any description lines.
    return {160, sizeHint().height()};
}

void ChoiceCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor gold = QColor::fromRgba(AppTheme::kPrimary);
    QPainterPath outline;
    // Inset by one pixel so the 2 px border of a selected card is not clipped at the widget edge.
    outline.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 12, 12);
    painter.fillPath(outline, selected_ ? QColor(0xFB, 0xF5, 0xE8) : QColor(Qt::white));
    painter.setPen(QPen(selected_ ? gold : QColor::fromRgba(AppTheme::kBorder), selected_ ? 2 : 1));
    painter.drawPath(outline);

    int left = kPadding;
    int right = width() - kPadding;
    if (selected_) {
        IconFont::paint(painter, Glyph::kCheckCircle, QRectF(right - 20, kPadding, 20, 20), gold);
        // Reserves the icon's 20 px plus a 6 px gap, so the title and description stop before the
        // check.
        right -= 26;
    }
    if (content_.number > 0) {
        const QRectF square(left, kPadding, kNumberSize, kNumberSize);
        painter.setPen(Qt::NoPen);
        painter.setBrush(selected_ ? gold : QColor(0xF0, 0xED, 0xE8));
        painter.drawRoundedRect(square, 6, 6);
        painter.setPen(selected_ ? QColor(Qt::white) : QColor::fromRgba(AppTheme::kText));
        painter.setFont(sized(font(), 12, QFont::Bold));
        painter.drawText(square, Qt::AlignCenter, QString::number(content_.number));
        // Text then starts after the 26 px square and a 10 px gap, at x = 48 instead of 12.
        left += kNumberSize + 10;
    }
    int y = kPadding;
    const QFont titleFont = sized(font(), 14, QFont::DemiBold);
    painter.setFont(titleFont);
    painter.setPen(QColor::fromRgba(AppTheme::kText));
    const QFontMetrics titleMetrics(titleFont);
    // The title is elided to the remaining width, and the tag is then placed just after the elided
    // title's measured width.
    const QString title = titleMetrics.elidedText(content_.title, Qt::ElideRight, right - left);
    painter.drawText(QRect(left, y, right - left, kTitleHeight), Qt::AlignLeft | Qt::AlignVCenter, title);
    if (!content_.tag.isEmpty()) {
        const QFont tagFont = sized(font(), 11, QFont::DemiBold);
        const int tagWidth = QFontMetrics(tagFont).horizontalAdvance(content_.tag) + 14;
        // The tag is its text's width plus 14 px of padding wide, and the title row's height less
        // 2 px tall, starting 1 px down.
        const QRectF tag(left + titleMetrics.horizontalAdvance(title) + 8, y + 1, tagWidth, kTitleHeight - 2);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0xF0, 0xED, 0xE8));
        painter.drawRoundedRect(tag, 9, 9);
        painter.setPen(QColor::fromRgba(TextStyles::kGrey));
        painter.setFont(tagFont);
        painter.drawText(tag, Qt::AlignCenter, content_.tag);
    }
    y += kTitleHeight;
    if (!content_.subtitle.isEmpty()) {
        painter.setFont(sized(font(), 12, QFont::Normal, true));
        painter.setPen(QColor::fromRgba(TextStyles::kGrey));
        painter.drawText(QRect(left, y, right - left, kLineHeight), Qt::AlignLeft | Qt::AlignVCenter,
                         content_.subtitle);
        y += kLineHeight;
    }
    // The gap between the heading block and the description, matching the 4 in sizeHint.
    y += 4;

    // The description wraps over its lines; the last one is cut with an ellipsis.
    const QFont descriptionFont = sized(font(), 12, QFont::Normal);
    const QFontMetrics metrics(descriptionFont);
    painter.setFont(descriptionFont);
    painter.setPen(QColor::fromRgba(TextStyles::kGrey));
    QTextLayout layout(content_.description, descriptionFont);
    layout.beginLayout();
    int drawn = 0;
    while (drawn < content_.descriptionLines) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(right - left);
        // Each line takes the slice of the description that QTextLayout's wrapping at the card
        // width assigns to it.
        QString text = content_.description.mid(line.textStart(), line.textLength());
        // On the last allowed line, the whole rest of the text is elided rather than only this
        // slice, so any overflow ends in an ellipsis.
        if (drawn == content_.descriptionLines - 1)
            text =
                metrics.elidedText(content_.description.mid(line.textStart()), Qt::ElideRight, right - left);
        painter.drawText(QRect(left, y, right - left, kLineHeight), Qt::AlignLeft | Qt::AlignVCenter,
                         text.trimmed());
        y += kLineHeight;
        ++drawn;
    }
    layout.endLayout();
}

} // namespace velantis
