/*
 * Builds a modal card that holds a spinner and a stretching text label side by side. Barrier taps
 * and key presses don't close it. showOver() creates and opens one in a single step and returns it
 * in a guarded pointer.
 */
#include "ui/loading_dialog.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>

#include "core/theme/app_theme.h"
#include "ui/busy_spinner.h"
#include "ui/text_styles.h"

namespace velantis {
namespace {

constexpr int kSpinnerSize = 28;

} // namespace

LoadingDialog::LoadingDialog(QWidget* parent, const QString& text)
    : ModalDialog(parent), text_(new QLabel(text, body()))
{
    setObjectName(QStringLiteral("loadingDialog"));
    setBarrierDismissible(false);
    // The Loading level is what places this card above other dialogs.
    setOverlayLevel(OverlayLayer::Level::Loading);
    text_->setObjectName(QStringLiteral("loadingText"));
    TextStyles::apply(text_, 15, QFont::Medium, QColor::fromRgba(AppTheme::kText));
    auto* spinner = new BusySpinner(kSpinnerSize, QColor::fromRgba(AppTheme::kPrimary), body());
    spinner->setObjectName(QStringLiteral("loadingSpinner"));

    auto* layout = new QHBoxLayout(body());
    layout->setContentsMargins(28, 24, 32, 24);
    layout->setSpacing(20);
    layout->addWidget(spinner, 0, Qt::AlignVCenter);
    // Stretch 1 lets the text take the width the fixed-size spinner leaves.
    layout->addWidget(text_, 1, Qt::AlignVCenter);
}

QPointer<LoadingDialog> LoadingDialog::showOver(QWidget* context, const QString& text)
{
    // Without a context there is no window to cover, so nothing is created.
    if (!context)
        return nullptr;
    auto* dialog = new LoadingDialog(context, text);
    dialog->open();
    return dialog;
}

void LoadingDialog::keyPressEvent(QKeyEvent* event)
{
    // Escape included: only the owner ends the wait.
    event->accept();
}

} // namespace velantis
