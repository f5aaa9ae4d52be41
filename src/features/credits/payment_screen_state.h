#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QSet>
#include <QString>

#include <chrono>
#include <memory>

#include "features/credits/credit_store_services.h"
#include "ui/screen_state.h"

class QLabel;
class QStackedWidget;
class QVariantAnimation;

namespace velantis {

class BusySpinner;
class CountdownChip;
class GlyphBadge;
class PaymentScreen;
class ClockTimer;
class QrImageBox;

// The state of the payment page.
//
// States: waiting (the start), expired (the countdown reached 0: no further checks, the QR stays),
// paid (the plan has been applied: the success view, then the page pops true after 2 s) and failed
// (the transfer matched but the plan could not be applied: a red view with the transfer code and
// the support contacts; the page pops false when closed). Checks ask for the transfers booked since
// the instant the page opened, every 5 s, one at a time (a tick while a check runs or a match is
// being applied is skipped), and a match applies the plan exactly once, also when it arrives just
// after the countdown ended. A matched transfer that has already paid a purchase of this account
// (another page, another device, also one that wins at the last moment) is no match: the page keeps
// waiting, and its later checks pass over that transfer. One marked as spent by another account
// ends the checks on the failed view, which then names the transfer. A purchase that could not be
// confirmed ends them too, on the failed view without its title and with a neutral mark instead of
// the red one, saying notConfirmedText(). Closing stops both timers; a result that arrives
// afterwards is ignored. Every wait goes through the Clock. UI thread only.
//
// The page belongs to the account it was opened for (accountUid): its code names that account and
// only that account is credited. When another account signs in, or this one signs out, a page that
// only waits closes itself (popping false) and checks no more; a check or purchase in flight finds
// the change when it answers: a matched transfer is then left to support, and the failed view names
// it (a new page draws a new code, which cannot match it). It is unapplied and unmarked unless the
// purchase had sent its commit, in which case it may have been credited.
class PaymentScreenState final : public ScreenState {
    Q_OBJECT
public:
    static constexpr int kCountdownSeconds = 900;
    static constexpr std::chrono::seconds kTickInterval{1};
    static constexpr std::chrono::seconds kPollInterval{5};
    static constexpr std::chrono::seconds kSuccessPause{2};
    static constexpr int kQrSide = 380;
    static constexpr int kLogoSide = 100;

    PaymentScreenState(PaymentScreen* screen, CreditStoreServices services);
    ~PaymentScreenState() override;

    QString txCode;
    QString qrUrl;
    QVariantAnimation* pulseController = nullptr;
    int secondsLeft = kCountdownSeconds;
    bool isWaiting = true;
    bool isPaid = false;
    // The transfer matched but applying the plan answered false or failed.
    bool purchaseFailed = false;
    // The matched transfer is marked as spent by another account: its id, else "".
    QString transferTakenBy;
    // The signed-in account changed before the matched transfer could be applied: its id, else "".
    QString transferOfChangedAccount;
    // With transferOfChangedAccount: the change came after the purchase had sent its commit, so the
    // transfer may have been credited after all; the failed view says only that it may not have
    // been, without its title.
    bool changedAfterCommit = false;
    // The account the page was opened for.
    QString accountUid;
    // With purchaseFailed: the back end could not be reached to learn whether the plan was applied,
    // so the failed view says only that (never that nothing was credited).
    bool purchaseUnconfirmed = false;
    // The instant the page opened: every check asks for the transfers booked from then on.
    QDateTime openedOn;

    // "299.000₫": digits grouped by three with ".", then "₫".
    static QString amountFormatted(qint64 price);
    // "mm:ss", each part at least two digits.
    static QString timeDisplay(int seconds);

    void countdownTick();
    void pollTick();
    // Applies the plan paid by the matched transfer.
    QCoro::Task<void> onPaymentSuccess(QString transferId);
    // Copies the transfer code and says so for 1 s.
    void copyCode();
    // Pops the page with false.
    void close();

    bool isChecking() const { return checking_; }
    // Matched transfers that turned out to have paid another purchase; later checks pass over them.
    const QSet<QString>& spentTransfers() const { return spentTransfers_; }
    bool timersRunning() const { return countdownTimer_ != nullptr || pollTimer_ != nullptr; }
    CountdownChip* countdownChip() const { return chip_; }
    QrImageBox* qrBox() const { return qrBox_; }

private:
    void sync() override;
    void build();
    QWidget* buildHeader();
    QWidget* buildForm();
    QWidget* buildSuccessView();
    QWidget* buildFailedView();
    void stopTimers();
    QCoro::Task<void> check();
    // The account signed in now.
    QString signedInUid() const;
    void accountChanged();
    // Ends the wait on the failed view naming the transfer that was not, or perhaps not, applied.
    void failForChangedAccount(const QString& transferId, bool afterCommit = false);

    PaymentScreen* screen_;
    CreditStoreServices services_;
    std::unique_ptr<ClockTimer> countdownTimer_;
    std::unique_ptr<ClockTimer> pollTimer_;
    bool timersStopped_ = false;
    bool checking_ = false;
    bool matched_ = false;
    bool closed_ = false;
    QSet<QString> spentTransfers_;

    CountdownChip* chip_ = nullptr;
    QStackedWidget* views_ = nullptr;
    QrImageBox* qrBox_ = nullptr;
    QWidget* waitingLine_ = nullptr;
    QLabel* expiredLine_ = nullptr;
    QWidget* formView_ = nullptr;
    QWidget* successView_ = nullptr;
    QWidget* failedView_ = nullptr;
    GlyphBadge* failedMark_ = nullptr;
    QLabel* failedTitle_ = nullptr;
    QLabel* failedBody_ = nullptr;
};

} // namespace velantis
