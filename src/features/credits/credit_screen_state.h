#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

#include "features/credits/credit_store_services.h"
#include "ui/screen_state.h"

class QLabel;
class QStackedWidget;
class QVBoxLayout;

namespace velantis {

class CreditScreen;
class PlanGrid;
class StoreTabBar;

// The state of the credit store. It reads plans and prices from CreditService on every sync() and
// never writes to it. `credits` starts from CreditService's cached balance and follows its balance
// stream; `membership` and `transactions` come from loadData(), and are read again whenever a
// balance is published, since a change that could not be confirmed lands only with a later balance
// read. The first load shows nothing unless every read succeeded. After it, each of the two is kept
// as shown when its own read fails (the other may still change), and is none or empty when what is
// shown belongs to another account. A failed balance read in loadData() changes neither; nor does a
// read that returns after another account signed in, or one started before the read shown.
// Publications while a read runs start one more read after it, never one beside it. A purchase goes
// through the payment page; only its result true reloads the data and shows the toast.
// Asynchronous results change nothing once the screen is gone. UI thread only.
class CreditScreenState final : public ScreenState {
    Q_OBJECT
public:
    CreditScreenState(CreditScreen* screen, CreditStoreServices services);

    int credits = 0;
    std::optional<QVariantMap> membership;
    QList<QVariantMap> transactions;
    // 0: the plans, 1: the history.
    int currentTab = 0;

    QCoro::Task<void> loadData();
    QCoro::Task<void> handlePurchase(QVariantMap plan);
    void toast(const QString& text);
    void selectTab(int index);

    // The plans as the store shows them: CreditService's list without those it cannot show.
    static QList<QVariantMap> shownPlans();
    // The payment page's description: name — total xu / 30 ngày[ + tặng bonus xu].
    static QString purchaseDescription(const QVariantMap& plan);
    static QString purchaseToast(const QVariantMap& plan);
    // "d/M/yyyy  H:mm" in the value's own time (a stored timestamp is UTC; milliseconds since 1970
    // are local time); empty when the value is neither.
    static QString dateLine(const QVariant& createdAt);
    // "+500 xu", "-40 xu", "0 xu".
    static QString amountText(qint64 amount);

    StoreTabBar* tabBar() const { return tabBar_; }
    PlanGrid* planGrid() const { return planGrid_; }

private:
    struct AccountRead {
        MembershipRead membership;
        HistoryRead history;
    };
    // Which read it is, in start order, and the account it was started for; for a part shown, the
    // read it came from.
    struct ReadTicket {
        quint64 serial = 0;
        QString uid;
    };

    void sync() override;
    void build();
    QWidget* buildTopBar();
    QWidget* buildPlansTab();
    QWidget* buildHistoryTab();
    void rebuildPlans();
    void rebuildHistory();
    QString signedInUid() const;
    ReadTicket startRead();
    // Both reads, each awaited; one that throws is a failed read of its part.
    static QCoro::Task<AccountRead> awaitRead(QCoro::Task<MembershipRead> member,
                                              QCoro::Task<HistoryRead> history);
    QCoro::Task<void> reloadAfterBalance();
    void showRead(const ReadTicket& ticket, AccountRead read);

    CreditScreen* screen_;
    CreditStoreServices services_;
    QLabel* balance_ = nullptr;
    QLabel* badge_ = nullptr;
    StoreTabBar* tabBar_ = nullptr;
    QStackedWidget* pages_ = nullptr;
    QVBoxLayout* plansHost_ = nullptr;
    PlanGrid* planGrid_ = nullptr;
    QVBoxLayout* historyHost_ = nullptr;
    QWidget* historyList_ = nullptr;
    quint64 readsStarted_ = 0;
    ReadTicket membershipShown_;
    ReadTicket historyShown_;
    bool reloading_ = false;
    bool reloadAgain_ = false;
};

} // namespace velantis
