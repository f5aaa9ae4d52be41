/*
 * Installs a theme on the application. The widget style is replaced only when the theme names a
 * style that differs from the current one, ignoring case, and a name create() does not know leaves
 * the current style in place. Palette, font and style sheet are then set.
 */
#include "ui/apply_theme.h"

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>

#include "core/theme/theme.h"

namespace velantis {

void applyTheme(QApplication& application, const Theme& theme)
{
    if (!theme.styleName.isEmpty() &&
        application.style()->name().compare(theme.styleName, Qt::CaseInsensitive) != 0) {
        if (QStyle* style = QStyleFactory::create(theme.styleName))
            application.setStyle(style);
    }
    application.setPalette(theme.palette);
    application.setFont(theme.font);
    application.setStyleSheet(theme.styleSheet);
}

} // namespace velantis
