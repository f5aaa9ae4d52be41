// The payment page's own check against the sandbox, over the cases that once credited the wrong
// customer or never found a transfer. Each case opens real payment pages (their transfer codes, their
// checks of the sandbox's bank list, the real plan purchase), books transfers at the bank and lets the
// pages poll; then it reads what each page shows and which accounts were credited.
#include <QCoroSignal>
#include <QDir>
#include <QLabel>
#include <QMap>
#include <QRegularExpression>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <ctime>
#include <functional>
#include <memory>

#include "core/account/credit_service.h"
#include "core/account/firestore_service.h"
#include "core/app/env_loader.h"
#include "core/app/sepay_service.h"
#include "features/credits/credit_store_services.h"
#include "features/credits/payment_screen.h"
#include "features/credits/payment_screen_state.h"
#include "platform/document_client.h"
#include "support/debug_console.h"
#include "support/recording_proxy.h"
#include "support/run_task.h"
#include "support/sandbox_fixture.h"
#include "support/scoped_env.h"
#include "support/virtual_clock.h"
#include "tools/sandbox/bank_transaction_service.h"
#include "tools/sandbox/fault.h"
#include "ui/navigator.h"

namespace velantis::test {
namespace {

using namespace std::chrono_literals;

const QString kDocumentsRoot = QStringLiteral("/v1/projects/demo-velantis/databases/(default)/documents");

// What a page shows after its polls: paid; still waiting, never having matched a transfer; still
// waiting after matching a transfer its own account had spent; stopped on another account's; or
// closed without paying (its account is no longer the one signed in).
enum class Outcome { Paid, Waiting, PassedOver, UsedByAnother, Closed };

std::ostream& operator<<(std::ostream& out, Outcome outcome)
{
    const char* names[] = {"paid", "waiting", "passed over a spent transfer", "used by another", "closed"};
    return out << names[int(outcome)];
}

// What a case books at the bank, once its pages are open.
struct Bank {
    sandbox::BankTransactionService& service;
    SandboxSession& session;
    QStringList codes;  // the pages' transfer codes, in the order they opened
    QDateTime openedAt; // the instant the pages opened
    qint64 price = 0;

    // A transfer `minutes` after the pages opened.
    QString book(const QString& content, qint64 amount, int minutes = 1)
    {
        return QString::number(service.book(content, amount, openedAt.addSecs(60LL * minutes)));
    }
};

struct PaymentCase {
    const char* name;
    QDateTime opensAt;
    const char* zone; // TZ while the pages open and poll; null keeps the test's own
    QString planId;
    qint64 price;
    QStringList buyers; // who opens a page, in this order, all in the same second
    std::function<void(Bank&)> transfers;
    QList<Outcome> outcomes; // one per page, in the order they opened
    QStringList credited;    // the buyers whose plan was applied, once each
    bool anyOrder = false;   // the pages race for one transfer: which one wins is not known
};

void PrintTo(const PaymentCase& c, std::ostream* out)
{
    *out << c.name;
}

const QDateTime kMorning(QDate(2025, 3, 5), QTime(2, 0, 0), Qt::UTC);

const PaymentCase kCases[] = {
    {"two customers on the same plan in the same second, one pays",
     kMorning,
     nullptr,
     "plan_5000",
     349000,
     {"ada", "bob"},
     [](Bank& bank) { bank.book(bank.codes[1], bank.price); },
     // One process signs in one account at a time: ada's page closed when bob signed in.
     {Outcome::Closed, Outcome::Paid},
     {"bob"}},
    {"a transfer followed by 25 later ones",
     kMorning,
     nullptr,
     "plan_5000",
     349000,
     {"ada"},
     [](Bank& bank) {
         bank.book(QStringLiteral("MBVCB.77.") + bank.codes[0] + QStringLiteral(".CT"), bank.price);
         for (int i = 0; i < 25; ++i)
             bank.book(QStringLiteral("NGUYEN VAN A chuyen tien %1").arg(i), 10000 + i, 2 + i);
     },
     {Outcome::Paid},
     {"ada"}},
    {"a page opened at 00:30 on UTC+8",
     QDateTime(QDate(2025, 3, 6), QTime(0, 30), Qt::OffsetFromUTC, 8 * 3600),
     "Asia/Shanghai",
     "plan_5000",
     349000,
     {"ada"},
     [](Bank& bank) { bank.book(bank.codes[0], bank.price); },
     {Outcome::Paid},
     {"ada"}},
    {"a transfer marked for another account",
     kMorning,
     nullptr,
     "plan_5000",
     349000,
     {"ada"},
     [](Bank& bank) {
         const QString id = bank.book(bank.codes[0], bank.price);
         ASSERT_TRUE(bank.session.put(QStringLiteral("bank_transactions/") + id,
                                      QStringLiteral(R"({"uid":{"stringValue":"someone-else"},
                                                        "plan":{"stringValue":"plan_5000"}})")));
     },
     {Outcome::UsedByAnother},
     {}},
    {"two pages of one account",
     kMorning,
     nullptr,
     "plan_5000",
     349000,
     {"ada", "ada"},
     [](Bank& bank) { bank.book(bank.codes[0] + QLatin1Char(' ') + bank.codes[1], bank.price); },
     {Outcome::Paid, Outcome::PassedOver},
     {"ada"},
     true},
    {"an amount one dong short",
     kMorning,
     nullptr,
     "plan_5000",
     349000,
     {"ada"},
     [](Bank& bank) { bank.book(bank.codes[0], bank.price - 1); },
     {Outcome::Waiting},
     {}},
    {"a seven-digit price",
     kMorning,
     nullptr,
     "plan_7000",
     1499000,
     {"ada"},
     [](Bank& bank) { bank.book(bank.codes[0], bank.price); },
     {Outcome::Paid},
     {"ada"}},
};

// One step of a page's services, held once reached until the test lets it go on.
class Gate final : public QObject {
    Q_OBJECT
public:
    bool reached() const { return reached_; }
    void release()
    {
        open_ = true;
        emit opened();
    }
    QCoro::Task<void> pass()
    {
        reached_ = true;
        if (!open_)
            co_await qCoro(this, &Gate::opened);
    }

signals:
    void opened();

private:
    bool reached_ = false;
    bool open_ = false;
};

// The product's check, held after it has answered.
QCoro::Task<std::optional<BankTransaction>> heldCheck(std::shared_ptr<Gate> gate, qint64 price, QString code,
                                                      QDateTime openedAt, QSet<QString> spent)
{
    const std::optional<BankTransaction> match =
        co_await SepayService::instance().checkPayment(price, code, openedAt, spent);
    co_await gate->pass();
    co_return match;
}

// The purchase, held before it starts.
QCoro::Task<PlanPurchase>
heldPurchase(std::shared_ptr<Gate> gate,
             std::function<QCoro::Task<PlanPurchase>(QString, QString, QString)> purchase, QString planId,
             QString transfer, QString uid)
{
    co_await gate->pass();
    co_return co_await purchase(planId, transfer, uid);
}

// Real payment pages against the sandbox's bank and database, on a virtual clock.
class PaymentPages : public SandboxFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(SandboxFixture::SetUp());
        EnvLoader::instance().parseEnv(QStringLiteral("SEPAY_BASE_URL=%1\nSEPAY_API_KEY=sandbox\n"
                                                      "VIETQR_IMAGE_BASE_URL=%1\nVIETQR_API_BASE_URL=%1\n")
                                           .arg(sandbox->origin()));
        ASSERT_TRUE(session.put(QStringLiteral("config/credit_costs"),
                                QStringLiteral(R"({"signupBonus":{"integerValue":"50"}})")));
    }
    void TearDown() override
    {
        pages.clear();
        settle();
        tzset(); // the test's zone is back
        CreditService::instance().stopConfigPolling();
    }
    static void settle()
    {
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    // One open payment page in a window of its own, with the product's services except that its
    // purchases are counted.
    struct Page {
        std::unique_ptr<QWidget> window;
        QPointer<PaymentScreen> page;
        std::shared_ptr<std::optional<QVariant>> result = std::make_shared<std::optional<QVariant>>();
        std::shared_ptr<int> purchasing = std::make_shared<int>(0);
        QString code;
        QString buyer;
    };
    static QCoro::Task<void> keepResult(QCoro::Task<QVariant> pushed,
                                        std::shared_ptr<std::optional<QVariant>> into)
    {
        *into = co_await std::move(pushed);
    }
    static QCoro::Task<PlanPurchase> countedPurchase(QString planId, QString transferId, QString uid,
                                                     std::shared_ptr<int> purchasing)
    {
        ++*purchasing;
        PlanPurchase outcome = PlanPurchase::NotApplied;
        try {
            outcome = co_await CreditService::instance().purchaseMonthlyPlan(planId, transferId, uid);
        } catch (...) {
            --*purchasing;
            throw;
        }
        --*purchasing;
        co_return outcome;
    }
    // `adapt` may change the page's services further.
    Page& openPage(const QString& plan, qint64 price, const QString& buyer,
                   const std::function<void(CreditStoreServices&)>& adapt = {})
    {
        auto opened = std::make_unique<Page>();
        opened->buyer = buyer;
        CreditStoreServices services = CreditStoreServices::product();
        services.purchaseMonthlyPlan = [purchasing = opened->purchasing](QString planId, QString transferId,
                                                                         QString uid) {
            return countedPurchase(std::move(planId), std::move(transferId), std::move(uid), purchasing);
        };
        if (adapt)
            adapt(services);
        opened->window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(opened->window.get());
        auto* navigator = new Navigator(new QWidget, opened->window.get());
        layout->addWidget(navigator);
        opened->page = new PaymentScreen(plan, price, plan, services);
        keepResult(navigator->push(opened->page), opened->result);
        opened->window->resize(900, 700);
        opened->window->show();
        settle();
        opened->code = opened->page->state()->txCode;
        pages.push_back(std::move(opened));
        return *pages.back();
    }
    bool busy() const
    {
        return std::any_of(pages.begin(), pages.end(), [](const auto& page) {
            return *page->purchasing > 0 || (page->page && page->page->state()->isChecking());
        });
    }
    // One poll of every page, waited for to its end.
    void poll()
    {
        clock.advance(5s);
        ASSERT_TRUE(QTest::qWaitFor([this] { return !busy(); }, test::kWaitMs));
        settle();
    }
    static Outcome outcomeOf(const Page& page)
    {
        if (*page.result)
            return page.result->value() == QVariant(true) ? Outcome::Paid : Outcome::Closed;
        const PaymentScreenState& state = *page.page->state();
        if (state.isPaid)
            return Outcome::Paid;
        if (!state.transferTakenBy.isEmpty())
            return Outcome::UsedByAnother;
        if (!state.isWaiting || state.purchaseFailed)
            return Outcome::UsedByAnother; // not expected by any case: shows as a mismatch
        return state.spentTransfers().isEmpty() ? Outcome::Waiting : Outcome::PassedOver;
    }
    qint64 creditsOf(const QString& uid)
    {
        const std::optional<QVariantMap> account = session.fields(QStringLiteral("users/") + uid);
        return account ? account->value(QStringLiteral("credits")).toLongLong() : -1;
    }

    VirtualClock clock{kMorning};
    ScopedClock scopedClock{clock};
    std::vector<std::unique_ptr<Page>> pages;
};

class PaymentCases : public PaymentPages, public ::testing::WithParamInterface<PaymentCase> {};

TEST_P(PaymentCases, ThePagesOwnCheckAgainstTheBank)
{
    const PaymentCase& c = GetParam();
    std::optional<ScopedEnv> zone;
    if (c.zone) {
        zone.emplace("TZ", QByteArray(c.zone));
        tzset();
    }
    clock.setNow(c.opensAt);

    // Every buyer has an account with the sign-up bonus before any page opens.
    QMap<QString, QString> uids;
    for (const QString& buyer : c.buyers) {
        if (uids.contains(buyer))
            continue;
        uids.insert(buyer, session.signIn(buyer + QStringLiteral("@example.org")));
        runTask(CreditService::instance().initUser());
        ASSERT_EQ(creditsOf(uids[buyer]), 50);
    }
    // The pages open in the same second, each signed in as its buyer.
    for (const QString& buyer : c.buyers) {
        if (CreditService::instance().uid() != uids[buyer])
            session.signIn(buyer + QStringLiteral("@example.org"));
        openPage(c.planId, c.price, buyer);
    }
    ASSERT_EQ(clock.now(), c.opensAt);

    const QRegularExpression form(QStringLiteral("\\AVLNTR [2-9A-HJKMNP-Z]{4} [2-9A-HJKMNP-Z]{6}\\z"));
    QStringList codes;
    for (const auto& page : pages) {
        EXPECT_TRUE(form.match(page->code).hasMatch()) << page->code.toStdString();
        EXPECT_LE(page->code.size(), SepayService::kMaxCodeLength);
        codes.append(page->code);
    }
    EXPECT_EQ(QSet<QString>(codes.begin(), codes.end()).size(), codes.size()) << "no two pages share a code";

    Bank bank{*sandbox->service<sandbox::BankTransactionService>(), session, codes, c.opensAt, c.price};
    ASSERT_NO_FATAL_FAILURE(c.transfers(bank));

    DebugConsole console;
    for (int i = 0; i < 3; ++i)
        ASSERT_NO_FATAL_FAILURE(poll());

    QList<Outcome> outcomes;
    for (const auto& page : pages)
        outcomes.append(outcomeOf(*page));
    QList<Outcome> expected = c.outcomes;
    if (c.anyOrder) {
        std::sort(outcomes.begin(), outcomes.end());
        std::sort(expected.begin(), expected.end());
    }
    EXPECT_EQ(outcomes, expected);

    const qint64 planCredits = c.planId == QLatin1String("plan_7000") ? 7699 : 5399;
    for (auto it = uids.cbegin(); it != uids.cend(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        EXPECT_EQ(creditsOf(it.value()), 50 + (c.credited.contains(it.key()) ? planCredits : 0));
    }

    for (const auto& page : pages) {
        if (outcomeOf(*page) != Outcome::UsedByAnother)
            continue;
        PaymentScreenState& state = *page->page->state();
        const QString id = QString::number(bank.service.bookings().first().id);
        EXPECT_EQ(state.transferTakenBy, id);
        EXPECT_EQ(page->page->findChild<QLabel*>(QStringLiteral("failedBody"))->text(),
                  QStringLiteral(
                      "Giao dịch này đã được dùng cho tài khoản khác (mã GD: %1). Vui lòng liên hệ hỗ trợ.")
                      .arg(id));
        EXPECT_TRUE(page->page->findChild<QWidget*>(QStringLiteral("paymentFailed"))->isVisible());
        EXPECT_FALSE(state.timersRunning());
        const QString folder = QStringLiteral(VELANTIS_SCREENSHOT_DIR);
        ASSERT_TRUE(QDir().mkpath(folder));
        EXPECT_TRUE(page->window->grab().save(
            QDir(folder).filePath(QStringLiteral("payment_transfer_used_by_another.png"))));
        // No more checks.
        console.clear();
        clock.advance(60s);
        settle();
        EXPECT_FALSE(console.lines().join('\n').contains(QStringLiteral("SePay API status")))
            << console.lines().join('\n').toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, PaymentCases, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<PaymentCase>& param) {
                             std::string name;
                             for (const char* p = param.param.name; *p; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

// A payment page opened by ada, while ada signs out or another account (bob) signs in, as the Google
// link of the settings page does when it completes.
class PaymentAccountChange : public PaymentPages {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(PaymentPages::SetUp());
        bob = session.signIn(QStringLiteral("bob@example.org"));
        runTask(CreditService::instance().initUser());
        ada = session.signIn(QStringLiteral("ada@example.org"));
        runTask(CreditService::instance().initUser());
        ASSERT_EQ(creditsOf(ada), 50);
        ASSERT_EQ(creditsOf(bob), 50);
    }
    void leave(bool bobSignsIn)
    {
        if (bobSignsIn)
            session.signIn(QStringLiteral("bob@example.org"));
        else
            session.signOut();
    }
    QString book(const Page& page)
    {
        auto& bank = *sandbox->service<sandbox::BankTransactionService>();
        return QString::number(bank.book(page.code, kPlanPrice, clock.now().addSecs(30)));
    }
    // Neither account gained anything, and the transfer is not marked as spent.
    void expectNobodyCredited(const QString& transfer)
    {
        EXPECT_EQ(creditsOf(ada), 50);
        EXPECT_EQ(creditsOf(bob), 50);
        for (const QString& uid : {ada, bob}) {
            EXPECT_TRUE(
                session.collection(QStringLiteral("users/") + uid + QStringLiteral("/transactions")).size() <=
                1)
                << "the sign-up entry at most";
            EXPECT_FALSE(session.fields(QStringLiteral("users/") + uid)
                             .value_or(QVariantMap())
                             .contains(QStringLiteral("membershipPlan")));
        }
        EXPECT_FALSE(session.fields(QStringLiteral("bank_transactions/") + transfer));
    }
    // No check of the bank while the clock runs on for a minute.
    void expectNoMoreChecks()
    {
        DebugConsole console;
        clock.advance(60s);
        settle();
        EXPECT_FALSE(console.lines().join('\n').contains(QStringLiteral("SePay API status")))
            << console.lines().join('\n').toStdString();
    }

    static constexpr qint64 kPlanPrice = 349000;
    QString ada;
    QString bob;
};

TEST_F(PaymentAccountChange, APageThatOnlyWaitsClosesAndChecksNoMore)
{
    for (const bool bobSignsIn : {true, false}) {
        SCOPED_TRACE(bobSignsIn ? "bob signs in" : "ada signs out");
        if (CreditService::instance().uid() != ada)
            session.signIn(QStringLiteral("ada@example.org"));
        Page& page = openPage(QStringLiteral("plan_5000"), kPlanPrice, QStringLiteral("ada"));
        ASSERT_NO_FATAL_FAILURE(poll());
        leave(bobSignsIn);
        settle();
        EXPECT_EQ(*page.result, std::optional<QVariant>(false)) << "closed at once";
        EXPECT_FALSE(page.page);
        const QString transfer = book(page);
        expectNoMoreChecks();
        expectNobodyCredited(transfer);
        pages.clear();
        settle();
    }
}

// A transfer found while the account changes is credited to no other account. Found before the
// purchase sent its commit, it is credited to nobody and the page says so; found while the commit is
// held, whatever that commit is answered (a conflict, a busy database, a server error before or after
// writing), the purchase sends nothing more as anyone, and the page says the transfer may not have
// been credited. Through a proxy that keeps every request: nothing names ada's documents once she
// has left.
TEST_F(PaymentAccountChange, TransferFoundAfterTheAccountChangedIsLeftToSupport)
{
    // Where the page's step is held while the account changes.
    enum class Held {
        Check,    // the check that finds the transfer, after it has answered
        Purchase, // the purchase, before it takes its turn
        Commit,   // the purchase's commit, sent as ada
    };
    struct Answer {
        int status = 0;
        const char* body = "";
        bool written = false;
    };
    const Answer none;
    const Answer conflict{
        409, R"({"error":{"code":409,"message":"Transaction lock timeout.","status":"ABORTED"}})"};
    const Answer unavailable{503, R"({"error":{"code":503,"message":"busy","status":"UNAVAILABLE"}})"};
    const Answer internal{500, R"({"error":{"code":500,"message":"injected","status":"INTERNAL"}})"};
    const Answer internalAfterWriting{internal.status, internal.body, true};
    struct Case {
        const char* name;
        Held held;
        bool bobSignsIn; // else ada signs out
        Answer commit;   // how the held commit is answered once the account has changed
    };
    const Case cases[] = {
        {"bob signs in during the check", Held::Check, true, none},
        {"bob signs in before the purchase takes its turn", Held::Purchase, true, none},
        {"ada signs out before the purchase takes its turn", Held::Purchase, false, none},
        {"bob signs in during the commit, answered 409", Held::Commit, true, conflict},
        {"ada signs out during the commit, answered 409", Held::Commit, false, conflict},
        {"bob signs in during the commit, answered 503", Held::Commit, true, unavailable},
        {"ada signs out during the commit, answered 503", Held::Commit, false, unavailable},
        {"bob signs in during the commit, answered 500 without writing", Held::Commit, true, internal},
        // Last: ada is credited.
        {"bob signs in during the commit, answered 500 after writing", Held::Commit, true,
         internalAfterWriting},
    };
    RecordingProxy proxy(sandbox->hostPort());
    const QString throughProxy = QStringLiteral("http://") + proxy.hostPort() + kDocumentsRoot;
    DocumentClient::instance().setBaseUrlForTest(throughProxy);
    FirestoreService::instance().setBaseUrlForTest(throughProxy);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (CreditService::instance().uid() != ada)
            session.signIn(QStringLiteral("ada@example.org"));
        auto gate = std::make_shared<Gate>();
        Page& page = openPage(
            QStringLiteral("plan_5000"), kPlanPrice, QStringLiteral("ada"),
            [&](CreditStoreServices& services) {
                if (c.held == Held::Purchase)
                    services.purchaseMonthlyPlan = [gate, real = services.purchaseMonthlyPlan](
                                                       QString planId, QString transfer, QString uid) {
                        return heldPurchase(gate, real, planId, transfer, uid);
                    };
                else if (c.held == Held::Check)
                    services.checkPayment = [gate](qint64 price, QString code, QDateTime openedAt,
                                                   QSet<QString> spent) {
                        return heldCheck(gate, price, code, openedAt, spent);
                    };
            });
        if (c.held == Held::Commit) {
            sandbox::Fault held;
            held.hold = true;
            held.status = c.commit.status;
            held.body = c.commit.body;
            held.apply = c.commit.written;
            sandbox->injectFault(SandboxSession::methodPath(QStringLiteral("commit")), held);
        }
        const auto reached = [&] {
            return c.held == Held::Commit ? sandbox->requestsAwaitingRelease() == 1 : gate->reached();
        };
        const QString transfer = book(page);
        clock.advance(5s);
        ASSERT_TRUE(QTest::qWaitFor(reached, test::kWaitMs));
        leave(c.bobSignsIn);
        const qsizetype leftAt = proxy.seen().size();
        settle();
        ASSERT_TRUE(page.page) << "the step in flight decides";
        gate->release();
        sandbox->releaseHeld();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !busy(); }, test::kWaitMs));
        settle();

        ASSERT_TRUE(page.page) << "the page stays on its failed view";
        const PaymentScreenState& state = *page.page->state();
        EXPECT_TRUE(state.purchaseFailed);
        EXPECT_EQ(state.transferOfChangedAccount, transfer);
        EXPECT_TRUE(page.page->findChild<QWidget*>(QStringLiteral("paymentFailed"))->isVisible());
        const bool commitSent = c.held == Held::Commit;
        EXPECT_EQ(page.page->findChild<QLabel*>(QStringLiteral("failedTitle"))->isVisible(), !commitSent)
            << "credits that may have been added are never called missing";
        EXPECT_EQ(page.page->findChild<QLabel*>(QStringLiteral("failedBody"))->text(),
                  (commitSent
                       ? QStringLiteral("Tài khoản đăng nhập đã thay đổi khi đang cộng xu nên xu của "
                                        "giao dịch (mã GD: %1) có thể chưa được cộng. Vui lòng liên hệ hỗ "
                                        "trợ để kiểm tra và cộng vào tài khoản đã chuyển khoản.")
                       : QStringLiteral("Tài khoản đăng nhập đã thay đổi nên xu của giao dịch (mã GD: %1) "
                                        "chưa được cộng. Vui lòng liên hệ hỗ trợ để được cộng vào tài "
                                        "khoản đã chuyển khoản."))
                      .arg(transfer));
        if (c.commit.written) {
            EXPECT_EQ(creditsOf(ada), 50 + 5399) << "ada's own commit, once";
            EXPECT_EQ(
                session.collection(QStringLiteral("users/") + ada + QStringLiteral("/transactions")).size(),
                2);
            EXPECT_EQ(session.fields(QStringLiteral("bank_transactions/") + transfer)
                          .value_or(QVariantMap())
                          .value(QStringLiteral("uid")),
                      QVariant(ada));
            EXPECT_EQ(creditsOf(bob), 50);
        } else {
            expectNobodyCredited(transfer);
        }
        for (qsizetype i = leftAt; i < proxy.seen().size(); ++i) {
            const RecordingProxy::Seen& seen = proxy.seen()[i];
            const QString named =
                seen.path + QLatin1Char('?') + seen.query + QLatin1Char(' ') + QString::fromUtf8(seen.body);
            EXPECT_FALSE(named.contains(QStringLiteral("users/") + ada) ||
                         named.contains(QStringLiteral("bank_transactions/") + transfer))
                << "after ada left: " << seen.method.toStdString() << ' ' << named.toStdString();
        }
        if (&c == &cases[0] || &c == &cases[3]) {
            const QString folder = QStringLiteral(VELANTIS_SCREENSHOT_DIR);
            ASSERT_TRUE(QDir().mkpath(folder));
            EXPECT_TRUE(page.window->grab().save(
                QDir(folder).filePath(commitSent ? QStringLiteral("payment_account_changed_after_commit.png")
                                                 : QStringLiteral("payment_account_changed.png"))));
        }
        expectNoMoreChecks();
        EXPECT_FALSE(*page.result) << "the view stays until the user closes it";
        pages.clear();
        settle();
    }
}

// A sign-out and back in as the same account while the purchase's commit is held does not end the
// purchase: answered 500 after writing, it is settled as ada's own and the page is paid.
TEST_F(PaymentAccountChange, APurchaseGoesOnWhenItsAccountSignsBackIn)
{
    Page& page = openPage(QStringLiteral("plan_5000"), kPlanPrice, QStringLiteral("ada"));
    sandbox::Fault held;
    held.hold = true;
    held.status = 500;
    held.body = R"({"error":{"code":500,"message":"injected","status":"INTERNAL"}})";
    held.apply = true;
    sandbox->injectFault(SandboxSession::methodPath(QStringLiteral("commit")), held);
    const QString transfer = book(page);
    clock.advance(5s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return sandbox->requestsAwaitingRelease() == 1; }, test::kWaitMs));
    session.signOut();
    session.signIn(QStringLiteral("ada@example.org"));
    settle();
    sandbox->releaseHeld();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !busy(); }, test::kWaitMs));
    settle();
    EXPECT_EQ(*page.result, std::optional<QVariant>(true)) << "paid, and closed after its success view";
    EXPECT_EQ(creditsOf(ada), 50 + 5399);
    EXPECT_EQ(session.collection(QStringLiteral("users/") + ada + QStringLiteral("/transactions")).size(), 2);
    EXPECT_EQ(
        session.fields(QStringLiteral("bank_transactions/") + transfer).value_or(QVariantMap()).value("uid"),
        QVariant(ada));
    EXPECT_EQ(creditsOf(bob), 50);
}

} // namespace
} // namespace velantis::test

#include "payment_cases_sandbox_test.moc"
#include "support/wait_bound.h"
