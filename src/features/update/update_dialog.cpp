/*
 * Builds the update offer dialog from an UpdateInfo map and keeps the process-wide options that
 * each new dialog is created with. The constructor copies the map's fields first and only then
 * creates the UpdateDialogState, which builds the content from those fields and runs the download.
 */
#include "features/update/update_dialog.h"

#include <QKeyEvent>

#include "core/app/installer_download.h"
#include "features/update/update_dialog_state.h"

namespace velantis {
namespace {

UpdateDialog::Options& currentOptions()
{
    // Initialised with productOptions on first use; setOptions replaces it for every dialog
    // constructed afterwards, while dialogs already open keep the copy their state took.
    static UpdateDialog::Options options = UpdateDialog::productOptions();
    return options;
}

} // namespace

UpdateDialog::Options UpdateDialog::productOptions()
{
    return {InstallerDownload::kInactivityTimeout, AuthenticodeVerifier::productTrust()};
}

void UpdateDialog::setOptions(Options options)
{
    currentOptions() = std::move(options);
}

UpdateDialog::Options UpdateDialog::options()
{
    return currentOptions();
}

// A missing or null currentVersion becomes "?", so the installed badge then reads "v?".
UpdateDialog::UpdateDialog(QWidget* parent, const QVariantMap& info)
    : ModalDialog(parent), currentVersion(info.value(QStringLiteral("currentVersion")).isNull()
                                              ? QStringLiteral("?")
                                              : info.value(QStringLiteral("currentVersion")).toString()),
      latestVersion(info.value(QStringLiteral("latestVersion")).toString()),
      releaseNotes(info.value(QStringLiteral("releaseNotes")).toString()),
      downloadUrl(info.value(QStringLiteral("downloadUrl")).toString()),
      forceUpdate(info.value(QStringLiteral("forceUpdate")).toBool())
{
    setObjectName(QStringLiteral("updateDialog"));
    setBarrierDismissible(!forceUpdate);
    // Created last because the state reads the fields above as it builds its widgets.
    state_ = new UpdateDialogState(this, options());
}

void UpdateDialog::keyPressEvent(QKeyEvent* event)
{
    // For a forced update Escape is consumed here and never reaches ModalDialog.
    if (forceUpdate && event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    ModalDialog::keyPressEvent(event);
}

} // namespace velantis
