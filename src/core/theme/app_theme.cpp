/*
 * Builds the light theme as a plain Theme value. Colours and sizes come from AppTheme's constants,
 * and fonts start from the application font, switched to Inter's family when it could be loaded.
 * The palette and style sheet are derived last from the filled-in fields, so lightTheme() must set
 * every field they read before calling them. The style sheet targets plain widget classes and,
 * through the kRoleProperty dynamic property, cards, app bars and their titles.
 */
#include "core/theme/app_theme.h"

#include <QGuiApplication>

#include "core/theme/inter_font.h"

namespace velantis {
namespace {

// Starting from the application font keeps every other attribute it has; only family, pixel size
// and weight are replaced.
QFont themeFont(const QString& family, int pixelSize, int weight)
{
    QFont font = QGuiApplication::font();
    font.setFamilies({family});
    font.setPixelSize(pixelSize);
    // The int is cast straight to QFont::Weight, whose values follow the 100 to 900 scale, so 600
    // means semi-bold.
    font.setWeight(static_cast<QFont::Weight>(weight));
    return font;
}

QPalette makePalette(const Theme& theme)
{
    QPalette palette;
    // Only the active and inactive groups are set; disabled widgets keep the colours of a
    // default-constructed QPalette.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Window, theme.pageBackground);
        palette.setColor(group, QPalette::WindowText, theme.textColor);
        palette.setColor(group, QPalette::Base, theme.colorScheme.surface);
        palette.setColor(group, QPalette::AlternateBase, theme.pageBackground);
        palette.setColor(group, QPalette::Text, theme.textColor);
        palette.setColor(group, QPalette::Button, theme.colorScheme.surface);
        palette.setColor(group, QPalette::ButtonText, theme.textColor);
        palette.setColor(group, QPalette::Highlight, theme.colorScheme.primary);
        palette.setColor(group, QPalette::HighlightedText, theme.colorScheme.onPrimary);
        palette.setColor(group, QPalette::Link, theme.colorScheme.primary);
        palette.setColor(group, QPalette::ToolTipBase, theme.colorScheme.surface);
        palette.setColor(group, QPalette::ToolTipText, theme.textColor);
    }
    return palette;
}

QString makeStyleSheet(const Theme& theme, bool interAvailable)
{
    // Without Inter the rules carry no font-family at all, so widgets keep the application font
    // instead of naming a family that is missing.
    const QString family =
        interAvailable ? QStringLiteral("font-family: \"%1\"; ").arg(theme.fontFamily) : QString();
    const auto& button = theme.elevatedButton;
    const auto& input = theme.textInput;
    const auto& card = theme.card;
    // A focused input's border is wider; its padding shrinks by as much so the text does not move.
    const int widthGrowth = input.focusedBorderWidth - input.borderWidth;
    const QString inputs = QStringLiteral("QLineEdit, QTextEdit, QPlainTextEdit");
    const QString focusedInputs = QStringLiteral("QLineEdit:focus, QTextEdit:focus, QPlainTextEdit:focus");
    const QString role = QString::fromLatin1(AppTheme::kRoleProperty);

    QString sheet;
    // QMargins takes left, top, right, bottom, so top() is the vertical padding (14) and left()
    // the horizontal (28), matching CSS's two-value padding of vertical then horizontal.
    sheet +=
        QStringLiteral("QPushButton { background-color: %1; color: %2; border: none; border-radius: %3px; "
                       "padding: %4px %5px; %6font-size: %7px; font-weight: %8; }\n")
            .arg(button.background.name(), button.foreground.name())
            .arg(button.cornerRadius)
            .arg(button.padding.top())
            .arg(button.padding.left())
            .arg(family)
            .arg(button.labelFont.pixelSize())
            .arg(button.labelFont.weight());
    // Each single-argument .arg fills the lowest remaining placeholder, so the calls must stay in
    // the order of %1, %2 and so on in the text.
    sheet += QStringLiteral("%1 { background-color: %2; border: %3px solid %4; border-radius: %5px; "
                            "padding: %6px %7px; }\n")
                 .arg(inputs, input.fillColor.name())
                 .arg(input.borderWidth)
                 .arg(input.borderColor.name())
                 .arg(input.cornerRadius)
                 .arg(input.contentPadding.top())
                 .arg(input.contentPadding.left());
    // Only border and padding are overridden; background and radius come from the unfocused rule
    // above, which also matches focused inputs.
    sheet += QStringLiteral("%1 { border: %2px solid %3; padding: %4px %5px; }\n")
                 .arg(focusedInputs)
                 .arg(input.focusedBorderWidth)
                 .arg(input.focusedBorderColor.name())
                 .arg(input.contentPadding.top() - widthGrowth)
                 .arg(input.contentPadding.left() - widthGrowth);
    // Matches only frames whose role property is exactly "card"; the property must be set before
    // the style sheet is applied, or the widget re-polished.
    sheet += QStringLiteral("QFrame[%1=\"%2\"] { background-color: %3; border: %4px solid %5; "
                            "border-radius: %6px; }\n")
                 .arg(role, QLatin1String(AppTheme::kCardRole), card.color.name())
                 .arg(card.borderWidth)
                 .arg(card.borderColor.name())
                 .arg(card.cornerRadius);
    sheet += QStringLiteral("QWidget[%1=\"%2\"] { background-color: %3; }\n")
                 .arg(role, QLatin1String(AppTheme::kAppBarRole), theme.appBar.background.name());
    // Size and weight are repeated here because a style sheet's font settings take precedence over
    // a font set in code.
    sheet += QStringLiteral("QLabel[%1=\"%2\"] { color: %3; %4font-size: %5px; font-weight: %6; }\n")
                 .arg(role, QLatin1String(AppTheme::kAppBarTitleRole), theme.appBar.titleColor.name(), family)
                 .arg(theme.appBar.titleFont.pixelSize())
                 .arg(theme.appBar.titleFont.weight());
    return sheet;
}

} // namespace

Theme AppTheme::lightTheme()
{
    // Called first because fontFamily, every font below and the style sheet all depend on whether
    // Inter is available.
    const bool interAvailable = InterFont::ensureLoaded();

    Theme theme;
    theme.dark = false;
    theme.styleName = QStringLiteral("Fusion");
    // Positional initialisation: the order must match the member order of the colour scheme's
    // type, primary first and onSurface last.
    theme.colorScheme = {QColor::fromRgba(kPrimary),   QColor::fromRgba(kOnPrimary),
                         QColor::fromRgba(kSecondary), QColor::fromRgba(kOnSecondary),
                         QColor::fromRgba(kError),     QColor::fromRgba(kOnError),
                         QColor::fromRgba(kSurface),   QColor::fromRgba(kOnSurface)};
    theme.pageBackground = QColor::fromRgba(kPageBackground);
    theme.fontFamily =
        interAvailable ? QString::fromLatin1(InterFont::kFamily) : QGuiApplication::font().family();
    theme.textColor = QColor::fromRgba(kText);
    theme.font = themeFont(theme.fontFamily, kBodyTextSize, QFont::Normal);

    theme.appBar.background = QColor::fromRgba(kSurface);
    theme.appBar.elevation = 0;
    theme.appBar.iconColor = QColor::fromRgba(kText);
    theme.appBar.centerTitle = false;
    theme.appBar.titleFont = themeFont(theme.fontFamily, kAppBarTitleSize, kAppBarTitleWeight);
    theme.appBar.titleColor = QColor::fromRgba(kText);

    theme.elevatedButton.background = QColor::fromRgba(kPrimary);
    theme.elevatedButton.foreground = QColor::fromRgba(kOnPrimary);
    theme.elevatedButton.padding = QMargins(kButtonPaddingHorizontal, kButtonPaddingVertical,
                                            kButtonPaddingHorizontal, kButtonPaddingVertical);
    theme.elevatedButton.cornerRadius = kButtonRadius;
    theme.elevatedButton.elevation = 0;
    theme.elevatedButton.labelFont = themeFont(theme.fontFamily, kButtonLabelSize, kButtonLabelWeight);

    theme.card.color = QColor::fromRgba(kSurface);
    theme.card.elevation = 0;
    theme.card.cornerRadius = kCardRadius;
    theme.card.borderWidth = kCardBorderWidth;
    theme.card.borderColor = QColor::fromRgba(kBorder);

    theme.textInput.fillColor = QColor::fromRgba(kPageBackground);
    theme.textInput.contentPadding = QMargins(kInputPaddingHorizontal, kInputPaddingVertical,
                                              kInputPaddingHorizontal, kInputPaddingVertical);
    theme.textInput.floatingLabel = true;
    theme.textInput.cornerRadius = kInputRadius;
    theme.textInput.borderColor = QColor::fromRgba(kBorder);
    theme.textInput.borderWidth = kInputBorderWidth;
    theme.textInput.focusedBorderColor = QColor::fromRgba(kPrimary);
    theme.textInput.focusedBorderWidth = kInputFocusedBorderWidth;

    // Built only after every field above is set, since both helpers read the finished theme.
    theme.palette = makePalette(theme);
    theme.styleSheet = makeStyleSheet(theme, interAvailable);
    return theme;
}

QList<BoxShadow> AppTheme::cardShadow()
{
    return {BoxShadow{QColor::fromRgbF(0, 0, 0, 0.04f), QPointF(0, 4), 12, 0}};
}

} // namespace velantis
