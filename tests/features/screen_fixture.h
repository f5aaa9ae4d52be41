#pragma once

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include "features/auth/error_box.h"
#include "features/fake_account.h"
#include "support/wait_bound.h"
#include "ui/app_button.h"
#include "ui/navigator.h"

namespace velantis::test {

// A shown window holding a page stack whose root is `root`, and helpers that act on the widgets
// by object name as a user would.
class ScreenFixture : public ::testing::Test {
protected:
    void showRoot(QWidget* root)
    {
        navigator = new Navigator(root, &window);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(navigator);
        window.resize(1100, 900);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, test::kWaitMs));
    }

    // Key presses carrying each character; QTest's own only know ASCII.
    static void typeInto(QWidget* target, const QString& text)
    {
        for (const QChar ch : text) {
            if (ch.unicode() < 0x80) {
                QTest::keyClick(target, ch.toLatin1());
                continue;
            }
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(target, &press);
            QApplication::sendEvent(target, &release);
        }
    }

    template <class T = QWidget> T* find(const QString& objectName) const
    {
        // The top page first: pages below may have widgets of the same name.
        T* widget = navigator->top()->findChild<T*>(objectName);
        return widget ? widget : window.findChild<T*>(objectName);
    }

    void type(const QString& input, const QString& text)
    {
        QLineEdit* edit = find<QLineEdit>(input + QStringLiteral("Input"));
        ASSERT_NE(edit, nullptr) << input.toStdString();
        edit->clear();
        typeInto(edit, text);
        ASSERT_EQ(edit->text(), text);
    }

    void click(const QString& button)
    {
        AppButton* target = find<AppButton>(button);
        ASSERT_NE(target, nullptr) << button.toStdString();
        QTest::mouseClick(target, Qt::LeftButton);
    }

    // The message under a field, or "" while none shows.
    QString fieldMessage(const QString& input) const
    {
        QLabel* label = find<QLabel>(input + QStringLiteral("Error"));
        return label && label->isVisibleTo(&window) ? label->text() : QString();
    }

    QString errorBoxText() const
    {
        ErrorBox* box = find<ErrorBox>(QStringLiteral("errorBox"));
        return box && box->isVisibleTo(&window) ? box->message() : QString();
    }

    FakeAccount account; // before the window: it outlives the screens
    QWidget window;
    Navigator* navigator = nullptr;
};

} // namespace velantis::test
