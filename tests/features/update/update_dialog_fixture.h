/*
 * Sets up each update-dialog test. It shows a 1100x800 window, allows loopback HTTP, gives
 * UpdateDialog a 2-second inactivity limit and the kit's trust, and installs a
 * FakeInstallerLauncher that records launches and exits. open() shows a dialog through
 * UpdatePrompts and keeps the newest one in a QPointer. The helpers state(), part(), shows() and
 * clickUpdate() all read that QPointer, so each test calls open() first. serve() routes bytes on
 * the StreamingHttpServer with a chosen chunk size, a pause and an optional length. TearDown
 * removes leftover dialogs, waits for HTTP to go quiet, then puts back the product options.
 */
#pragma once

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include "features/update/fake_installer_launcher.h"
#include "features/update/update_dialog.h"
#include "features/update/update_dialog_state.h"
#include "features/update/update_prompts.h"
#include "platform/http_client.h"
#include "support/code_signing_kit.h"
#include "support/open_dialogs.h"
#include "support/streaming_http_server.h"
#include "support/temp_root.h"
#include "support/wait_bound.h"
#include "ui/app_button.h"

namespace velantis::test {

// A shown window to open the update dialog in, a loopback server for the installer, the throw-away
// signing material as the build's trust, a short inactivity limit and a recording launcher.
class UpdateDialogFixture : public ::testing::Test {
protected:
    using State = UpdateDialogState::DownloadState;
    // Kept short so that a body that stops sending trips the limit soon.
    static constexpr std::chrono::milliseconds kInactivity{2000};

    void SetUp() override
    {
        HttpClient::instance().setAllowLoopbackHttp(true);
        UpdateDialog::setOptions({kInactivity, kit.trust()});
        window.resize(1100, 800);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, test::kWaitMs));
    }
    void TearDown() override
    {
        // Deleting every dialog still open stops any of them from outliving the window or the
        // server.
        for (UpdateDialog* open : openDialogs<UpdateDialog>(window))
            delete open;
        // Downloads that outlived their dialog end before the server does.
        EXPECT_TRUE(
            QTest::qWaitFor([] { return HttpClient::instance().inFlightCount() == 0; }, test::kWaitMs));
        // Product options and the loopback refusal are put back, so later tests in the same
        // process see the real settings.
        UpdateDialog::setOptions(UpdateDialog::productOptions());
        HttpClient::instance().setAllowLoopbackHttp(false);
    }

    static QVariantMap info(const QString& url, const QString& notes = {}, bool forced = false,
                            const QString& version = QStringLiteral("2.1.0"))
    {
        return {{"currentVersion", "2.0.7"},
                {"latestVersion", version},
                {"downloadUrl", url},
                {"releaseNotes", notes},
                {"forceUpdate", forced}};
    }
    UpdateDialog* open(const QVariantMap& offer)
    {
        UpdatePrompts::showUpdateDialog(&window, offer);
        const QList<UpdateDialog*> dialogs = openDialogs<UpdateDialog>(window);
        // last() is the dialog just opened. The result is null if showUpdateDialog opened none,
        // which is why callers ASSERT on it.
        dialog = dialogs.isEmpty() ? nullptr : dialogs.last();
        return dialog;
    }
    // Dereferences dialog without a check, so it must only be called while a dialog is open.
    UpdateDialogState* state() const { return dialog->state(); }
    template <class T = QWidget> T* part(const char* name) const
    {
        return dialog->findChild<T*>(QString::fromLatin1(name));
    }
    bool shows(const char* name) const
    {
        QWidget* widget = part(name);
        // isVisibleTo(dialog) asks whether the widget would be shown within the dialog, so the
        // answer holds even if the dialog itself is hidden.
        return widget && widget->isVisibleTo(dialog);
    }
    QString url(const QString& path) const { return server.origin() + path; }
    // Defaults: a length header, 64 KiB chunks and no pause. For example, serve(p, b, true, 256,
    // 15ms) sends 256-byte chunks 15 ms apart.
    void serve(const QString& path, const QByteArray& bytes, bool withLength = true, qint64 chunk = 64 * 1024,
               std::chrono::milliseconds pause = {})
    {
        StreamingHttpServer::Body body = StreamingHttpServer::fromData(bytes);
        body.sendLength = withLength;
        body.chunkBytes = chunk;
        body.pause = pause;
        server.route(path, body);
    }
    bool waitForState(State wanted, int timeoutMs = kWaitMs)
    {
        // dialog is checked first because the QPointer becomes null when the dialog is deleted,
        // and state() would then dereference null.
        return QTest::qWaitFor([&] { return dialog && state()->downloadState == wanted; }, timeoutMs);
    }
    void clickUpdate() { QTest::mouseClick(part<AppButton>("updateButton"), Qt::LeftButton); }

    // Members are destroyed in reverse order. The window and its dialogs go first, then the
    // server, the launcher and the temporary root.
    const CodeSigningKit& kit = CodeSigningKit::shared();
    TempRoot root;
    // Registers itself as the InstallerLauncher instance on construction and unregisters on
    // destruction, so every launch in a test reaches it.
    FakeInstallerLauncher launcher;
    StreamingHttpServer server;
    QWidget window;
    QPointer<UpdateDialog> dialog;
};

} // namespace velantis::test
