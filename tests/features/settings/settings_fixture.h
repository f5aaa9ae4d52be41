/*
 * Drives a settings screen the way a user would, through widget object names, and builds the
 * window the tests drive. SettingsDriver finds rows, dialogs and fields under window, clicks and
 * types key by key, reads the snack bar, and runs settle after each action so queued events and
 * deferred deletions finish before a check. SettingsFixture resets the shared theme and settings
 * service, seeds the fake with a signed-in user, and open() builds the window. window must be set
 * by open before any driver call, because every lookup searches under it.
 */
#pragma once

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QTest>
#include <QTimeZone>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include "core/account/settings_service.h"
#include "core/theme/app_theme.h"
#include "features/settings/fake_settings_services.h"
#include "features/settings/settings_row.h"
#include "features/settings/settings_screen.h"
#include "features/settings/settings_screen_state.h"
#include "platform/paths.h"
#include "support/temp_root.h"
#include "support/wait_bound.h"
#include "ui/app_button.h"
#include "ui/apply_theme.h"
#include "ui/snack_bar.h"

namespace velantis::test {

// Helpers that act on a window holding a settings screen as a user would, by object name.
class SettingsDriver {
public:
    template <class T = QWidget> T* find(const QString& name) const { return window->findChild<T*>(name); }

    // Dereferences the state without a check, so the screen must still be alive; once a test
    // deletes it, the QPointer reads null.
    SettingsScreenState& state() const { return *screen->state(); }

    // Runs five rounds because one pass can post more work, such as a click that opens a dialog or
    // a finished task that posts its result; the DeferredDelete flush removes deleteLater'd
    // dialogs so dialog() stops finding them.
    static void settle()
    {
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    // Scrolls the row into view and clicks it.
    void clickRow(const QString& name)
    {
        SettingsRow* row = find<SettingsRow>(name);
        // On failure these assertions return from the method, so a missing or hidden row is never
        // clicked; isVisibleTo is relative to window, so it ignores scrolling.
        ASSERT_NE(row, nullptr) << name.toStdString();
        ASSERT_TRUE(row->isVisibleTo(window)) << name.toStdString();
        ensureVisible(row);
        QTest::mouseClick(row, Qt::LeftButton, Qt::NoModifier, row->rect().center());
        settle();
    }

    void ensureVisible(QWidget* widget)
    {
        // Without a scroll area of that name the widget stays where it is, but settle still runs.
        if (auto* scroll = find<QScrollArea>(QStringLiteral("settingsScroll")))
            scroll->ensureWidgetVisible(widget);
        settle();
    }

    // The newest open dialog of that name.
    template <class T = QWidget> T* dialog(const QString& name) const
    {
        // Walks backwards to take the last match and skips hidden ones, so a closing dialog still
        // awaiting deletion isn't returned; nullptr is how tests prove a dialog closed.
        const QList<T*> all = window->findChildren<T*>(name);
        for (qsizetype i = all.size() - 1; i >= 0; --i)
            if (all[i]->isVisible())
                return all[i];
        return nullptr;
    }

    static void typeInto(QWidget* target, const QString& text)
    {
        // Each character goes in as a press and a release carrying it as event text with
        // Key_unknown, so the line edit inserts it as keyboard input instead of receiving a
        // setText.
        for (const QChar ch : text) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(ch));
            // sendEvent delivers synchronously, so the character is in the edit before the next
            // one is sent.
            QApplication::sendEvent(target, &press);
            QApplication::sendEvent(target, &release);
        }
    }

    // Replaces the text of a dialog field (<name>Input) as typed keys.
    void type(QWidget* dialog, const QString& field, const QString& text)
    {
        auto* edit = dialog->findChild<QLineEdit*>(field + QStringLiteral("Input"));
        ASSERT_NE(edit, nullptr) << field.toStdString();
        // Cleared first so the field ends up holding exactly text rather than prefilled text plus
        // it.
        edit->clear();
        typeInto(edit, text);
        // Fails if the field dropped or changed any typed character.
        ASSERT_EQ(edit->text(), text);
    }

    static void press(QWidget* dialog, const QString& button)
    {
        // Only AppButton children are searched, so a plain button of that name isn't found.
        auto* target = dialog->findChild<AppButton*>(button);
        ASSERT_NE(target, nullptr) << button.toStdString();
        QTest::mouseClick(target, Qt::LeftButton);
        settle();
    }

    // Taps the dialog's barrier just inside the window's top-left corner.
    static void tapOutside(QWidget* dialog)
    {
        // The point is in the dialog widget's own coordinates; tests expect such a tap to close
        // the dialog.
        QTest::mouseClick(dialog, Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
        settle();
    }

    QString snackText() const
    {
        SnackBar* bar = SnackBar::current(window);
        // An empty string means no snack bar is current for this window, which tests use to prove
        // nothing was reported.
        return bar ? bar->text() : QString();
    }

    // Owned by the test: TearDown deletes it, and tests that open several windows delete and null
    // it themselves so TearDown doesn't delete it twice.
    QWidget* window = nullptr;
    // A QPointer, so it reads null instead of dangling after a test deletes the screen.
    QPointer<SettingsScreen> screen;
};

// A shown window holding a settings screen served by recording fakes, with the documents folder in
// a temporary directory.
class SettingsFixture : public ::testing::Test, public SettingsDriver {
protected:
    void SetUp() override
    {
        applyTheme(*qApp, AppTheme::lightTheme());
        // The service is a process-wide singleton; resetting it drops any user or settings an
        // earlier test loaded.
        SettingsService::instance().reset();
        // The default user has a password provider and a verified e-mail; tests that need another
        // user replace or reset fake.user before open().
        fake.user = AuthUser{QStringLiteral("user-1"),
                             QStringLiteral("ada@example.org"),
                             QStringLiteral("Ada"),
                             {},
                             true,
                             {QStringLiteral("password")},
                             QDateTime(QDate(2025, 3, 5), QTime(9, 0), QTimeZone::utc())};
    }
    void TearDown() override
    {
        // Deleting null is harmless when no window was opened; deleting the window also deletes
        // the screen it parents.
        delete window;
        qApp->setStyleSheet(QString());
        SettingsService::instance().reset();
    }

    // Call only after setting holds, failures and data on the fake, since the screen issues its
    // requests as it opens.
    void open(QSize size = QSize(1040, 800))
    {
        window = new QWidget;
        auto* layout = new QVBoxLayout(window);
        layout->setContentsMargins(0, 0, 0, 0);
        screen = new SettingsScreen(fake.services(), window);
        layout->addWidget(screen);
        window->resize(size);
        window->show();
        // Checks run only after the window is exposed, so geometry and visibility are real;
        // test::kWaitMs bounds the wait.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window, test::kWaitMs));
        settle();
    }

    // Declared before fake, so it is constructed first and destroyed last.
    TempRoot root;
    FakeSettingsServices fake;
};

} // namespace velantis::test
