// Whole runs through node execution, with no screen attached: results, flags and charges happen on
// their own, a run belongs to the user who started it, and no second run starts beside it.
#include <QObject>
#include <QSignalSpy>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "core/workflow/wf_node_executor.h"
#include "core/workflow/wf_run_engine.h"
#include "core/workflow/wf_run_options.h"
#include "core/workflow/wf_state.h"
#include "fake_wf_services.h"
#include "support/run_task.h"
#include "support/test_images.h"
#include "support/virtual_clock.h"

namespace velantis {
namespace {

using test::FakeWfServices;
using test::runTask;
using NodePtr = std::shared_ptr<WfNode>;

const QByteArray kClothing = test::solidPng({4, 6}, Qt::red);

class WfNodeExecutionRunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        executor.install(engine);
        QObject::connect(&engine, &WfRunEngine::statusTextChanged, &context,
                         [this](const QString& text) { statuses.append(text); });
    }

    NodePtr add(const char* type, const QString& uid, std::optional<QByteArray> bytes = std::nullopt)
    {
        auto node =
            std::make_shared<WfNode>(uid, *WfBlueprint::byId(QString::fromLatin1(type)), QPointF(0, 0));
        node->outputBytes = std::move(bytes);
        graph.addNode(node);
        return node;
    }

    void wire(const QString& from, const QString& to) { graph.addConnection({from, to}); }

    // A table row starts with owner-1 signed in, an empty graph, nothing called or failing, no status
    // yet, a try-on priced 5 and the charge answering `charge`.
    void startCase(ChargeOutcome charge)
    {
        fake.setSignedInUid(QStringLiteral("owner-1"));
        graph.clearAll();
        fake.calls.clear();
        fake.failures.clear();
        statuses.clear();
        fake.prices = {{QStringLiteral("tryon"), 5}};
        fake.chargeAnswer = charge;
    }

    // upload_clothing, select_model and select_background → tryon → output_image.
    void addTryonGraph()
    {
        add("upload_clothing", QStringLiteral("clothing"), kClothing);
        add("select_model", QStringLiteral("model"));
        add("select_background", QStringLiteral("scene"));
        add("tryon", QStringLiteral("tryon"));
        add("output_image", QStringLiteral("out"));
        for (const char* source : {"clothing", "model", "scene"})
            wire(QString::fromLatin1(source), QStringLiteral("tryon"));
        wire(QStringLiteral("tryon"), QStringLiteral("out"));
    }

    test::VirtualClock clock;
    test::ScopedClock scopedClock{clock};
    WfState& graph = WfState::instance();
    WfRunEngine& engine = WfRunEngine::instance();
    FakeWfServices fake;
    WfNodeExecutor executor{graph, fake};
    QStringList statuses;
    QObject context;
};

TEST_F(WfNodeExecutionRunTest, WithNoScreenTheRunStoresResultsSetsFlagsAndChargesItsOwnerOnce)
{
    fake.prices = {{QStringLiteral("tryon"), 5}};
    addTryonGraph();
    bool runningMidway = false;
    bool sheetOffered = true;
    bool secondRunStarted = true;
    fake.onCall = [&](const QString& op) {
        if (op != QStringLiteral("generateTryonImage"))
            return;
        // A screen that comes up now sees the run and cannot start another.
        runningMidway = engine.isRunning();
        sheetOffered = WfRunOptions::forGraph(graph, engine.isRunning(), std::nullopt).has_value();
        secondRunStarted = !engine.runWorkflow(false).isReady();
    };
    QSignalSpy dialogs(&engine, &WfRunEngine::resultDialogRequested);

    runTask(engine.runWorkflow(false));

    EXPECT_TRUE(runningMidway);
    EXPECT_FALSE(sheetOffered);
    EXPECT_FALSE(secondRunStarted);
    EXPECT_EQ(fake.callsOf(QStringLiteral("generateTryonImage")).size(), 1);
    for (const NodePtr& node : graph.persistNodes()) {
        EXPECT_TRUE(node->done) << node->uid.toStdString();
        EXPECT_FALSE(node->running || node->error) << node->uid.toStdString();
    }
    EXPECT_EQ(graph.node(QStringLiteral("tryon"))->outputBytes, fake.image);
    EXPECT_EQ(graph.node(QStringLiteral("out"))->outputBytes, fake.image);
    QStringList kinds;
    for (const auto& save : fake.callsOf(QStringLiteral("saveImage")))
        kinds.append(save.args.value(QStringLiteral("kind")).toString());
    EXPECT_EQ(kinds, (QStringList{QStringLiteral("wf-tryon"), QStringLiteral("wf-output")}));
    const auto charges = fake.callsOf(QStringLiteral("chargeNode"));
    ASSERT_EQ(charges.size(), 1);
    EXPECT_EQ(charges[0].args.value(QStringLiteral("uid")), QStringLiteral("owner-1"));
    EXPECT_EQ(engine.runOwner(), QStringLiteral("owner-1"));
    ASSERT_EQ(dialogs.count(), 1);
    EXPECT_EQ(dialogs.at(0).at(0).value<std::shared_ptr<WfNode>>(), graph.node(QStringLiteral("out")));
    EXPECT_EQ(statuses.mid(statuses.size() - 2),
              (QStringList{QStringLiteral("Workflow hoàn tất!"), QString()}));
}

// A charge whose outcome could not be learnt keeps the node's result; the run's status says so
// where it would say the run is done.
TEST_F(WfNodeExecutionRunTest, AnUnconfirmedChargeKeepsTheResultAndTheRunSaysSo)
{
    fake.setSignedInUid(QStringLiteral("owner-1"));
    fake.prices = {{QStringLiteral("tryon"), 5}};
    fake.chargeAnswer = ChargeOutcome::NotConfirmed;
    addTryonGraph();

    runTask(engine.runWorkflow(false));

    EXPECT_EQ(fake.callsOf(QStringLiteral("chargeNode")).size(), 1);
    EXPECT_EQ(graph.node(QStringLiteral("out"))->outputBytes, fake.image);
    EXPECT_FALSE(statuses.contains(QStringLiteral("Workflow hoàn tất!")));
    EXPECT_EQ(
        statuses.mid(statuses.size() - 2),
        (QStringList{QStringLiteral(
                         "Chưa xác nhận được giao dịch do mất kết nối. Số dư sẽ được cập nhật khi có mạng."),
                     QString()}));
}

TEST_F(WfNodeExecutionRunTest, WhenItsUserLeavesTheRunStopsWithoutRetryOrCharge)
{
    for (const QString& next : {QString(), QStringLiteral("someone-else")}) {
        SCOPED_TRACE(next.toStdString());
        graph.clearAll();
        fake.calls.clear();
        statuses.clear();
        fake.setSignedInUid(QStringLiteral("owner-1"));
        fake.prices = {{QStringLiteral("tryon"), 5}, {QStringLiteral("remove_bg"), 3}};
        addTryonGraph();
        // A sibling of the tryon whose first attempt fails, so that it is waiting for its retry.
        add("remove_bg", QStringLiteral("cutout"));
        wire(QStringLiteral("clothing"), QStringLiteral("cutout"));
        fake.failures[QStringLiteral("removeBackground")] = {
            std::make_exception_ptr(AppException(QStringLiteral("Zarvo error 502")))};
        fake.onCall = [&](const QString& op) {
            if (op == QStringLiteral("generateTryonImage"))
                fake.setSignedInUid(next);
        };
        // The graph is the leaving user's: it is gone from the canvas once they leave.
        const NodePtr tryon = graph.node(QStringLiteral("tryon"));
        const NodePtr cutout = graph.node(QStringLiteral("cutout"));
        const NodePtr out = graph.node(QStringLiteral("out"));

        runTask(engine.runWorkflow(false));

        EXPECT_EQ(fake.callsOf(QStringLiteral("removeBackground")).size(), 1);
        EXPECT_EQ(fake.callsOf(QStringLiteral("generateTryonImage")).size(), 1);
        EXPECT_TRUE(fake.callsOf(QStringLiteral("chargeNode")).isEmpty());
        EXPECT_TRUE(fake.callsOf(QStringLiteral("saveImage")).isEmpty());
        EXPECT_TRUE(graph.persistNodes().isEmpty());
        EXPECT_FALSE(tryon->outputBytes.has_value());
        EXPECT_TRUE(tryon->error);
        EXPECT_TRUE(cutout->error);
        EXPECT_FALSE(out->done || out->running || out->outputBytes.has_value());
        EXPECT_FALSE(engine.isRunning());
        EXPECT_EQ(statuses.mid(statuses.size() - 2), (QStringList{WfRunEngine::ownerLeftText(), QString()}));
    }
}

// The work of a step whose run was stopped (its graph changed, or its user left and came back), or whose
// node was deleted while the run goes on, is paid for when it comes back, and its picture is in the
// gallery: the charge is kept for its account and told once, with where the picture went, but only a
// charge that was taken or may have been, and never one of a step the canvas still shows; a step whose
// user is gone charges no one and saves nothing. A change of the graph says so in the status while
// the step runs.
TEST_F(WfNodeExecutionRunTest, AChargeForAStepOfAStoppedRunIsKeptForItsAccountAndTold)
{
    using Cause = WfStepCharge::Cause;
    struct Case {
        const char* label;
        std::function<void(WfState&, FakeWfServices&)> duringWork;
        ChargeOutcome charge = ChargeOutcome::Paid;
        bool workFails = false;
        bool stoppedWithPaidStep = true;
        int charges = 1;
        // What its user is told, or "".
        QString told;
        Cause cause = Cause::runStopped;
    };
    const QString paidStopped =
        QStringLiteral("Đã trừ 5 xu cho AI Try-On (đã chạy trước khi dừng). Ảnh đã lưu vào Ảnh Xử Lý.");
    const QString notConfirmed =
        QStringLiteral("Chưa xác nhận được khoản trừ xu cho AI Try-On do mất kết nối. "
                       "Số dư sẽ được cập nhật khi có mạng. Ảnh đã lưu vào Ảnh Xử Lý.");
    const QString paidDeleted =
        QStringLiteral("Đã trừ 5 xu cho AI Try-On (đã chạy trước khi bị xóa). Ảnh đã lưu vào Ảnh Xử Lý.");
    const auto clear = [](WfState& g, FakeWfServices&) { g.clearAll(); };
    const auto goesOn = [](WfState&, FakeWfServices&) {};
    const auto deleted = [](WfState& g, FakeWfServices&) { g.removeNode(QStringLiteral("tryon")); };
    const Case cases[] = {
        {"cleared", clear, ChargeOutcome::Paid, false, true, 1, paidStopped},
        {"another workflow opened",
         [](WfState& g, FakeWfServices&) {
             g.replaceGraph({}, {}, QStringLiteral("w2"), QStringLiteral("Khác"));
         },
         ChargeOutcome::Paid, false, true, 1, paidStopped},
        {"cleared, the charge not confirmed", clear, ChargeOutcome::NotConfirmed, false, true, 1,
         notConfirmed},
        {"cleared, the charge refused", clear, ChargeOutcome::Refused, false, true, 1, QString()},
        {"cleared, the work fails", clear, ChargeOutcome::Paid, true, true, 0, QString()},
        {"the run goes on", goesOn, ChargeOutcome::Paid, false, false, 1, QString()},
        {"the run goes on, the charge not confirmed", goesOn, ChargeOutcome::NotConfirmed, false, false, 1,
         QString()},
        {"its node deleted, the run goes on", deleted, ChargeOutcome::Paid, false, false, 1, paidDeleted,
         Cause::nodeRemoved},
        {"its node deleted, the charge not confirmed", deleted, ChargeOutcome::NotConfirmed, false, false, 1,
         notConfirmed, Cause::nodeRemoved},
        {"its user signs out", [](WfState&, FakeWfServices& f) { f.setSignedInUid(QString()); },
         ChargeOutcome::Paid, false, false, 0, QString()},
        {"its user signs out and in again",
         [](WfState&, FakeWfServices& f) {
             f.setSignedInUid(QString());
             f.setSignedInUid(QStringLiteral("owner-1"));
         },
         ChargeOutcome::Paid, false, false, 1, paidStopped},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        startCase(c.charge);
        if (c.workFails)
            fake.failures[QStringLiteral("generateTryonImage")] = {
                std::make_exception_ptr(AppException(QStringLiteral("Zarvo error 502")))};
        addTryonGraph();
        fake.onCall = [&](const QString& op) {
            if (op == QStringLiteral("generateTryonImage"))
                c.duringWork(graph, fake);
        };
        QSignalSpy told(&engine, &WfRunEngine::stoppedStepCharged);

        runTask(engine.runWorkflow(false));
        fake.onCall = {};

        EXPECT_EQ(fake.callsOf(QStringLiteral("generateTryonImage")).size(), 1) << "never retried";
        EXPECT_EQ(fake.callsOf(QStringLiteral("chargeNode")).size(), c.charges);
        // The picture is in the gallery once whenever its work was done for an account still signed in.
        int triedOn = 0;
        for (const auto& save : fake.callsOf(QStringLiteral("saveImage")))
            triedOn += save.args.value(QStringLiteral("kind")) == QStringLiteral("wf-tryon") ? 1 : 0;
        EXPECT_EQ(triedOn, !c.workFails && c.charges == 1 ? 1 : 0);
        ASSERT_EQ(told.count(), c.told.isEmpty() ? 0 : 1);
        if (!c.told.isEmpty()) {
            const auto charge = told.at(0).at(0).value<WfStepCharge>();
            EXPECT_EQ(charge,
                      (WfStepCharge{QStringLiteral("AI Try-On"), 5, c.charge, QStringLiteral("owner-1"),
                                    c.cause, WfStepCharge::Library::gallery, true}));
            EXPECT_EQ(charge.text(), c.told);
        }
        // Told once: an unconfirmed charge told on its own is not in the status too.
        EXPECT_EQ(statuses.join(QLatin1Char('\n')).contains(notConfirmedText()),
                  c.charge == ChargeOutcome::NotConfirmed && c.told.isEmpty() && c.charges == 1);
        EXPECT_EQ(
            statuses.contains(QStringLiteral(
                "Đã dừng: workflow đã thay đổi. Bước đang chạy (AI Try-On) nếu hoàn tất sẽ được tính xu.")),
            c.stoppedWithPaidStep);
        // Kept for the account it charged, and handed out once.
        EXPECT_TRUE(engine.takeStepCharges(QStringLiteral("someone-else")).isEmpty());
        EXPECT_EQ(engine.takeStepCharges(QStringLiteral("owner-1")).size(), c.told.isEmpty() ? 0 : 1);
        EXPECT_TRUE(engine.takeStepCharges(QStringLiteral("owner-1")).isEmpty());
    }
}

// A step whose run is stopped while it reads the balance or the lock starts no remote work and is
// charged nothing; the stop names no step that may still be charged. The step needs nothing from the
// graph the stop takes away, so only the stop can hold its work back.
TEST_F(WfNodeExecutionRunTest, AStepOfARunStoppedBeforeItsWorkStartsNothingAndIsNotCharged)
{
    struct Case {
        const char* label;
        QString during;
        std::function<void(WfState&, FakeWfServices&)> stop;
    };
    const Case cases[] = {
        {"cleared during its balance read", QStringLiteral("credits"),
         [](WfState& g, FakeWfServices&) { g.clearAll(); }},
        {"another workflow opened during its lock read", QStringLiteral("isLocked"),
         [](WfState& g, FakeWfServices&) {
             g.replaceGraph({}, {}, QStringLiteral("w2"), QStringLiteral("Khác"));
         }},
        {"its user signs out and in again during its lock read", QStringLiteral("isLocked"),
         [](WfState&, FakeWfServices& f) {
             f.setSignedInUid(QString());
             f.setSignedInUid(QStringLiteral("owner-1"));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        startCase(ChargeOutcome::Paid);
        fake.prices = {{QStringLiteral("gen_image"), 5}};
        // Its prompt is its own: it would find all it needs with its graph gone.
        const NodePtr image = add("gen_image", QStringLiteral("image"));
        image->config.insert(QStringLiteral("promptExtra"), QStringLiteral("Áo đỏ trên nền biển"));
        fake.onCall = [&](const QString& op) {
            if (op == c.during)
                c.stop(graph, fake);
        };
        QSignalSpy told(&engine, &WfRunEngine::stoppedStepCharged);

        runTask(engine.runWorkflow(false));
        fake.onCall = {};

        EXPECT_EQ(fake.callsOf(c.during).size(), 1) << "stopped during its first attempt, never retried";
        EXPECT_TRUE(fake.callsOf(QStringLiteral("generateImage")).isEmpty());
        for (const char* op : {"chargeNode", "saveImage"})
            EXPECT_TRUE(fake.callsOf(QString::fromLatin1(op)).isEmpty()) << op;
        EXPECT_FALSE(image->outputBytes.has_value());
        EXPECT_EQ(told.count(), 0);
        EXPECT_FALSE(statuses.join(QLatin1Char('|')).contains(QStringLiteral("Bước đang chạy")));
        EXPECT_FALSE(engine.isRunning());
        EXPECT_FALSE(engine.isWindingDown());
    }
}

// A run that ends aborted keeps its error, or the words of its stop, and an unconfirmed charge of one of
// its steps that the canvas showed end is told on a line beneath them.
TEST_F(WfNodeExecutionRunTest, AnAbortedRunTellsAnUnconfirmedChargeBeneathItsLastWords)
{
    const QString notConfirmed =
        QStringLiteral("Chưa xác nhận được giao dịch do mất kết nối. Số dư sẽ được cập nhật khi có mạng.");
    struct Case {
        const char* label;
        bool laterStepFailsTwice;
        bool clearDuringLaterStep;
        QString lastWords;
    };
    const Case cases[] = {
        {"a later step fails twice", true, false,
         QStringLiteral("Lỗi tại Xóa Nền AI: Máy chủ AI đang bận - vui lòng thử lại sau")},
        {"Xóa tất cả during a later step", false, true, WfRunEngine::graphChangedText()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        startCase(ChargeOutcome::NotConfirmed);
        addTryonGraph();
        // Below the try-on: it begins once the try-on has ended, charged.
        add("remove_bg", QStringLiteral("cutout"));
        wire(QStringLiteral("tryon"), QStringLiteral("cutout"));
        if (c.laterStepFailsTwice) {
            const auto busy = std::make_exception_ptr(AppException(QStringLiteral("Zarvo error 502")));
            fake.failures[QStringLiteral("removeBackground")] = {busy, busy};
        }
        fake.onCall = [&](const QString& op) {
            if (op == QStringLiteral("removeBackground") && c.clearDuringLaterStep)
                graph.clearAll();
        };

        runTask(engine.runWorkflow(false));
        fake.onCall = {};

        EXPECT_EQ(fake.callsOf(QStringLiteral("chargeNode")).size(), 1);
        ASSERT_GE(statuses.size(), 2);
        EXPECT_EQ(statuses.mid(statuses.size() - 2),
                  (QStringList{c.lastWords + QLatin1Char('\n') + notConfirmed, QString()}));
        EXPECT_FALSE(engine.isRunning());
    }
}

// The graph, its saved workflow's id and name and its unsaved flag belong to the user who made them:
// another user, or nobody, never sees them. The same user announced again keeps them.
TEST_F(WfNodeExecutionRunTest, ASignOutOrAnotherUserEmptiesTheCanvasAndForgetsTheSavedWorkflow)
{
    struct Case {
        const char* label;
        QStringList users;
        bool kept;
    };
    for (const Case& c : {Case{"sign out, then another user", {QString(), QStringLiteral("other-2")}, false},
                          Case{"another user at once", {QStringLiteral("other-2")}, false},
                          Case{"the same user again", {QStringLiteral("owner-1")}, true}}) {
        SCOPED_TRACE(c.label);
        fake.setSignedInUid(QStringLiteral("owner-1"));
        graph.clearAll();
        addTryonGraph();
        graph.setCurrentWorkflow(QStringLiteral("w1"), QStringLiteral("Bộ của tôi"));
        graph.setHasUnsavedChanges(true);

        for (const QString& user : c.users)
            fake.setSignedInUid(user);

        EXPECT_EQ(graph.persistNodes().size(), c.kept ? 5 : 0);
        EXPECT_EQ(graph.persistConns().isEmpty(), !c.kept);
        EXPECT_EQ(graph.currentWorkflowId(), c.kept ? std::optional(QStringLiteral("w1")) : std::nullopt);
        EXPECT_EQ(graph.currentWorkflowName(),
                  c.kept ? QStringLiteral("Bộ của tôi") : WfState::defaultWorkflowName());
        EXPECT_EQ(graph.hasUnsavedChanges(), c.kept);
    }
}

// Every attempt of a paid node would otherwise start a remote generation, paid for by the operator and
// thrown away once the lock was read after it.
TEST_F(WfNodeExecutionRunTest, ALockedAccountsPaidNodeFailsOnItsLockWithoutAnyGeneration)
{
    fake.prices = {{QStringLiteral("tryon"), 5}};
    fake.locked = true;
    addTryonGraph();

    runTask(engine.runWorkflow(false));

    EXPECT_TRUE(fake.callsOf(QStringLiteral("generateTryonImage")).isEmpty());
    EXPECT_EQ(fake.callsOf(QStringLiteral("isLocked")).size(), 2) << "the first attempt and its retry";
    for (const char* op : {"chargeNode", "saveImage"})
        EXPECT_TRUE(fake.callsOf(QString::fromLatin1(op)).isEmpty()) << op;
    const NodePtr tryon = graph.node(QStringLiteral("tryon"));
    EXPECT_TRUE(tryon->error);
    EXPECT_FALSE(tryon->outputBytes.has_value());
    EXPECT_FALSE(graph.node(QStringLiteral("out"))->done);
    EXPECT_EQ(statuses.mid(statuses.size() - 2),
              (QStringList{QStringLiteral("Lỗi tại AI Try-On: Tài khoản đã bị khóa"), QString()}));
}

} // namespace
} // namespace velantis
