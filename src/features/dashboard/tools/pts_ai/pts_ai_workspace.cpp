/*
 * Assembles one tool's page and serves as its state's Host. The state is built first; then the top
 * bar, canvas and sidebar each take a reference to it; then refresh is called. The Host methods
 * send narrow updates to the one widget they concern, such as a progress tick or a stroke tip that
 * redraws only part of the canvas. showState resyncs the top bar and sidebar and repaints the
 * whole canvas. The destructor deletes in a fixed order so nothing reads a state that is already
 * gone.
 */
#include "features/dashboard/tools/pts_ai/pts_ai_workspace.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "core/theme/app_theme.h"
#include "features/dashboard/tools/pts_ai/pts_canvas.h"
#include "features/dashboard/tools/pts_ai/pts_sidebar.h"
#include "features/dashboard/tools/pts_ai/pts_workspace_top_bar.h"
#include "ui/file_dialogs.h"
#include "ui/snack_bar.h"

namespace velantis {

// The state receives *this as its Host while the three widget pointers are still null, so refresh
// is held back until all three exist.
PtsAiWorkspace::PtsAiWorkspace(const PtsTool& chosen, OneClickServices services, std::function<void()> back,
                               QWidget* parent)
    : QWidget(parent), tool(chosen), onBack(std::move(back)),
      state_(new PtsAiWorkspaceState(*this, chosen, std::move(services), this))
{
    setObjectName(QStringLiteral("ptsAiWorkspace"));
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    topBar_ = new PtsWorkspaceTopBar(*state_, this);
    page->addWidget(topBar_);
    auto* body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    canvas_ = new PtsCanvas(*state_, this);
    sidebar_ = new PtsSidebar(*state_, this);
    body->addWidget(canvas_, 1);
    body->addWidget(sidebar_);
    page->addLayout(body, 1);
    state_->refresh();
}

PtsAiWorkspace::~PtsAiWorkspace()
{
    // The widgets go before the state they read, and the state before this host it calls.
    delete topBar_;
    delete canvas_;
    delete sidebar_;
    delete state_;
}

void PtsAiWorkspace::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), QColor(AppTheme::kPageBackground));
}

void PtsAiWorkspace::showState()
{
    topBar_->sync();
    sidebar_->sync();
    canvas_->update();
}

void PtsAiWorkspace::pulseChanged()
{
    canvas_->updatePulse();
}

void PtsAiWorkspace::progressTicked()
{
    canvas_->updateProgressCard();
}

void PtsAiWorkspace::strokeTipMoved()
{
    canvas_->updateStrokeTip();
}

void PtsAiWorkspace::strokeFinished()
{
    sidebar_->sync();
    canvas_->updateLastStroke();
}

void PtsAiWorkspace::dividerMoved(double previousSplit)
{
    canvas_->updateDivider(previousSplit);
}

bool PtsAiWorkspace::canvasSeen() const
{
    return canvas_->isSeen();
}

void PtsAiWorkspace::showSnack(const QString& text)
{
    // A snack is shown only while the page is visible; a result that arrives after the page is
    // hidden shows nothing.
    if (isVisible())
        SnackBar::open(this, text, SnackBar::Kind::Midnight);
}

// The page becomes the dialog's parent, and the filter's name and extensions are passed through
// unchanged.
QCoro::Task<std::optional<QString>> PtsAiWorkspace::chooseFile(QString title, QString filterName,
                                                               QStringList extensions)
{
    return FileDialogs::instance().openFile(
        this, std::move(title), FileDialogs::Filter{std::move(filterName), std::move(extensions)});
}

} // namespace velantis
