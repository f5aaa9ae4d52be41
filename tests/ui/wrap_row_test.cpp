/*
 * Tests the WrapRow layout. Fixed 100×30 boxes are placed at set widths, with and without
 * centring, and their exact geometry is compared. Hidden widgets are also checked, and the
 * layout's heightForWidth drives a QScrollArea full of Chips, with screenshots saved at two
 * widths.
 */
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include "support/screenshot.h"
#include "support/wait_bound.h"
#include "ui/chip.h"
#include "ui/wrap_row.h"

namespace velantis {
namespace {

// The boxes are parented to the container and added to the row in order, so their index matches
// their place in the flow.
QList<QWidget*> addBoxes(QWidget* container, WrapRow* row, int count)
{
    QList<QWidget*> boxes;
    for (int i = 0; i < count; ++i) {
        auto* box = new QWidget(container);
        box->setFixedSize(100, 30);
        row->addWidget(box);
        boxes.append(box);
    }
    return boxes;
}

TEST(WrapRowTest, WrapsAtTheWidthItIsGivenAndCentresEachRowWhenAsked)
{
    struct Case {
        int width;
        bool centred;
        QList<QPoint> positions;
        int height;
    };
    // Spacing is 10 across and 6 down. At 340, three boxes take 3·100+2·10=320, so rows of 3 and 2
    // give a height of 2·30+6=66. Centred, the first row shifts by (340−320)/2=10 and the second
    // by (340−210)/2=65. At 220, rows of 2, 2 and 1 give 3·30+2·6=102, with shifts of 5 and a lone
    // box at (220−100)/2=60.
    const Case cases[] = {
        {340, false, {{0, 0}, {110, 0}, {220, 0}, {0, 36}, {110, 36}}, 66},
        {340, true, {{10, 0}, {120, 0}, {230, 0}, {65, 36}, {175, 36}}, 66},
        {220, false, {{0, 0}, {110, 0}, {0, 36}, {110, 36}, {0, 72}}, 102},
        {220, true, {{5, 0}, {115, 0}, {5, 36}, {115, 36}, {60, 72}}, 102},
    };
    for (const Case& c : cases) {
        QWidget container;
        auto* row = new WrapRow(&container, 10, 6);
        row->setCentred(c.centred);
        const QList<QWidget*> boxes = addBoxes(&container, row, 5);
        EXPECT_TRUE(row->hasHeightForWidth());
        EXPECT_EQ(row->heightForWidth(c.width), c.height) << c.width;
        container.resize(c.width, c.height);
        container.show();
        // activate applies the geometry now, so the positions can be read without waiting for the
        // event loop.
        row->activate();
        for (int i = 0; i < boxes.size(); ++i) {
            EXPECT_EQ(boxes[i]->geometry(), QRect(c.positions[i], QSize(100, 30)))
                << c.width << (c.centred ? " centred" : " left") << " box " << i;
        }
    }
}

TEST(WrapRowTest, AHiddenWidgetTakesNoSpace)
{
    QWidget container;
    auto* row = new WrapRow(&container, 10, 6);
    const QList<QWidget*> boxes = addBoxes(&container, row, 5);
    container.resize(340, 66);
    container.show();
    // With box 1 hidden, boxes 2 and 3 close up into slots 1 and 2, and box 4 starts the second
    // row.
    boxes[1]->hide();
    row->activate();
    EXPECT_EQ(boxes[2]->pos(), QPoint(110, 0));
    EXPECT_EQ(boxes[3]->pos(), QPoint(220, 0));
    EXPECT_EQ(boxes[4]->pos(), QPoint(0, 36));
    for (QWidget* box : boxes)
        box->hide();
    // With every widget hidden, no row remains, so the height is 0.
    EXPECT_EQ(row->heightForWidth(340), 0);
}

TEST(WrapRowTest, InsideAScrollAreaItTakesTheHeightItsRowsNeed)
{
    QScrollArea area;
    // A resizable widget with the horizontal bar off makes the content take the viewport's width,
    // so the row wraps instead of scrolling sideways.
    area.setWidgetResizable(true);
    area.setFrameShape(QFrame::NoFrame);
    area.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget;
    content->setAutoFillBackground(true);
    content->setPalette(QPalette(Qt::white));
    auto* row = new WrapRow(content, 8, 8);
    row->setContentsMargins(12, 12, 12, 12);
    row->setCentred(true);
    const QStringList names = {"Tất Cả", "Áo Dài",   "Đầm",         "Áo Sơ Mi", "Quần Jean", "Đồ Bơi",
                               "Vest",   "Áo Khoác", "Đồ Thể Thao", "Váy Cưới", "Hoodie",    "Áo Thun"};
    QList<Chip*> chips;
    for (const QString& name : names) {
        auto* chip = new Chip(name, content);
        chip->setSelected(chips.isEmpty());
        row->addWidget(chip);
        chips.append(chip);
    }
    area.setWidget(content);
    area.resize(300, 160);
    area.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&area, test::kWaitMs));

    for (const int width : {300, 900}) {
        area.resize(width, 160);
        QCoreApplication::processEvents();
        const int contentWidth = area.viewport()->width();
        EXPECT_EQ(content->width(), contentWidth) << width;
        // The scroll area stretches the content to at least the viewport's 160 px, and otherwise
        // to the height the rows need at that width.
        EXPECT_EQ(content->height(), std::max(160, row->heightForWidth(contentWidth))) << width;
        for (const Chip* chip : chips) {
            EXPECT_TRUE(content->rect().contains(chip->geometry()))
                << width << " " << chip->text().toStdString();
            // Each chip is laid out at its own size hint, neither stretched nor squeezed.
            EXPECT_EQ(chip->size(), chip->sizeHint());
        }
        test::saveScreenshot(area.grab().toImage(), QStringLiteral(VELANTIS_SCREENSHOT_DIR),
                             QStringLiteral("wrap_row_%1").arg(width));
    }
    area.resize(300, 160);
    QCoreApplication::processEvents();
    // At 300 px the rows need more than 160 px, so the vertical scroll bar gets a range.
    EXPECT_GT(row->heightForWidth(area.viewport()->width()), 160);
    EXPECT_GT(area.verticalScrollBar()->maximum(), 0) << "the rows that do not fit scroll";
}

} // namespace
} // namespace velantis
