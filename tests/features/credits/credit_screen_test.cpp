/*
 * Widget tests for the credit store screen, driven through StoreFixture's fake back end and the
 * shared CreditService instance. CreditScreenTest opens a CreditScreen and reaches its plan cards,
 * grid and state by object name. The tests check card text, bullets, ribbons, layout and the
 * history tab. CreditScreenFollowing reduces what the store shows of the account to a Shown value,
 * then checks how reads started by published balances, reloads and account switches are ordered,
 * held, released or failed. The last tests cover the purchase texts, the payment page round trip
 * and the back button.
 */
#include <QLabel>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

#include <functional>
#include <string>

#include "core/theme/app_theme.h"
#include "features/credits/credit_screen.h"
#include "features/credits/credit_screen_state.h"
#include "features/credits/payment_screen.h"
#include "features/credits/plan_card.h"
#include "features/credits/plan_grid.h"
#include "features/credits/store_tab_bar.h"
#include "store_fixture.h"
#include "support/wait_bound.h"
#include "ui/app_button.h"
#include "ui/snack_bar.h"

namespace velantis::test {
namespace {

// Collects the texts of every bullet label in the card, in the order findChildren returns them, so
// comparisons check bullet order as well as content.
QStringList bulletsOf(const QWidget* card)
{
    QStringList texts;
    for (const QLabel* label : card->findChildren<QLabel*>(QStringLiteral("planBulletText")))
        texts.append(label->text());
    return texts;
}

// Builds a well-formed plan record with a 30-day duration and a name made from the id. Tests then
// remove or overwrite single keys to make malformed variants.
QVariantMap plan(const QString& id, qint64 credits, qint64 price, const QString& label)
{
    return {{"id", id},       {"name", "Gói " + id}, {"credits", credits},
            {"price", price}, {"priceLabel", label}, {"duration", 30}};
}

class CreditScreenTest : public StoreFixture {
protected:
    // Builds the screen on the fake's services and opens it. Most tests call this after setting up
    // fake or CreditService state, so the first load reads that state.
    void openStore(CreditScreen::Mode mode = CreditScreen::Mode::Embedded)
    {
        store = new CreditScreen(mode, fake.services());
        open(store);
    }
    // Finds a plan card by its "planCard_" object name. It yields null when no card has that id,
    // which the tests use to check that a card is absent.
    PlanCard* card(const QString& id) const { return find<PlanCard>(QStringLiteral("planCard_") + id); }
    // Dereferences the screen's state, so it is only valid after openStore has run and while the
    // screen is alive.
    CreditScreenState& state() const { return *store->state(); }

    // QPointer, so the pointer becomes null if the window deletes the screen.
    QPointer<CreditScreen> store;
};

TEST_F(CreditScreenTest, MiddleBuiltInPlanShowsTotalBonusPriceAndWhatItBuys)
{
    openStore();
    // The built-in 5000 plan carries 399 bonus credits, so its total is 5399. The bullet counts
    // below are that total divided by each tool's cost.
    PlanCard* middle = card(QStringLiteral("plan_5000"));
    ASSERT_TRUE(middle);
    EXPECT_EQ(textOf(middle, "planTotal"), QStringLiteral("5399"));
    EXPECT_EQ(textOf(middle, "planBonusText"), QStringLiteral("Tặng +399 xu"));
    EXPECT_EQ(textOf(middle, "planPrice"), QStringLiteral("349.000"));
    EXPECT_EQ(textOf(middle, "planCurrency"), QStringLiteral("₫"));
    EXPECT_EQ(bulletsOf(middle),
              QStringList({"53 video 720p", "35 video 1080p", "269 AI Banner", "539 AI Food",
                           "179 ảnh nhiều góc", "1079 tách trang phục", "Có hiệu lực 30 ngày"}));
    EXPECT_EQ(textOf(middle, "planRibbon"), QStringLiteral("🔥 Được chọn nhiều nhất"));
    EXPECT_EQ(middle->accent(), QColor::fromRgba(AppTheme::kPrimary));

    PlanCard* first = card(QStringLiteral("plan_3000"));
    ASSERT_TRUE(first);
    // A plan with no flags and no bonus gets neither a ribbon nor a bonus row, not just empty
    // ones.
    EXPECT_FALSE(first->findChild<QLabel*>(QStringLiteral("planRibbon")));
    EXPECT_FALSE(first->findChild<QWidget*>(QStringLiteral("planBonus")));
    EXPECT_EQ(textOf(card("plan_7000"), "planRibbon"), QStringLiteral("⭐ Best Value"));

    // Three cards fill the row: each (width − 32) / 3 wide, 16 apart.
    PlanGrid* grid = state().planGrid();
    // The grid's usable width leaves out kGlow on each side, so the cards are measured against the
    // same width the grid divides.
    const int inner = grid->contentsRect().width() - 2 * PlanGrid::kGlow;
    const QList<PlanCard*>& cards = grid->cards();
    ASSERT_EQ(cards.size(), 3);
    for (PlanCard* each : cards)
        EXPECT_NEAR(each->width(), (inner - 32) / 3.0, 1.0);
    // geometry().right() is the last pixel column, so the gap between cards is x − right − 1.
    EXPECT_EQ(cards[1]->x() - cards[0]->geometry().right() - 1, 16);
    EXPECT_EQ(cards[0]->y(), cards[2]->y());
}

TEST_F(CreditScreenTest, UnknownPricesShowNoCountAndNothingDivides)
{
    // Costs live on the shared CreditService instance, so they must be set before openStore for
    // the first build to see them.
    CreditService& credits = CreditService::instance();
    credits.videoCost720p = credits.videoCost1080p = credits.bannerCost = 0;
    credits.foodCost = credits.multiAngleCost = 0;
    // A negative cost is treated like zero: it must give no count and no division.
    credits.extractCost = -5;
    openStore();
    for (const QString id : {"plan_3000", "plan_5000", "plan_7000"}) {
        ASSERT_TRUE(card(id));
        // With every cost unknown, each card keeps only its validity bullet.
        EXPECT_EQ(bulletsOf(card(id)), QStringList({"Có hiệu lực 30 ngày"})) << id.toStdString();
    }
    // Only the non-zero cost yields a bullet: 5399 / 20 = 269 by integer division, and the zeros
    // are skipped rather than divided by.
    EXPECT_EQ(PlanCard::toolBullets(5399, {0, 0, 20, 0, 0, 0}), QStringList({"269 AI Banner"}));
}

TEST_F(CreditScreenTest, FlagsChooseRibbonBorderAndButton)
{
    struct Case {
        bool popular;
        bool best;
        QString ribbon;
        QRgb accent;
        AppButton::Style button;
    };
    // The last case shows that bestValue wins over popular when both are set: teal accent and the
    // Best Value ribbon.
    const QList<Case> cases{
        {false, false, QString(), PlanCard::kPlainBorder, AppButton::Style::Outlined},
        {true, false, QStringLiteral("🔥 Được chọn nhiều nhất"), AppTheme::kPrimary,
         AppButton::Style::Primary},
        {false, true, QStringLiteral("⭐ Best Value"), PlanCard::kTeal, AppButton::Style::Primary},
        {true, true, QStringLiteral("⭐ Best Value"), PlanCard::kTeal, AppButton::Style::Primary},
    };
    for (const Case& each : cases) {
        QVariantMap record = plan("p", 1000, 10000, "10.000₫");
        record.insert("popular", each.popular);
        record.insert("bestValue", each.best);
        // Cards are built straight from a record, with no screen around them, so flags can be
        // checked one at a time.
        PlanCard shown(record, {}, false);
        const auto* ribbon = shown.findChild<QLabel*>(QStringLiteral("planRibbon"));
        // A missing ribbon is compared as an empty string, so the no-flag case expects the label
        // to be absent.
        EXPECT_EQ(ribbon ? ribbon->text() : QString(), each.ribbon);
        EXPECT_EQ(shown.accent(), QColor::fromRgba(each.accent));
        const auto* buy = shown.findChild<AppButton*>(QStringLiteral("planBuyButton"));
        ASSERT_TRUE(buy);
        EXPECT_EQ(buy->style(), each.button);
    }
    // Drawn as said: the best card's button is filled teal.
    openStore();
    auto* buy = card("plan_7000")->findChild<AppButton*>(QStringLiteral("planBuyButton"));
    // Grabs the rendered button so the test checks the painted fill, not just the style enum.
    const QImage drawn = buy->grab().toImage();
    // Samples one eighth across and halfway down the button, inside its fill.
    EXPECT_EQ(drawn.pixelColor(drawn.width() / 8, drawn.height() / 2).rgb(),
              QColor::fromRgba(PlanCard::kTeal).rgb());
}

TEST_F(CreditScreenTest, CurrentPlanSaysInUseAndTheBadgeNamesIt)
{
    // The membership names the 5000 plan, so that card should show the in-use label instead of a
    // buy button.
    fake.membership = QVariantMap{{"plan", "plan_5000"}, {"planName", "Gói 5.000 xu"}, {"daysLeft", 12}};
    openStore();
    EXPECT_EQ(textOf(card("plan_5000"), "planCurrent"), QStringLiteral("Đang sử dụng"));
    EXPECT_FALSE(card("plan_5000")->findChild<AppButton*>(QStringLiteral("planBuyButton")));
    for (const QString id : {"plan_3000", "plan_7000"}) {
        EXPECT_TRUE(card(id)->findChild<AppButton*>(QStringLiteral("planBuyButton"))) << id.toStdString();
        EXPECT_FALSE(card(id)->findChild<QLabel*>(QStringLiteral("planCurrent"))) << id.toStdString();
    }
    auto* badge = find<QLabel>("storeMembership");
    ASSERT_TRUE(badge);
    // isVisible needs the window shown, which open() arranges.
    EXPECT_TRUE(badge->isVisible());
    EXPECT_EQ(badge->text(), QStringLiteral("Gói 5.000 xu"));
}

TEST_F(CreditScreenTest, MalformedRemotePlansAreSkippedAndLongListsWrapInRowsOfThree)
{
    QList<QVariantMap> plans;
    // Five valid plans, ok1 to ok5, which alone should survive. Each faulty variant below is
    // inserted among or after them.
    for (int i = 1; i <= 5; ++i)
        plans.append(plan(QStringLiteral("ok%1").arg(i), 1000 * i, 100000 * i, QStringLiteral("%1₫").arg(i)));
    QVariantMap noId = plan("x", 1, 1, "1₫");
    noId.remove("id");
    plans.insert(1, noId);
    // Credits given as a string, not a number, make the plan malformed even though the text holds
    // digits.
    plans.insert(2, plan("text-credits", 0, 1, "1₫"));
    plans[2].insert("credits", QStringLiteral("1000"));
    QVariantMap noLabel = plan("no-label", 1, 1, "1₫");
    noLabel.remove("priceLabel");
    plans.append(noLabel);
    plans.append(plan("real-price", 1, 1, "1₫"));
    // A fractional price is rejected, so prices must be whole.
    plans.last().insert("price", 1.5);
    // Negative amounts: a plan that would take credits away, or be paid to the buyer.
    const QList<std::pair<const char*, QVariant>> negative{
        {"credits", qlonglong(-1000)},
        {"bonusCredits", qlonglong(-1)},
        {"duration", qlonglong(-30)},
        {"price", qlonglong(-199000)},
        {"price", -5.0},
    };
    // Each negative entry overrides one key of an otherwise valid plan, and the object name tells
    // which key is under test.
    for (const auto& [key, value] : negative) {
        plans.append(plan(QStringLiteral("negative-") + QLatin1String(key), 1000, 1000, "1.000₫"));
        plans.last().insert(QLatin1String(key), value);
    }
    // Remote plans replace the built-in ones only for records that pass validation.
    CreditService::instance().plans = plans;

    openStore();
    const QList<PlanCard*>& cards = state().planGrid()->cards();
    QStringList ids;
    for (const PlanCard* each : cards)
        ids.append(each->objectName());
    // Only the valid plans remain, in their original order.
    EXPECT_EQ(ids,
              QStringList({"planCard_ok1", "planCard_ok2", "planCard_ok3", "planCard_ok4", "planCard_ok5"}));
    ASSERT_EQ(cards.size(), 5);
    // The fourth card starts a new row below the first and lines up with its column. The fifth
    // sits under the second, and cards keep the same width across rows.
    EXPECT_GT(cards[3]->y(), cards[0]->geometry().bottom());
    EXPECT_EQ(cards[3]->x(), cards[0]->x());
    EXPECT_EQ(cards[4]->x(), cards[1]->x());
    EXPECT_EQ(cards[3]->width(), cards[0]->width());
}

TEST_F(CreditScreenTest, ConfigurationChangeRedrawsThePlansAtOnce)
{
    openStore();
    // Changing plans and a cost alone does nothing until configChanges is emitted.
    CreditService::instance().plans = {plan("new", 9000, 599000, "599.000 ₫")};
    CreditService::instance().foodCost = 0;
    emit CreditService::instance().configChanges();
    settle();
    ASSERT_TRUE(card("new"));
    // The built-in cards are replaced, not kept beside the new plan.
    EXPECT_FALSE(card("plan_5000"));
    EXPECT_TRUE(card("new")->isVisible());
    EXPECT_EQ(textOf(card("new"), "planPrice"), QStringLiteral("599.000"));
    // With foodCost now zero, the new plan must not show a food count. 9000 / 10 would have given
    // this bullet.
    EXPECT_FALSE(bulletsOf(card("new")).contains(QStringLiteral("900 AI Food")));
}

TEST_F(CreditScreenTest, BalanceStartsFromTheCacheAndFollowsTheStream)
{
    // The balance is published before the store exists, so the store must show the cached value on
    // open rather than wait for the next notification.
    CreditService::instance().notifyCredits(1234);
    settle();
    openStore();
    EXPECT_EQ(find<QLabel>("storeBalance")->text(), QStringLiteral("1234 xu"));
    CreditService::instance().notifyCredits(1500);
    settle();
    EXPECT_EQ(find<QLabel>("storeBalance")->text(), QStringLiteral("1500 xu"));
}

// What the store shows of the account: the badge, the card marked as in use and the history.
struct Shown {
    // Empty when the badge is hidden, so a hidden badge and one with empty text compare the same.
    QString badge; // "" when hidden
    // Object names of every card marked in use. Two marked cards would join into one string and
    // fail the comparison.
    QString current;
    QStringList history;
    // Defaulted equality compares all three fields, so one assertion checks the whole account
    // view.
    bool operator==(const Shown&) const = default;
};

// googletest picks this up by argument-dependent lookup to print Shown values in failure messages.
void PrintTo(const Shown& shown, std::ostream* out)
{
    *out << "{badge " << shown.badge.toStdString() << ", in use " << shown.current.toStdString()
         << ", history " << shown.history.join(QStringLiteral(" | ")).toStdString() << "}";
}

const QVariantMap kPlan3000{{"plan", "plan_3000"}, {"planName", "Gói 3.000 xu"}};
const QVariantMap kPlan5000{{"plan", "plan_5000"}, {"planName", "Gói 5.000 xu"}};
const QVariantMap kBonusEntry{{"description", "Thưởng đăng ký"}, {"amount", 50}};
const QVariantMap kPurchaseEntry{{"description", "Mua Gói 5.000 xu"}, {"amount", 5399}};

class CreditScreenFollowing : public CreditScreenTest {
protected:
    Shown shown() const
    {
        Shown now;
        auto* badge = find<QLabel>("storeMembership");
        // isVisibleTo(window) judges visibility within the window, independent of whether the
        // plans page is the current page.
        now.badge = badge->isVisibleTo(window) ? badge->text() : QString();
        for (const PlanCard* each : state().planGrid()->cards()) {
            const auto* mark = each->findChild<QLabel*>(QStringLiteral("planCurrent"));
            // A card counts as in use only when it shows the in-use text and has no buy button.
            if (mark && mark->text() == QStringLiteral("Đang sử dụng") &&
                !each->findChild<AppButton*>(QStringLiteral("planBuyButton")))
                now.current += each->objectName();
        }
        // History rows are read in the order findAll returns them, so order mismatches fail.
        for (const QWidget* row : findAll("historyRow"))
            now.history.append(textOf(row, "historyDescription"));
        return now;
    }
    // The account as the back end holds it before and after the plan was bought.
    void holdBefore()
    {
        fake.membership = kPlan3000;
        fake.transactions = {kBonusEntry};
    }
    void holdAfter()
    {
        fake.membership = kPlan5000;
        fake.transactions = {kPurchaseEntry, kBonusEntry};
    }
    // Static so it can be called from lambdas that capture nothing. settle lets the reads the
    // notification starts run.
    static void publish(int balance)
    {
        CreditService::instance().notifyCredits(balance);
        settle();
    }
    // Reads come in pairs, membership then history, so the default count of 2 releases one reload
    // started at index from.
    void release(int from, int count = 2)
    {
        for (int i = from; i < from + count; ++i)
            fake.releaseRead(i);
        settle();
    }

    // What the store should show for holdBefore and holdAfter respectively.
    const Shown before{"Gói 3.000 xu", "planCard_plan_3000", {"Thưởng đăng ký"}};
    const Shown after{"Gói 5.000 xu", "planCard_plan_5000", {"Mua Gói 5.000 xu", "Thưởng đăng ký"}};
};

// A change that could not be confirmed lands with a later balance: the store reads the plan and the
// history again when a balance is published, without reading the balance itself, and says nothing.
TEST_F(CreditScreenFollowing, APublishedBalanceReadsThePlanAndTheHistoryAgain)
{
    holdBefore();
    openStore();
    ASSERT_EQ(shown(), before);
    // Balance loads counted before publishing. Equal counts afterwards show the published value
    // was used as is.
    const int balanceReads = fake.loads;
    holdAfter();
    publish(8449);
    EXPECT_EQ(find<QLabel>("storeBalance")->text(), QStringLiteral("8449 xu"));
    EXPECT_EQ(shown(), after);
    EXPECT_TRUE(card("plan_3000")->findChild<AppButton*>(QStringLiteral("planBuyButton")));
    EXPECT_EQ(fake.loads, balanceReads);
    // A published balance reloads silently; only a paid payment page leads to a toast.
    EXPECT_FALSE(SnackBar::current(window)) << "the toast follows a paid page only";

    // Nothing changed: the cards stay the same widgets.
    const QPointer<PlanCard> kept = card("plan_5000");
    publish(8449);
    EXPECT_EQ(card("plan_5000"), kept.data());
    EXPECT_EQ(shown(), after);
}

// A burst of publications: one read at a time, one more after it for what was published meanwhile,
// each shown in the order it started, the last one the latest.
TEST_F(CreditScreenFollowing, ABurstOfBalancesReadsOneAtATimeAndEndsOnTheLatest)
{
    holdBefore();
    openStore();
    // Membership read count after the first load, the baseline for counting reads the burst
    // starts.
    const int reads = fake.membershipReads;
    // Held reads stay pending until released, so the test controls when each answer arrives.
    fake.holdReads = true;
    // The first read will find no membership, so its answer is told apart from the later one.
    fake.membership = std::nullopt;
    publish(100);
    holdAfter();
    publish(200);
    publish(300);
    // Later publications while a read runs start nothing new; they only mark that one more read is
    // due.
    EXPECT_EQ(fake.membershipReads, reads + 1) << "no read beside the one running";
    EXPECT_EQ(fake.heldReads(), 2);
    release(0);
    // The first answer, with no membership, is shown when released, before the follow-up read.
    EXPECT_EQ(shown().badge, QString()) << "the first read's answer";
    EXPECT_EQ(fake.membershipReads, reads + 2);
    // History reads are compared with the same baseline as membership reads, as both run once per
    // reload.
    EXPECT_EQ(fake.historyReads, reads + 2);
    release(2);
    EXPECT_EQ(shown(), after);
    EXPECT_EQ(find<QLabel>("storeBalance")->text(), QStringLiteral("300 xu"));
    // The follow-up read's answer ends the burst; no third read starts since nothing was published
    // while it ran.
    EXPECT_EQ(fake.membershipReads, reads + 2) << "nothing was published during the second read";
}

// A read that started earlier never replaces what a later one showed; a read that returns after
// another account signed in shows nothing.
TEST_F(CreditScreenFollowing, AnOlderReadOrAnotherAccountsReadShowsNothing)
{
    holdBefore();
    openStore();
    fake.holdReads = true;
    // Reads 0 and 1 are held with the before account, then the publish starts 2 and 3 with the
    // after account.
    state().loadData(); // reads 0 and 1: the account before
    holdAfter();
    publish(8449); // reads 2 and 3: the account after
    release(2);
    EXPECT_EQ(shown(), after);
    // Releasing the older pair after the newer one must leave the newer answer in place.
    release(0);
    EXPECT_EQ(shown(), after) << "the older answer came last";

    fake.membership = std::nullopt;
    fake.transactions = {};
    // Reads 4 and 5 start for the current buyer and would show an empty account.
    publish(0); // reads 4 and 5, for buyer-uid
    fake.switchAccount(QStringLiteral("someone-else"));
    // They are released after another account has signed in, so their answer is discarded and the
    // old view stays.
    release(4);
    EXPECT_EQ(shown(), after);
    EXPECT_TRUE(state().membership);
}

// A reload (after a published balance, or after a purchase) whose read of one part fails keeps what
// that part shows; the other part follows its own read. A later good read shows the account again.
TEST_F(CreditScreenFollowing, AReloadKeepsWhatAPartShowsWhenItsReadFails)
{
    struct Trigger {
        const char* name;
        std::function<void()> reload;
    };
    // Both kinds of reload must treat a failed part the same way.
    const Trigger triggers[] = {
        {"a published balance", [] { publish(8449); }},
        {"a load after a purchase",
         [this] {
             state().loadData();
             settle();
         }},
    };
    struct Case {
        const char* name;
        bool membershipFails;
        bool historyFails;
        Shown expected;
    };
    // Each case lists what should be shown: a failed part keeps the before view, the other part
    // moves to after.
    const Case cases[] = {
        {"both fail", true, true, before},
        {"the membership fails", true, false, {before.badge, before.current, after.history}},
        {"the history fails", false, true, {after.badge, after.current, before.history}},
    };
    holdBefore();
    openStore();
    for (const Trigger& trigger : triggers) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(trigger.name) + ", " + c.name);
            holdBefore();
            // Each pass first returns the store to the before view with a good read, so earlier
            // passes cannot leak in.
            publish(3050);
            ASSERT_EQ(shown(), before);
            holdAfter();
            fake.membershipFails = c.membershipFails;
            fake.historyFails = c.historyFails;
            trigger.reload();
            EXPECT_EQ(shown(), c.expected);
            // The state's membership matches the badge, so a kept badge means the membership is
            // still held, not only drawn.
            EXPECT_EQ(state().membership.has_value(), !c.expected.badge.isEmpty());

            fake.membershipFails = fake.historyFails = false;
            // A later good read shows the after account again, proving the failure left nothing
            // stuck.
            publish(8449);
            EXPECT_EQ(shown(), after);
        }
    }
}

// The first load shows all it read or nothing: a failed read of one part leaves the other part
// unshown too, until a later read.
TEST_F(CreditScreenFollowing, AFirstLoadWithOneFailedPartShowsNothing)
{
    // Runs once with the membership read failing and once with the history read failing.
    for (const bool membershipFails : {true, false}) {
        SCOPED_TRACE(membershipFails ? "the membership fails" : "the history fails");
        holdBefore();
        fake.membershipFails = membershipFails;
        fake.historyFails = !membershipFails;
        openStore();
        // A first load with either part failed shows neither part.
        EXPECT_EQ(shown(), Shown{});

        fake.membershipFails = fake.historyFails = false;
        publish(3050);
        EXPECT_EQ(shown(), before);
        // Deleting the window and clearing the pointer lets the next pass open a fresh store with
        // a first load again.
        delete window;
        window = nullptr;
    }
}

// Nothing is kept that was not read for the account signed in: a first load that fails shows no
// plan and no history, and so does a failed read after another account signed in.
TEST_F(CreditScreenFollowing, AFailedReadKeepsNothingOfAnotherAccount)
{
    holdBefore();
    fake.membershipFails = fake.historyFails = true;
    openStore();
    EXPECT_EQ(shown(), Shown{});
    // With no history read, the empty-history line is shown in place of rows.
    EXPECT_TRUE(find<QLabel>("historyEmpty"));

    fake.membershipFails = fake.historyFails = false;
    publish(3050);
    ASSERT_EQ(shown(), before);

    // After the switch, both reads fail, and nothing of the previous account may remain in view or
    // state.
    fake.switchAccount(QStringLiteral("someone-else"));
    fake.membershipFails = fake.historyFails = true;
    publish(0);
    EXPECT_EQ(shown(), Shown{});
    EXPECT_FALSE(state().membership);
    EXPECT_TRUE(state().transactions.isEmpty());
}

TEST_F(CreditScreenTest, HistoryRowsShowDescriptionUtcDateAndSignedColouredAmounts)
{
    // A UTC date-time, expected to be shown in its own UTC hour and minute.
    const QDateTime stored(QDate(2025, 3, 5), QTime(9, 7), Qt::UTC);
    fake.transactions = {
        {{"description", "Tạo banner"}, {"amount", -40}, {"createdAt", stored}},
        {{"description", "Mua Gói 5.000 xu"}, {"amount", 500}, {"createdAt", "hôm nay"}},
        {{"amount", 0}},
    };
    openStore();
    // Switches to the history tab so the rows become visible.
    find<StoreTabBar>("storeTabBar")->tapped(1);
    settle();
    const QList<QWidget*> rows = findAll("historyRow");
    ASSERT_EQ(rows.size(), 3);
    EXPECT_TRUE(rows[0]->isVisible());
    EXPECT_EQ(textOf(rows[0], "historyDescription"), QStringLiteral("Tạo banner"));
    EXPECT_EQ(textOf(rows[0], "historyDate"), QStringLiteral("5/3/2025  9:07"));
    EXPECT_EQ(textOf(rows[1], "historyDate"), QStringLiteral("<none>"));
    EXPECT_EQ(textOf(rows[2], "historyDescription"), QString());

    const QList<std::pair<QString, QRgb>> amounts{
        {"-40 xu", 0xFFE53935}, {"+500 xu", 0xFF2E7D32}, {"0 xu", 0xFFE53935}};
    for (int i = 0; i < rows.size(); ++i) {
        const auto* amount = rows[i]->findChild<QLabel*>(QStringLiteral("historyAmount"));
        EXPECT_EQ(amount->text(), amounts[i].first);
        EXPECT_EQ(amount->palette().color(QPalette::WindowText), QColor::fromRgba(amounts[i].second));
    }
}

TEST_F(CreditScreenTest, DateLineForms)
{
    // A local time turned into epoch milliseconds, expected back in local time.
    const QDateTime local(QDate(2024, 12, 31), QTime(23, 5), Qt::LocalTime);
    const QList<std::pair<QVariant, QString>> cases{
        {QDateTime(QDate(2025, 3, 5), QTime(9, 7), Qt::UTC), "5/3/2025  9:07"},
        {QDateTime(QDate(2025, 11, 25), QTime(21, 30), Qt::UTC), "25/11/2025  21:30"},
        {local.toMSecsSinceEpoch(), "31/12/2024  23:05"},
        {QStringLiteral("2025-03-05"), ""},
        {QVariant(), ""},
    };
    for (const auto& [value, shown] : cases)
        EXPECT_EQ(CreditScreenState::dateLine(value), shown) << value.toString().toStdString();
}

TEST_F(CreditScreenTest, EmptyOrFailedHistoryShowsTheQuietLine)
{
    // The first load fails, so neither the history nor the membership set on the fake may be
    // shown.
    fake.loadFails = true;
    fake.transactions = {{{"description", "never shown"}, {"amount", 1}}};
    fake.membership = QVariantMap{{"plan", "plan_3000"}, {"planName", "Gói 3.000 xu"}};
    openStore();
    // A single load attempt on open, with no retry after the failure.
    EXPECT_EQ(fake.loads, 1);
    EXPECT_TRUE(state().transactions.isEmpty());
    EXPECT_FALSE(state().membership);
    EXPECT_FALSE(find<QLabel>("storeMembership")->isVisible());
    EXPECT_EQ(find<QLabel>("historyEmpty")->text(), QStringLiteral("Chưa có giao dịch nào"));
}

TEST_F(CreditScreenTest, TabsSwitchPagesAndTheGoldLineSlidesUnderTheChosenTab)
{
    openStore();
    auto* tabs = find<StoreTabBar>("storeTabBar");
    auto* pages = find<QStackedWidget>("storePages");
    EXPECT_EQ(pages->currentIndex(), 0);
    // Clicks the centre of the second tab, as a user would, rather than calling the tab bar's API.
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    settle();
    EXPECT_EQ(pages->currentIndex(), 1);
    EXPECT_EQ(tabs->currentIndex(), 1);
    // The underline slides, so the test waits until its left edge reaches the chosen tab before
    // grabbing.
    ASSERT_TRUE(QTest::qWaitFor([&] { return tabs->underlineRect().left() == tabs->tabRect(1).left(); },
                                test::kWaitMs));
    const QImage drawn = tabs->grab().toImage();
    // The underline is drawn two pixels above the bottom edge of the bar.
    const int lineY = tabs->height() - 2;
    EXPECT_EQ(drawn.pixelColor(tabs->tabRect(1).center().x(), lineY).rgb(),
              QColor::fromRgba(AppTheme::kPrimary).rgb());
    EXPECT_NE(drawn.pixelColor(tabs->tabRect(0).center().x(), lineY).rgb(),
              QColor::fromRgba(AppTheme::kPrimary).rgb());
}

TEST_F(CreditScreenTest, PurchaseTexts)
{
    // Index 0 is the 3000 plan and index 1 the 5000 plan with its 399 bonus.
    const QList<QVariantMap> plans = CreditService::builtInPlans();
    EXPECT_EQ(CreditScreenState::purchaseDescription(plans[0]),
              QStringLiteral("Gói 3.000 xu — 3000 xu / 30 ngày"));
    EXPECT_EQ(CreditScreenState::purchaseToast(plans[0]), QStringLiteral("Đã mua Gói 3.000 xu"));
    EXPECT_EQ(CreditScreenState::purchaseDescription(plans[1]),
              QStringLiteral("Gói 5.000 xu — 5399 xu / 30 ngày + tặng 399 xu"));
    EXPECT_EQ(CreditScreenState::purchaseToast(plans[1]),
              QStringLiteral("Đã mua Gói 5.000 xu 🎁 +399 xu bonus!"));
}

TEST_F(CreditScreenTest, BuyingPushesThePaymentPageAndOnlyTrueReloadsAndToasts)
{
    openStore();
    const int loadsBefore = fake.loads;
    // Buying opens the payment page with the plan's id, price and description.
    card("plan_3000")->findChild<AppButton*>(QStringLiteral("planBuyButton"))->click();
    settle();
    auto* payment = qobject_cast<PaymentScreen*>(navigator->top());
    ASSERT_TRUE(payment);
    EXPECT_EQ(payment->planId, QStringLiteral("plan_3000"));
    EXPECT_EQ(payment->price, 199000);
    EXPECT_EQ(payment->description, QStringLiteral("Gói 3.000 xu — 3000 xu / 30 ngày"));

    // Popping with false, as an unpaid or cancelled payment, must neither reload nor toast.
    navigator->pop(payment, false);
    settle();
    EXPECT_EQ(fake.loads, loadsBefore);
    EXPECT_FALSE(SnackBar::current(window));

    card("plan_5000")->findChild<AppButton*>(QStringLiteral("planBuyButton"))->click();
    settle();
    payment = qobject_cast<PaymentScreen*>(navigator->top());
    ASSERT_TRUE(payment);
    EXPECT_EQ(payment->description, QStringLiteral("Gói 5.000 xu — 5399 xu / 30 ngày + tặng 399 xu"));
    // The paid purchase is set up on the fake before the pop, so the reload it triggers reads it.
    fake.transactions = {{{"description", "Mua Gói 5.000 xu"}, {"amount", 5399}}};
    navigator->pop(payment, true);
    settle();
    // Exactly one reload follows a paid page, with a green toast built from purchaseToast.
    EXPECT_EQ(fake.loads, loadsBefore + 1);
    ASSERT_TRUE(SnackBar::current(window));
    EXPECT_EQ(SnackBar::current(window)->text(), QStringLiteral("Đã mua Gói 5.000 xu 🎁 +399 xu bonus!"));
    EXPECT_EQ(SnackBar::current(window)->kind(), SnackBar::Kind::Green);
    EXPECT_EQ(state().transactions.size(), 1);
}

TEST_F(CreditScreenTest, BackButtonOnlyWhenPushed)
{
    auto* root = new QWidget;
    open(root);
    // A screen embedded as a plain child gets no back button.
    auto* embedded = new CreditScreen(CreditScreen::Mode::Embedded, fake.services(), root);
    EXPECT_FALSE(embedded->findChild<QToolButton*>(QStringLiteral("storeBack")));

    // push places the screen on the navigator found from root and returns it. The pushed screen
    // shows a back button left of the title.
    CreditScreen* page = CreditScreen::push(root, fake.services());
    ASSERT_TRUE(page);
    settle();
    EXPECT_EQ(navigator->top(), page);
    auto* back = page->findChild<QToolButton*>(QStringLiteral("storeBack"));
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->isVisible());
    const QPoint topLeft = back->mapTo(page, QPoint(0, 0));
    EXPECT_LT(topLeft.x(),
              page->findChild<QLabel*>(QStringLiteral("storeTitle"))->mapTo(page, QPoint(0, 0)).x());
    QTest::mouseClick(back, Qt::LeftButton);
    settle();
    // Clicking back pops the screen, leaving the navigator empty.
    EXPECT_EQ(navigator->depth(), 0);
    QWidget orphan;
    // A widget outside the opened window has no navigator to push onto, so push returns null.
    EXPECT_EQ(CreditScreen::push(&orphan, fake.services()), nullptr);
}

} // namespace
} // namespace velantis::test
