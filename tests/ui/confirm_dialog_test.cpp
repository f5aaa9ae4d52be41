/*
 * Tests ConfirmDialog::ask() through a coroutine that writes the awaited answer into an optional.
 * The optional stays empty while the dialog is open, becomes true on confirm and false on any
 * other close. Open dialogs are found as children of a shown window. The tests check that ask()
 * returns without blocking, that each way of closing gives its answer and removes the dialog, and
 * that stacked dialogs answer separately. They also check that the dialog dims the window, takes
 * taps meant for widgets behind it and keeps focus inside. TearDown rejects any dialog a failed
 * assertion left open.
 */
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <optional>

#include "support/open_dialogs.h"
#include "support/wait_bound.h"
#include "ui/app_button.h"
#include "ui/confirm_dialog.h"

namespace velantis {
namespace {

// The tests don't await this: it runs until ask() suspends and then returns. It finishes later,
// when the dialog closes, by writing through the pointer, so the optional must still exist at that
// point.
QCoro::Task<void> askInto(QWidget* parent, std::optional<bool>* answer)
{
    const ConfirmDialog::Texts texts{QStringLiteral("Thoát ứng dụng?"), QStringLiteral("Bạn có muốn thoát?"),
                                     QStringLiteral("Ở lại"), QStringLiteral("Thoát")};
    *answer = co_await ConfirmDialog::ask(parent, texts, QStringLiteral("testDialog"));
}

class ConfirmDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window.resize(800, 600);
        window.show();
    }
    void TearDown() override
    {
        for (ConfirmDialog* dialog : test::openDialogs<ConfirmDialog>(window))
            dialog->reject();
    }

    QWidget window;
};

TEST_F(ConfirmDialogTest, EachActionAnswersAndAnyOtherCloseIsNoAnswer)
{
    struct Case {
        const char* how;
        std::function<void(ConfirmDialog*)> close;
        bool expected;
    };
    // Only the confirm button answers true; cancel, Escape and a plain close() all answer false.
    const Case cases[] = {
        {"confirm", [](ConfirmDialog* d) { QTest::mouseClick(d->confirmButton(), Qt::LeftButton); }, true},
        {"cancel", [](ConfirmDialog* d) { QTest::mouseClick(d->cancelButton(), Qt::LeftButton); }, false},
        {"escape", [](ConfirmDialog* d) { QTest::keyClick(d, Qt::Key_Escape); }, false},
        {"closed", [](ConfirmDialog* d) { d->close(); }, false},
    };
    for (const Case& c : cases) {
        std::optional<bool> answer;
        askInto(&window, &answer);
        const QList<ConfirmDialog*> dialogs = test::openDialogs<ConfirmDialog>(window);
        ASSERT_EQ(dialogs.size(), 1) << c.how;
        ConfirmDialog* dialog = dialogs.first();
        EXPECT_EQ(dialog->objectName(), QStringLiteral("testDialog"));
        EXPECT_EQ(dialog->titleLabel()->text(), QStringLiteral("Thoát ứng dụng?"));
        EXPECT_EQ(dialog->cancelButton()->text(), QStringLiteral("Ở lại"));
        EXPECT_EQ(dialog->confirmButton()->text(), QStringLiteral("Thoát"));
        EXPECT_TRUE(dialog->isModal());
        EXPECT_FALSE(answer.has_value()) << c.how << ": nothing blocks, nothing is answered yet";
        c.close(dialog);
        ASSERT_TRUE(answer.has_value()) << c.how;
        EXPECT_EQ(*answer, c.expected) << c.how;
        EXPECT_TRUE(test::openDialogs<ConfirmDialog>(window).isEmpty()) << c.how;
    }
}

TEST_F(ConfirmDialogTest, StackedDialogsAnswerOnTheirOwn)
{
    std::optional<bool> first;
    std::optional<bool> second;
    askInto(&window, &first);
    askInto(&window, &second);
    QList<ConfirmDialog*> dialogs = test::openDialogs<ConfirmDialog>(window);
    ASSERT_EQ(dialogs.size(), 2);
    QTest::mouseClick(dialogs[1]->confirmButton(), Qt::LeftButton);
    // Adding the two bools counts the answers: exactly one, because only the clicked dialog
    // closed.
    EXPECT_EQ(first.has_value() + second.has_value(), 1);
    dialogs = test::openDialogs<ConfirmDialog>(window);
    ASSERT_EQ(dialogs.size(), 1);
    QTest::mouseClick(dialogs[0]->cancelButton(), Qt::LeftButton);
    ASSERT_TRUE(first.has_value() && second.has_value());
    // One answered true and the other false, so each dialog delivered its own answer.
    EXPECT_NE(*first, *second);
}

TEST_F(ConfirmDialogTest, DrawnInTheWindowOverADimmingBarrierThatTakesEveryTap)
{
    window.setAutoFillBackground(true);
    window.setPalette(QPalette(Qt::white));
    auto* behind = new AppButton(QStringLiteral("Behind"), AppButton::Style::Primary, &window);
    behind->setGeometry(20, 20, 160, 52);
    behind->show();
    int behindClicks = 0;
    QObject::connect(behind, &AppButton::clicked, [&] { ++behindClicks; });
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, test::kWaitMs));
    const QImage before = window.grab().toImage();

    std::optional<bool> answer;
    askInto(&window, &answer);
    const QList<ConfirmDialog*> dialogs = test::openDialogs<ConfirmDialog>(window);
    ASSERT_EQ(dialogs.size(), 1);
    ConfirmDialog* dialog = dialogs[0];
    EXPECT_FALSE(dialog->isWindow()) << "no window of its own, so no black frame without a compositor";
    EXPECT_EQ(dialog->parentWidget(), &window);
    // The dialog is a child widget covering the whole window, which lets it dim and catch taps
    // anywhere.
    EXPECT_EQ(dialog->geometry(), window.rect());

    const QImage dimmed = window.grab().toImage();
    for (const QPoint at : {QPoint(5, 5), QPoint(790, 590), QPoint(100, 40)}) {
        // Each sampled point must be at least 61 grey levels darker than before: a white 255 must
        // drop to 194 or lower.
        EXPECT_LT(qGray(dimmed.pixel(at)) + 60, qGray(before.pixel(at))) << at.x() << "," << at.y();
    }
    EXPECT_EQ(qGray(dimmed.pixel(dialog->body()->geometry().center())), 255) << "the card stays white";

    // A tap on what lies behind reaches the barrier only, which closes the dialog with no answer.
    const QPoint behindCentre = behind->geometry().center();
    // childAt finds the topmost widget at the button's centre; it must belong to the dialog, so
    // the barrier lies above the button.
    QWidget* hit = window.childAt(behindCentre);
    EXPECT_TRUE(hit == dialog || dialog->isAncestorOf(hit));
    // The click goes to hit in its own coordinates, mapped from the window point.
    QTest::mouseClick(hit, Qt::LeftButton, {}, hit->mapFrom(&window, behindCentre));
    EXPECT_EQ(behindClicks, 0);
    ASSERT_TRUE(answer.has_value());
    EXPECT_FALSE(*answer);
    EXPECT_TRUE(test::openDialogs<ConfirmDialog>(window).isEmpty());

    // A tap on the card itself, off its buttons, changes nothing.
    std::optional<bool> second;
    askInto(&window, &second);
    ConfirmDialog* next = test::openDialogs<ConfirmDialog>(window).value(0);
    ASSERT_NE(next, nullptr);
    // 8 px in from the card's top-left corner is a point on the card away from its buttons.
    QTest::mouseClick(next, Qt::LeftButton, {}, next->body()->geometry().topLeft() + QPoint(8, 8));
    EXPECT_FALSE(second.has_value());
    next->reject();
    // Comparing the optional to false requires it to hold a value, and that value false, so
    // reject() answered.
    EXPECT_EQ(second, false);
}

TEST_F(ConfirmDialogTest, FocusStaysInsideAndReturnsWithoutSelecting)
{
    auto* field = new QLineEdit(QStringLiteral("ada@"), &window);
    field->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, test::kWaitMs));
    // The window must be active for setFocus() to make the field the application's focus widget.
    window.activateWindow();
    field->setFocus();
    field->setCursorPosition(2);
    std::optional<bool> answer;
    askInto(&window, &answer);
    ConfirmDialog* dialog = test::openDialogs<ConfirmDialog>(window).value(0);
    ASSERT_NE(dialog, nullptr);
    // Each Tab is sent to whatever holds focus at that moment, so focus escaping to the window's
    // field on any step would show.
    for (int i = 0; i < 4; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_TRUE(dialog->isAncestorOf(QApplication::focusWidget())) << "tab " << i;
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_EQ(answer, false);
    // Focus returns to the field that had it before, and hasSelectedText() shows it came back
    // without its text being selected.
    EXPECT_EQ(QApplication::focusWidget(), field);
    EXPECT_FALSE(field->hasSelectedText());
    EXPECT_EQ(field->text(), QStringLiteral("ada@"));
}

} // namespace
} // namespace velantis
