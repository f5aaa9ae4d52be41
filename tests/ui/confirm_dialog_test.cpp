#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <optional>

#include "ui/app_button.h"
#include "ui/confirm_dialog.h"

namespace velantis {
namespace {

QCoro::Task<void> askInto(QWidget* parent, std::optional<bool>* answer)
{
    const ConfirmDialog::Texts texts{QStringLiteral("Thoát ứng dụng?"), QStringLiteral("Bạn có muốn thoát?"),
                                     QStringLiteral("Ở lại"), QStringLiteral("Thoát")};
    *answer = co_await ConfirmDialog::ask(parent, texts, QStringLiteral("testDialog"));
}

QList<ConfirmDialog*> openDialogs()
{
    QList<ConfirmDialog*> dialogs;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<ConfirmDialog*>(widget); dialog && dialog->isVisible())
            dialogs.append(dialog);
    }
    return dialogs;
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
        for (ConfirmDialog* dialog : openDialogs())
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
    const Case cases[] = {
        {"confirm", [](ConfirmDialog* d) { QTest::mouseClick(d->confirmButton(), Qt::LeftButton); }, true},
        {"cancel", [](ConfirmDialog* d) { QTest::mouseClick(d->cancelButton(), Qt::LeftButton); }, false},
        {"escape", [](ConfirmDialog* d) { QTest::keyClick(d, Qt::Key_Escape); }, false},
        {"closed", [](ConfirmDialog* d) { d->close(); }, false},
    };
    for (const Case& c : cases) {
        std::optional<bool> answer;
        askInto(&window, &answer);
        const QList<ConfirmDialog*> dialogs = openDialogs();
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
        EXPECT_TRUE(openDialogs().isEmpty()) << c.how;
    }
}

TEST_F(ConfirmDialogTest, StackedDialogsAnswerOnTheirOwn)
{
    std::optional<bool> first;
    std::optional<bool> second;
    askInto(&window, &first);
    askInto(&window, &second);
    QList<ConfirmDialog*> dialogs = openDialogs();
    ASSERT_EQ(dialogs.size(), 2);
    QTest::mouseClick(dialogs[1]->confirmButton(), Qt::LeftButton);
    EXPECT_EQ(first.has_value() + second.has_value(), 1);
    dialogs = openDialogs();
    ASSERT_EQ(dialogs.size(), 1);
    QTest::mouseClick(dialogs[0]->cancelButton(), Qt::LeftButton);
    ASSERT_TRUE(first.has_value() && second.has_value());
    EXPECT_NE(*first, *second);
}

} // namespace
} // namespace velantis
