/*
 * Builds and updates the credit store's widgets: a top bar with the balance and membership badge,
 * a tab bar, and a stack of two scrolling tabs for the plan cards and the transaction history.
 * Data arrives through CreditService's balance stream and config changes, through loadData() on
 * construction and after a paid purchase, and through reloadAfterBalance() after each published
 * balance. Every read carries a ReadTicket. showRead() merges a result only for the signed-in
 * account and only for a part whose shown read is older. Changed parts are rebuilt, then sync()
 * copies the fields into the labels, the badge and the tab index.
 */
#include "features/credits/credit_screen_state.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/account/credit_service.h"
#include "core/theme/app_theme.h"
#include "features/credits/credit_screen.h"
#include "features/credits/payment_screen.h"
#include "features/credits/plan_card.h"
#include "features/credits/plan_grid.h"
#include "features/credits/store_tab_bar.h"
#include "ui/glyphs.h"
#include "ui/icon_font.h"
#include "ui/navigator.h"
#include "ui/page_scroll_area.h"
#include "ui/snack_bar.h"
#include "ui/text_styles.h"

namespace velantis {
namespace {

// These are the colours of history amounts: kPositive for amounts above zero, kNegative for zero
// and below.
constexpr QRgb kPositive = 0xFF2E7D32;
constexpr QRgb kNegative = 0xFFE53935;
constexpr QRgb kBadgeFill = 0xFFFFF5DC;

QLabel* label(const QString& text, int size, int weight, QRgb color, QWidget* parent = nullptr)
{
    auto* widget = new QLabel(text, parent);
    TextStyles::apply(widget, size, weight, QColor::fromRgba(color));
    return widget;
}

// A one-pixel line in the divider colour, placed between history rows.
QFrame* divider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: %1;").arg(QColor::fromRgba(TextStyles::kDivider).name()));
    return line;
}

} // namespace

CreditScreenState::CreditScreenState(CreditScreen* screen, CreditStoreServices services)
    : ScreenState(screen), screen_(screen), services_(std::move(services))
{
    // Taken before build() so that the first sync() already shows the cached balance instead of 0.
    credits = CreditService::instance().cachedCredits();
    build();
    // Each published balance is shown at once and then triggers a reread of membership and
    // history. reloadAfterBalance() keeps these rereads to one at a time.
    connect(&CreditService::instance(), &CreditService::creditsStream, this, [this](int balance) {
        setState([&] { credits = balance; });
        reloadAfterBalance();
    });
    // Plans and prices are read from CreditService, so a config change rebuilds the cards. The
    // membership and history shown stay as they are.
    connect(&CreditService::instance(), &CreditService::configChanges, this, [this] {
        rebuildPlans();
        sync();
    });
    // Started after the connections, so a balance published while this load runs also schedules a
    // reread.
    loadData();
}

void CreditScreenState::build()
{
    screen_->setAutoFillBackground(true);
    QPalette palette = screen_->palette();
    palette.setColor(QPalette::Window, Qt::white);
    screen_->setPalette(palette);

    auto* layout = new QVBoxLayout(screen_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildTopBar());
    // The tab bar's indices match the stack's pages below: 0 is the plans, 1 is the history.
    // selectTab receives the tapped index.
    tabBar_ = new StoreTabBar({QStringLiteral("Gói tháng"), QStringLiteral("Lịch sử")}, screen_);
    connect(tabBar_, &StoreTabBar::tapped, this, &CreditScreenState::selectTab);
    layout->addWidget(tabBar_);
    pages_ = new QStackedWidget(screen_);
    pages_->setObjectName(QStringLiteral("storePages"));
    pages_->addWidget(buildPlansTab());
    pages_->addWidget(buildHistoryTab());
    layout->addWidget(pages_, 1);
    // The hosts exist only after both tabs are built, so the first cards and rows are added here.
    // sync() then fills the labels.
    rebuildPlans();
    rebuildHistory();
    sync();
}

QWidget* CreditScreenState::buildTopBar()
{
    auto* bar = new QWidget(screen_);
    bar->setObjectName(QStringLiteral("storeTopBar"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(28, 20, 28, 16);
    row->setSpacing(14);

    // Only Page mode gets a back button. It pops this screen without a result, and does nothing
    // when no navigator is found.
    if (screen_->mode() == CreditScreen::Mode::Page) {
        auto* back = new QToolButton(bar);
        back->setObjectName(QStringLiteral("storeBack"));
        back->setFixedSize(40, 40);
        back->setCursor(Qt::PointingHandCursor);
        back->setIcon(IconFont::icon(Glyph::kArrowBack, QColor::fromRgba(AppTheme::kText), 22));
        back->setIconSize(QSize(22, 22));
        back->setToolTip(QStringLiteral("Quay lại"));
        back->setStyleSheet(QStringLiteral("QToolButton { background: white; border: 1px solid %1;"
                                           " border-radius: 10px; }"
                                           "QToolButton:hover { background: #F5F3EF; }")
                                .arg(QColor::fromRgba(TextStyles::kDivider).name()));
        connect(back, &QToolButton::clicked, this, [this] {
            if (Navigator* navigator = Navigator::of(screen_))
                navigator->pop(screen_);
        });
        row->addWidget(back, 0, Qt::AlignVCenter);
    }

    auto* column = new QVBoxLayout;
    column->setSpacing(4);
    auto* title = label(QStringLiteral("Xu & Gói dịch vụ"), 22, QFont::Bold, AppTheme::kText, bar);
    title->setObjectName(QStringLiteral("storeTitle"));
    column->addWidget(title);
    auto* line = new QHBoxLayout;
    line->setSpacing(0);
    line->addWidget(label(QStringLiteral("Số dư hiện tại: "), 14, QFont::Normal, TextStyles::kGrey, bar));
    // Left empty until sync() writes the balance into it.
    balance_ = label(QString(), 14, QFont::Bold, AppTheme::kPrimary, bar);
    balance_->setObjectName(QStringLiteral("storeBalance"));
    line->addWidget(balance_);
    line->addSpacing(10);
    badge_ = label(QString(), 12, QFont::DemiBold, AppTheme::kSecondary, bar);
    badge_->setObjectName(QStringLiteral("storeMembership"));
    badge_->setStyleSheet(
        QStringLiteral("background: %1; border: 1px solid %2; border-radius: 9px;"
                       " padding: 1px 10px;")
            .arg(QColor::fromRgba(kBadgeFill).name(), QColor::fromRgba(AppTheme::kPrimary).name()));
    line->addWidget(badge_);
    line->addStretch();
    column->addLayout(line);
    row->addLayout(column, 1);
    return bar;
}

QWidget* CreditScreenState::buildPlansTab()
{
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    // The side margins are reduced by PlanGrid::kGlow to give the cards' glow room. The heading
    // and subtitle get kGlow back on their left so their text lines up with the card edges, and
    // the gap below is shortened by the same amount.
    column->setContentsMargins(28 - PlanGrid::kGlow, 24, 28 - PlanGrid::kGlow, 28);
    column->setSpacing(0);
    auto* heading =
        label(QStringLiteral("Chọn gói phù hợp với bạn"), 20, QFont::Bold, AppTheme::kText, content);
    heading->setContentsMargins(PlanGrid::kGlow, 0, 0, 0);
    column->addWidget(heading);
    column->addSpacing(4);
    auto* line = label(QStringLiteral("Mua xu để sử dụng các tính năng AI"), 14, QFont::Normal,
                       TextStyles::kGrey, content);
    line->setContentsMargins(PlanGrid::kGlow, 0, 0, 0);
    column->addWidget(line);
    column->addSpacing(24 - PlanGrid::kGlow);
    // Holds the single PlanGrid that rebuildPlans() swaps in and out.
    plansHost_ = new QVBoxLayout;
    plansHost_->setContentsMargins(0, 0, 0, 0);
    column->addLayout(plansHost_);
    column->addStretch();
    auto* scroll = new PageScrollArea(content);
    scroll->setObjectName(QStringLiteral("storePlansTab"));
    return scroll;
}

QWidget* CreditScreenState::buildHistoryTab()
{
    auto* content = new QWidget;
    historyHost_ = new QVBoxLayout(content);
    historyHost_->setContentsMargins(28, 16, 28, 28);
    // A trailing stretch keeps the list at the top. rebuildHistory() inserts the list above it at
    // index 0.
    historyHost_->addStretch();
    auto* scroll = new PageScrollArea(content);
    scroll->setObjectName(QStringLiteral("storeHistoryTab"));
    return scroll;
}

// Read fresh from CreditService on each call. PlanCard::isShowable decides which entries stay, and
// CreditService's order is kept.
QList<QVariantMap> CreditScreenState::shownPlans()
{
    QList<QVariantMap> shown;
    for (const QVariantMap& plan : CreditService::instance().plans) {
        if (PlanCard::isShowable(plan))
            shown.append(plan);
    }
    return shown;
}

void CreditScreenState::rebuildPlans()
{
    // The old grid is hidden at once but deleted later, so a signal still being delivered from it,
    // such as a buy click, can finish first.
    if (planGrid_) {
        planGrid_->hide();
        planGrid_->deleteLater();
    }
    const PlanCard::Prices prices = PlanCard::Prices::fromCreditService();
    // A card is marked current when its id equals the membership's plan. With no membership, no
    // card is current.
    const QString currentPlan = membership ? membership->value(QStringLiteral("plan")).toString() : QString();
    QList<PlanCard*> cards;
    for (const QVariantMap& plan : shownPlans()) {
        const bool current = membership && plan.value(QStringLiteral("id")).toString() == currentPlan;
        auto* card = new PlanCard(plan, prices, current);
        // The lambda holds its own copy of the plan, so the purchase uses the map the card was
        // built from.
        connect(card, &PlanCard::buyClicked, this, [this, plan] { handlePurchase(plan); });
        cards.append(card);
    }
    planGrid_ = new PlanGrid(cards);
    plansHost_->addWidget(planGrid_);
}

void CreditScreenState::rebuildHistory()
{
    if (historyList_) {
        historyList_->hide();
        historyList_->deleteLater();
    }
    historyList_ = new QWidget;
    historyList_->setObjectName(QStringLiteral("historyList"));
    auto* column = new QVBoxLayout(historyList_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // With no transactions, a single centred placeholder stands in for the list.
    if (transactions.isEmpty()) {
        auto* empty = label(QStringLiteral("Chưa có giao dịch nào"), 14, QFont::Normal, TextStyles::kGrey,
                            historyList_);
        empty->setObjectName(QStringLiteral("historyEmpty"));
        empty->setAlignment(Qt::AlignCenter);
        empty->setMinimumHeight(240);
        column->addWidget(empty);
    }
    for (int i = 0; i < transactions.size(); ++i) {
        const QVariantMap& entry = transactions[i];
        // Dividers go only between rows, so n rows get n - 1 lines.
        if (i > 0)
            column->addWidget(divider(historyList_));
        auto* row = new QWidget(historyList_);
        row->setObjectName(QStringLiteral("historyRow"));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 12, 0, 12);
        auto* left = new QVBoxLayout;
        left->setSpacing(3);
        auto* description = label(entry.value(QStringLiteral("description")).toString(), 14, QFont::Medium,
                                  AppTheme::kText, row);
        description->setObjectName(QStringLiteral("historyDescription"));
        left->addWidget(description);
        // The date line is left out when dateLine() returns empty.
        const QString date = dateLine(entry.value(QStringLiteral("createdAt")));
        if (!date.isEmpty()) {
            auto* when = label(date, 12, QFont::Normal, TextStyles::kLightGrey, row);
            when->setObjectName(QStringLiteral("historyDate"));
            left->addWidget(when);
        }
        line->addLayout(left, 1);
        // A missing or unparsable amount counts as 0, which shows as "0 xu" in the kNegative
        // colour.
        const qint64 amount = CreditService::parseInt(entry.value(QStringLiteral("amount"))).value_or(0);
        auto* value = label(amountText(amount), 15, QFont::Bold, amount > 0 ? kPositive : kNegative, row);
        value->setObjectName(QStringLiteral("historyAmount"));
        line->addWidget(value, 0, Qt::AlignVCenter);
        column->addWidget(row);
    }
    // Inserted before the stretch so the list sits at the top of the scroll area.
    historyHost_->insertWidget(0, historyList_);
}

void CreditScreenState::sync()
{
    balance_->setText(QString::number(credits) + QStringLiteral(" xu"));
    // The badge is visible and named only while there is a membership.
    badge_->setVisible(membership.has_value());
    if (membership)
        badge_->setText(membership->value(QStringLiteral("planName")).toString());
    // The tab bar and the stack both follow currentTab.
    tabBar_->setCurrentIndex(currentTab);
    pages_->setCurrentIndex(currentTab);
}

void CreditScreenState::selectTab(int index)
{
    setState([&] { currentTab = index; });
}

// Empty when the services give no uid function. Tickets started in that case then match one
// another.
QString CreditScreenState::signedInUid() const
{
    return services_.uid ? services_.uid() : QString();
}

CreditScreenState::ReadTicket CreditScreenState::startRead()
{
    // The pre-increment makes the first ticket's serial 1 and every later one larger. The shown
    // parts start with serial 0, so any real read counts as newer.
    return {++readsStarted_, signedInUid()};
}

QCoro::Task<CreditScreenState::AccountRead> CreditScreenState::awaitRead(QCoro::Task<MembershipRead> member,
                                                                         QCoro::Task<HistoryRead> history)
{
    AccountRead read;
    // Membership is awaited before history. An exception of any type marks only its own part
    // failed, so one failing part never hides the other.
    try {
        read.membership = co_await std::move(member);
    } catch (...) {
        read.membership = MembershipRead{std::nullopt, true};
    }
    try {
        read.history = co_await std::move(history);
    } catch (...) {
        read.history = HistoryRead{{}, true};
    }
    co_return read;
}

QCoro::Task<void> CreditScreenState::loadData()
{
    // Checked after each await, because the screen may be closed while the reads run.
    const QPointer<CreditScreenState> self(this);
    const ReadTicket ticket = startRead();
    // Started together; each is awaited in turn.
    QCoro::Task<int> balance = services_.getCredits();
    QCoro::Task<MembershipRead> member = services_.readMembership();
    QCoro::Task<HistoryRead> history = services_.readTransactions();
    QCoro::Task<AccountRead> account = awaitRead(std::move(member), std::move(history));
    // The balance value itself is not used here; only whether the balance read failed matters to
    // this load.
    bool failed = false;
    try {
        co_await std::move(balance);
    } catch (...) {
        failed = true;
    }
    AccountRead read = co_await std::move(account);
    // If the state is gone or the balance read failed, nothing is shown, whatever membership and
    // history returned.
    if (!self || failed)
        co_return;
    // The first load shows all it read or nothing; later loads keep a part whose read failed.
    const bool firstLoad = ticket.serial == 1;
    // On the first load, a failed part would leave the store half filled, so nothing is shown at
    // all.
    if (firstLoad && (read.membership.failed || read.history.failed))
        co_return;
    showRead(ticket, std::move(read));
}

QCoro::Task<void> CreditScreenState::reloadAfterBalance()
{
    // A publication during a running reread only asks for one more pass, which the running loop
    // picks up.
    if (reloading_) {
        reloadAgain_ = true;
        co_return;
    }
    reloading_ = true;
    const QPointer<CreditScreenState> self(this);
    // Loops until a pass ends with no new publication. For example, two balances arriving during
    // the first pass cause one second pass, not two.
    do {
        reloadAgain_ = false;
        const ReadTicket ticket = startRead();
        QCoro::Task<MembershipRead> member = services_.readMembership();
        QCoro::Task<HistoryRead> history = services_.readTransactions();
        AccountRead read = co_await awaitRead(std::move(member), std::move(history));
        // The state may be gone after the await; in that case the loop stops without showing
        // anything.
        if (!self)
            co_return;
        showRead(ticket, std::move(read));
    } while (reloadAgain_);
    reloading_ = false;
}

void CreditScreenState::showRead(const ReadTicket& ticket, AccountRead read)
{
    // A read started for a different account than the one now signed in is dropped whole, without
    // even a sync().
    if (ticket.uid != signedInUid())
        return;
    bool planChanged = false;
    bool historyChanged = false;
    // A part whose read failed keeps what it shows, unless that is another account's.
    if (ticket.serial > membershipShown_.serial) {
        // A successful read replaces the membership and records its ticket. A failed one keeps the
        // membership shown, but clears it if it was shown for another uid. The serial test around
        // this drops older results, for example read 3 finishing after read 4 was shown.
        if (!read.membership.failed) {
            planChanged = read.membership.membership != membership;
            membership = std::move(read.membership.membership);
            membershipShown_ = ticket;
        } else if (membershipShown_.uid != ticket.uid && membership) {
            planChanged = true;
            membership.reset();
        }
    }
    // History follows the same rules with its own ticket, so the two parts can come from different
    // reads.
    if (ticket.serial > historyShown_.serial) {
        if (!read.history.failed) {
            historyChanged = read.history.entries != transactions;
            transactions = std::move(read.history.entries);
            historyShown_ = ticket;
        } else if (historyShown_.uid != ticket.uid && !transactions.isEmpty()) {
            historyChanged = true;
            transactions.clear();
        }
    }
    // Unchanged cards and rows are kept: a rebuild would take a button from under the pointer.
    if (planChanged)
        rebuildPlans();
    if (historyChanged)
        rebuildHistory();
    // sync() runs even when neither part changed, so the balance label still picks up credits.
    sync();
}

QString CreditScreenState::purchaseDescription(const QVariantMap& plan)
{
    const qint64 bonus = PlanCard::bonusOf(plan);
    QString description = plan.value(QStringLiteral("name")).toString() + QStringLiteral(" — ") +
                          QString::number(PlanCard::totalOf(plan)) + QStringLiteral(" xu / 30 ngày");
    // A bonus below 1 adds nothing. For example, name "A", total 1200 and bonus 200 give "A — 1200
    // xu / 30 ngày + tặng 200 xu".
    if (bonus >= 1)
        description += QStringLiteral(" + tặng ") + QString::number(bonus) + QStringLiteral(" xu");
    return description;
}

QString CreditScreenState::purchaseToast(const QVariantMap& plan)
{
    const qint64 bonus = PlanCard::bonusOf(plan);
    QString text = QStringLiteral("Đã mua ") + plan.value(QStringLiteral("name")).toString();
    if (bonus >= 1)
        text += QStringLiteral(" 🎁 +") + QString::number(bonus) + QStringLiteral(" xu bonus!");
    return text;
}

QCoro::Task<void> CreditScreenState::handlePurchase(QVariantMap plan)
{
    // Without a navigator the payment page cannot open, so the purchase only logs a warning.
    Navigator* navigator = Navigator::of(screen_);
    if (!navigator) {
        qWarning("CreditScreen: no navigator to open the payment page in");
        co_return;
    }
    const QPointer<CreditScreenState> self(this);
    auto* page = new PaymentScreen(plan.value(QStringLiteral("id")).toString(), PlanCard::priceOf(plan),
                                   purchaseDescription(plan), services_);
    const QVariant result = co_await navigator->push(page);
    // Anything but a bool true ends the purchase here without a reload or toast, including false
    // or a value of another type.
    if (!self || result.typeId() != QMetaType::Bool || !result.toBool())
        co_return;
    // The reload finishes before the toast appears, and the state is checked again after it.
    co_await loadData();
    if (!self)
        co_return;
    toast(purchaseToast(plan));
}

void CreditScreenState::toast(const QString& text)
{
    SnackBar::open(screen_, text, SnackBar::Kind::Green);
}

QString CreditScreenState::dateLine(const QVariant& createdAt)
{
    QDateTime when;
    // Only QDateTime, Int and LongLong values are read. Any other type leaves the date invalid and
    // gives an empty line.
    if (createdAt.typeId() == QMetaType::QDateTime)
        when = createdAt.toDateTime();
    else if (createdAt.typeId() == QMetaType::Int || createdAt.typeId() == QMetaType::LongLong)
        when = QDateTime::fromMSecsSinceEpoch(createdAt.toLongLong(), Qt::LocalTime);
    if (!when.isValid())
        return {};
    const QDate day = when.date();
    const QTime time = when.time();
    // Day, month and hour are unpadded and minutes are padded to two digits, so 9 h 7 min gives
    // "9:07". Two spaces separate the date from the time.
    return QStringLiteral("%1/%2/%3  %4:%5")
        .arg(day.day())
        .arg(day.month())
        .arg(day.year())
        .arg(time.hour())
        .arg(time.minute(), 2, 10, QLatin1Char('0'));
}

// Positive amounts get a "+". Negative ones carry their own minus from QString::number.
QString CreditScreenState::amountText(qint64 amount)
{
    return (amount > 0 ? QStringLiteral("+") : QString()) + QString::number(amount) + QStringLiteral(" xu");
}

} // namespace velantis
