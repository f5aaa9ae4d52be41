#include "features/auth/account_page.h"

#include <QEasingCurve>
#include <QHBoxLayout>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "core/theme/app_theme.h"
#include "ui/account_background.h"
#include "ui/card_painter.h"
#include "ui/fade_slide_effect.h"
#include "ui/page_scroll_area.h"
#include "ui/soft_shadow.h"

namespace velantis {
namespace {

constexpr int kCardRadius = 24;
constexpr int kPageMargin = 8;
constexpr int kShadowBlur = 12;
constexpr int kShadowDrop = 12;
// Room around the card for its shadow, inside the part that fades and slides: only as much as the
// shadow reaches, so that it does not make the page scroll.
constexpr QMargins kShadowRoom(kShadowBlur + 4, 8, kShadowBlur + 4, kShadowBlur + kShadowDrop + 4);
constexpr int kWidePadding = 48;
constexpr int kWidePaddingVertical = 28;
constexpr int kNarrowPadding = 28;

// The white card; slightly translucent in the narrow layout.
class AccountCard final : public QWidget {
public:
    explicit AccountCard(QWidget* parent) : QWidget(parent) { setObjectName(QStringLiteral("accountCard")); }

    void setOpacity(qreal opacity)
    {
        opacity_ = opacity;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        QColor fill = QColor::fromRgba(AppTheme::kSurface);
        fill.setAlphaF(opacity_);
        CardPainter::paint(painter, QRectF(rect()), kCardRadius, fill, QColor::fromRgba(AppTheme::kBorder));
    }

private:
    qreal opacity_ = 1;
};

// Holds the card with room around it, and paints the card's shadow into that room.
class CardHolder final : public QWidget {
public:
    CardHolder() { setObjectName(QStringLiteral("accountCardHolder")); }
    void setCard(QWidget* card) { card_ = card; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!card_)
            return;
        QPainter painter(this);
        shadow_.paint(painter, QRectF(card_->geometry()));
    }

private:
    QWidget* card_ = nullptr;
    SoftShadow shadow_{kCardRadius, kShadowBlur, QColor(26, 26, 46, 46), QPointF(0, kShadowDrop)};
};

QEasingCurve easeOut()
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0, 0), QPointF(0.58, 1), QPointF(1, 1));
    return curve;
}

} // namespace

AccountPage::AccountPage(QWidget* brandPane, QWidget* form, QWidget* parent)
    : QWidget(parent), brandPane_(brandPane), formPane_(new QWidget), card_(new AccountCard(nullptr)),
      holder_(new CardHolder), scroll_(nullptr), effect_(new FadeSlideEffect),
      entry_(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("accountPage"));
    formPane_->setObjectName(QStringLiteral("formPane"));
    brandPane_->setObjectName(QStringLiteral("brandPane"));

    auto* formLayout = new QVBoxLayout(formPane_);
    formLayout->setSpacing(0);
    formLayout->addWidget(form);

    auto* cardLayout = new QHBoxLayout(card_);
    cardLayout->setContentsMargins(0, 0, 0, 0);
    cardLayout->setSpacing(0);
    cardLayout->addWidget(brandPane_, 1);
    cardLayout->addWidget(formPane_, 1);
    card_->setParent(holder_);
    static_cast<CardHolder*>(holder_)->setCard(card_);

    auto* holderLayout = new QVBoxLayout(holder_);
    holderLayout->setContentsMargins(kShadowRoom);
    holderLayout->addWidget(card_);
    holder_->setGraphicsEffect(effect_);

    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("accountContent"));
    auto* contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, kPageMargin, 0, kPageMargin);
    // The card takes the width up to its maximum; the blanks on either side take the rest.
    auto* row = new QHBoxLayout;
    row->addStretch(0);
    row->addWidget(holder_, 1);
    row->addStretch(0);
    contentLayout->addStretch(1);
    contentLayout->addLayout(row);
    contentLayout->addStretch(1);

    scroll_ = new PageScrollArea(content);
    scroll_->setObjectName(QStringLiteral("accountScroll"));

    auto* background = new AccountBackground(this);
    auto* backgroundLayout = new QVBoxLayout(background);
    backgroundLayout->setContentsMargins(0, 0, 0, 0);
    backgroundLayout->addWidget(scroll_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(background);

    wide_ = width() > kWideBreakpoint;
    applyLayout();
    installEventFilter(this);

    entry_->setStartValue(0.0);
    entry_->setEndValue(1.0);
    entry_->setDuration(kEntryMs);
    connect(entry_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { applyEntry(value.toReal()); });
    applyEntry(0);
    entry_->start();
}

qreal AccountPage::fade() const
{
    return effect_->opacity();
}

qreal AccountPage::slide() const
{
    return effect_->slide();
}

bool AccountPage::eventFilter(QObject* watched, QEvent* event)
{
    // Seen before the page's layout hands the new size down, so that the card's limits are in
    // place when the scroll area sizes its content.
    if (watched == this && event->type() == QEvent::Resize) {
        const bool wide = static_cast<QResizeEvent*>(event)->size().width() > kWideBreakpoint;
        if (wide != wide_) {
            wide_ = wide;
            applyLayout();
            emit wideChanged(wide_);
        }
    }
    return QWidget::eventFilter(watched, event);
}

void AccountPage::applyLayout()
{
    const int maxWidth = wide_ ? kWideMaxWidth : kNarrowMaxWidth;
    holder_->setMaximumWidth(maxWidth + kShadowRoom.left() + kShadowRoom.right());
    brandPane_->setVisible(wide_);
    static_cast<AccountCard*>(card_)->setOpacity(wide_ ? 1.0 : 0.96);
    const int padding = wide_ ? kWidePadding : kNarrowPadding;
    const int vertical = wide_ ? kWidePaddingVertical : kNarrowPadding;
    formPane_->layout()->setContentsMargins(padding, vertical, padding, vertical);
    // Settle the new limits now, inner layouts first: the scroll area sizes its content from them
    // right after this and would otherwise keep the old layout's width.
    for (QWidget* widget : {formPane_, card_, holder_, scroll_->widget()}) {
        if (widget && widget->layout()) {
            widget->layout()->invalidate();
            widget->layout()->activate();
        }
    }
}

void AccountPage::applyEntry(qreal progress)
{
    static const QEasingCurve fadeCurve = easeOut();
    static const QEasingCurve slideCurve(QEasingCurve::OutCubic);
    effect_->setOpacity(fadeCurve.valueForProgress(progress));
    effect_->setSlide(kEntrySlide * (1 - slideCurve.valueForProgress(progress)));
    // Once in place the card is drawn directly again.
    effect_->setEnabled(progress < 1);
}

} // namespace velantis
