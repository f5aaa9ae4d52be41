// Every balance change the user starts, through the classes that start it, when the back end answers
// its commit with a server error: a banner charge, a workflow node's charge (the node executor and
// the run engine), a plan bought on the payment page and a voucher. A commit written and then
// answered 500, 502 or 504 is one change, told as a success; one answered 500 without being written
// is written once by settling; one refused (403) writes nothing and is told as a refusal. A commit
// that lands after the client gave up on it, while the settling run's reads straddle it, is told
// once as written too.
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <ostream>

#include "core/account/charge_outcome.h"
#include "core/account/credit_service.h"
#include "core/account/voucher_outcome.h"
#include "core/app/env_loader.h"
#include "core/generation/groq_service.h"
#include "core/workflow/wf_node.h"
#include "core/workflow/wf_node_executor.h"
#include "core/workflow/wf_product_services.h"
#include "core/workflow/wf_run_engine.h"
#include "core/workflow/wf_state.h"
#include "features/credits/credit_store_services.h"
#include "features/credits/payment_screen.h"
#include "features/credits/payment_screen_state.h"
#include "platform/document_client.h"
#include "support/debug_console.h"
#include "support/run_task.h"
#include "support/sandbox_fixture.h"
#include "support/test_images.h"
#include "support/virtual_clock.h"
#include "support/wait_bound.h"
#include "tools/sandbox/bank_transaction_service.h"
#include "tools/sandbox/fault.h"
#include "tools/sandbox/sandbox.h"
#include "ui/navigator.h"

namespace velantis::test {
namespace {

using namespace std::chrono_literals;

enum class Change { BannerCharge, WorkflowNodeCharge, PlanOnThePaymentPage, Voucher };

struct ChangeSpec {
    const char* name;
    QString type;  // the history entry's type
    qint64 amount; // the history entry's amount
};

ChangeSpec specOf(Change change)
{
    switch (change) {
    case Change::BannerCharge:
        return {"BannerCharge", QStringLiteral("banner"), -30};
    case Change::WorkflowNodeCharge:
        return {"WorkflowNodeCharge", QStringLiteral("workflow_analyze_clothing"), -5};
    case Change::PlanOnThePaymentPage:
        return {"PlanOnThePaymentPage", QStringLiteral("plan_purchase"), 5000 + 399};
    case Change::Voucher:
        return {"Voucher", QStringLiteral("voucher"), 100};
    }
    return {};
}

void PrintTo(Change change, std::ostream* out)
{
    *out << specOf(change).name;
}

struct CommitAnswer {
    const char* name;
    int status;
    QByteArray body;
    bool applied;     // carried out before the answer
    bool changedOnce; // else nothing is written
    const char* told; // what the user is told
};

void PrintTo(const CommitAnswer& answer, std::ostream* out)
{
    *out << answer.name;
}

const CommitAnswer kAnswers[] = {
    {"AppliedThenInternalError", 500, R"({"error":{"code":500,"message":"injected","status":"INTERNAL"}})",
     true, true, "success"},
    {"AppliedThenBadGateway", 502, "<html><body><h1>502 Bad Gateway</h1></body></html>", true, true,
     "success"},
    {"AppliedThenDeadlineExceeded", 504,
     R"({"error":{"code":504,"message":"Deadline exceeded.","status":"DEADLINE_EXCEEDED"}})", true, true,
     "success"},
    {"InternalErrorWithoutApplying", 500,
     R"({"error":{"code":500,"message":"injected","status":"INTERNAL"}})", false, true, "success"},
    {"RefusedWithoutApplying", 403,
     R"({"error":{"code":403,"message":"Missing or insufficient permissions.","status":"PERMISSION_DENIED"}})",
     false, false, "refused"},
};

// A signed-in buyer with 1000 xu, a banner at 30, a paid analysis node at 5 and a voucher SALE of 100.
class BalanceChanges : public SandboxFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(SandboxFixture::SetUp());
        GroqService::resetForTesting(QStringList());
        EnvLoader::instance().parseEnv(QStringLiteral("SEPAY_BASE_URL=%1\nSEPAY_API_KEY=sandbox\n"
                                                      "VIETQR_IMAGE_BASE_URL=%1\nVIETQR_API_BASE_URL=%1\n"
                                                      "GROQ_BASE_URL=%1/openai/v1\nGROQ_API_KEY_1=key-a\n")
                                           .arg(sandbox->origin()));
        ASSERT_TRUE(session.put(QStringLiteral("config/credit_costs"),
                                QStringLiteral(R"({"signupBonus":{"integerValue":"1000"},
                                                   "bannerCost":{"integerValue":"30"},
                                                   "wfAnalyzeCost":{"integerValue":"5"}})")));
        ASSERT_TRUE(
            session.put(QStringLiteral("vouchers/sale"),
                        QStringLiteral(R"({"code":{"stringValue":"SALE"},"isActive":{"booleanValue":true},
                                                   "discountCredits":{"integerValue":"100"}})")));
        uid = session.signIn(QStringLiteral("buyer@example.org"));
        runTask(CreditService::instance().initUser());
        ASSERT_TRUE(QTest::qWaitFor(
            [] {
                const CreditService& credits = CreditService::instance();
                return credits.bannerCost == 30 && credits.getWorkflowNodeCost("analyze_clothing") == 5;
            },
            kWaitMs));
        executor.install(engine);
    }
    void TearDown() override
    {
        page.reset();
        graph.clearAll();
        CreditService::instance().stopConfigPolling();
        EnvLoader::instance().resetForTest();
    }

    // Runs the change and gives what the user is told: "success", "refused", "not confirmed" or,
    // for anything else, what was shown.
    QString run(Change change)
    {
        switch (change) {
        case Change::BannerCharge: {
            const ChargeOutcome outcome =
                runTask(CreditService::instance().deductForBanner(QStringLiteral("nano-banana-pro"), uid));
            return outcome == ChargeOutcome::Paid           ? QStringLiteral("success")
                   : outcome == ChargeOutcome::NotConfirmed ? QStringLiteral("not confirmed")
                                                            : QStringLiteral("refused");
        }
        case Change::WorkflowNodeCharge:
            return runWorkflow();
        case Change::PlanOnThePaymentPage:
            return buyOnThePaymentPage();
        case Change::Voucher: {
            const VoucherOutcome outcome = runTask(CreditService::instance().redeemVoucher("sale"));
            switch (outcome.kind) {
            case VoucherOutcome::Kind::Redeemed:
                return QStringLiteral("success");
            case VoucherOutcome::Kind::NotConfirmed:
                return QStringLiteral("not confirmed");
            case VoucherOutcome::Kind::NotRedeemed:
                return outcome.message == QStringLiteral("Đã xảy ra lỗi. Vui lòng thử lại.")
                           ? QStringLiteral("refused")
                           : outcome.message;
            }
            return {};
        }
        }
        return {};
    }

    // A garment picture analysed by a paid node; the run's status line says how it ended, and a
    // refused charge leaves the node's result with its diagnostic line.
    QString runWorkflow()
    {
        auto add = [this](const char* type, const QString& nodeUid) {
            auto node = std::make_shared<WfNode>(nodeUid, *WfBlueprint::byId(QString::fromLatin1(type)),
                                                 QPointF(0, 0));
            graph.addNode(node);
            return node;
        };
        add("upload_clothing", QStringLiteral("garment"))->outputBytes = solidPng({90, 160}, Qt::red);
        const auto analysis = add("analyze_clothing", QStringLiteral("analysis"));
        graph.addConnection({QStringLiteral("garment"), QStringLiteral("analysis")});
        QStringList statuses;
        QObject context;
        QObject::connect(&engine, &WfRunEngine::statusTextChanged, &context,
                         [&](const QString& text) { statuses.append(text); });

        runTask(engine.runWorkflow(false));

        if (!analysis->done || analysis->error)
            return QStringLiteral("node failed: ") + statuses.join(QStringLiteral(" | "));
        if (statuses.contains(notConfirmedText()))
            return QStringLiteral("not confirmed");
        if (console.lines().contains(QStringLiteral(
                "CreditService: balance not written, nothing charged (workflow_analyze_clothing)")))
            return QStringLiteral("refused");
        return statuses.contains(QStringLiteral("Workflow hoàn tất!")) ? QStringLiteral("success")
                                                                       : statuses.join(QStringLiteral(" | "));
    }

    // A payment page finds the booked transfer at its next check and applies the plan: it closes as
    // paid, or shows its failed view.
    QString buyOnThePaymentPage()
    {
        page = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(page.get());
        auto* navigator = new Navigator(new QWidget, page.get());
        layout->addWidget(navigator);
        QPointer<PaymentScreen> screen = new PaymentScreen(
            QStringLiteral("plan_5000"), 349000, QStringLiteral("plan_5000"), CreditStoreServices::product());
        auto result = std::make_shared<std::optional<QVariant>>();
        keepResult(navigator->push(screen), result);
        page->resize(900, 700);
        page->show();
        sandbox->service<sandbox::BankTransactionService>()->book(screen->state()->txCode, 349000);
        clock.advance(5s);
        const bool ended = QTest::qWaitFor(
            [&] { return result->has_value() || (screen && screen->state()->purchaseFailed); }, kWaitMs);
        if (!ended)
            return QStringLiteral("still waiting");
        if (result->has_value())
            return **result == QVariant(true) ? QStringLiteral("success") : QStringLiteral("closed");
        return screen->state()->purchaseUnconfirmed ? QStringLiteral("not confirmed")
                                                    : QStringLiteral("refused");
    }
    static QCoro::Task<void> keepResult(QCoro::Task<QVariant> pushed,
                                        std::shared_ptr<std::optional<QVariant>> into)
    {
        *into = co_await std::move(pushed);
    }

    qint64 storedCredits() const
    {
        return session.fields(session.userDoc()).value_or(QVariantMap()).value("credits").toLongLong();
    }
    QList<QVariantMap> entriesOf(const QString& type) const
    {
        QList<QVariantMap> found;
        for (const QVariantMap& entry :
             session.collection(session.userDoc() + QStringLiteral("/transactions"))) {
            if (entry.value("type") == QVariant(type))
                found.append(entry);
        }
        return found;
    }

    VirtualClock clock{QDateTime::currentDateTimeUtc()};
    ScopedClock scopedClock{clock};
    DebugConsole console;
    QString uid;
    WfState& graph = WfState::instance();
    WfRunEngine& engine = WfRunEngine::instance();
    WfProductServices services;
    WfNodeExecutor executor{graph, services};
    std::unique_ptr<QWidget> page;
};

class BalanceChangeServerErrors : public BalanceChanges,
                                  public ::testing::WithParamInterface<std::tuple<Change, CommitAnswer>> {};

TEST_P(BalanceChangeServerErrors, AreWrittenOnceAndToldAsWritten)
{
    const auto& [change, answer] = GetParam();
    const ChangeSpec spec = specOf(change);
    const qint64 before = storedCredits();
    sandbox::Fault fault;
    fault.status = answer.status;
    fault.body = answer.body;
    fault.apply = answer.applied;
    sandbox->injectFault(SandboxSession::methodPath(QStringLiteral("commit")), fault);

    EXPECT_EQ(run(change), QString::fromLatin1(answer.told));

    const QList<QVariantMap> entries = entriesOf(spec.type);
    if (answer.changedOnce) {
        EXPECT_EQ(storedCredits(), before + spec.amount);
        ASSERT_EQ(entries.size(), 1);
        EXPECT_EQ(entries[0].value("amount"), QVariant(qlonglong(spec.amount)));
    } else {
        EXPECT_EQ(storedCredits(), before);
        EXPECT_TRUE(entries.isEmpty());
    }
    if (change == Change::PlanOnThePaymentPage) {
        EXPECT_EQ(session.collection(QStringLiteral("bank_transactions")).size(), answer.changedOnce ? 1 : 0);
        EXPECT_EQ(session.fields(session.userDoc()).value_or(QVariantMap()).value("membershipPlan"),
                  answer.changedOnce ? QVariant(QStringLiteral("plan_5000")) : QVariant());
    }
    if (change == Change::Voucher) {
        EXPECT_EQ(session.fields(QStringLiteral("vouchers/sale")).value_or(QVariantMap()).value("usedCount"),
                  answer.changedOnce ? QVariant(qlonglong(1)) : QVariant());
        EXPECT_EQ(session.collection(session.userDoc() + QStringLiteral("/used_vouchers")).size(),
                  answer.changedOnce ? 1 : 0);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryChange, BalanceChangeServerErrors,
                         ::testing::Combine(::testing::Values(Change::BannerCharge,
                                                              Change::WorkflowNodeCharge,
                                                              Change::PlanOnThePaymentPage, Change::Voucher),
                                            ::testing::ValuesIn(kAnswers)),
                         [](const ::testing::TestParamInfo<std::tuple<Change, CommitAnswer>>& row) {
                             return std::string(specOf(std::get<0>(row.param)).name) + "_" +
                                    std::get<1>(row.param).name;
                         });

// The commit is held past the client's time-out and lands only once the settling run has read the
// change's history entry (still missing) and is reading the account, which it then reads as the late
// commit left it. Reads that straddle the commit so would refuse the charge (its balance now 0), take
// the transfer for spent or the voucher for used: the settling run's empty commit has them checked,
// the database refuses it (the entry it read as missing exists now), and the next run finds the
// entry. Told once as written, one change, one entry.
class BalanceChangeLateCommit : public BalanceChanges, public ::testing::WithParamInterface<Change> {
protected:
    // Long enough that an unfaulted request never nears it on a busy machine; the commit is held
    // until long after it.
    static constexpr auto kClientTimeout = std::chrono::milliseconds{3000};

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(BalanceChanges::SetUp());
        DocumentClient::instance().setRequestTimeoutForTest(kClientTimeout);
        // The balance listener's own reads of the account would meet the held read below.
        CreditService::instance().stopConfigPolling();
    }
    void TearDown() override
    {
        sandbox->releaseHeld();
        DocumentClient::instance().setRequestTimeoutForTest(DocumentClient::kRequestTimeout);
        BalanceChanges::TearDown();
    }

    // Holds the next read of the account once the commit is held, then lets both go, the commit
    // first: the read answers from the state the late commit left.
    void holdTheCommitUntilTheAccountIsReadAgain()
    {
        sandbox::Fault held;
        held.hold = true;
        sandbox->injectFault(SandboxSession::methodPath(QStringLiteral("commit")), held);
        auto step = std::make_shared<int>(0);
        poll = std::make_unique<QTimer>();
        QObject::connect(poll.get(), &QTimer::timeout, poll.get(), [this, step] {
            if (*step == 0 && sandbox->requestsAwaitingRelease() == 1) {
                sandbox::Fault read;
                read.hold = true;
                read.wholePath = true;
                sandbox->injectFault(SandboxSession::requestPath(session.userDoc()), read);
                ++*step;
            } else if (*step == 1 && sandbox->requestsAwaitingRelease() == 2) {
                sandbox->releaseHeld();
                ++*step;
                poll->stop();
            }
        });
        poll->start(10);
        released = step;
    }

    std::unique_ptr<QTimer> poll;
    std::shared_ptr<int> released;
};

TEST_P(BalanceChangeLateCommit, ReadsStraddlingItAreCheckedAndItIsToldOnceAsWritten)
{
    const Change change = GetParam();
    const ChangeSpec spec = specOf(change);
    if (change == Change::BannerCharge) {
        // Exactly the price: once the late commit has landed the account holds 0.
        ASSERT_TRUE(session.put(session.userDoc(), QStringLiteral(R"({"credits":{"integerValue":"30"},
                                                                     "initialized":{"booleanValue":true}})")));
    }
    const qint64 before = storedCredits();
    holdTheCommitUntilTheAccountIsReadAgain();

    EXPECT_EQ(run(change), QStringLiteral("success"));

    EXPECT_EQ(*released, 2) << "the commit and the settling run's read of the account were both held";
    EXPECT_EQ(storedCredits(), before + spec.amount);
    const QList<QVariantMap> entries = entriesOf(spec.type);
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0].value("amount"), QVariant(qlonglong(spec.amount)));
    if (change == Change::PlanOnThePaymentPage) {
        EXPECT_EQ(session.collection(QStringLiteral("bank_transactions")).size(), 1);
    }
    if (change == Change::Voucher) {
        EXPECT_EQ(session.fields(QStringLiteral("vouchers/sale")).value_or(QVariantMap()).value("usedCount"),
                  QVariant(qlonglong(1)));
    }
}

INSTANTIATE_TEST_SUITE_P(Straddled, BalanceChangeLateCommit,
                         ::testing::Values(Change::BannerCharge, Change::PlanOnThePaymentPage,
                                           Change::Voucher),
                         [](const ::testing::TestParamInfo<Change>& row) {
                             return std::string(specOf(row.param).name);
                         });

} // namespace
} // namespace velantis::test
