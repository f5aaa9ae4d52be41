#pragma once

#include <QString>
#include <QVariantMap>

#include <chrono>

#include "platform/authenticode_verifier.h"
#include "ui/modal_dialog.h"

namespace velantis {

class UpdateDialogState;

// The offer of a newer version: it shows the versions and the release notes, downloads the installer
// on request, verifies it and hands it to the InstallerLauncher, which starts it and ends the program.
// Its fields are copied from the UpdateInfo map. A forced update (forceUpdate) cannot be put off:
// neither a tap outside nor Escape closes it, and "Để sau" is not offered. Otherwise a tap outside
// closes it in any state; a download still running then completes unseen and its file is never
// started. UI thread only.
class UpdateDialog final : public ModalDialog {
    Q_OBJECT
public:
    // What every new dialog downloads and verifies with; tests shorten the wait and use their own CA.
    struct Options {
        std::chrono::milliseconds inactivityTimeout;
        AuthenticodeVerifier::Trust trust;
    };
    static Options productOptions();
    static void setOptions(Options options);
    static Options options();

    static constexpr int kWidth = 420;

    UpdateDialog(QWidget* parent, const QVariantMap& info);

    QString currentVersion;
    QString latestVersion;
    QString releaseNotes;
    QString downloadUrl;
    bool forceUpdate = false;

    UpdateDialogState* state() const { return state_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    UpdateDialogState* state_;
};

} // namespace velantis
