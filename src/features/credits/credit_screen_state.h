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
// stream; `membership` and `transactions` come from loadData(), and a failed load leaves them as
// they were. A purchase goes through the payment page; only its result true reloads the data and
// shows the toast. Asynchronous results change nothing once the screen is gone. UI thread only.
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
    void sync() override;
    void build();
    QWidget* buildTopBar();
    QWidget* buildPlansTab();
    QWidget* buildHistoryTab();
    void rebuildPlans();
    void rebuildHistory();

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
};

} // namespace velantis
