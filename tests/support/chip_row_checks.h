#pragma once

#include <QCoreApplication>
#include <QRegion>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include "ui/scroll_bar_style.h"

namespace velantis::test {

// A row of chips that scrolls sideways because the window is too narrow for it: the theme's slim bar
// lies below the chips, never over them; the mouse wheel, turned as for a page, scrolls the row to its
// end; and scrolled to either end the first or the last chip shows whole, nothing of it cut by the row
// or anything around it.
inline void expectChipRowScrollsToEachEndWhole(QScrollArea* row, const QList<QWidget*>& chips)
{
    ASSERT_NE(row, nullptr);
    ASSERT_FALSE(chips.isEmpty());
    QScrollBar* bar = row->horizontalScrollBar();
    ASSERT_TRUE(bar->isVisible()) << "the chips overflow the row";
    EXPECT_EQ(bar->styleSheet(), ScrollBarStyle::styleSheet());
    EXPECT_EQ(bar->height(), ScrollBarStyle::kThickness);
    const QWidget* viewport = row->viewport();
    EXPECT_GE(bar->mapTo(row, QPoint(0, 0)).y(), viewport->mapTo(row, QPoint(0, viewport->height())).y())
        << "the bar lies below the chips";
    for (QWidget* chip : chips) {
        const QRect box(chip->mapTo(viewport, QPoint(0, 0)), chip->size());
        EXPECT_GE(box.top(), 0) << chip->objectName().toStdString();
        EXPECT_LE(box.bottom(), viewport->height() - 1) << chip->objectName().toStdString();
        EXPECT_GE(chip->width(), chip->sizeHint().width()) << chip->objectName().toStdString();
    }
    bar->setValue(bar->minimum());
    for (int notch = 0; notch < 50 && bar->value() < bar->maximum(); ++notch) {
        const QPointF at(viewport->width() / 2.0, viewport->height() / 2.0);
        QWheelEvent down(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                         Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(row->viewport(), &down);
    }
    EXPECT_EQ(bar->value(), bar->maximum()) << "the wheel scrolls the row to its end";
    for (const auto& [end, chip] :
         {std::pair{bar->minimum(), chips.constFirst()}, {bar->maximum(), chips.constLast()}}) {
        bar->setValue(end);
        QCoreApplication::processEvents();
        EXPECT_EQ(chip->visibleRegion(), QRegion(chip->rect()))
            << chip->objectName().toStdString() << " at scroll " << end << ": shown "
            << chip->visibleRegion().boundingRect().width() << " of " << chip->width();
    }
}

} // namespace velantis::test
