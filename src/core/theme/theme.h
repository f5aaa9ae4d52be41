#pragma once

#include <QColor>
#include <QFont>
#include <QMargins>
#include <QPalette>
#include <QString>

namespace velantis {

// The application's look as plain data: what the widget layer applies (palette, font, style sheet)
// and the values custom-painted widgets read. Sizes are logical pixels.
struct Theme {
    struct ColorScheme {
        QColor primary;
        QColor onPrimary;
        QColor secondary;
        QColor onSecondary;
        QColor error;
        QColor onError;
        QColor surface;
        QColor onSurface;
    };

    struct AppBar {
        QColor background;
        qreal elevation = 0;
        QColor iconColor;
        bool centerTitle = false;
        QFont titleFont;
        QColor titleColor;
    };

    // The primary (elevated) buttons.
    struct Button {
        QColor background;
        QColor foreground;
        QMargins padding;
        int cornerRadius = 0;
        qreal elevation = 0;
        QFont labelFont;
    };

    struct Card {
        QColor color;
        qreal elevation = 0;
        int cornerRadius = 0;
        int borderWidth = 0;
        QColor borderColor;
    };

    struct TextInput {
        QColor fillColor;
        QMargins contentPadding;
        bool floatingLabel = true;
        int cornerRadius = 0;
        QColor borderColor;
        int borderWidth = 0;
        QColor focusedBorderColor;
        int focusedBorderWidth = 0;
    };

    bool dark = false;
    // The widget style the palette and style sheet are made for.
    QString styleName;
    ColorScheme colorScheme;
    QColor pageBackground;
    // The family every text uses; the default font's family when Inter is not installed.
    QString fontFamily;
    QColor textColor;
    QFont font;
    AppBar appBar;
    Button elevatedButton;
    Card card;
    TextInput textInput;

    QPalette palette;
    QString styleSheet;
};

} // namespace velantis
