/*
 * Sets a widget's font size and weight and one colour for its text, starting from the application
 * font.
 */
#include "ui/text_styles.h"

#include <QApplication>
#include <QPalette>
#include <QWidget>

namespace velantis {

void TextStyles::apply(QWidget* widget, int pixelSize, int weight, const QColor& color)
{
    // The widget's own font is not the base, so a second call replaces the first one's size and
    // weight whole.
    QFont font = QApplication::font();
    font.setPixelSize(pixelSize);
    font.setWeight(static_cast<QFont::Weight>(weight));
    widget->setFont(font);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    widget->setPalette(palette);
}

} // namespace velantis
