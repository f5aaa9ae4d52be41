// The dialog base's own looks: the card's corner radius and the barrier's colour, per dialog, with
// the defaults every existing dialog keeps.
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <optional>

#include "support/wait_bound.h"
#include "ui/modal_dialog.h"

namespace velantis {
namespace {

TEST(ModalDialogLooks, CardRadiusAndBarrierAreEachDialogsOwnWithTheDefaultsKept)
{
    // Each row leaves the radius and barrier unset (std::nullopt) or sets them, and gives the grey
    // expected at the window corner and whether the card's corner point is still card-white.
    struct Case {
        const char* name;
        std::optional<int> radius;
        std::optional<QColor> barrier;
        int barrierGrey;   // of the white window under the barrier
        // With radius r the point (4,4) is inside the card only if its distance to (r,r) is at
        // most r. For r=16 that distance is about 16.97, and for r=20 it is about 22.6, so both
        // show the barrier. For r=2 the point lies past the arc.
        bool cornerInCard; // the point 4,4 inside the card's bounding box
    };
    // Black at alpha a over white gives grey 255 - a: 117 for alpha 138 and 34 for alpha 0xDD
    // (221).
    const Case cases[] = {
        {"defaults", std::nullopt, std::nullopt, 255 - 138, false},
        {"radius 16", 16, std::nullopt, 255 - 138, false},
        {"radius 2", 2, std::nullopt, 255 - 138, true},
        {"black at 87 %", std::nullopt, QColor(0, 0, 0, 0xDD), 255 - 0xDD, false},
    };
    // A white, exposed window means every grey read below comes only from the barrier tint.
    QWidget window;
    window.setAutoFillBackground(true);
    window.setPalette(QPalette(Qt::white));
    window.resize(600, 400);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, test::kWaitMs));
    for (const Case& c : cases) {
        auto* dialog = new ModalDialog(&window);
        dialog->body()->setFixedSize(200, 120);
        if (c.radius)
            dialog->setCardRadius(*c.radius);
        if (c.barrier)
            dialog->setBarrierColor(*c.barrier);
        EXPECT_EQ(dialog->cardRadius(), c.radius.value_or(20)) << c.name;
        EXPECT_EQ(dialog->barrier(), c.barrier.value_or(ModalDialog::barrierColor())) << c.name;
        dialog->open();
        // Lets the opened dialog lay out and paint before the grab.
        QCoreApplication::processEvents();
        const QImage drawn = window.grab().toImage();
        const QRect card = dialog->body()->geometry();
        // (5,5) is the window's corner, where only the barrier shows. The ±2 absorbs rounding in
        // alpha blending.
        EXPECT_NEAR(qGray(drawn.pixel(5, 5)), c.barrierGrey, 2) << c.name;
        EXPECT_EQ(qGray(drawn.pixel(card.center())), 255) << c.name;
        const int corner = qGray(drawn.pixel(card.topLeft() + QPoint(4, 4)));
        if (c.cornerInCard)
            EXPECT_EQ(corner, 255) << c.name;
        else
            EXPECT_LT(corner, 200) << c.name;
        // Closing the dialog and flushing events keeps its barrier out of the next row's grab.
        dialog->reject();
        QCoreApplication::processEvents();
    }
    // Setting a colour on one dialog never changed the static default.
    EXPECT_EQ(ModalDialog::barrierColor(), QColor(0, 0, 0, 138));
}

} // namespace
} // namespace velantis
