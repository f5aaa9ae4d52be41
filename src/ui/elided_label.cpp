/*
 * Lays text out into at most maxLines lines with QTextLayout, eliding the last one, and paints the
 * result from cached QStaticText. lines() is the one layout routine: heightForWidth and sizeHint
 * measure with it, and paintEvent fills laidOut_ from it on the first paint after setText, a font
 * change or a resize has cleared the cache.
 */
#include "ui/elided_label.h"

#include <QEvent>
#include <QPainter>
#include <QTextLayout>

namespace velantis {

ElidedLabel::ElidedLabel(int maxLines, QWidget* parent)
    : QWidget(parent), color_(palette().color(QPalette::WindowText)), maxLines_(std::max(1, maxLines))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void ElidedLabel::setText(const QString& text)
{
    if (text == text_)
        return;
    text_ = text;
    laidOut_.clear();
    updateGeometry();
    update();
}

void ElidedLabel::setColor(const QColor& color)
{
    color_ = color;
    update();
}

QStringList ElidedLabel::shownLines() const
{
    return lines(text_, font(), width(), maxLines_);
}

QStringList ElidedLabel::lines(const QString& text, const QFont& font, int width, int maxLines)
{
    QStringList result;
    // Empty text or no width gives no lines; heightForWidth still reserves one line's height.
    if (text.isEmpty() || width <= 0)
        return result;
    QTextLayout layout(text, font);
    layout.beginLayout();
    while (result.size() < maxLines) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        // end is one past the line's last character; a value below text.size() means the text
        // continues beyond this line.
        const int end = line.textStart() + line.textLength();
        // The last line is cut where the text goes on, or where one word alone is wider than the line.
        if (result.size() == maxLines - 1 && (end < text.size() || line.naturalTextWidth() > width))
            result.append(QFontMetrics(font).elidedText(text.mid(line.textStart()).simplified(),
                                                        Qt::ElideRight, width));
        else
            result.append(text.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return result;
}

int ElidedLabel::heightForWidth(int width) const
{
    const int count = int(lines(text_, font(), width, maxLines_).size());
    // At least one line is counted, so an empty label keeps its height; three lines of a
    // 17-pixel-high font give 51.
    return std::max(1, count) * fontMetrics().height();
}

QSize ElidedLabel::sizeHint() const
{
    // Height is measured at no less than 100 pixels of width, so a label not yet sized still
    // reports its lines.
    return {fontMetrics().horizontalAdvance(text_), heightForWidth(std::max(width(), 100))};
}

QSize ElidedLabel::minimumSizeHint() const
{
    return {0, fontMetrics().height()};
}

void ElidedLabel::paintEvent(QPaintEvent*)
{
    if (laidOut_.isEmpty()) {
        for (const QString& line : shownLines()) {
            QStaticText laid(line);
            laid.setTextFormat(Qt::PlainText);
            laid.prepare(QTransform(), font());
            laidOut_.append(laid);
        }
    }
    QPainter painter(this);
    painter.setPen(color_);
    painter.setFont(font());
    const int lineHeight = fontMetrics().height();
    int y = 0;
    for (const QStaticText& line : std::as_const(laidOut_)) {
        painter.drawStaticText(QPointF(0, y), line);
        y += lineHeight;
    }
}

void ElidedLabel::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        laidOut_.clear();
        updateGeometry();
    }
}

void ElidedLabel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A new width may wrap differently, so the lines are laid out again at the next paint.
    laidOut_.clear();
}

} // namespace velantis
