/*
 * Checks that ElidedLabel::lines wraps text into at most the given number of lines, each no wider
 * than 90 pixels in a 12-pixel font, and that it ends the last line with an ellipsis only when
 * more text follows or a single word cannot fit.
 */
#include <QApplication>
#include <QFontMetrics>

#include <gtest/gtest.h>

#include "ui/elided_label.h"

namespace velantis {
namespace {

TEST(ElidedLabelTest, TheLastLineIsCutWhereTheTextGoesOnOrOneWordIsTooWide)
{
    QFont font = QApplication::font();
    // A fixed pixel size makes the 90-pixel limit give the same wrapping whatever the platform's
    // default font size is.
    font.setPixelSize(12);
    const QString ellipsis(QChar(0x2026));
    struct Case {
        const char* name;
        QString text;
        int maxLines;
        int lineCount;
        bool cut;
    };
    const Case cases[] = {
        {"fits", QStringLiteral("a b"), 1, 1, false},
        {"words go on", QStringLiteral("one two three four five six seven eight nine ten"), 1, 1, true},
        {"one long word", QStringLiteral("ao_so_mi_trang_tay_dai_mua_he_2025.jpg"), 1, 1, true},
        {"two lines, long word last", QStringLiteral("short ao_so_mi_trang_tay_dai_mua_he_2025.jpg"), 2, 2,
         true},
    };
    for (const Case& c : cases) {
        const QStringList lines = ElidedLabel::lines(c.text, font, 90, c.maxLines);
        ASSERT_EQ(lines.size(), c.lineCount) << c.name;
        EXPECT_EQ(lines.last().endsWith(ellipsis), c.cut) << c.name;
        for (const QString& line : lines)
            EXPECT_LE(QFontMetrics(font).horizontalAdvance(line), 90) << c.name;
    }
}

} // namespace
} // namespace velantis
