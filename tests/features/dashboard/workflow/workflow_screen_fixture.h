#pragma once

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <utility>

#include "core/theme/app_theme.h"
#include "core/workflow/wf_node.h"
#include "core/workflow/wf_run_engine.h"
#include "core/workflow/wf_state.h"
#include "features/dashboard/tools/workflow/wf_canvas.h"
#include "features/dashboard/tools/workflow/workflow_builder_screen.h"
#include "features/dashboard/tools/workflow/workflow_builder_screen_state.h"
#include "platform/paths.h"
#include "support/virtual_clock.h"
#include "support/wait_bound.h"
#include "ui/apply_theme.h"
#include "ui/async_result.h"

namespace velantis::test {

// A shown window of `size` holding a workflow screen over the process-wide graph, on a virtual clock,
// with helpers that press and move the mouse as a user would (with the buttons held).
class WorkflowScreenFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        applyTheme(*qApp, AppTheme::lightTheme());
        Paths::setOverride(Paths::Kind::Assets, QStringLiteral(VELANTIS_SOURCE_DIR "/data/assets"));
    }

    void TearDown() override
    {
        releaseRuns();
        delete screen;
        flush();
        qApp->setStyleSheet(QString());
    }

    // Runs what is posted, the deletions of closed dialogs included.
    static void flush()
    {
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void showScreen(QSize size = {1280, 720})
    {
        screen = new WorkflowBuilderScreen;
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(screen);
        window.resize(size);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, test::kWaitMs));
        QApplication::processEvents();
    }

    WorkflowBuilderScreenState& state() const { return *screen->state(); }
    WfState& graph() const { return WfState::instance(); }
    WfCanvas* canvas() const { return state().canvas(); }

    std::shared_ptr<WfNode> add(const char* type, QPointF at, const QString& uid = {})
    {
        const WfBlueprint& blueprint = *WfBlueprint::byId(QString::fromLatin1(type));
        auto node =
            uid.isEmpty() ? WfNode::create(blueprint, at) : std::make_shared<WfNode>(uid, blueprint, at);
        graph().addNode(node);
        return node;
    }

    static void mouse(QWidget* target, QEvent::Type type, QPointF local, Qt::MouseButton button,
                      Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QMouseEvent event(type, local, target->mapToGlobal(local), button, buttons, modifiers);
        QApplication::sendEvent(target, &event);
    }

    static QCoro::Task<void> waitForGate(AsyncResult<bool> gate, std::shared_ptr<WfNode> node)
    {
        co_await gate;
        node->outputBytes = QByteArray("done");
    }

    // Runs nodes that each wait on a gate of their own, so a run stays under way until the test ends.
    void holdRuns()
    {
        WfRunEngine::instance().setExecutor([list = gates](std::shared_ptr<WfNode> node) {
            list->append(AsyncResult<bool>());
            return waitForGate(list->last(), std::move(node));
        });
    }

    // Opens every gate, also those of nodes that a released one lets start (they join the list while
    // it is walked), until none is left waiting: a run left suspended would outlive the test.
    void releaseRuns()
    {
        while (!gates->isEmpty()) {
            const QList<AsyncResult<bool>> held = std::exchange(*gates, {});
            for (const AsyncResult<bool>& gate : held)
                gate.resolve(true);
            flush();
        }
    }

    VirtualClock clock;
    ScopedClock installed{clock};
    std::shared_ptr<QList<AsyncResult<bool>>> gates = std::make_shared<QList<AsyncResult<bool>>>();
    QWidget window;
    WorkflowBuilderScreen* screen = nullptr;
};

} // namespace velantis::test
