/*
 * Checks LoadingDialog in a 900×600 white window whose only page covers it. The dialog is shown
 * over the page but parented to the window. It fills the window, swallows taps and Escape, and
 * goes only when dismissed, after which it deletes itself later. In the window's stacking order it
 * sits above a confirm dialog opened after it and below a snack bar. This is checked through the
 * window's child order, a screenshot's pixels and what a tap would reach. It is deleted with its
 * window, and showOver gives nothing without a page.
 */
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "support/open_dialogs.h"
#include "support/screenshot.h"
#include "support/started_task.h"
#include "support/wait_bound.h"
#include "ui/app_button.h"
#include "ui/busy_spinner.h"
#include "ui/confirm_dialog.h"
#include "ui/loading_dialog.h"
#include "ui/snack_bar.h"

namespace velantis {
namespace {

class LoadingDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window->resize(900, 600);
        window->setAutoFillBackground(true);
        // The white backdrop lets the second test tell dimmed areas from undimmed ones by grey
        // level.
        window->setPalette(QPalette(Qt::white));
        page = new QWidget(window.get());
        // The page covers the whole window, so geometry checks on the dialog can compare against
        // window->rect().
        page->setGeometry(window->rect());
        window->show();
        // Waiting for exposure lets childAt and grab see the laid-out, painted widgets.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), test::kWaitMs));
    }

    // Whether `widget` is what a tap at `point` of the window reaches.
    bool receivesTapAt(const QWidget* widget, const QPoint& point) const
    {
        // childAt returns the deepest child under the point, so a hit on any descendant of
        // `widget` counts as reaching it.
        QWidget* hit = window->childAt(point);
        return hit == widget || widget->isAncestorOf(hit);
    }

    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    QWidget* page = nullptr;
};

TEST_F(LoadingDialogTest, OnlyItsOwnerClosesIt)
{
    auto* behind = new AppButton(QStringLiteral("Behind"), AppButton::Style::Primary, page);
    behind->setGeometry(20, 20, 160, 52);
    behind->show();
    int behindClicks = 0;
    QObject::connect(behind, &AppButton::clicked, [&] { ++behindClicks; });

    // The QPointer turns null once the dialog deletes itself, which the test waits for after
    // dismiss.
    QPointer<LoadingDialog> loading = LoadingDialog::showOver(page, QStringLiteral("Đang tải ảnh..."));
    ASSERT_FALSE(loading.isNull());
    EXPECT_EQ(loading->parentWidget(), window.get());
    EXPECT_EQ(loading->geometry(), window->rect()) << "over the whole window";
    EXPECT_EQ(loading->textLabel()->text(), QStringLiteral("Đang tải ảnh..."));
    const auto* spinner = loading->findChild<BusySpinner*>();
    ASSERT_NE(spinner, nullptr);
    EXPECT_TRUE(spinner->isVisible());
    // The spinner's origin, mapped into the dialog's coordinates, must lie within the dialog's
    // body.
    EXPECT_TRUE(loading->body()->geometry().contains(spinner->mapTo(loading.data(), QPoint(0, 0))));

    const QPoint behindCentre = behind->geometry().center();
    QWidget* hit = window->childAt(behindCentre);
    ASSERT_TRUE(receivesTapAt(loading, behindCentre));
    // The click is sent to whatever is topmost at the button's centre, in that widget's own
    // coordinates, so the barrier receives it as a real tap would.
    QTest::mouseClick(hit, Qt::LeftButton, {}, hit->mapFrom(window.get(), behindCentre));
    QTest::keyClick(loading, Qt::Key_Escape);
    // Lets any queued handling of the click or the Escape run before the counts are checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(behindClicks, 0);
    ASSERT_FALSE(loading.isNull());
    EXPECT_TRUE(loading->isVisible()) << "neither the barrier nor Escape closes it";

    loading->dismiss();
    // Hiding is immediate; the deletion comes later from the event loop, hence the wait.
    EXPECT_FALSE(loading->isVisible());
    EXPECT_TRUE(QTest::qWaitFor([&] { return loading.isNull(); }, test::kWaitMs));
    EXPECT_TRUE(receivesTapAt(behind, behindCentre));
}

TEST_F(LoadingDialogTest, ShowsAboveDialogsOpenedLaterAndUnderSnackBars)
{
    QPointer<LoadingDialog> loading = LoadingDialog::showOver(page, QStringLiteral("Đang tải ảnh..."));
    const ConfirmDialog::Texts texts{QStringLiteral("Xóa video"),
                                     QStringLiteral("Bạn có chắc muốn xóa video này không?"),
                                     QStringLiteral("Hủy"), QStringLiteral("Xóa")};
    // The confirm dialog is opened after the loading dialog, so a plain "newest on top" order
    // would put it above.
    test::StartedTask<bool> asked(ConfirmDialog::ask(page, texts));
    const QList<ConfirmDialog*> dialogs = test::openDialogs<ConfirmDialog>(*window);
    ASSERT_EQ(dialogs.size(), 1);
    ConfirmDialog* dialog = dialogs[0];
    SnackBar* snack = SnackBar::open(page, QStringLiteral("Lỗi tải ảnh: Exception: Download error 404"),
                                     {.kind = SnackBar::Kind::Red});

    // Sibling widgets are stacked in the order of children(), later ones above earlier ones.
    const QObjectList order = window->children();
    EXPECT_LT(order.indexOf(page), order.indexOf(dialog));
    EXPECT_LT(order.indexOf(dialog), order.indexOf(loading.data()))
        << "the later dialog stays under the wait";
    EXPECT_LT(order.indexOf(loading.data()), order.indexOf(snack));

    // Lets pending paints run so that the grab shows the current stacking.
    QCoreApplication::processEvents();
    const QImage image = window->grab().toImage();
    test::saveScreenshot(image, QStringLiteral(VELANTIS_SCREENSHOT_DIR), QStringLiteral("loading_dialog"));
    const QPoint inSnack(snack->geometry().left() + 6, snack->geometry().center().y());
    // The sample sits 6 pixels inside the snack's left edge; an exact colour match fails if the
    // barrier's shade lies over it.
    EXPECT_EQ(image.pixel(inSnack), qRgb(0xE5, 0x39, 0x35)) << "the snack bar, undimmed";
    EXPECT_TRUE(receivesTapAt(snack, inSnack));
    const QPoint dialogCard = dialog->body()->geometry().center();
    EXPECT_TRUE(receivesTapAt(loading, dialogCard));
    // The point 4 pixels above the card's bottom edge reads dark (grey under 200), which shows the
    // barrier shading it.
    EXPECT_LT(qGray(image.pixel(dialogCard + QPoint(0, dialog->body()->height() / 2 - 4))), 200)
        << "the dialog's card lies under the wait's barrier";

    loading->dismiss();
    QCoreApplication::processEvents();
    // The button's centre is shifted by the body's position into the dialog's coordinates before
    // the tap check.
    EXPECT_TRUE(receivesTapAt(dialog->confirmButton(),
                              dialog->confirmButton()->geometry().center() + dialog->body()->pos()));
    // Rejecting ends the ask task, so the test does not leave a started task behind.
    dialog->reject();
    EXPECT_TRUE(QTest::qWaitFor([&] { return asked.done(); }, test::kWaitMs));
}

TEST_F(LoadingDialogTest, GoesWithItsWindow)
{
    QPointer<LoadingDialog> loading = LoadingDialog::showOver(page, QStringLiteral("Đang tải ảnh..."));
    // Deleting the window deletes the loading dialog with it as its child.
    window.reset();
    EXPECT_TRUE(loading.isNull());
    EXPECT_TRUE(LoadingDialog::showOver(nullptr, QStringLiteral("x")).isNull());
}

} // namespace
} // namespace velantis
