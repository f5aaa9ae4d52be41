/*
 * Checks that AppTheme::lightTheme() and cardShadow() hold the design's colours, shapes and fonts,
 * and that applyTheme() puts the palette, font and style sheet onto the running application. The
 * value checks read Theme fields directly. The font checks skip when no Inter file sits in the
 * system font directories. ApplyThemeTest saves the application's palette and font before each
 * test and afterwards puts them back with an empty style sheet, so later tests start from the
 * earlier look.
 */
#include <QApplication>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGraphicsDropShadowEffect>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedPointer>

#include <gtest/gtest.h>

#include "core/theme/app_theme.h"
#include "core/theme/inter_font.h"
#include "ui/apply_theme.h"
#include "ui/shadow_effect.h"

namespace velantis {
namespace {

// Accepts either the OpenType or the TrueType file; the font tests skip rather than fail when
// neither exists.
bool interInstalled()
{
    return QFileInfo::exists(QStringLiteral("/usr/share/fonts/opentype/inter/Inter-Regular.otf")) ||
           QFileInfo::exists(QStringLiteral("/usr/share/fonts/truetype/inter/Inter-Regular.ttf"));
}

TEST(AppThemeTest, ColourSchemeAndPageColoursAreThoseOfTheDesign)
{
    const Theme theme = AppTheme::lightTheme();
    EXPECT_FALSE(theme.dark);
    struct Case {
        const char* name;
        QColor actual;
        QRgb expected;
    };
    // Each entry carries its field name so a failure says which one. rgba() includes alpha, so a
    // colour with the right hue but the wrong opacity still fails.
    const Case cases[] = {
        {"primary", theme.colorScheme.primary, 0xFFD4A853},
        {"onPrimary", theme.colorScheme.onPrimary, 0xFFFFFFFF},
        {"secondary", theme.colorScheme.secondary, 0xFFB8922E},
        {"onSecondary", theme.colorScheme.onSecondary, 0xFF000000},
        {"error", theme.colorScheme.error, 0xFFB00020},
        {"onError", theme.colorScheme.onError, 0xFFFFFFFF},
        {"surface", theme.colorScheme.surface, 0xFFFFFFFF},
        {"onSurface", theme.colorScheme.onSurface, 0xFF000000},
        {"page", theme.pageBackground, 0xFFFAF9F7},
        {"text", theme.textColor, 0xFF1A1A1A},
        {"appBar", theme.appBar.background, 0xFFFFFFFF},
        {"appBarIcon", theme.appBar.iconColor, 0xFF1A1A1A},
        {"appBarTitle", theme.appBar.titleColor, 0xFF1A1A1A},
        {"button", theme.elevatedButton.background, 0xFFD4A853},
        {"buttonText", theme.elevatedButton.foreground, 0xFFFFFFFF},
        {"card", theme.card.color, 0xFFFFFFFF},
        {"cardBorder", theme.card.borderColor, 0xFFE8E4DD},
        {"inputFill", theme.textInput.fillColor, 0xFFFAF9F7},
        {"inputBorder", theme.textInput.borderColor, 0xFFE8E4DD},
        {"inputFocusedBorder", theme.textInput.focusedBorderColor, 0xFFD4A853},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.actual.rgba(), c.expected) << c.name;

    struct Role {
        QPalette::ColorRole role;
        QRgb expected;
    };
    const Role roles[] = {{QPalette::Window, 0xFFFAF9F7},    {QPalette::WindowText, 0xFF1A1A1A},
                          {QPalette::Base, 0xFFFFFFFF},      {QPalette::Text, 0xFF1A1A1A},
                          {QPalette::Highlight, 0xFFD4A853}, {QPalette::HighlightedText, 0xFFFFFFFF},
                          {QPalette::ButtonText, 0xFF1A1A1A}};
    for (const Role& r : roles) {
        // Both the Active and Inactive groups are checked, so the colours must not change when the
        // window loses focus.
        EXPECT_EQ(theme.palette.color(QPalette::Active, r.role).rgba(), r.expected) << r.role;
        EXPECT_EQ(theme.palette.color(QPalette::Inactive, r.role).rgba(), r.expected) << r.role;
    }
}

TEST(AppThemeTest, ShapesAndTypeAreThoseOfTheDesign)
{
    const Theme theme = AppTheme::lightTheme();
    EXPECT_EQ(theme.elevatedButton.padding, QMargins(28, 14, 28, 14));
    EXPECT_EQ(theme.elevatedButton.cornerRadius, 12);
    EXPECT_EQ(theme.elevatedButton.elevation, 0);
    EXPECT_EQ(theme.elevatedButton.labelFont.weight(), 600);
    EXPECT_EQ(theme.elevatedButton.labelFont.pixelSize(), 14);
    EXPECT_EQ(theme.appBar.elevation, 0);
    EXPECT_FALSE(theme.appBar.centerTitle);
    EXPECT_EQ(theme.appBar.titleFont.weight(), 700);
    EXPECT_EQ(theme.appBar.titleFont.pixelSize(), 20);
    EXPECT_EQ(theme.card.elevation, 0);
    EXPECT_EQ(theme.card.cornerRadius, 16);
    EXPECT_EQ(theme.card.borderWidth, 1);
    EXPECT_EQ(theme.textInput.contentPadding, QMargins(16, 14, 16, 14));
    EXPECT_TRUE(theme.textInput.floatingLabel);
    EXPECT_EQ(theme.textInput.cornerRadius, 12);
    EXPECT_EQ(theme.textInput.borderWidth, 1);
    EXPECT_EQ(theme.textInput.focusedBorderWidth, 2);
}

TEST(AppThemeTest, EveryTextIsInInterWhenItIsInstalled)
{
    if (!interInstalled())
        GTEST_SKIP() << "fonts-inter is not installed";
    const Theme theme = AppTheme::lightTheme();
    EXPECT_EQ(theme.fontFamily, QStringLiteral("Inter"));
    // families().value(0) is the family asked for; QFontInfo reports the one actually resolved,
    // which differs when the name matches no available font.
    for (const QFont& font : {theme.font, theme.appBar.titleFont, theme.elevatedButton.labelFont}) {
        EXPECT_EQ(font.families().value(0), QStringLiteral("Inter"));
        EXPECT_EQ(QFontInfo(font).family(), QStringLiteral("Inter"));
    }
}

TEST(AppThemeTest, VietnameseTextHasEveryGlyphInInter)
{
    if (!interInstalled())
        GTEST_SKIP() << "fonts-inter is not installed";
    // ASSERT stops the test here on failure, since every glyph check below depends on Inter being
    // the resolved family.
    ASSERT_TRUE(InterFont::ensureLoaded());
    QFont font(QStringLiteral("Inter"));
    font.setPixelSize(14);
    ASSERT_EQ(QFontInfo(font).family(), QStringLiteral("Inter"));
    const QFontMetrics metrics(font);
    const QString samples[] = {QStringLiteral("Đăng nhập tài khoản"), QStringLiteral("Thoát ứng dụng?"),
                               QStringLiteral("Đang kiểm tra tài khoản...")};
    for (const QString& text : samples) {
        // Each code point is checked on its own, so a missing letter is reported by its hex value.
        for (const uint ucs4 : text.toUcs4())
            EXPECT_TRUE(metrics.inFontUcs4(ucs4)) << "U+" << std::hex << ucs4;
        // A positive advance shows the whole string lays out to some width.
        EXPECT_GT(metrics.horizontalAdvance(text), 0);
    }
}

TEST(AppThemeTest, EachCallGivesAnIndependentValue)
{
    // Changing one returned Theme and then fetching another shows lightTheme() shares no state
    // between calls.
    Theme first = AppTheme::lightTheme();
    first.colorScheme.primary = Qt::red;
    first.styleSheet.clear();
    const Theme second = AppTheme::lightTheme();
    EXPECT_EQ(second.colorScheme.primary.rgba(), 0xFFD4A853);
    EXPECT_FALSE(second.styleSheet.isEmpty());

    // The same holds for the shadow list: appending to one copy must leave the next call at one
    // entry.
    QList<BoxShadow> shadows = AppTheme::cardShadow();
    shadows.append(BoxShadow{});
    EXPECT_EQ(AppTheme::cardShadow().size(), 1);
}

TEST(AppThemeTest, CardShadowIsOneFaintBlackShadowBelow)
{
    const QList<BoxShadow> shadows = AppTheme::cardShadow();
    ASSERT_EQ(shadows.size(), 1);
    const BoxShadow& shadow = shadows.first();
    EXPECT_EQ(shadow.color.rgb(), qRgb(0, 0, 0));
    // Alpha is compared within a tolerance rather than for equality, since alphaF() is a
    // floating-point reading of a stored channel.
    EXPECT_NEAR(shadow.color.alphaF(), 0.04, 0.001);
    EXPECT_EQ(shadow.offset, QPointF(0, 4));
    EXPECT_EQ(shadow.blurRadius, 12);
    EXPECT_EQ(shadow.spreadRadius, 0);

    // The effect is given to no widget, so QScopedPointer deletes it at the end of the test.
    QScopedPointer<QGraphicsDropShadowEffect> effect(makeShadowEffect(shadow));
    EXPECT_EQ(effect->color(), shadow.color);
    EXPECT_EQ(effect->offset(), QPointF(0, 4));
    EXPECT_EQ(effect->blurRadius(), 12);
}

// Applying changes the whole application; the previous look is put back afterwards.
class ApplyThemeTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // Only the palette and the font were saved, so the style sheet goes back to empty.
        qApp->setStyleSheet(QString());
        qApp->setPalette(palette_);
        qApp->setFont(font_);
    }

private:
    // These initialisers run when the fixture is constructed, before the test body calls
    // applyTheme().
    QPalette palette_ = QApplication::palette();
    QFont font_ = QApplication::font();
};

TEST_F(ApplyThemeTest, StylesButtonsAndInputsOfTheWholeApplication)
{
    const Theme theme = AppTheme::lightTheme();
    applyTheme(*qApp, theme);
    EXPECT_EQ(QApplication::palette().color(QPalette::Window).rgba(), 0xFFFAF9F7);
    EXPECT_EQ(QApplication::font().family(), theme.fontFamily);
    EXPECT_EQ(qApp->styleSheet(), theme.styleSheet);

    // The style sheet takes effect on real widgets: the primary button is gold with white text,
    // an input's padding follows the design.
    QPushButton button(QStringLiteral("Đăng nhập"));
    // Pixel (100, 4) is at the button's horizontal middle and 4 px below its top: inside the fill
    // and clear of the label centred at mid-height.
    button.resize(200, 60);
    QImage image(button.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    button.render(&image);
    EXPECT_EQ(image.pixelColor(100, 4).rgba(), 0xFFD4A853);

    QLineEdit edit;
    edit.ensurePolished();
    // 14 px of content padding above and below plus a 1 px border on each side gives a minimum of
    // 14*2+2 = 30 px.
    const int idleHeight = edit.sizeHint().height();
    EXPECT_GE(idleHeight, 14 * 2 + 2);
}

} // namespace
} // namespace velantis
