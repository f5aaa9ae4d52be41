/*
 * Runs the bank-transfer page of one plan purchase. The constructor fixes the account, transfer
 * code and QR address, builds a header above a QStackedWidget of form, success and failed views,
 * and starts a 1 s countdown and a 5 s poll through the Clock. Flag changes are wrapped in
 * setState, and sync() maps the public flags onto the widgets and picks the view. pollTick starts
 * check(), which asks services_.checkPayment; a match goes to onPaymentSuccess, and
 * purchaseMonthlyPlan's outcome decides whether the page pops, keeps waiting or shows the failed
 * view. The private flags checking_, matched_, closed_ and timersStopped_ keep checks from
 * overlapping, apply a match once and drop results after close.
 */
#include "features/credits/payment_screen_state.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "core/account/charge_outcome.h"
#include "core/account/support_contacts.h"
#include "core/app/sepay_service.h"
#include "core/theme/app_theme.h"
#include "features/credits/countdown_chip.h"
#include "features/credits/payment_screen.h"
#include "features/credits/qr_image_box.h"
#include "platform/clock.h"
#include "ui/busy_spinner.h"
#include "ui/glyph_badge.h"
#include "ui/glyphs.h"
#include "ui/icon_font.h"
#include "ui/navigator.h"
#include "ui/network_image.h"
#include "ui/page_scroll_area.h"
#include "ui/snack_bar.h"
#include "ui/text_styles.h"
#include "ui/wrap_row.h"

namespace velantis {
namespace {

// The green pair colours the success mark and title. The red pair colours the failed mark, title
// and expired line. kPillFill is the copy pill's background.
constexpr QRgb kGreen = 0xFF2E7D32;
constexpr QRgb kPaleGreen = 0xFFE8F5E9;
constexpr QRgb kRed = 0xFFE53935;
constexpr QRgb kPaleRed = 0xFFFFEBEE;
constexpr QRgb kPillFill = 0xFFFFF8E7;
constexpr auto kCopiedSnack = std::chrono::milliseconds(1000);
constexpr int kFailedTextWidth = 600;

// Makes a styled QLabel owned by `parent`; the colour is taken with its alpha through
// QColor::fromRgba.
QLabel* label(const QString& text, int size, int weight, QRgb color, QWidget* parent)
{
    auto* widget = new QLabel(text, parent);
    TextStyles::apply(widget, size, weight, QColor::fromRgba(color));
    return widget;
}

constexpr int kMarkSide = 96;
constexpr int kMarkGlyphSide = 52;
constexpr QRgb kPaleGrey = 0xFFEEEEEE;

// The round mark of the success and failed views.
GlyphBadge* roundMark(char16_t glyph, QRgb color, QRgb fill, QWidget* parent)
{
    // The success and failed marks share one size; sync() later recolours and swaps the failed
    // mark's glyph.
    return new GlyphBadge(glyph, QColor::fromRgba(color), QColor::fromRgba(fill), kMarkSide, kMarkGlyphSide,
                          GlyphBadge::kCircle, parent);
}

// The transfer-code pill; a click anywhere on it copies.
class CopyPill final : public QFrame {
public:
    CopyPill(const QString& code, std::function<void()> onCopy, QWidget* parent)
        : QFrame(parent), onCopy_(std::move(onCopy))
    {
        setObjectName(QStringLiteral("copyPill"));
        setCursor(Qt::PointingHandCursor);
        // The `#copyPill` selector matches only this frame by object name, so the border and fill
        // do not cascade onto the child labels or the badge.
        setStyleSheet(
            QStringLiteral("#copyPill { background: %1; border: 1px solid %2; border-radius: 20px; }")
                .arg(QColor::fromRgba(kPillFill).name(), QColor::fromRgba(AppTheme::kPrimary).name()));
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(18, 9, 10, 9);
        row->setSpacing(0);
        row->addWidget(label(QStringLiteral("Nội dung CK:  "), 14, QFont::Normal, TextStyles::kGrey, this));
        auto* text = label(code, 15, QFont::Bold, AppTheme::kText, this);
        text->setObjectName(QStringLiteral("transferCode"));
        row->addWidget(text);
        row->addSpacing(12);
        auto* copy = new QFrame(this);
        copy->setObjectName(QStringLiteral("copyBadge"));
        // Scoped by object name for the same reason, so the white labels inside keep a transparent
        // background.
        copy->setStyleSheet(QStringLiteral("#copyBadge { background: %1; border-radius: 12px; }")
                                .arg(QColor::fromRgba(AppTheme::kPrimary).name()));
        auto* badge = new QHBoxLayout(copy);
        badge->setContentsMargins(8, 3, 10, 3);
        badge->setSpacing(4);
        auto* glyph = new QLabel(QString(QChar(Glyph::kContentCopy)), copy);
        glyph->setFont(IconFont::font(14));
        // The glyph is made white through its palette, matching the white "Copy" text on the
        // primary-coloured badge.
        QPalette palette = glyph->palette();
        palette.setColor(QPalette::WindowText, Qt::white);
        glyph->setPalette(palette);
        badge->addWidget(glyph);
        badge->addWidget(label(QStringLiteral("Copy"), 12, QFont::DemiBold, 0xFFFFFFFF, copy));
        row->addWidget(copy);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // Copies only when the left button is released inside the pill, so a press dragged off the
        // pill and released outside does nothing.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            onCopy_();
    }

private:
    std::function<void()> onCopy_;
};

// Spaces a 10-digit number as 4-3-3; for example, 0123456789 becomes "0123 456 789". Any other
// length is returned unchanged.
QString groupedPhone(const QString& digits)
{
    return digits.size() == 10
               ? digits.left(4) + QLatin1Char(' ') + digits.mid(4, 3) + QLatin1Char(' ') + digits.mid(7)
               : digits;
}

} // namespace

PaymentScreenState::PaymentScreenState(PaymentScreen* screen, CreditStoreServices services)
    : ScreenState(screen), screen_(screen), services_(std::move(services))
{
    pulseController = new QVariantAnimation(this);
    // 1500 ms up, 1500 ms back down, for as long as the page waits.
    pulseController->setDuration(3000);
    pulseController->setStartValue(0.0);
    pulseController->setKeyValueAt(0.5, 1.0);
    pulseController->setEndValue(0.0);
    // A loop count of -1 repeats until close() stops it.
    pulseController->setLoopCount(-1);
    // Maps the animation value 0→1 onto opacity 0.6→1.0. Once waiting ends, the value is ignored
    // and sync() holds the chip at 1.0.
    connect(pulseController, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        if (chip_ && isWaiting)
            chip_->setOpacity(0.6 + 0.4 * value.toReal());
    });
    pulseController->start();

    // The uid is read once. The code, the QR and every later comparison belong to this account
    // even if another one signs in.
    accountUid = signedInUid();
    txCode = SepayService::generateTransactionCode(accountUid);
    qrUrl = SepayService::buildQrUrl(screen_->price, txCode);
    // Every check asks only for transfers booked from this instant, so a transfer made before the
    // page opened cannot match it.
    openedOn = Clock::instance().now().toUTC();
    // build() must follow the lines above, because the QR box, copy pill, header subtitle and
    // failed view read txCode, qrUrl and the screen's fields.
    build();

    // Timers start only after build(), because their ticks change state that the built widgets
    // show. Dropping the returned handles ends them (see stopTimers).
    countdownTimer_ = Clock::instance().every(kTickInterval, this, [this] { countdownTick(); });
    pollTimer_ = Clock::instance().every(kPollInterval, this, [this] { pollTick(); });
    // A services set without accountChanges gets no change callbacks; pollTick still compares the
    // uid on every tick.
    if (services_.accountChanges)
        services_.accountChanges(this, [this] { accountChanged(); });
}

PaymentScreenState::~PaymentScreenState() = default;

// Groups the digits of the absolute value from the right: a "." goes before index i when the
// digits after it number a multiple of three. For 1299000 (7 digits), dots go before i=1 and i=4,
// giving "1.299.000₫". A minus sign is put back in front, and 0 gives "0₫".
QString PaymentScreenState::amountFormatted(qint64 price)
{
    const QString digits = QString::number(price < 0 ? -price : price);
    QString grouped;
    for (int i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            grouped += QLatin1Char('.');
        grouped += digits[i];
    }
    return (price < 0 ? QStringLiteral("-") : QString()) + grouped + QStringLiteral("₫");
}

// For example, 125 gives "02:05" and 900 gives "15:00". Minutes are not capped at 59, and sync()
// clamps negative values to 0 before calling this.
QString PaymentScreenState::timeDisplay(int seconds)
{
    return QStringLiteral("%1:%2")
        .arg(seconds / 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

void PaymentScreenState::build()
{
    // Without autoFillBackground the page would not paint the white Window colour set below.
    screen_->setAutoFillBackground(true);
    QPalette palette = screen_->palette();
    palette.setColor(QPalette::Window, Qt::white);
    screen_->setPalette(palette);

    auto* layout = new QVBoxLayout(screen_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildHeader());
    auto* line = new QFrame(screen_);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: %1;").arg(QColor::fromRgba(TextStyles::kDivider).name()));
    layout->addWidget(line);

    // The order of the views does not matter, because sync() selects one with setCurrentWidget.
    views_ = new QStackedWidget(screen_);
    // The form sits in a PageScrollArea so its QR code and bank logos scroll when the window is
    // short.
    formView_ = new PageScrollArea(buildForm());
    formView_->setObjectName(QStringLiteral("paymentForm"));
    successView_ = buildSuccessView();
    failedView_ = buildFailedView();
    views_->addWidget(formView_);
    views_->addWidget(successView_);
    views_->addWidget(failedView_);
    layout->addWidget(views_, 1);
    // Runs once here so the first frame already matches the starting flags: waiting, 15:00 on the
    // chip, form view.
    sync();
}

QWidget* PaymentScreenState::buildHeader()
{
    auto* header = new QWidget(screen_);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(24, 16, 24, 16);
    row->setSpacing(14);
    auto* close = new QToolButton(header);
    close->setObjectName(QStringLiteral("paymentClose"));
    close->setFixedSize(40, 40);
    close->setCursor(Qt::PointingHandCursor);
    close->setIcon(IconFont::icon(Glyph::kClose, QColor::fromRgba(AppTheme::kText), 22));
    close->setIconSize(QSize(22, 22));
    close->setToolTip(QStringLiteral("Đóng"));
    close->setStyleSheet(QStringLiteral("QToolButton { background: white; border: 1px solid %1;"
                                        " border-radius: 10px; } QToolButton:hover { background: #F5F3EF; }")
                             .arg(QColor::fromRgba(TextStyles::kDivider).name()));
    // The close button pops false through close(), which also stops the timers.
    connect(close, &QToolButton::clicked, this, &PaymentScreenState::close);
    row->addWidget(close, 0, Qt::AlignVCenter);

    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    auto* title = label(QStringLiteral("Thanh toán"), 20, QFont::Bold, AppTheme::kText, header);
    title->setObjectName(QStringLiteral("paymentTitle"));
    column->addWidget(title);
    auto* subtitle = label(screen_->description + QStringLiteral("  ·  ") + amountFormatted(screen_->price),
                           13, QFont::Normal, TextStyles::kGrey, header);
    subtitle->setObjectName(QStringLiteral("paymentSubtitle"));
    column->addWidget(subtitle);
    row->addLayout(column, 1);

    // The chip lives in the header, not in a view, so it stays visible at 00:00 after expiry;
    // sync() hides it only when paid or failed.
    chip_ = new CountdownChip(header);
    row->addWidget(chip_, 0, Qt::AlignVCenter);
    return header;
}

QWidget* PaymentScreenState::buildForm()
{
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(24, 28, 24, 32);
    column->setSpacing(0);

    qrBox_ = new QrImageBox(QUrl(qrUrl), kQrSide, content);
    column->addWidget(qrBox_, 0, Qt::AlignHCenter);
    column->addSpacing(18);
    column->addWidget(new CopyPill(
                          txCode, [this] { copyCode(); }, content),
                      0, Qt::AlignHCenter);
    column->addSpacing(18);

    // sync() shows at most one of the two lines: the waiting line while isWaiting, and the expired
    // line once waiting ended with neither a payment nor a failure.
    waitingLine_ = new QWidget(content);
    waitingLine_->setObjectName(QStringLiteral("paymentWaiting"));
    auto* waiting = new QHBoxLayout(waitingLine_);
    waiting->setContentsMargins(0, 0, 0, 0);
    waiting->setSpacing(10);
    auto* spinner = new BusySpinner(16, QColor::fromRgba(AppTheme::kPrimary), waitingLine_);
    spinner->setFixedSize(16, 16);
    waiting->addWidget(spinner);
    waiting->addWidget(label(QStringLiteral("Đang chờ xác nhận thanh toán..."), 14, QFont::Medium, 0xFF424242,
                             waitingLine_));
    column->addWidget(waitingLine_, 0, Qt::AlignHCenter);
    expiredLine_ =
        label(QStringLiteral("Hết thời gian. Vui lòng quay lại thử lại."), 14, QFont::Medium, kRed, content);
    expiredLine_->setObjectName(QStringLiteral("paymentExpired"));
    column->addWidget(expiredLine_, 0, Qt::AlignHCenter);
    column->addSpacing(10);
    column->addWidget(label(QStringLiteral("Quét QR bằng app ngân hàng bất kỳ"), 13, QFont::Normal,
                            TextStyles::kGrey, content),
                      0, Qt::AlignHCenter);
    column->addSpacing(28);
    column->addWidget(label(QStringLiteral("Ngân hàng hỗ trợ"), 16, QFont::Bold, AppTheme::kText, content), 0,
                      Qt::AlignHCenter);
    column->addSpacing(14);

    auto* banks = new QWidget(content);
    banks->setObjectName(QStringLiteral("bankLogos"));
    auto* wrap = new WrapRow(banks, 12, 12);
    wrap->setContentsMargins(0, 0, 0, 0);
    wrap->setCentred(true);
    // One NetworkImage per supported bank, named by its code so each can be found by object name.
    for (const SepayService::Bank& bank : SepayService::supportedBanks()) {
        auto* logo = new NetworkImage(banks);
        logo->setObjectName(QStringLiteral("bankLogo_") + bank.code);
        logo->setFixedSize(kLogoSide, kLogoSide);
        logo->setFit(NetworkImage::Fit::Contain);
        logo->setToolTip(bank.name);
        // A logo that cannot be had takes no space.
        connect(logo, &NetworkImage::statusChanged, logo, [logo, banks](NetworkImage::Status status) {
            if (status == NetworkImage::Status::Failed) {
                logo->hide();
                // Tells the WrapRow container to lay out again without the hidden logo.
                banks->updateGeometry();
            }
        });
        // The URL is set only after the status connection exists, so a failure is not emitted
        // before anyone listens.
        logo->setUrl(QUrl(SepayService::bankLogoUrl(bank.code)));
        wrap->addWidget(logo);
    }
    column->addWidget(banks);
    column->addStretch();
    return content;
}

QWidget* PaymentScreenState::buildSuccessView()
{
    // Shown for kSuccessPause after the plan is applied, then the page pops true.
    auto* view = new QWidget;
    view->setObjectName(QStringLiteral("paymentSuccess"));
    auto* column = new QVBoxLayout(view);
    column->setAlignment(Qt::AlignCenter);
    column->setSpacing(12);
    column->addWidget(roundMark(Glyph::kCheckCircle, kGreen, kPaleGreen, view), 0, Qt::AlignHCenter);
    column->addSpacing(8);
    column->addWidget(label(QStringLiteral("Thanh toán thành công"), 22, QFont::Bold, kGreen, view), 0,
                      Qt::AlignHCenter);
    column->addWidget(label(screen_->description, 15, QFont::Normal, 0xFF424242, view), 0, Qt::AlignHCenter);
    column->addWidget(label(amountFormatted(screen_->price), 18, QFont::Bold, AppTheme::kText, view), 0,
                      Qt::AlignHCenter);
    return view;
}

QWidget* PaymentScreenState::buildFailedView()
{
    auto* view = new QWidget;
    view->setObjectName(QStringLiteral("paymentFailed"));
    auto* column = new QVBoxLayout(view);
    column->setAlignment(Qt::AlignCenter);
    column->setSpacing(12);
    // Kept as a member because sync() swaps its glyph and colours between the red error and the
    // neutral notice.
    failedMark_ = roundMark(Glyph::kErrorOutline, kRed, kPaleRed, view);
    failedMark_->setObjectName(QStringLiteral("failedMark"));
    column->addWidget(failedMark_, 0, Qt::AlignHCenter);
    column->addSpacing(8);
    failedTitle_ = label(QStringLiteral("Chưa cộng được xu"), 22, QFont::Bold, kRed, view);
    failedTitle_->setObjectName(QStringLiteral("failedTitle"));
    column->addWidget(failedTitle_, 0, Qt::AlignHCenter);
    // Starts empty; sync() fills it according to the failure case.
    failedBody_ = label(QString(), 14, QFont::Normal, 0xFF424242, view);
    failedBody_->setObjectName(QStringLiteral("failedBody"));
    failedBody_->setAlignment(Qt::AlignCenter);
    // The longer texts wrap instead of widening the page.
    failedBody_->setWordWrap(true);
    failedBody_->setFixedWidth(kFailedTextWidth);
    column->addWidget(failedBody_, 0, Qt::AlignHCenter);
    auto* code = label(QStringLiteral("Nội dung CK: ") + txCode, 16, QFont::Bold, AppTheme::kText, view);
    code->setObjectName(QStringLiteral("failedTransferCode"));
    // The code and the contacts are selectable so the user can copy them into a message to
    // support.
    code->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(code, 0, Qt::AlignHCenter);
    auto* contacts = label(QStringLiteral("%1: %2  ·  Email: %3")
                               .arg(QString::fromUtf8(SupportContacts::supportChatName),
                                    groupedPhone(QString::fromUtf8(SupportContacts::supportPhone)),
                                    QString::fromUtf8(SupportContacts::supportEmail)),
                           14, QFont::Medium, AppTheme::kText, view);
    contacts->setObjectName(QStringLiteral("failedContacts"));
    contacts->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(contacts, 0, Qt::AlignHCenter);
    return view;
}

void PaymentScreenState::sync()
{
    // A purchase that may have been credited is a notice, in the neutral look of the other notices of
    // that outcome.
    failedMark_->setGlyph(purchaseUnconfirmed ? Glyph::kInfoOutline : Glyph::kErrorOutline);
    failedMark_->setColors(purchaseUnconfirmed ? SnackBar::colorOf(SnackBar::Kind::Neutral)
                                               : QColor::fromRgba(kRed),
                           QColor::fromRgba(purchaseUnconfirmed ? kPaleGrey : kPaleRed));
    // The chip is clamped at 0 for display. Below 60 s it turns urgent; for example, at 59 s.
    chip_->setText(timeDisplay(qMax(0, secondsLeft)));
    chip_->setUrgent(secondsLeft < 60);
    chip_->setVisible(!isPaid && !purchaseFailed);
    // Waiting has ended, so the pulse handler no longer sets the opacity; the chip is reset here
    // so it does not freeze half-faded.
    if (!isWaiting)
        chip_->setOpacity(1.0);
    waitingLine_->setVisible(isWaiting);
    expiredLine_->setVisible(!isWaiting && !isPaid && !purchaseFailed);
    // Credits that may have been added are never called missing.
    failedTitle_->setVisible(!purchaseUnconfirmed && !changedAfterCommit);
    // The first matching case picks the body: an unconfirmed purchase, then an account change
    // after commit, then one before commit, then a transfer spent by another account, and
    // otherwise the default text.
    if (purchaseUnconfirmed)
        failedBody_->setText(notConfirmedText());
    else if (changedAfterCommit)
        failedBody_->setText(
            QStringLiteral("Tài khoản đăng nhập đã thay đổi khi đang cộng xu nên xu của giao dịch "
                           "(mã GD: %1) có thể chưa được cộng. Vui lòng liên hệ hỗ trợ để kiểm tra và "
                           "cộng vào tài khoản đã chuyển khoản.")
                .arg(transferOfChangedAccount));
    else if (!transferOfChangedAccount.isEmpty())
        failedBody_->setText(
            QStringLiteral("Tài khoản đăng nhập đã thay đổi nên xu của giao dịch (mã GD: %1) "
                           "chưa được cộng. Vui lòng liên hệ hỗ trợ để được cộng vào tài "
                           "khoản đã chuyển khoản.")
                .arg(transferOfChangedAccount));
    else if (!transferTakenBy.isEmpty())
        failedBody_->setText(
            QStringLiteral(
                "Giao dịch này đã được dùng cho tài khoản khác (mã GD: %1). Vui lòng liên hệ hỗ trợ.")
                .arg(transferTakenBy));
    else
        failedBody_->setText(
            QStringLiteral("Đã nhận chuyển khoản nhưng hệ thống chưa cộng được xu vào tài khoản.\n"
                           "Vui lòng liên hệ hỗ trợ và gửi kèm nội dung chuyển khoản dưới đây."));
    // Paid takes precedence over failed. Expiry keeps the form, where the expired line replaces
    // the waiting one.
    views_->setCurrentWidget(isPaid ? successView_ : purchaseFailed ? failedView_ : formView_);
}

void PaymentScreenState::stopTimers()
{
    // Later calls return at once, so every end path can call this without checking first.
    if (timersStopped_)
        return;
    timersStopped_ = true;
    // A timer's handle is not destroyed from inside its own tick.
    QMetaObject::invokeMethod(
        this,
        [this] {
            countdownTimer_.reset();
            pollTimer_.reset();
        },
        Qt::QueuedConnection);
}

void PaymentScreenState::countdownTick()
{
    // Guards against a tick already queued before the timers were stopped or the page closed.
    if (timersStopped_ || closed_)
        return;
    setState([&] {
        secondsLeft -= 1;
        // Ending the wait leaves checking_ and matched_ alone, so a check already in flight can
        // still apply its match after expiry.
        if (secondsLeft <= 0) {
            stopTimers();
            isWaiting = false;
        }
    });
}

void PaymentScreenState::pollTick()
{
    // One check at a time: a tick is skipped while a check runs or a matched transfer is being
    // applied.
    if (timersStopped_ || closed_ || isPaid || checking_ || matched_)
        return;
    // Another account, or none, is signed in: the page closes instead of checking for a code it no
    // longer owns.
    if (signedInUid() != accountUid) {
        close();
        return;
    }
    // The task is not awaited; checking_, set at its start, keeps later ticks out until it
    // answers.
    check();
}

QString PaymentScreenState::signedInUid() const
{
    // Without a uid function this is empty both at opening and later, so every account comparison
    // holds.
    return services_.uid ? services_.uid() : QString();
}

void PaymentScreenState::accountChanged()
{
    // Nothing to do after close, payment or failure, or when the same account signed in again.
    if (closed_ || isPaid || purchaseFailed || signedInUid() == accountUid)
        return;
    // A check or a purchase in flight meets the change when it answers.
    if (checking_ || matched_)
        return;
    close();
}

void PaymentScreenState::failForChangedAccount(const QString& transferId, bool afterCommit)
{
    stopTimers();
    // The failed view names transferId. afterCommit chooses the "may not have been credited" text
    // and hides the title.
    setState([&] {
        isWaiting = false;
        purchaseFailed = true;
        transferOfChangedAccount = transferId;
        changedAfterCommit = afterCommit;
    });
}

QCoro::Task<void> PaymentScreenState::check()
{
    checking_ = true;
    // The page may be destroyed during the await, so `self` is tested before any member is touched
    // afterwards.
    const QPointer<PaymentScreenState> self(this);
    std::optional<BankTransaction> match;
    try {
        match = co_await services_.checkPayment(screen_->price, txCode, openedOn, spentTransfers_);
    } catch (...) {
        match.reset();
    }
    // A result that arrives after close is dropped.
    if (!self || closed_)
        co_return;
    checking_ = false;
    if (matched_)
        co_return;
    if (signedInUid() != accountUid) {
        // The transfer paid this page's account, which is no longer the one signed in.
        if (match)
            failForChangedAccount(match->id);
        else
            close();
        co_return;
    }
    // No transfer yet: checking_ is already cleared, so the next poll tick checks again.
    if (!match)
        co_return;
    // Set before the purchase is awaited, so ticks and account changes leave the page alone until
    // the outcome is known, and the plan is applied once.
    matched_ = true;
    co_await onPaymentSuccess(match->id);
}

QCoro::Task<void> PaymentScreenState::onPaymentSuccess(QString transferId)
{
    const QPointer<PaymentScreenState> self(this);
    // If the call throws, the outcome stays NotApplied. The code below then stops the timers and
    // shows the failed view with the default body, since neither transferTakenBy nor
    // purchaseUnconfirmed is set.
    PlanPurchase outcome = PlanPurchase::NotApplied;
    try {
        outcome = co_await services_.purchaseMonthlyPlan(screen_->planId, transferId, accountUid);
    } catch (const std::exception& error) {
        qWarning().noquote() << "PaymentScreen: the plan could not be applied:" << error.what();
    } catch (...) {
        qWarning("PaymentScreen: the plan could not be applied");
    }
    if (!self || closed_)
        co_return;
    if (outcome == PlanPurchase::TransferUsed) {
        // That transfer paid another purchase (another page, another device): no match after all.
        spentTransfers_.insert(transferId);
        matched_ = false;
        // accountChanged() did nothing while matched_ was set, so a change that happened meanwhile
        // is handled here.
        if (signedInUid() != accountUid)
            close();
        co_return;
    }
    if (outcome == PlanPurchase::AccountChanged || outcome == PlanPurchase::AccountChangedAfterCommit) {
        failForChangedAccount(transferId, outcome == PlanPurchase::AccountChangedAfterCommit);
        co_return;
    }
    // Every outcome from here ends the wait, applied or not.
    stopTimers();
    if (outcome != PlanPurchase::Applied) {
        setState([&] {
            isWaiting = false;
            purchaseFailed = true;
            // Another account's transfer: waiting on cannot help, only support can.
            if (outcome == PlanPurchase::TransferUsedByAnother)
                transferTakenBy = transferId;
            purchaseUnconfirmed = outcome == PlanPurchase::NotConfirmed;
        });
        co_return;
    }
    setState([&] {
        isPaid = true;
        isWaiting = false;
    });
    // The pause leaves the success view on screen before the pop; its result is tested through
    // `self` as above.
    co_await Clock::instance().delay(kSuccessPause);
    if (!self || closed_)
        co_return;
    // Set before the pop so a later close() does nothing, and the page never pops false after
    // popping true.
    closed_ = true;
    if (Navigator* navigator = Navigator::of(screen_))
        navigator->pop(screen_, true);
}

void PaymentScreenState::copyCode()
{
    // The clipboard is written only when QGuiApplication returns one.
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setText(txCode);
    SnackBar::open(screen_, QStringLiteral("Đã sao chép nội dung CK"), SnackBar::Kind::Neutral, {},
                   kCopiedSnack);
}

void PaymentScreenState::close()
{
    // Idempotent. A check or purchase still in flight sees closed_ when it answers and drops its
    // result.
    if (closed_)
        return;
    closed_ = true;
    stopTimers();
    // The pulse loops forever, so it is stopped explicitly here.
    pulseController->stop();
    // Without a Navigator above the screen, nothing is popped, but the page still counts as
    // closed.
    if (Navigator* navigator = Navigator::of(screen_))
        navigator->pop(screen_, false);
}

} // namespace velantis
