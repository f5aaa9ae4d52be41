/*
 * Puts Chip widgets in a shown white host window and grabs them from the host to check their fill,
 * border, text colour, glyph placement and size as the selection changes. Chips are parented to
 * the host, so they are deleted with it. drawn() handles pending events before grabbing, so the
 * latest state is painted. The last test checks that a mouse click and a Space key both emit
 * clicked while the selection stays unchanged.
 */
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include "support/screenshot.h"
#include "support/wait_bound.h"
#include "ui/chip.h"
#include "ui/glyphs.h"
#include "ui/icon_font.h"

namespace velantis {
namespace {

class ChipTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        host.resize(400, 120);
        host.setAutoFillBackground(true);
        host.setPalette(QPalette(Qt::white));
        host.show();
        // The host must be exposed before anything is grabbed from it; kWaitMs is a bound that
        // only a fault reaches.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host, test::kWaitMs));
    }

    // The chip as drawn in its window.
    QImage drawn(const Chip& chip)
    {
        // Pending events are handled first, so a change made just before, such as setSelected(),
        // has taken effect.
        QCoreApplication::processEvents();
        return host.grab(chip.geometry()).toImage();
    }

    // Only exact matches count, so anti-aliased edge pixels are ignored and a single
    // solid-coloured pixel of text is enough.
    static int pixelsOf(const QImage& image, const QRect& area, QRgb colour)
    {
        int count = 0;
        // QRect's bottom() and right() are inclusive, hence <=.
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x)
                count += image.pixel(x, y) == colour;
        }
        return count;
    }

    QWidget host;
};

TEST_F(ChipTest, DrawsTheLookOfItsStateWithoutChangingItsSize)
{
    auto* chip = new Chip(QStringLiteral("Đồ Bơi"), &host);
    chip->move(10, 10);
    chip->resize(chip->sizeHint());
    chip->show();
    const QSize unselectedSize = chip->sizeHint();

    QImage image = drawn(*chip);
    // 6 px in from the left at mid-height falls inside the fill, past the rounded end and the
    // border.
    const QPoint fill(6, image.height() / 2);
    EXPECT_EQ(image.pixel(fill), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(image.width() / 2, 0), qRgb(0xE8, 0xE4, 0xDD)) << "the light border";
    // (0,0) is outside the rounded end, so the host's white shows there.
    EXPECT_EQ(image.pixel(0, 0), qRgb(255, 255, 255)) << "rounded ends";
    // Insetting by 12 px across and 4 px down keeps the count to the label area, away from the
    // border.
    EXPECT_GT(pixelsOf(image, image.rect().adjusted(12, 4, -12, -4), 0xFF6B6B6B), 0) << "grey text";

    chip->setSelected(true);
    image = drawn(*chip);
    EXPECT_EQ(image.pixel(fill), qRgb(0xD4, 0xA8, 0x53));
    EXPECT_GT(pixelsOf(image, image.rect().adjusted(12, 4, -12, -4), 0xFFFFFFFF), 0) << "white text";
    EXPECT_EQ(chip->sizeHint(), unselectedSize) << "a bolder label must not move the neighbours";

    const QColor tool(0x6C, 0x5C, 0xE7);
    // The first look applies when selected and the second when not, as the two fills checked below
    // show.
    chip->setLooks({tool, tool, Qt::white, 1.5, QFont::DemiBold},
                   {QColor(0xFA, 0xFA, 0xFA), QColor(0xE8, 0xE4, 0xDD), QColor(0x6B, 0x6B, 0x6B)});
    image = drawn(*chip);
    EXPECT_EQ(image.pixel(fill), tool.rgb());
    chip->setSelected(false);
    image = drawn(*chip);
    EXPECT_EQ(image.pixel(fill), qRgb(0xFA, 0xFA, 0xFA));
}

TEST_F(ChipTest, AGlyphComesBeforeTheText)
{
    if (!IconFont::ensureLoaded())
        GTEST_SKIP() << "the Material Icons font is not installed";
    auto* plain = new Chip(QStringLiteral("10 công cụ"), &host);
    auto* withGlyph = new Chip(QStringLiteral("10 công cụ"), &host);
    withGlyph->setGlyph(Glyph::kCheckCircle);
    plain->setGeometry(QRect(QPoint(10, 10), plain->sizeHint()));
    withGlyph->setGeometry(QRect(QPoint(10, 60), withGlyph->sizeHint()));
    plain->show();
    withGlyph->show();
    // The glyph adds its 16 px square plus a 6 px gap, 22 px of width in all, and no height.
    EXPECT_EQ(withGlyph->sizeHint().width() - plain->sizeHint().width(), 16 + 6);
    EXPECT_EQ(withGlyph->sizeHint().height(), plain->sizeHint().height());

    // Ink from the left: the glyph (at most its 16-pixel square), a clear gap, then the text.
    const QImage image = drawn(*withGlyph);
    QList<int> inked;
    // Margins of 8 px at the sides and 4 px top and bottom avoid the border; a column counts as
    // ink if any pixel is darker than grey 200.
    for (int x = 8; x < image.width() - 8; ++x) {
        bool ink = false;
        for (int y = 4; y < image.height() - 4; ++y)
            ink = ink || qGray(image.pixel(x, y)) < 200;
        if (ink)
            inked.append(x);
    }
    ASSERT_FALSE(inked.isEmpty());
    int glyphEnd = 0;
    // glyphEnd stops at the end of the first run of adjacent inked columns. For inked 12…27 then
    // 32, it stops at 27, and the gap is 32 − 27 − 1 = 4 clear columns.
    while (glyphEnd + 1 < inked.size() && inked[glyphEnd + 1] == inked[glyphEnd] + 1)
        ++glyphEnd;
    EXPECT_LE(inked[glyphEnd] - inked[0] + 1, 16) << "the glyph";
    ASSERT_LT(glyphEnd + 1, inked.size()) << "text after the glyph";
    EXPECT_GE(inked[glyphEnd + 1] - inked[glyphEnd] - 1, 4) << "the gap between glyph and text";
    test::saveScreenshot(image, QStringLiteral(VELANTIS_SCREENSHOT_DIR), QStringLiteral("chip_glyph"));
}

TEST_F(ChipTest, AClickOrSpaceEmitsClickedAndLeavesTheSelectionToItsOwner)
{
    auto* chip = new Chip(QStringLiteral("720p"), &host);
    chip->setGeometry(QRect(QPoint(10, 10), chip->sizeHint()));
    chip->show();
    QSignalSpy clicked(chip, &Chip::clicked);
    QTest::mouseClick(chip, Qt::LeftButton);
    EXPECT_EQ(clicked.count(), 1);
    // The chip does not toggle itself; its owner decides the selection.
    EXPECT_FALSE(chip->isSelected());
    chip->setFocus(Qt::TabFocusReason);
    QTest::keyClick(chip, Qt::Key_Space);
    EXPECT_EQ(clicked.count(), 2);
    EXPECT_EQ(chip->cursor().shape(), Qt::PointingHandCursor);
}

} // namespace
} // namespace velantis
