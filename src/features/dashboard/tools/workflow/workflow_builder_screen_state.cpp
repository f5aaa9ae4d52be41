/*
 * Runs the workflow builder. build lays out the top bar, palette, canvas, property panel slot and
 * status bar, and initState then follows the shared graph, the run engine and the save, open and
 * delete controllers through their signals. Nearly every signal ends in sync(), which refreshes
 * each part from that state, while edits and keys go through controller_. A looping ticker
 * animates the canvas during runs, and statusLine_ gathers the save, open and run texts. The
 * coroutine dialogs hold a QPointer to the state, so a state destroyed mid-await is noticed.
 */
#include "features/dashboard/tools/workflow/workflow_builder_screen_state.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <chrono>
#include <cmath>

#include "core/theme/app_theme.h"
#include "core/workflow/wf_blueprint.h"
#include "core/workflow/wf_delete_controller.h"
#include "core/workflow/wf_node.h"
#include "core/workflow/wf_open_controller.h"
#include "core/workflow/wf_run_engine.h"
#include "core/workflow/wf_run_options.h"
#include "core/workflow/wf_save_controller.h"
#include "core/workflow/wf_state.h"
#include "features/dashboard/tools/workflow/my_workflows_sheet.h"
#include "features/dashboard/tools/workflow/wf_canvas.h"
#include "features/dashboard/tools/workflow/wf_context_menu.h"
#include "features/dashboard/tools/workflow/wf_guide_dialog.h"
#include "features/dashboard/tools/workflow/wf_name_dialog.h"
#include "features/dashboard/tools/workflow/wf_palette.h"
#include "features/dashboard/tools/workflow/wf_property_panel.h"
#include "features/dashboard/tools/workflow/wf_result_dialog.h"
#include "features/dashboard/tools/workflow/wf_run_sheet.h"
#include "features/dashboard/tools/workflow/wf_status_bar.h"
#include "features/dashboard/tools/workflow/wf_top_bar.h"
#include "features/dashboard/tools/workflow/wf_video_fullscreen.h"
#include "features/dashboard/tools/workflow/workflow_builder_screen.h"
#include "platform/clock.h"
#include "ui/after_frame.h"
#include "ui/modal_dialog.h"
#include "ui/snack_bar.h"

namespace velantis {

namespace {

bool isTextField(const QWidget* widget)
{
    // Walks up from the focused widget, so focus inside a child of a line, text or plain-text
    // editor also counts; a null focus widget gives false.
    for (; widget; widget = widget->parentWidget()) {
        if (qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QTextEdit*>(widget) ||
            qobject_cast<const QPlainTextEdit*>(widget))
            return true;
    }
    return false;
}

} // namespace

WorkflowBuilderScreenState::WorkflowBuilderScreenState(WorkflowBuilderScreen* screen)
    : ScreenState(screen), graph_(WfState::instance()), engine_(WfRunEngine::instance()),
      controller_(graph_, *this, *this)
{
}

WorkflowBuilderScreenState::~WorkflowBuilderScreenState() = default;

WorkflowBuilderScreen* WorkflowBuilderScreenState::screen() const
{
    return static_cast<WorkflowBuilderScreen*>(parent());
}

void WorkflowBuilderScreenState::initState()
{
    // build comes first, because followEngine may start the ticker and the handlers reach canvas_
    // and panel_, all of which build creates.
    build();
    followEngine();
    connect(&graph_, &WfState::changed, this, [this] { sync(); });
    // Lets the canvas painter drop what it holds for a removed node, or all of it when the graph
    // is replaced.
    connect(&graph_, &WfState::nodeRemoved, this,
            [this](const QString& uid) { canvas_->painter().forget(uid); });
    connect(&graph_, &WfState::graphReplaced, this, [this] { canvas_->painter().forgetAll(); });

    auto snack = [this](const QString& text) { showSnack(text); };
    connect(&WfSaveController::instance(), &WfSaveController::snackRequested, this, snack);
    connect(&WfOpenController::instance(), &WfOpenController::snackRequested, this, snack);
    connect(&WfDeleteController::instance(), &WfDeleteController::snackRequested, this, snack);
    connect(&WfSaveController::instance().status(), &PendingStatus::textChanged, this,
            [this](const QString& text) {
                statusLine_.set(WfStatusLine::Source::save, text);
                sync();
            });
    connect(&WfOpenController::instance().status(), &PendingStatus::textChanged, this,
            [this](const QString& text) {
                statusLine_.set(WfStatusLine::Source::open, text);
                sync();
            });
    // Texts set before these connections existed are read once here, and a first sync then shows
    // them.
    statusLine_.set(WfStatusLine::Source::save, WfSaveController::instance().status().text());
    statusLine_.set(WfStatusLine::Source::open, WfOpenController::instance().status().text());
    statusLine_.set(WfStatusLine::Source::run, engine_.statusText());
    sync();
}

void WorkflowBuilderScreenState::followEngine()
{
    connect(&engine_, &WfRunEngine::statusTextChanged, this, [this](const QString& text) {
        statusLine_.set(WfStatusLine::Source::run, text);
        sync();
    });
    connect(&engine_, &WfRunEngine::runningChanged, this, [this] { sync(); });
    connect(&engine_, &WfRunEngine::progressChanged, this, [this] { sync(); });
    connect(&engine_, &WfRunEngine::nodeFlagsChanged, this, [this](const QString& uid) {
        canvas_->repaintNodeFlags(uid);
        panel_->sync();
    });
    connect(&engine_, &WfRunEngine::flowAnimationStarted, this, [this] { startFlow(); });
    connect(&engine_, &WfRunEngine::flowAnimationStopped, this, [this] { stopFlow(); });
    connect(&engine_, &WfRunEngine::resultDialogRequested, this,
            [this](std::shared_ptr<WfNode> node) { showResultDialog(std::move(node)); });
    connect(&engine_, &WfRunEngine::stoppedStepCharged, this, [this] { showStepCharges(); });
    // A visit that starts during a run shows it moving.
    if (engine_.isRunning())
        startFlow();
    // Charges of stopped steps that came back while the tab was not shown, once it is drawn.
    AfterFrame::afterNextFrame(screen(), [this] { showStepCharges(); });
}

void WorkflowBuilderScreenState::build()
{
    QWidget* root = screen();
    root->setAutoFillBackground(true);
    QPalette palette = root->palette();
    palette.setColor(QPalette::Window, QColor::fromRgba(AppTheme::kPageBackground));
    root->setPalette(palette);

    topBar_ = new WfTopBar(*this, root);
    palette_ = new WfPalette(*this, root);
    canvas_ = new WfCanvas(graph_, *this, controller_, root, root);
    panelSlot_ = new QWidget(root);
    panelSlot_->setObjectName(QStringLiteral("wfPanelSlot"));
    // The slot has a fixed width and starts hidden; sync shows it only while the panel has a node.
    panelSlot_->setFixedWidth(WfPropertyPanel::kWidth);
    panelSlot_->hide();
    panel_ = new WfPropertyPanel(*this, panelSlot_);
    auto* slotLayout = new QVBoxLayout(panelSlot_);
    slotLayout->setContentsMargins(0, 0, 0, 0);
    slotLayout->addWidget(panel_);
    statusBar_ = new WfStatusBar(root);

    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(palette_);
    // Only the canvas stretches, taking the width left between the palette and the panel.
    row->addWidget(canvas_, 1);
    row->addWidget(panelSlot_);

    auto* column = new QVBoxLayout(root);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(topBar_);
    column->addLayout(row, 1);
    column->addWidget(statusBar_);

    ticker_ = new QVariantAnimation(this);
    ticker_->setStartValue(0.0);
    // Start, end and duration are the same number, with the duration in milliseconds, so each
    // value is the milliseconds elapsed in the current loop. A loop lasts kPulsePeriodMs × 1000
    // ms, and the loops never end.
    ticker_->setEndValue(double(kPulsePeriodMs) * 1000);
    ticker_->setDuration(kPulsePeriodMs * 1000);
    ticker_->setLoopCount(-1);
    connect(ticker_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        // Ticks that come while the engine is not running leave the canvas as it is.
        if (!isRunning())
            return;
        const double elapsed = value.toDouble();
        flowPhase = std::fmod(elapsed, kFlowPeriodMs) / kFlowPeriodMs;
        // 0.1 to 0.5 and back once per period, easing in and out.
        const double turn = std::fmod(elapsed, kPulsePeriodMs) / kPulsePeriodMs;
        // turn 0 gives 0.3 − 0.2 = 0.1, turn 0.25 gives 0.3, and turn 0.5 gives 0.5.
        canvas_->setPulse(0.3 - 0.2 * std::cos(2 * M_PI * turn));
        canvas_->setSpin(std::fmod(elapsed, kSpinPeriodMs) / kSpinPeriodMs);
        canvas_->update();
    });
}

void WorkflowBuilderScreenState::startFlow()
{
    // The guard means that a start signal while the ticker is running leaves it running as it is.
    if (ticker_->state() != QAbstractAnimation::Running)
        ticker_->start();
}

void WorkflowBuilderScreenState::stopFlow()
{
    ticker_->stop();
    // One repaint after stopping, since no tick will redraw the canvas.
    canvas_->update();
}

bool WorkflowBuilderScreenState::isRunning() const
{
    return engine_.isRunning();
}

bool WorkflowBuilderScreenState::isRunStopping() const
{
    return engine_.isWindingDown();
}

double WorkflowBuilderScreenState::progress() const
{
    return engine_.progress();
}

void WorkflowBuilderScreenState::sync()
{
    // normalizePositions can change the graph, and its changed signal comes back here; the flag
    // makes that nested call return at once. The flag is cleared before the widgets sync, so a
    // sync set off by them runs in full.
    if (syncing_)
        return;
    syncing_ = true;
    controller_.normalizePositions();
    syncing_ = false;
    topBar_->sync();
    palette_->sync();
    statusBar_->showStatus(statusLine_.text(), isRunning(), progress());
    panel_->sync();
    panelSlot_->setVisible(panel_->node() != nullptr);
    canvas_->update();
}

void WorkflowBuilderScreenState::viewChanged()
{
    sync();
}

bool WorkflowBuilderScreenState::refusesEdits() const
{
    // An open replaces the whole graph when its pictures are in: an edit made meanwhile would be lost.
    return WfOpenController::instance().isLoading();
}

void WorkflowBuilderScreenState::sayEditsRefused()
{
    // Reads the open status afresh and raises that source in statusLine_, so the refusal is what
    // the status bar shows.
    statusLine_.set(WfStatusLine::Source::open, WfOpenController::instance().status().text());
    statusLine_.raise(WfStatusLine::Source::open);
    sync();
}

void WorkflowBuilderScreenState::requestFocus()
{
    screen()->setFocus(Qt::OtherFocusReason);
}

bool WorkflowBuilderScreenState::handleKeyEvent(int key, Qt::KeyboardModifiers modifiers, bool autoRepeat)
{
    // Passes the controller the key, and whether the focus is in a text field or inside one.
    return controller_.key(key, modifiers, autoRepeat, isTextField(QApplication::focusWidget()));
}

void WorkflowBuilderScreenState::setSpaceHeld(bool held)
{
    canvas_->setSpaceHeld(held);
}

void WorkflowBuilderScreenState::addNode(const WfBlueprint& blueprint, QPointF canvasPoint)
{
    controller_.addNode(blueprint, canvasPoint);
}

void WorkflowBuilderScreenState::dropBlueprint(const WfBlueprint& blueprint, QPointF copyTopLeft)
{
    controller_.dropBlueprint(blueprint, copyTopLeft);
}

void WorkflowBuilderScreenState::deleteSelected()
{
    controller_.deleteSelected();
}

void WorkflowBuilderScreenState::clearAll()
{
    controller_.clearAll();
}

void WorkflowBuilderScreenState::copyNode()
{
    controller_.copyNode();
}

void WorkflowBuilderScreenState::pasteNode()
{
    controller_.pasteNode();
}

void WorkflowBuilderScreenState::toggleSection(WfCat category)
{
    // Clicking the open category closes it, and clicking another opens that one instead, so at
    // most one is expanded at a time.
    setState([&] {
        if (expandedCat == category)
            expandedCat.reset();
        else
            expandedCat = category;
    });
}

void WorkflowBuilderScreenState::scheduleAutoSave()
{
    // Each call bumps the counter, and a wait acts only if no later call came during its delay.
    // Example: two calls a moment apart get 1 and 2; the first wait finds 2 and does nothing, and
    // only the second sets the flag.
    const quint64 generation = ++autoSaveGeneration_;
    // The QPointer lets a wait outlive the state without touching it once it is destroyed; the
    // flag itself is set on the shared WfState.
    auto wait = [](QPointer<WorkflowBuilderScreenState> self, quint64 mine) -> QCoro::Task<void> {
        co_await Clock::instance().delay(std::chrono::milliseconds(kUnsavedDelayMs));
        if (self && self->autoSaveGeneration_ == mine)
            WfState::instance().setHasUnsavedChanges(true);
    };
    wait(this, generation);
}

void WorkflowBuilderScreenState::showStepCharges()
{
    QStringList told;
    // Charges are taken for the signed-in user and joined one per line.
    for (const WfStepCharge& charge : engine_.takeStepCharges(engine_.signedInUser()))
        told.append(charge.text());
    // One bar, so that none of them is replaced unread.
    if (!told.isEmpty())
        showSnack(told.join(QLatin1Char('\n')));
}

void WorkflowBuilderScreenState::showSnack(const QString& text)
{
    SnackBar::Options options;
    options.kind = SnackBar::Kind::Charcoal;
    options.duration = std::chrono::milliseconds(kSnackMs);
    // The status says how a run ended: a message never hides it.
    options.clearOf = statusBar_;
    SnackBar::open(screen(), text, std::move(options));
}

void WorkflowBuilderScreenState::showRunOptions()
{
    // When a new run is refused, the engine states the refusal and no sheet opens.
    if (engine_.refusesNewRun()) {
        engine_.sayNewRunRefused();
        // The same refusal again is news too.
        statusLine_.raise(WfStatusLine::Source::run);
        sync();
        return;
    }
    const std::optional<WfRunOptions> sheet = WfRunOptions::forGraph(graph_, isRunning(), selectedUid);
    // forGraph can return no options; then nothing opens.
    if (!sheet)
        return;
    auto* dialog = new WfRunSheet(screen(), *sheet);
    // The selection is captured when the sheet opens, so the chosen action starts from it even if
    // the selection changes before the choice is made.
    const std::optional<QString> selected = selectedUid;
    connect(dialog, &WfRunSheet::chosen, this,
            [selected](WfRunOptions::Action action) { WfRunOptions::start(action, selected); });
    dialog->open();
}

void WorkflowBuilderScreenState::showContextMenu(QPointF globalPoint, QPointF canvasPoint)
{
    showCanvasContextMenu(globalPoint, canvasPoint);
}

void WorkflowBuilderScreenState::showCanvasContextMenu(QPointF globalPoint, QPointF canvasPoint)
{
    // A right click over a node opens no canvas menu.
    if (controller_.isOverNode(canvasPoint))
        return;
    // Run is offered only when the graph has persisted nodes and no run is going.
    const bool runEnabled = !graph_.persistNodes().isEmpty() && !isRunning();
    auto* menu = new WfContextMenu(screen(), globalPoint.toPoint(), runEnabled);
    connect(menu, &WfContextMenu::chosen, this, [this, canvasPoint](const QString& value) {
        // The chosen value is either "run" or a blueprint id; an id that byId does not find adds
        // nothing.
        if (value == QLatin1String("run")) {
            showRunOptions();
            return;
        }
        if (const WfBlueprint* blueprint = WfBlueprint::byId(value))
            addNode(*blueprint, canvasPoint);
    });
    menu->open();
}

void WorkflowBuilderScreenState::showResultDialog(std::shared_ptr<WfNode> node)
{
    // A null node opens nothing.
    if (!node)
        return;
    (new WfResultDialog(screen(), std::move(node)))->open();
}

QCoro::Task<void> WorkflowBuilderScreenState::showVideoFullscreen(QByteArray bytes)
{
    // The state can be destroyed while the video is showing; the snack is shown only if it still
    // exists.
    const QPointer<WorkflowBuilderScreenState> self(this);
    const WfVideoOutcome outcome =
        co_await showWfVideoFullscreen(QPointer<QWidget>(screen()), std::move(bytes));
    if (self && outcome == WfVideoOutcome::Unplayable)
        showSnack(QStringLiteral("Không phát được video"));
}

QCoro::Task<void> WorkflowBuilderScreenState::saveWorkflow()
{
    // An open that ends while the dialog is up leaves another graph than the one the user asked for.
    const quint64 askedFor = graph_.epoch();
    // An empty outer or inner optional ends the task without saving.
    const std::optional<std::optional<QString>> name =
        co_await whileShown(WfNameDialog::ask(screen(), graph_.currentWorkflowName()));
    if (!name || !name->has_value())
        co_return;
    // The epoch read before the dialog is passed with the name, tying the save to the graph that
    // was current when the dialog opened.
    co_await WfSaveController::instance().saveWorkflow(**name, askedFor);
}

QCoro::Task<void> WorkflowBuilderScreenState::showMyWorkflows()
{
    // listing_ blocks a second request while a list is loading; it is cleared once the list comes
    // back, empty or not.
    if (listing_)
        co_return;
    listing_ = true;
    const QPointer<WorkflowBuilderScreenState> self(this);
    std::optional<QList<SavedWorkflow>> workflows = co_await WfOpenController::instance().listWorkflows();
    // If the state went during the load, the task ends without touching its fields.
    if (!self)
        co_return;
    listing_ = false;
    // No list means no sheet.
    if (!workflows)
        co_return;
    auto* sheet = new MyWorkflowsSheet(screen(), std::move(*workflows));
    sheet->open();
}

void WorkflowBuilderScreenState::showGuide()
{
    (new WfGuideDialog(screen()))->open();
}

} // namespace velantis
