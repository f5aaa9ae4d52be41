// The credit store and the payment page with the real services against the sandbox: a plan is
// bought by a booked transfer, the balance rises by the plan's credits and bonus, the page closes
// and the store says so; a purchase that ends "not confirmed" reaches the store with the balance
// that shows it. Writes the screenshots of both store tabs and of the payment page, whose QR code is
// read back from the screenshot.
#include <QDir>
#include <QLabel>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>
#include <ostream>

#include <gtest/gtest.h>

#include "core/account/charge_outcome.h"
#include "core/account/credit_service.h"
#include "core/app/env_loader.h"
#include "core/theme/app_theme.h"
#include "features/credits/credit_screen.h"
#include "features/credits/credit_screen_state.h"
#include "features/credits/payment_screen.h"
#include "features/credits/payment_screen_state.h"
#include "features/credits/plan_card.h"
#include "features/credits/plan_grid.h"
#include "features/credits/qr_image_box.h"
#include "features/credits/store_tab_bar.h"
#include "platform/document_client.h"
#include "platform/paths.h"
#include "platform/typed_value_codec.h"
#include "support/debug_console.h"
#include "support/qr_decode.h"
#include "support/run_task.h"
#include "support/sandbox_fixture.h"
#include "support/screen_settled.h"
#include "support/started_task.h"
#include "support/virtual_clock.h"
#include "support/wait_bound.h"
#include "tools/sandbox/bank_transaction_service.h"
#include "tools/sandbox/fault.h"
#include "ui/app_button.h"
#include "ui/apply_theme.h"
#include "ui/navigator.h"
#include "ui/network_image.h"
#include "ui/snack_bar.h"

namespace velantis::test {
namespace {

using namespace std::chrono_literals;

// The purchase, once `starting` has run.
QCoro::Task<PlanPurchase>
purchaseAfter(std::function<void()> starting,
              std::function<QCoro::Task<PlanPurchase>(QString, QString, QString)> purchase, QString planId,
              QString transfer, QString uid)
{
    // starting() runs before the real purchase is awaited, so any faults or timers it installs are
    // in place before the purchase sends its first request.
    starting();
    co_return co_await purchase(planId, transfer, uid);
}

// Each test starts from a signed-in buyer whose account was initialised against the sandbox after
// config/credit_costs set a sign-up bonus of 50. window, store and navigator exist only after
// open().
class CreditStoreSandbox : public SandboxFixture {
protected:
    void SetUp() override
    {
        // Stops SetUp here if the sandbox fixture failed, because every later step uses sandbox
        // and session.
        ASSERT_NO_FATAL_FAILURE(SandboxFixture::SetUp());
        applyTheme(*qApp, AppTheme::lightTheme());
        Paths::setOverride(Paths::Kind::Assets, QStringLiteral(VELANTIS_SOURCE_DIR "/data/assets"));
        // All base URLs point at the one sandbox origin, so bank checks, QR images and bank logos
        // are answered by the sandbox rather than the real services.
        EnvLoader::instance().parseEnv(QStringLiteral("SEPAY_BASE_URL=%1\nSEPAY_API_KEY=sandbox\n"
                                                      "VIETQR_IMAGE_BASE_URL=%1\nVIETQR_API_BASE_URL=%1\n")
                                           .arg(sandbox->origin()));
        // Written before initUser runs, so the new account starts with the 50 credits that the
        // first test expects as "50 xu".
        ASSERT_TRUE(session.put(QStringLiteral("config/credit_costs"),
                                QStringLiteral(R"({"signupBonus":{"integerValue":"50"}})")));
        session.signIn(QStringLiteral("buyer@example.org"));
        runTask(CreditService::instance().initUser());
        CreditService& credits = CreditService::instance();
        // Costs are set directly on the singleton; bannerCost 20 is what the charge test relies
        // on: 50 − 20 = 30.
        credits.videoCost720p = 100;
        credits.videoCost1080p = 150;
        credits.bannerCost = 20;
        credits.foodCost = 10;
        credits.multiAngleCost = 30;
        credits.extractCost = 5;
    }
    void TearDown() override
    {
        // Deleting the window deletes its child widgets; settle then delivers the posted and
        // deferred-delete events they leave, before config polling stops and the style sheet is
        // cleared for the next test.
        delete window;
        settle();
        CreditService::instance().stopConfigPolling();
        qApp->setStyleSheet(QString());
    }

    // Builds the store inside a navigator in a 1060×800 window and returns only once the store's
    // first history read has filled its transactions. Tests that fake a service pass their own
    // services.
    void open(CreditStoreServices services = CreditStoreServices::product())
    {
        window = new QWidget;
        auto* layout = new QVBoxLayout(window);
        layout->setContentsMargins(0, 0, 0, 0);
        store = new CreditScreen(CreditScreen::Mode::Embedded, std::move(services));
        navigator = new Navigator(store, window);
        layout->addWidget(navigator);
        window->resize(1060, 800);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window, test::kWaitMs));
        // An empty list means the history read has not landed yet, because each account here
        // already holds at least the sign-up bonus entry.
        ASSERT_TRUE(
            QTest::qWaitFor([this] { return !store->state()->transactions.isEmpty(); }, test::kWaitMs));
        settle();
    }
    static void settle()
    {
        // Several rounds, because handling one batch of posted events can post more. Deferred
        // deletes are sent explicitly so that widgets released with deleteLater are really gone
        // before the next check.
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    // Settles first so the grab shows the latest layout. It then saves name.png under the
    // screenshot folder and returns the image, which lets the caller decode the QR code from it.
    QImage shot(const QString& name)
    {
        settle();
        const QImage image = window->grab().toImage();
        const QString folder = QStringLiteral(VELANTIS_SCREENSHOT_DIR);
        EXPECT_TRUE(QDir().mkpath(folder));
        EXPECT_TRUE(image.save(QDir(folder).filePath(name + QStringLiteral(".png"))));
        return image;
    }

    // A payment page in a window of its own, as a second store window or another device shows it.
    struct PaymentPage {
        // Owns the window, its navigator and, through it, the page, so the whole page goes away
        // with the PaymentPage.
        std::unique_ptr<QWidget> window;
        // Becomes null once the page is deleted after it pops itself.
        QPointer<PaymentScreen> page;
        // Shared, so the slot keepResult writes into stays valid after the PaymentPage is returned
        // by value. It stays empty until the pushed page returns a value.
        std::shared_ptr<std::optional<QVariant>> result = std::make_shared<std::optional<QVariant>>();
        PaymentScreenState* state() const { return page->state(); }
    };
    // Stores what the pushed page returns, so a test can poll *result instead of awaiting the
    // push.
    static QCoro::Task<void> keepResult(QCoro::Task<QVariant> pushed,
                                        std::shared_ptr<std::optional<QVariant>> into)
    {
        *into = co_await std::move(pushed);
    }
    PaymentPage openPayment(const QString& planId, qint64 price)
    {
        PaymentPage opened;
        opened.window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(opened.window.get());
        // The navigator's root is a blank widget, so the payment page is pushed above it and is
        // the only page that shows.
        auto* pages = new Navigator(new QWidget, opened.window.get());
        layout->addWidget(pages);
        opened.page = new PaymentScreen(planId, price, planId);
        keepResult(pages->push(opened.page), opened.result);
        opened.window->resize(900, 700);
        opened.window->show();
        settle();
        return opened;
    }

    // What the store shows of the account: the badge ("" when hidden), the cards in use and the
    // history rows' descriptions.
    struct Shown {
        QString badge;
        QStringList current;
        QStringList history;
        // The defaulted equality lets EXPECT_EQ compare whole snapshots; PrintTo below makes gtest
        // print them readably on a mismatch.
        bool operator==(const Shown&) const = default;
        friend void PrintTo(const Shown& shown, std::ostream* out)
        {
            *out << "{badge " << shown.badge.toStdString() << ", in use "
                 << shown.current.join(QLatin1Char(' ')).toStdString() << ", history "
                 << shown.history.join(QStringLiteral(" | ")).toStdString() << "}";
        }
    };
    // Reads the account as the widgets show it, not as the state holds it. A card counts as in use
    // when it has a planCurrent label and no buy button.
    Shown shown() const
    {
        Shown now;
        auto* badge = window->findChild<QLabel*>(QStringLiteral("storeMembership"));
        // isVisibleTo(window) asks whether the badge would show inside the window, whether or not
        // the window itself is on screen.
        now.badge = badge->isVisibleTo(window) ? badge->text() : QString();
        for (const PlanCard* card : store->state()->planGrid()->cards()) {
            if (card->findChild<QLabel*>(QStringLiteral("planCurrent")) &&
                !card->findChild<AppButton*>(QStringLiteral("planBuyButton")))
                now.current.append(card->objectName());
        }
        // A replaced list is hidden until it is deleted.
        for (const QWidget* list : window->findChildren<QWidget*>(QStringLiteral("historyList"))) {
            // Skipping hidden lists keeps a replaced list's rows from being counted twice during
            // the replacement.
            if (list->isHidden())
                continue;
            for (const QLabel* row : list->findChildren<QLabel*>(QStringLiteral("historyDescription")))
                now.history.append(row->text());
        }
        return now;
    }
    QString balanceText() const { return window->findChild<QLabel*>(QStringLiteral("storeBalance"))->text(); }

    // The pages' polling is driven with clock.advance. scopedClock is declared after clock, so it
    // is built after it and torn down before it.
    VirtualClock clock{QDateTime::currentDateTimeUtc()};
    ScopedClock scopedClock{clock};
    // Raw pointer, deleted in TearDown; store is a QPointer and goes null if the store is deleted
    // first.
    QWidget* window = nullptr;
    QPointer<CreditScreen> store;
    Navigator* navigator = nullptr;
};

TEST_F(CreditStoreSandbox, BuyAPlanByABookedTransfer)
{
    // The QR code is read back from the screenshot by an external decoder, so the test cannot
    // check the payment page without it.
    ASSERT_TRUE(haveQrDecoder()) << "zbarimg missing: run scripts/bootstrap --tests";
    open();
    // 50 is the sign-up bonus alone; no plan has been bought yet.
    EXPECT_EQ(window->findChild<QLabel*>(QStringLiteral("storeBalance"))->text(), QStringLiteral("50 xu"));
    shot(QStringLiteral("credit_store_plans"));
    // Tab 1 is the history and tab 0 the plans, as the screenshot names show.
    store->state()->selectTab(1);
    // Waits for the tab underline's slide to finish, so the history screenshot does not catch it
    // mid-animation.
    ASSERT_TRUE(QTest::qWaitFor([this] { return animationsSettled(*window); }, test::kWaitMs))
        << "the gold line's slide";
    shot(QStringLiteral("credit_store_history"));
    store->state()->selectTab(0);
    settle();

    // Buying plan_5000 pushes a PaymentScreen onto the store's navigator, which navigator->top()
    // then returns.
    window->findChild<PlanCard*>(QStringLiteral("planCard_plan_5000"))
        ->findChild<AppButton*>(QStringLiteral("planBuyButton"))
        ->click();
    settle();
    auto* payment = qobject_cast<PaymentScreen*>(navigator->top());
    ASSERT_TRUE(payment);
    PaymentScreenState* state = payment->state();
    // The QR image and every bank logo must have loaded before the screenshot, or the decoder and
    // the saved picture would miss them.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return state->qrBox()->image()->status() == NetworkImage::Status::Loaded; }, test::kWaitMs));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const auto logos = payment->findChildren<NetworkImage*>();
            return std::all_of(logos.begin(), logos.end(), [](NetworkImage* logo) {
                return logo->status() == NetworkImage::Status::Loaded;
            });
        },
        test::kWaitMs));
    const QImage page = shot(QStringLiteral("payment_screen"));
    const std::optional<QString> read = decodeQr(page);
    ASSERT_TRUE(read);
    const QStringList lines = read->split(QLatin1Char('\n'));
    // The price 349000 appears as a whole amount, and the content line carries txCode, the code
    // the transfer has to contain.
    EXPECT_TRUE(lines.contains(QStringLiteral("amount: 349000"))) << read->toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("content: ") + state->txCode)) << read->toStdString();

    // Nothing paid yet: a check finds nothing and the page keeps waiting.
    clock.advance(5s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !state->isChecking(); }, test::kWaitMs));
    EXPECT_TRUE(state->isWaiting);

    // The code is lowercased and buried in other text, and the page still finds it, as the wait
    // for the page to close shows.
    sandbox->service<sandbox::BankTransactionService>()->book(
        QStringLiteral("MBVCB.9912.") + state->txCode.toLower() + QStringLiteral(".CT tu NGUYEN VAN A"),
        349000);
    // Lets the test notice the page's deletion after it pops itself on payment.
    QPointer<PaymentScreen> watched(payment);
    clock.advance(5s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !watched; }, test::kWaitMs));
    // 50 bonus + 5000 plan credits + 399 bonus = 5449, which the balance label shows as "5449 xu"
    // below.
    EXPECT_EQ(CreditService::instance().cachedCredits(), 50 + 5000 + 399);

    ASSERT_TRUE(QTest::qWaitFor([&] { return SnackBar::current(window) != nullptr; }, test::kWaitMs));
    EXPECT_EQ(SnackBar::current(window)->text(), QStringLiteral("Đã mua Gói 5.000 xu 🎁 +399 xu bonus!"));
    settle();
    EXPECT_EQ(window->findChild<QLabel*>(QStringLiteral("storeBalance"))->text(), QStringLiteral("5449 xu"));
    auto* badge = window->findChild<QLabel*>(QStringLiteral("storeMembership"));
    EXPECT_TRUE(badge->isVisible());
    EXPECT_EQ(badge->text(), QStringLiteral("Gói 5.000 xu"));
    auto* bought = window->findChild<PlanCard*>(QStringLiteral("planCard_plan_5000"));
    ASSERT_TRUE(bought);
    EXPECT_TRUE(bought->isCurrent());
    // The newest entry comes first, so the purchase heads the history.
    EXPECT_EQ(store->state()->transactions.first().value("description").toString(),
              QStringLiteral("Mua Gói 5.000 xu"));
    shot(QStringLiteral("credit_store_after_purchase"));
}

// A purchase whose commit is applied but whose answer is lost, while the back end stays out of reach
// for as long as the purchase settles: the page says "not confirmed". Once the back end answers
// again, the account's listener publishes the new balance, and the store, still open under the
// page, shows the bought plan, its card in use and its history entry; no toast, the page paid
// nothing it knows of.
TEST_F(CreditStoreSandbox, TheStoreFollowsAPurchaseThatWasNotConfirmed)
{
    // Seeds a plan_3000 purchase paid by an earlier booked transfer, giving 50 + 3000 = 3050
    // before the store opens.
    auto& bank = *sandbox->service<sandbox::BankTransactionService>();
    const QString earlier = QString::number(bank.book(QStringLiteral("an earlier purchase"), 199000));
    ASSERT_EQ(runTask(CreditService::instance().purchaseMonthlyPlan(QStringLiteral("plan_3000"), earlier,
                                                                    session.uid())),
              PlanPurchase::Applied);

    // Declared outside the lambda so the timer outlives the purchase and the test can check it was
    // created.
    std::unique_ptr<ClockTimer> outage;
    CreditStoreServices services = CreditStoreServices::product();
    // The real purchase is captured by value before the field is replaced, so the wrapper still
    // calls the product service.
    services.purchaseMonthlyPlan = [&, real = services.purchaseMonthlyPlan](QString planId, QString transfer,
                                                                            QString uid) {
        const auto lostThenOutage = [&] {
            // The next commit is applied by the sandbox but its connection closes, so the client
            // never learns it succeeded.
            sandbox::Fault lost;
            lost.close = sandbox::Fault::Close::AfterApplying;
            sandbox->injectFault(SandboxSession::methodPath(QStringLiteral("commit")), lost);
            // From the first settling wait on, every document request finds the connection closed.
            outage = clock.after(500ms, nullptr, [this] {
                sandbox::Fault closed;
                closed.close = sandbox::Fault::Close::WithoutApplying;
                closed.count = 0;
                sandbox->injectFault(QStringLiteral("/v1/"), closed);
            });
        };
        // The faults are installed when the store calls the purchase, not when the test opens the
        // store, so the store's own loading reads are untouched.
        return purchaseAfter(lostThenOutage, real, planId, transfer, uid);
    };
    ASSERT_NO_FATAL_FAILURE(open(std::move(services)));
    auto* balance = window->findChild<QLabel*>(QStringLiteral("storeBalance"));
    auto* badge = window->findChild<QLabel*>(QStringLiteral("storeMembership"));
    const auto card = [this](const char* id) {
        return window->findChild<PlanCard*>(QStringLiteral("planCard_") + QLatin1String(id));
    };
    EXPECT_EQ(balance->text(), QStringLiteral("3050 xu"));
    EXPECT_EQ(badge->text(), QStringLiteral("Gói 3.000 xu"));
    ASSERT_TRUE(card("plan_3000"));
    EXPECT_TRUE(card("plan_3000")->isCurrent());

    card("plan_5000")->findChild<AppButton*>(QStringLiteral("planBuyButton"))->click();
    settle();
    auto* payment = qobject_cast<PaymentScreen*>(navigator->top());
    ASSERT_TRUE(payment);
    PaymentScreenState* state = payment->state();
    // The transfer content is exactly the page's code, for the price of plan_5000.
    bank.book(state->txCode, 349000);
    clock.advance(5s);
    // purchaseFailed alone would also cover a refused purchase; purchaseUnconfirmed tells this
    // case apart.
    ASSERT_TRUE(QTest::qWaitFor([&] { return state->purchaseFailed; }, test::kWaitMs));
    EXPECT_TRUE(state->purchaseUnconfirmed);
    EXPECT_EQ(payment->findChild<QLabel*>(QStringLiteral("failedBody"))->text(), notConfirmedText());
    ASSERT_TRUE(outage) << "the purchase went through the store's services";
    shot(QStringLiteral("payment_not_confirmed"));
    settle();
    // While every request fails, nothing new reaches the store, so the badge still names
    // plan_3000.
    EXPECT_EQ(badge->text(), QStringLiteral("Gói 3.000 xu")) << "nothing published while out of reach";

    sandbox->clearFaults();
    // Advancing by the client's poll interval lets the account listener read the account again now
    // that faults are cleared.
    clock.advance(DocumentClient::instance().pollInterval());
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return badge->text() == QStringLiteral("Gói 5.000 xu"); }, test::kWaitMs))
        << badge->text().toStdString();
    settle();
    // 3050 + 5000 + 399 = 8449: the commit that lost its answer had been applied.
    EXPECT_EQ(balance->text(), QStringLiteral("8449 xu"));
    EXPECT_TRUE(badge->isVisibleTo(store));
    ASSERT_TRUE(card("plan_5000"));
    EXPECT_TRUE(card("plan_5000")->isCurrent());
    EXPECT_FALSE(card("plan_3000")->isCurrent());
    ASSERT_FALSE(store->state()->transactions.isEmpty());
    EXPECT_EQ(store->state()->transactions.first().value("description").toString(),
              QStringLiteral("Mua Gói 5.000 xu"));
    EXPECT_EQ(navigator->top(), payment) << "followed without leaving the page";

    // Closing returns to the store with no payment result, so no toast appears even though the
    // plan was bought.
    QTest::mouseClick(payment->findChild<QToolButton*>(QStringLiteral("paymentClose")), Qt::LeftButton);
    settle();
    EXPECT_EQ(navigator->top(), store.data());
    EXPECT_FALSE(SnackBar::current(window));
    EXPECT_TRUE(card("plan_5000")->findChild<QLabel*>(QStringLiteral("planCurrent"))->isVisible());
    shot(QStringLiteral("credit_store_plans_after_not_confirmed"));
    store->state()->selectTab(1);
    ASSERT_TRUE(QTest::qWaitFor([this] { return animationsSettled(*window); }, test::kWaitMs));
    const QList<QLabel*> rows = window->findChildren<QLabel*>(QStringLiteral("historyDescription"));
    ASSERT_FALSE(rows.isEmpty());
    EXPECT_EQ(rows.first()->text(), QStringLiteral("Mua Gói 5.000 xu"));
    EXPECT_TRUE(rows.first()->isVisible());
    shot(QStringLiteral("credit_store_after_not_confirmed"));
}

// A balance published while the account and history reads fail keeps the plan, the card in use and
// the history as shown; the next good read shows what the back end holds by then.
TEST_F(CreditStoreSandbox, AReloadWhoseReadsFailKeepsThePlanAndTheHistory)
{
    // Same plan_3000 seed as above, so the history holds the sign-up bonus and one purchase.
    const QString earlier = QString::number(sandbox->service<sandbox::BankTransactionService>()->book(
        QStringLiteral("an earlier purchase"), 199000));
    ASSERT_EQ(runTask(CreditService::instance().purchaseMonthlyPlan(QStringLiteral("plan_3000"), earlier,
                                                                    session.uid())),
              PlanPurchase::Applied);
    ASSERT_NO_FATAL_FAILURE(open());
    const Shown before = shown();
    ASSERT_EQ(before.badge, QStringLiteral("Gói 3.000 xu"));
    ASSERT_EQ(before.current, QStringList{QStringLiteral("planCard_plan_3000")});
    ASSERT_EQ(before.history.size(), 2) << "the sign-up bonus and the purchase";
    ASSERT_TRUE(before.history.contains(QStringLiteral("Mua Gói 3.000 xu")));

    // Meanwhile another device bought the next plan; every read of the account and its history fails.
    ASSERT_TRUE(
        session.put(session.userDoc(),
                    QStringLiteral(R"({"credits":{"integerValue":"8449"},"initialized":{"booleanValue":true},
                                  "membershipPlan":{"stringValue":"plan_5000"},
                                  "membershipExpiry":{"timestampValue":"%1"}})")
                        .arg(TypedValueCodec::formatTimestamp(clock.now().addDays(30)))));
    // Dated a minute ahead, so once read this entry sorts before the two earlier ones.
    ASSERT_TRUE(session.put(session.userDoc() + QStringLiteral("/transactions/elsewhere"),
                            QStringLiteral(R"({"description":{"stringValue":"Mua Gói 5.000 xu"},
                                  "amount":{"integerValue":"5399"},"createdAt":{"timestampValue":"%1"}})")
                                .arg(TypedValueCodec::formatTimestamp(clock.now().addSecs(60)))));
    // Captures log lines so the test can see both failed reads.
    DebugConsole console;
    sandbox::Fault failing;
    failing.status = 500;
    failing.count = 0;
    // Every request on the user document's path, the account read and its history query included,
    // answers 500 until the faults are cleared.
    sandbox->injectFault(SandboxSession::requestPath(session.userDoc()), failing);
    // Publishing a balance makes the store reload the account and history, and both of those reads
    // fail here.
    CreditService::instance().notifyCredits(8449);
    const auto failed = [&](const char* prefix) {
        const QStringList lines = console.lines();
        return std::any_of(lines.begin(), lines.end(),
                           [&](const QString& line) { return line.startsWith(QLatin1String(prefix)); });
    };
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return failed("Firestore GET error: 500") && failed("Firestore LIST error: 500"); },
        test::kWaitMs))
        << console.lines().join(QLatin1Char('\n')).toStdString();
    settle();
    // The balance comes from the published number, while plan, cards and history keep what was
    // shown before.
    EXPECT_EQ(balanceText(), QStringLiteral("8449 xu"));
    EXPECT_EQ(shown(), before);
    // A failed history read must not be shown as an empty history.
    EXPECT_FALSE(window->findChild<QLabel*>(QStringLiteral("historyEmpty")));

    sandbox->clearFaults();
    // The same balance published again triggers a reload that now succeeds.
    CreditService::instance().notifyCredits(8449);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return shown().badge == QStringLiteral("Gói 5.000 xu"); }, test::kWaitMs));
    settle();
    const Shown after = shown();
    EXPECT_EQ(after.current, QStringList{QStringLiteral("planCard_plan_5000")});
    // The entry from the other device comes first, followed by the two earlier rows unchanged.
    EXPECT_EQ(after.history, QStringList{QStringLiteral("Mua Gói 5.000 xu")} + before.history);
}

// The store's account read takes no turn in the balance queue: a charge made while that read hangs
// on the network is written and answered at once.
TEST_F(CreditStoreSandbox, AChargeDoesNotWaitForTheStoresAccountRead)
{
    ASSERT_NO_FATAL_FAILURE(open());
    DebugConsole console;
    // Held requests get no answer until releaseHeld, so the store's reload hangs on the network.
    sandbox::Fault held;
    held.hold = true;
    held.count = 2; // the reload's read of the account and its history query
    sandbox->injectFault(SandboxSession::requestPath(session.userDoc()), held);
    // Publishing the unchanged balance of 50 starts the reload whose two reads are then held.
    CreditService::instance().notifyCredits(50);
    ASSERT_TRUE(QTest::qWaitFor([&] { return sandbox->requestsAwaitingRelease() == 2; }, test::kWaitMs));

    // StartedTask starts the charge at once, while both reads still hang.
    StartedTask<ChargeOutcome> charge(
        CreditService::instance().deductForBanner(QStringLiteral("nano-banana-pro"), session.uid()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return charge.done(); }, test::kWaitMs));
    // Neither answered nor given up by the client: the charge did not wait for them.
    EXPECT_TRUE(console.lines().filter(QStringLiteral("Firestore")).isEmpty())
        << console.lines().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(charge.value(), std::optional(ChargeOutcome::Paid));
    // 50 − bannerCost 20 = 30, written to the account document before the held reads are released.
    EXPECT_EQ(session.fields(session.userDoc())->value("credits"), QVariant(qlonglong(30)));

    // Once the held reads answer, the store's history comes to show the banner charge and the
    // balance 30.
    sandbox->releaseHeld();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return shown().history.contains(QStringLiteral("AI Banner (nano-banana-pro 4k)")); },
        test::kWaitMs))
        << shown().history.join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(balanceText(), QStringLiteral("30 xu"));
}

// Two pages, opened a second apart, and one transfer whose content holds both codes: it pays one
// of them; the other keeps waiting and finds that transfer again without being paid by it.
TEST_F(CreditStoreSandbox, OneTransferHoldingTwoCodesPaysOneOfTwoPages)
{
    DebugConsole console;
    PaymentPage first = openPayment(QStringLiteral("plan_5000"), 349000);
    // The pages open one virtual second apart; the assertion below requires their codes to differ.
    clock.advance(1s);
    PaymentPage second = openPayment(QStringLiteral("plan_5000"), 349000);
    ASSERT_NE(first.state()->txCode, second.state()->txCode);
    // One transfer whose content holds both codes, separated by a space, for the price of one
    // plan.
    const qint64 transfer = sandbox->service<sandbox::BankTransactionService>()->book(
        first.state()->txCode + QStringLiteral(" ") + second.state()->txCode, 349000);
    const QString transferId = QString::number(transfer);

    clock.advance(4s); // the first poll of both pages
    ASSERT_TRUE(QTest::qWaitFor([&] { return *first.result || *second.result; }, test::kWaitMs));
    // Which page is paid is not fixed, so the roles follow whichever result arrived first.
    PaymentPage& paid = *first.result ? first : second;
    PaymentPage& waiting = *first.result ? second : first;
    // A page that is paid returns true from its push.
    EXPECT_EQ(**paid.result, QVariant(true));
    // The other page records the transfer as spent once its purchase finds the transfer already
    // used.
    ASSERT_TRUE(QTest::qWaitFor([&] { return waiting.state()->spentTransfers().contains(transferId); },
                                test::kWaitMs));
    settle();
    EXPECT_FALSE(*waiting.result);
    EXPECT_TRUE(waiting.state()->isWaiting);
    EXPECT_FALSE(waiting.state()->isPaid);
    EXPECT_FALSE(waiting.state()->purchaseFailed);
    EXPECT_TRUE(console.lines().contains(
        QStringLiteral("CreditService: the transfer has already paid a plan, nothing credited (plan_5000)")));

    // Credits 50 + 5399, exactly two transactions, and the transfer's record naming this buyer and
    // plan_5000: the plan was paid once.
    const auto paidOnce = [&] {
        EXPECT_EQ(runTask(CreditService::instance().getCredits()), 50 + 5399);
        EXPECT_EQ(session.collection(session.userDoc() + QStringLiteral("/transactions")).size(), 2)
            << "the sign-up bonus and one purchase";
        EXPECT_EQ(session.fields(QStringLiteral("bank_transactions/") + transferId),
                  (QVariantMap{{"uid", session.uid()}, {"plan", "plan_5000"}}));
    };
    paidOnce();

    // Found again by the waiting page's next checks: no match, nothing paid.
    for (int poll = 0; poll < 2; ++poll) {
        console.clear();
        clock.advance(5s);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return console.lines().contains(QStringLiteral("SePay: 1 transactions found, none matches"));
            },
            test::kWaitMs));
        settle();
        EXPECT_TRUE(waiting.state()->isWaiting);
        EXPECT_FALSE(*waiting.result);
    }
    paidOnce();
    EXPECT_TRUE(waiting.page->findChild<QWidget*>(QStringLiteral("paymentWaiting"))->isVisible());
    // Grabs the waiting page's own window, not the store window that shot() uses.
    const QString folder = QStringLiteral(VELANTIS_SCREENSHOT_DIR);
    ASSERT_TRUE(QDir().mkpath(folder));
    EXPECT_TRUE(
        waiting.window->grab().save(QDir(folder).filePath(QStringLiteral("payment_transfer_spent.png"))));
}

} // namespace
} // namespace velantis::test
