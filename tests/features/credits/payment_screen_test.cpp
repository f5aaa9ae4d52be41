/*
 * Tests for the payment page. Each test pushes a PaymentScreen onto the fixture's navigator and
 * drives time with the virtual clock. It scripts the faked store's answers: whether a check finds
 * a transfer, whether it is held back, and how the purchase ends. It then reads the page's
 * PaymentScreenState and its widgets by object name. openPayment starts the push through pushTask,
 * which records the value the page pops with. So `result` stays empty while the page is open, and
 * holds true or false once it closes. advance moves the clock and then flushes events, so timers
 * that fall due actually run before the next assertion.
 */
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <functional>

#include "core/app/sepay_service.h"
#include "features/credits/countdown_chip.h"
#include "features/credits/payment_screen.h"
#include "features/credits/payment_screen_state.h"
#include "features/credits/qr_image_box.h"
#include "store_fixture.h"
#include "support/scripted_http_server.h"
#include "support/wait_bound.h"
#include "ui/network_image.h"
#include "ui/snack_bar.h"

namespace velantis::test {
namespace {

using namespace std::chrono_literals;

// Price in dong that every test opens the page with; the tests expect it shown as "349.000₫".
constexpr qint64 kPrice = 349000;
const QString kDescription = QStringLiteral("Gói 5.000 xu — 5399 xu / 30 ngày + tặng 399 xu");

// Adds to StoreFixture a single payment page per window, plus the value that page pops with.
class PaymentScreenTest : public StoreFixture {
protected:
    // Opens a fresh window whose navigator root is an empty widget, then pushes the page onto it.
    // Clearing `result` first keeps a table-driven test from reading the previous case's outcome.
    void openPayment()
    {
        open(new QWidget);
        result.reset();
        page = new PaymentScreen(QStringLiteral("plan_5000"), kPrice, kDescription, fake.services());
        // The coroutine returned by pushTask is not awaited here. It runs until its first
        // suspension and resumes only when the navigator pops the page.
        pushTask(navigator->push(page));
        settle();
    }
    // Keeps the popped result.
    QCoro::Task<void> pushTask(QCoro::Task<QVariant> task)
    {
        // Suspends until the page is popped, so `result` is written only after the page has
        // closed.
        const QVariant popped = co_await std::move(task);
        result = popped;
    }

    // Requires `page` to still exist. Tests call it only before the page closes, or after
    // asserting that `page` is set.
    PaymentScreenState& state() const { return *page->state(); }
    void advance(std::chrono::milliseconds by)
    {
        // The clock moves before the events are flushed, so any timer due within `by` fires during
        // settle().
        clock.advance(by);
        settle();
    }
    // Returns false both when no widget has that name and when the widget exists but is hidden.
    bool shows(const QString& name) const
    {
        auto* widget = find(name);
        return widget && widget->isVisible();
    }
    // The user closes the page: it ends unpaid.
    void closeUnpaid()
    {
        // Clicking the close button must pop the page with false, the same value an unpaid page
        // always ends with.
        QTest::mouseClick(find<QToolButton>("paymentClose"), Qt::LeftButton);
        settle();
        EXPECT_EQ(result, std::optional<QVariant>(false));
    }
    // A row of a table ends its window before the next row opens one.
    void endWindow()
    {
        // Deleting the window also deletes its navigator and the page, which resets the QPointer.
        // Setting `window` to null keeps TearDown's delete from acting on it again.
        delete window;
        window = nullptr;
        settle();
    }

    QPointer<PaymentScreen> page;
    // Empty until the page pops, then holds the popped QVariant.
    std::optional<QVariant> result;
};

TEST_F(PaymentScreenTest, AmountAndTimeForms)
{
    // Amounts use a dot every three digits followed by "₫"; for example 1500000 gives
    // "1.500.000₫", and 0 still gives "0₫".
    const QList<std::pair<qint64, QString>> amounts{{299000, "299.000₫"}, {1500000, "1.500.000₫"},
                                                    {349000, "349.000₫"}, {999, "999₫"},
                                                    {1000, "1.000₫"},     {0, "0₫"}};
    for (const auto& [price, shown] : amounts)
        EXPECT_EQ(PaymentScreenState::amountFormatted(price), shown);
    // Seconds become zero-padded mm:ss: 900 gives "15:00", 61 gives "01:01".
    const QList<std::pair<int, QString>> times{
        {900, "15:00"}, {59, "00:59"}, {61, "01:01"}, {1, "00:01"}, {0, "00:00"}};
    for (const auto& [seconds, shown] : times)
        EXPECT_EQ(PaymentScreenState::timeDisplay(seconds), shown);
}

TEST_F(PaymentScreenTest, OpensWithTheTransferCodeTheAddressAndFifteenMinutes)
{
    openPayment();
    // The code is read from the state before any check has run, right after the page settles.
    const QString code = state().txCode;
    // The buyer's part, then a random one; no price and no time.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("\\AVLNTR [2-9A-HJKMNP-Z]{4} [2-9A-HJKMNP-Z]{6}\\z"))
                    .match(code)
                    .hasMatch())
        << code.toStdString();
    // The first ten characters are the five-letter prefix, a space and the buyer's four-character
    // part. Comparing them with a fresh generation for the same uid shows that this part depends
    // only on the uid.
    EXPECT_EQ(code.left(10), SepayService::generateTransactionCode(fake.uid).left(10));
    // The QR URL has to encode both the price and the exact transfer code the user is told to
    // type.
    EXPECT_EQ(state().qrUrl, SepayService::buildQrUrl(kPrice, code));
    EXPECT_EQ(find<QLabel>("paymentTitle")->text(), QStringLiteral("Thanh toán"));
    EXPECT_EQ(find<QLabel>("paymentSubtitle")->text(), kDescription + QStringLiteral("  ·  349.000₫"));
    EXPECT_EQ(find<QLabel>("transferCode")->text(), code);
    EXPECT_EQ(state().countdownChip()->text(), QStringLiteral("15:00"));
    EXPECT_TRUE(shows("paymentWaiting"));
    EXPECT_FALSE(shows("paymentExpired"));
    // The QR box keeps a fixed 380×380 size.
    EXPECT_EQ(state().qrBox()->size(), QSize(380, 380));
    // Every NetworkImage in the window except one is a bank logo, one per bank that SepayService
    // supports.
    EXPECT_EQ(findAll<NetworkImage>(QString()).size() - 1, SepayService::supportedBanks().size());
    EXPECT_EQ(find<NetworkImage>("bankLogo_VCB")->toolTip(), QStringLiteral("Vietcombank"));
}

TEST_F(PaymentScreenTest, CountdownTurnsRedUnderAMinuteAndExpiryStopsTheChecks)
{
    openPayment();
    CountdownChip* chip = state().countdownChip();
    // After 840 s of 900, 60 s are left. That shows as "01:00" and is not yet urgent.
    advance(840s);
    EXPECT_EQ(chip->text(), QStringLiteral("01:00"));
    EXPECT_FALSE(chip->isUrgent());
    // At 59 s left the chip turns urgent, so the red state starts strictly below one minute.
    advance(1s);
    EXPECT_EQ(chip->text(), QStringLiteral("00:59"));
    EXPECT_TRUE(chip->isUrgent());
    advance(58s);
    EXPECT_EQ(chip->text(), QStringLiteral("00:01"));
    EXPECT_TRUE(state().isWaiting);
    // The grab happens while the chip is still urgent and the page still waiting, one second
    // before expiry.
    const QImage drawn = chip->grab().toImage();
    // Drawn red (at the pulse's opacity over white): the glyph and the digits are reddish, nothing gold.
    int red = 0;
    int gold = 0;
    for (int x = 0; x < drawn.width(); ++x) {
        // Only the middle row of pixels is sampled. A pixel counts as red when red is above 200
        // and green and blue are below 170; it counts as gold when it is warm with low blue.
        const QColor pixel = drawn.pixelColor(x, drawn.height() / 2);
        red += pixel.red() > 200 && pixel.green() < 170 && pixel.blue() < 170 ? 1 : 0;
        gold += pixel.red() > 150 && pixel.green() > 110 && pixel.blue() < 90 ? 1 : 0;
    }
    EXPECT_GT(red, 10);
    EXPECT_EQ(gold, 0);
    const qsizetype checksBefore = fake.checks.size();
    // Checks run every 5 s and none is due at the opening instant. Over 899 s that gives 5, 10, …,
    // 895, which is 179 checks.
    EXPECT_EQ(checksBefore, 179);

    // The 900th second expires the page. The waiting line gives way to the expired message, while
    // the QR box stays visible.
    advance(1s);
    EXPECT_FALSE(state().isWaiting);
    EXPECT_FALSE(shows("paymentWaiting"));
    EXPECT_TRUE(shows("paymentExpired"));
    EXPECT_EQ(find<QLabel>("paymentExpired")->text(),
              QStringLiteral("Hết thời gian. Vui lòng quay lại thử lại."));
    EXPECT_TRUE(state().qrBox()->isVisible());
    // An opacity of exactly 1.0 shows the urgent pulse has stopped on expiry.
    EXPECT_EQ(chip->opacity(), 1.0);
    EXPECT_FALSE(state().timersRunning());
    // Ten more minutes bring no new check, and the chip stays at "00:00".
    advance(600s);
    EXPECT_EQ(fake.checks.size(), checksBefore);
    EXPECT_EQ(chip->text(), QStringLiteral("00:00"));
}

TEST_F(PaymentScreenTest, ChecksNeverOverlapAndApplyThePlanOnceThenPopTrue)
{
    // With checks held, the fake never answers the first check until release() is called.
    fake.holdChecks = true;
    openPayment();
    advance(5s);
    ASSERT_EQ(fake.checks.size(), 1);
    EXPECT_EQ(fake.checks[0].price, kPrice);
    EXPECT_EQ(fake.checks[0].code, state().txCode);
    // Two more 5 s ticks pass while that check is pending, and no second check starts: a check
    // never overlaps a pending one.
    advance(10s);
    EXPECT_EQ(fake.checks.size(), 1);
    EXPECT_TRUE(state().isChecking());

    // Answering with a match sets off exactly one purchase of the plan id. The page then pops
    // true, leaving the navigator empty.
    fake.release(true);
    settle();
    // The 30 s after the match bring no further check, so the checks stop once a transfer is
    // found.
    advance(30s);
    EXPECT_EQ(fake.checks.size(), 1);
    EXPECT_EQ(fake.purchases, QStringList({"plan_5000"}));
    ASSERT_TRUE(result);
    EXPECT_EQ(*result, QVariant(true));
    EXPECT_EQ(navigator->depth(), 0);
}

TEST_F(PaymentScreenTest, SuccessViewWaitsTwoSecondsBeforeClosing)
{
    fake.checkAnswer = true;
    openPayment();
    // Waits recorded while opening are dropped, so waitSeconds() below lists only the waits that
    // follow the match.
    clock.clearWaits();
    // The clock is advanced without settling, so the success view can be seen before its closing
    // wait has passed.
    clock.advance(5s);
    EXPECT_TRUE(shows("paymentSuccess"));
    const auto* view = find("paymentSuccess");
    QStringList texts;
    for (const QLabel* label : view->findChildren<QLabel*>())
        texts.append(label->text());
    // The success view lists exactly three labels in order: the title, the plan description and
    // the formatted price.
    EXPECT_EQ(texts, QStringList({"Thanh toán thành công", kDescription, "349.000₫"}));
    settle();
    // Settling runs out one recorded wait of 2 s, and the page has popped true by the end of it.
    EXPECT_EQ(clock.waitSeconds(), std::vector<long long>({2}));
    EXPECT_EQ(result, std::optional<QVariant>(true));
}

TEST_F(PaymentScreenTest, ClosingIgnoresALateMatch)
{
    fake.holdChecks = true;
    openPayment();
    advance(5s);
    ASSERT_EQ(fake.checks.size(), 1);
    // The page is closed while its first check is still held.
    closeUnpaid();
    // A match arriving after the close must not start a purchase, and no new check runs
    // afterwards.
    fake.release(true);
    settle();
    EXPECT_TRUE(fake.purchases.isEmpty());
    advance(30s);
    EXPECT_EQ(fake.checks.size(), 1);
}

// The instant, not the computer's date: the bank's day may be another one, and every check of the
// page asks from the same instant, also once midnight has passed.
TEST_F(PaymentScreenTest, EveryCheckAsksFromTheInstantThePageOpened)
{
    // Opened ten seconds before midnight UTC, so the 30 s that follow cross into the next day.
    const QDateTime opened(QDate(2025, 3, 5), QTime(23, 59, 50), Qt::UTC);
    clock.setNow(opened);
    openPayment();
    EXPECT_EQ(state().openedOn, opened);
    advance(30s);
    // 30 s at one check per 5 s gives six checks. Each one must carry the opening instant, not the
    // current time.
    ASSERT_EQ(fake.checks.size(), 6);
    for (const FakeCreditStore::Check& check : fake.checks)
        EXPECT_EQ(check.openedAt, opened);
}

TEST_F(PaymentScreenTest, PlanNotAppliedAfterAMatchShowsTheRedViewAndReturnsFalse)
{
    // Both a refused purchase and one that throws count as a plan not applied. Each run resets the
    // purchase log and opens a fresh page.
    for (const auto outcome : {FakeCreditStore::Purchase::Refused, FakeCreditStore::Purchase::Throws}) {
        fake.purchase = outcome;
        fake.checkAnswer = true;
        fake.purchases.clear();
        openPayment();
        advance(5s);
        EXPECT_EQ(fake.purchases.size(), 1);
        EXPECT_FALSE(state().isPaid);
        EXPECT_FALSE(shows("paymentSuccess"));
        EXPECT_TRUE(shows("paymentFailed"));
        EXPECT_TRUE(shows("failedTitle"));
        EXPECT_EQ(find<QLabel>("failedTransferCode")->text(),
                  QStringLiteral("Nội dung CK: ") + state().txCode);
        EXPECT_TRUE(find<QLabel>("failedBody")
                        ->text()
                        .startsWith(QStringLiteral(
                            "Đã nhận chuyển khoản nhưng hệ thống chưa cộng được xu vào tài khoản.")));
        EXPECT_TRUE(find<QLabel>("failedContacts")->text().contains(QStringLiteral("0901 234 567")));
        EXPECT_TRUE(find<QLabel>("failedContacts")->text().contains(QStringLiteral("support@velantis.vn")));
        // A further minute neither pops the page nor retries the purchase; the failed view waits
        // for the user.
        advance(60s);
        EXPECT_FALSE(result);
        EXPECT_EQ(fake.purchases.size(), 1);
        closeUnpaid();
        // The window is ended so the next outcome opens in a fresh one.
        endWindow();
    }
}

TEST_F(PaymentScreenTest, TransferThatPaidAnotherPurchaseIsNoMatchAndTheNextOnePays)
{
    fake.checkAnswer = true;
    // The first matched transfer has already paid another purchase. The page treats this as no
    // match and keeps waiting, without showing a failure.
    fake.purchase = FakeCreditStore::Purchase::TransferUsed;
    openPayment();
    advance(5s);
    EXPECT_EQ(fake.purchaseTransfers, QStringList({"tx-1"}));
    EXPECT_TRUE(state().isWaiting);
    EXPECT_FALSE(state().purchaseFailed);
    EXPECT_FALSE(result);
    EXPECT_TRUE(shows("paymentWaiting")) << "still the waiting line";
    // The used transfer id is remembered in the page's spent set.
    EXPECT_EQ(state().spentTransfers(), QSet<QString>({"tx-1"}));

    advance(5s);
    ASSERT_EQ(fake.checks.size(), 2);
    // The next check passes that spent set to the store, so the same transfer is not offered
    // again.
    EXPECT_EQ(fake.checks[1].spent, QSet<QString>({"tx-1"}));
    EXPECT_EQ(fake.purchaseTransfers.size(), 1) << "passed over: no second purchase";
    // Two checks 5 s apart leave 900 − 10 = 890 seconds on the countdown.
    EXPECT_EQ(state().secondsLeft, PaymentScreenState::kCountdownSeconds - 10);

    // The third check finds a new transfer that applies, so the page pops true after two purchase
    // attempts in total.
    fake.transferId = QStringLiteral("tx-2");
    fake.purchase = FakeCreditStore::Purchase::Applied;
    advance(5s);
    EXPECT_EQ(fake.purchaseTransfers, QStringList({"tx-1", "tx-2"}));
    EXPECT_EQ(result, std::optional<QVariant>(true));
}

// A transfer marked as spent by another account: the checks stop and the failed view names it.
TEST_F(PaymentScreenTest, TransferUsedByAnotherAccountEndsTheWaitWithItsId)
{
    fake.checkAnswer = true;
    fake.transferId = QStringLiteral("92704");
    // A transfer used by another account is final. Unlike TransferUsed, it stops the waiting and
    // shows the failed view with the transfer id in its body.
    fake.purchase = FakeCreditStore::Purchase::TransferUsedByAnother;
    openPayment();
    advance(5s);
    EXPECT_EQ(fake.purchaseTransfers, QStringList({"92704"}));
    EXPECT_FALSE(state().isWaiting);
    EXPECT_TRUE(state().purchaseFailed);
    EXPECT_EQ(state().transferTakenBy, QStringLiteral("92704"));
    EXPECT_TRUE(shows("paymentFailed"));
    EXPECT_EQ(find<QLabel>("failedBody")->text(),
              QStringLiteral(
                  "Giao dịch này đã được dùng cho tài khoản khác (mã GD: 92704). Vui lòng liên hệ hỗ trợ."));
    EXPECT_FALSE(state().timersRunning());
    advance(60s);
    EXPECT_EQ(fake.checks.size(), 1) << "no more checks";
    EXPECT_EQ(fake.purchases.size(), 1);
    EXPECT_FALSE(result);
    closeUnpaid();
}

// The page belongs to the account it was opened for. One that only waits when that account signs
// out or another signs in closes at once and checks no more; a check in flight finds the change when
// it answers, and closes the page when it found no transfer.
TEST_F(PaymentScreenTest, AccountLeavingAWaitingPageClosesItAndTheChecksStop)
{
    // One case per way the account can leave while the page is waiting.
    struct Case {
        const char* name;
        QString signedIn; // who is signed in afterwards
        bool checkInFlight;
    };
    const Case cases[] = {
        {"another account signs in", "other-uid", false},
        {"the account signs out", "anonymous", false},
        {"another account signs in during a check that finds nothing", "other-uid", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fake.uid = QStringLiteral("buyer-uid");
        fake.checks.clear();
        // Only the in-flight case holds the first check, so the account change lands while that
        // check is pending.
        fake.holdChecks = c.checkInFlight;
        openPayment();
        advance(5s);
        ASSERT_EQ(fake.checks.size(), 1);
        // Switching the account, or signing out as "anonymous", closes a page that is only
        // waiting, as soon as events are flushed.
        fake.switchAccount(c.signedIn);
        settle();
        if (c.checkInFlight) {
            // While a check is pending, the page stays open, because that check may still find the
            // transfer.
            EXPECT_FALSE(result) << "the check in flight may still find the transfer";
            // The held check answers that it found nothing, and only then does the page close with
            // false.
            fake.release(false);
            settle();
        }
        EXPECT_EQ(result, std::optional<QVariant>(false));
        EXPECT_EQ(navigator->depth(), 0);
        advance(60s);
        // After the close, a minute passes with no new check and no purchase.
        EXPECT_EQ(fake.checks.size(), 1) << "no check after the page closed";
        EXPECT_TRUE(fake.purchases.isEmpty());
        endWindow();
    }
}

// A transfer found after the account changed is applied to nobody: the purchase is not asked for
// (or answers that the account changed), the checks stop and the failed view names the transfer.
// Once the purchase had sent its commit, the transfer may have been credited: the view says so,
// without its title.
TEST_F(PaymentScreenTest, AccountChangeFoundAtMatchOrPurchaseLeavesTheTransferToSupport)
{
    // One case per moment the account change can land: during the matching check, during the
    // purchase, or during the purchase after its commit.
    struct Case {
        const char* name;
        QString signedIn;
        bool duringPurchase; // else during the check that finds the transfer
        bool afterCommit = false;
    };
    const Case cases[] = {
        {"another account signs in during the check", "other-uid", false},
        {"the account signs out during the check", "anonymous", false},
        {"another account signs in during the purchase", "other-uid", true},
        {"another account signs in after the purchase's commit", "other-uid", true, true},
    };
    fake.transferId = QStringLiteral("92718");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fake.uid = QStringLiteral("buyer-uid");
        fake.checks.clear();
        fake.purchases.clear();
        fake.purchaseUids.clear();
        // Holding the check gives the test time to switch the account before the match arrives. In
        // the purchase cases the check answers a match at once.
        fake.holdChecks = !c.duringPurchase;
        fake.checkAnswer = c.duringPurchase;
        fake.purchase = !c.duringPurchase ? FakeCreditStore::Purchase::Applied
                        : c.afterCommit   ? FakeCreditStore::Purchase::AccountChangedAfterCommit
                                          : FakeCreditStore::Purchase::AccountChanged;
        // Clears the previous case's hook so an earlier account switch does not fire again.
        fake.duringPurchase = nullptr;
        if (c.duringPurchase)
            fake.duringPurchase = [this, to = c.signedIn] { fake.switchAccount(to); };
        openPayment();
        const QString code = state().txCode;
        advance(5s);
        if (!c.duringPurchase) {
            fake.switchAccount(c.signedIn);
            settle();
            fake.release(true);
            settle();
        }
        // The purchase is asked for, under the buyer's uid, only when the change comes during it.
        // A change found at the match means no purchase is made.
        EXPECT_EQ(fake.purchaseUids, c.duringPurchase ? QStringList({"buyer-uid"}) : QStringList());
        ASSERT_TRUE(page) << "the page stays on its failed view";
        EXPECT_FALSE(state().isPaid);
        EXPECT_TRUE(state().purchaseFailed);
        EXPECT_EQ(state().transferOfChangedAccount, QStringLiteral("92718"));
        EXPECT_TRUE(shows("paymentFailed"));
        const QList<QLabel*> labels = find("paymentFailed")->findChildren<QLabel*>();
        // The "not credited" title is hidden only in the after-commit case, where the credit may
        // have gone through.
        EXPECT_EQ(std::any_of(labels.begin(), labels.end(),
                              [](const QLabel* label) {
                                  return label->isVisible() &&
                                         label->text() == QStringLiteral("Chưa cộng được xu");
                              }),
                  !c.afterCommit);
        EXPECT_EQ(find<QLabel>("failedBody")->text(),
                  c.afterCommit
                      ? QStringLiteral(
                            "Tài khoản đăng nhập đã thay đổi khi đang cộng xu nên xu của giao dịch "
                            "(mã GD: 92718) có thể chưa được cộng. Vui lòng liên hệ hỗ trợ để kiểm tra và "
                            "cộng vào tài khoản đã chuyển khoản.")
                      : QStringLiteral(
                            "Tài khoản đăng nhập đã thay đổi nên xu của giao dịch (mã GD: 92718) chưa được "
                            "cộng. Vui lòng liên hệ hỗ trợ để được cộng vào tài khoản đã chuyển khoản."));
        // changedAfterCommit chooses between the two failed-body texts checked above.
        EXPECT_EQ(state().changedAfterCommit, c.afterCommit);
        EXPECT_EQ(find<QLabel>("failedTransferCode")->text(), QStringLiteral("Nội dung CK: ") + code);
        EXPECT_TRUE(find<QLabel>("failedContacts")->text().contains(QStringLiteral("support@velantis.vn")));
        EXPECT_FALSE(state().timersRunning());
        advance(60s);
        EXPECT_EQ(fake.checks.size(), 1) << "no more checks";
        // Unlike a page that is merely waiting, this one does not close on the account change; it
        // waits for the user.
        EXPECT_FALSE(result) << "the view stays until the user closes it";
        closeUnpaid();
        endWindow();
    }
}

// A purchase whose outcome could not be learnt may have credited the plan: the failed view says
// only that, without "Chưa cộng được xu", and the checks stop.
TEST_F(PaymentScreenTest, AnUnconfirmedPurchaseSaysSoAndNothingElse)
{
    fake.checkAnswer = true;
    // NotConfirmed stops the checks and shows the failed view without its title, so it does not
    // claim the plan was left unapplied.
    fake.purchase = FakeCreditStore::Purchase::NotConfirmed;
    openPayment();
    advance(5s);
    EXPECT_FALSE(state().isWaiting);
    EXPECT_FALSE(state().isPaid);
    EXPECT_TRUE(shows("paymentFailed"));
    EXPECT_FALSE(shows("failedTitle"));
    EXPECT_EQ(
        find<QLabel>("failedBody")->text(),
        QStringLiteral("Chưa xác nhận được giao dịch do mất kết nối. Số dư sẽ được cập nhật khi có mạng."));
    EXPECT_FALSE(state().timersRunning());
    advance(60s);
    EXPECT_EQ(fake.checks.size(), 1) << "no more checks";
    EXPECT_EQ(fake.purchases.size(), 1);
    closeUnpaid();
}

// As drawn: the failed view's mark is the red "!" where the plan was not applied, and the neutral
// look of every other not-confirmed notice (the dark of the default snack bar) where it may have
// been; nothing on that page is drawn red.
TEST_F(PaymentScreenTest, OnlyAPlanNotAppliedIsDrawnRed)
{
    // Each case gives the expected glyph colour and circle fill of the failed mark, and whether
    // any red pixel may appear on the page.
    struct Case {
        FakeCreditStore::Purchase purchase;
        QColor glyph;
        QColor fill;
        bool redOnThePage;
    };
    const Case cases[] = {
        {FakeCreditStore::Purchase::Refused, QColor(0xE53935), QColor(0xFFEBEE), true},
        {FakeCreditStore::Purchase::NotConfirmed, SnackBar::colorOf(SnackBar::Kind::Neutral),
         QColor(0xEEEEEE), false},
    };
    // Counts the pixels of the whole image that satisfy `test`.
    const auto count = [](const QImage& image, const std::function<bool(QColor)>& test) {
        int found = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                found += test(image.pixelColor(x, y)) ? 1 : 0;
        return found;
    };
    // A pixel counts as red when its red channel exceeds the larger of green and blue by more than
    // 80. For 0xE53935, that is 229 − 57 = 172.
    const auto red = [](QColor c) { return c.red() - std::max(c.green(), c.blue()) > 80; };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.purchase));
        fake.purchase = c.purchase;
        fake.checkAnswer = true;
        openPayment();
        advance(5s);
        ASSERT_TRUE(shows("failedMark"));
        const QImage mark = find("failedMark")->grab().toImage();
        // Sampled at the top centre of the mark, four pixels down, where the circle's fill shows.
        EXPECT_EQ(mark.pixelColor(mark.width() / 2, 4).rgb(), c.fill.rgb()) << "the circle";
        // More than 100 pixels must match the glyph colour exactly.
        EXPECT_GT(count(mark, [&](QColor pixel) { return pixel.rgb() == c.glyph.rgb(); }), 100)
            << "the glyph";
        // For NotConfirmed, the whole window must hold no red pixel, so the neutral mark is not
        // offset by red elsewhere on the page.
        const QImage drawn = window->grab().toImage();
        EXPECT_EQ(count(drawn, red) > 0, c.redOnThePage);
        endWindow();
    }
}

TEST_F(PaymentScreenTest, CopyPillCopiesTheCodeAndSaysSoForOneSecond)
{
    openPayment();
    auto* pill = find("copyPill");
    // Clicks the pill's centre, so the click lands inside its shape.
    QTest::mouseClick(pill, Qt::LeftButton, {}, pill->rect().center());
    settle();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), state().txCode);
    // The snack bar shown over the window confirms the copy.
    SnackBar* snack = SnackBar::current(window);
    ASSERT_TRUE(snack);
    EXPECT_EQ(snack->text(), QStringLiteral("Đã sao chép nội dung CK"));
}

TEST_F(PaymentScreenTest, QrShowsASpinnerWhileLoadingAndTheErrorWhenItFails)
{
    // Holding the image server leaves the QR request pending, so the box is still spinning after
    // the page has opened.
    images.hold();
    openPayment();
    QrImageBox* box = state().qrBox();
    EXPECT_TRUE(box->isSpinning());
    EXPECT_FALSE(box->showsError());
    images.release();
    // Once released, the loopback server has no image to serve. The box switches from its spinner
    // to the error label.
    ASSERT_TRUE(QTest::qWaitFor([&] { return box->showsError(); }, test::kWaitMs));
    EXPECT_FALSE(box->isSpinning());
    EXPECT_EQ(find<QLabel>("qrError")->text(), QStringLiteral("Lỗi tải QR"));
    // Logos that cannot be had take no space.
    const auto logos = findAll<NetworkImage>(QString());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return std::none_of(logos.begin(), logos.end(), [](NetworkImage* logo) {
                return logo->objectName().startsWith(QLatin1String("bankLogo_")) && logo->isVisible();
            });
        },
        test::kWaitMs));
    settle();
    // With every bank logo hidden, the logo row collapses below 100 px.
    EXPECT_LT(find("bankLogos")->height(), 100);
}

} // namespace
} // namespace velantis::test
