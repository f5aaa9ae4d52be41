/*
 * Builds one plan card of the credit store from a plan map. The static helpers read the plan
 * through CreditService::planTerms, so a plan without terms gives 0 for bonus, total and price.
 * The constructor lays the card out from those values and from the map's popular, bestValue, id
 * and priceLabel keys, and turns the total into per-tool bullets through Prices. The two highlight
 * flags, fixed in the initialiser list, decide the border width, the ribbon, the button style and
 * accent(). paintEvent uses accent() to stroke the rounded outline that the layout margins leave
 * room for, and the card reaches its owner only through buyClicked.
 */
#include "features/credits/plan_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "core/account/credit_common.h"
#include "core/account/credit_service.h"
#include "core/theme/app_theme.h"
#include "ui/app_button.h"
#include "ui/glyphs.h"
#include "ui/icon_font.h"
#include "ui/text_styles.h"

namespace velantis {
namespace {

// Background of the bonus pill, turned into a stylesheet colour through QColor::name().
constexpr QRgb kPillFill = 0xFFE8F5E9;

// Makes a child label styled by TextStyles; the colour is taken as ARGB so the file's QRgb
// constants can be passed as they are.
QLabel* label(const QString& text, int size, int weight, QRgb color, QWidget* parent)
{
    auto* widget = new QLabel(text, parent);
    TextStyles::apply(widget, size, weight, QColor::fromRgba(color));
    return widget;
}

// A small gold dot before a bullet's text.
class GoldDot final : public QWidget {
public:
    // A fixed 6×6 size lets the bullet row's AlignVCenter centre the dot against the text beside
    // it.
    explicit GoldDot(QWidget* parent) : QWidget(parent) { setFixedSize(6, 6); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgba(AppTheme::kPrimary));
        // With no pen the circle fills the whole 6×6 rect, and no outline widens it.
        painter.drawEllipse(rect());
    }
};

} // namespace

// Reads the costs once. A card keeps the bullets it was built with, because toolBullets runs only
// in the constructor.
PlanCard::Prices PlanCard::Prices::fromCreditService()
{
    const CreditService& credits = CreditService::instance();
    return {credits.videoCost720p, credits.videoCost1080p, credits.bannerCost,
            credits.foodCost,      credits.multiAngleCost, credits.extractCost};
}

// The card's constructor expects a plan that passes this test, since its total, bonus and bullets
// all assume terms exist.
bool PlanCard::isShowable(const QVariantMap& plan)
{
    return CreditService::planTerms(plan).has_value();
}

// Falls back to 0 when the plan has no terms, which also hides the bonus pill.
qint64 PlanCard::bonusOf(const QVariantMap& plan)
{
    const std::optional<PlanTerms> terms = CreditService::planTerms(plan);
    return terms ? terms->bonusCredits : 0;
}

qint64 PlanCard::totalOf(const QVariantMap& plan)
{
    // Example: 1000 credits and 200 bonus give a total of 1200, which is the large number on the
    // card.
    const std::optional<PlanTerms> terms = CreditService::planTerms(plan);
    // Within the range even for extreme remote values; a purchase refuses those anyway.
    return terms ? credit::saturatedAdd(terms->credits, terms->bonusCredits) : 0;
}

// Not used by the card itself, which shows priceLabel text instead of this number.
qint64 PlanCard::priceOf(const QVariantMap& plan)
{
    const std::optional<PlanTerms> terms = CreditService::planTerms(plan);
    return terms ? terms->price : 0;
}

QString PlanCard::priceDigits(const QString& priceLabel)
{
    // The copy is needed because remove() changes the string in place. Every "₫" goes, wherever it
    // stands: " 99.000₫ " becomes "99.000".
    return QString(priceLabel).remove(QStringLiteral("₫")).trimmed();
}

QStringList PlanCard::toolBullets(qint64 total, const Prices& prices)
{
    // The order of this list is the order of the bullets on the card.
    const QList<std::pair<qint64, QString>> tools{
        {prices.video720p, QStringLiteral(" video 720p")},
        {prices.video1080p, QStringLiteral(" video 1080p")},
        {prices.banner, QStringLiteral(" AI Banner")},
        {prices.food, QStringLiteral(" AI Food")},
        {prices.multiAngle, QStringLiteral(" ảnh nhiều góc")},
        {prices.extract, QStringLiteral(" tách trang phục")},
    };
    QStringList bullets;
    for (const auto& [price, text] : tools) {
        // Skipping prices of 0 or less also keeps the division below from dividing by zero.
        // Example: a total of 1200 and a 720p price of 500 give "2 video 720p", because the
        // division truncates.
        if (price > 0)
            bullets.append(QString::number(total / price) + text);
    }
    return bullets;
}

// A missing "popular" or "bestValue" key reads as false, so such a plan is a plain card.
PlanCard::PlanCard(const QVariantMap& plan, const Prices& prices, bool current, QWidget* parent)
    : QFrame(parent), popular_(plan.value(QStringLiteral("popular")).toBool()),
      best_(plan.value(QStringLiteral("bestValue")).toBool()), current_(current)
{
    // Gives each card a name of its own from the plan's id, so cards can be found by plan.
    setObjectName(QStringLiteral("planCard_") + plan.value(QStringLiteral("id")).toString());
    // The card's background and outline come only from paintEvent's rounded rectangle.
    setAttribute(Qt::WA_StyledBackground, false);
    // The store gives every card the same share of the row, whatever its content asks.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);

    // Matches the pen width in paintEvent, so the margins keep the children inside the stroke: 2
    // pixels for a highlighted card, 1 for a plain one.
    const int border = isHighlighted() ? 2 : 1;
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(border, border, border, border);
    outer->setSpacing(0);

    // When both flags are set, best_ wins for the ribbon text, as it does in accent().
    if (isHighlighted()) {
        auto* ribbon = new QLabel(
            best_ ? QStringLiteral("⭐ Best Value") : QStringLiteral("🔥 Được chọn nhiều nhất"), this);
        ribbon->setObjectName(QStringLiteral("planRibbon"));
        ribbon->setAlignment(Qt::AlignCenter);
        ribbon->setFixedHeight(32);
        TextStyles::apply(ribbon, 13, QFont::Bold, Qt::white);
        // The ribbon's top corners use kRadius − border (16 − 2 = 14), so they follow the inner
        // edge of the card's outline.
        ribbon->setStyleSheet(QStringLiteral("background: %1; border-top-left-radius: %2px;"
                                             " border-top-right-radius: %2px;")
                                  .arg(accent().name())
                                  .arg(kRadius - border));
        outer->addWidget(ribbon);
    }

    // The content sits in a nested layout with 20 pixels of padding inside the border margins.
    auto* body = new QVBoxLayout;
    body->setContentsMargins(20, 20, 20, 20);
    body->setSpacing(6);
    outer->addLayout(body);

    // Also feeds the bullets below, so the bullets count what the whole total buys, bonus
    // included.
    const qint64 total = totalOf(plan);
    auto* totalLabel = label(QString::number(total), 34, QFont::Bold, AppTheme::kText, this);
    totalLabel->setObjectName(QStringLiteral("planTotal"));
    body->addWidget(totalLabel);
    body->addWidget(label(QStringLiteral("xu / tháng"), 13, QFont::Normal, TextStyles::kGrey, this));

    const qint64 bonus = bonusOf(plan);
    // The pill appears only for a positive bonus. A plan without terms has a bonus of 0, so it
    // gets no pill.
    if (bonus > 0) {
        auto* pill = new QFrame(this);
        pill->setObjectName(QStringLiteral("planBonus"));
        pill->setStyleSheet(QStringLiteral("#planBonus { background: %1; border-radius: 11px; }")
                                .arg(QColor::fromRgba(kPillFill).name()));
        auto* row = new QHBoxLayout(pill);
        row->setContentsMargins(8, 3, 10, 3);
        row->setSpacing(4);
        // The gift glyph comes from the icon font and takes its colour from the palette, not from
        // a stylesheet.
        auto* gift = new QLabel(QString(QChar(Glyph::kCardGiftcard)), pill);
        gift->setFont(IconFont::font(14));
        QPalette palette = gift->palette();
        palette.setColor(QPalette::WindowText, QColor::fromRgba(kGreen));
        gift->setPalette(palette);
        row->addWidget(gift);
        auto* text = label(QStringLiteral("Tặng +") + QString::number(bonus) + QStringLiteral(" xu"), 12,
                           QFont::DemiBold, kGreen, pill);
        text->setObjectName(QStringLiteral("planBonusText"));
        row->addWidget(text);
        // The trailing stretch keeps the pill at its natural width on the left, instead of letting
        // it span the card.
        auto* pillRow = new QHBoxLayout;
        pillRow->addWidget(pill);
        pillRow->addStretch();
        body->addSpacing(4);
        body->addLayout(pillRow);
    }

    auto* priceRow = new QHBoxLayout;
    priceRow->setSpacing(2);
    // The number comes from priceLabel without its "₫". The currency sign is added again below as
    // a smaller label, and both align on the bottom.
    auto* price = label(priceDigits(plan.value(QStringLiteral("priceLabel")).toString()), 24, QFont::Bold,
                        AppTheme::kText, this);
    price->setObjectName(QStringLiteral("planPrice"));
    priceRow->addWidget(price, 0, Qt::AlignBottom);
    auto* currency = label(QStringLiteral("₫"), 14, QFont::DemiBold, AppTheme::kText, this);
    currency->setObjectName(QStringLiteral("planCurrency"));
    priceRow->addWidget(currency, 0, Qt::AlignBottom);
    priceRow->addStretch();
    body->addSpacing(8);
    body->addLayout(priceRow);

    auto* divider = new QFrame(this);
    divider->setFixedHeight(1);
    divider->setStyleSheet(
        QStringLiteral("background: %1;").arg(QColor::fromRgba(TextStyles::kDivider).name()));
    body->addSpacing(8);
    body->addWidget(divider);
    body->addSpacing(8);

    // Bullets for the tools with a known price come first, then the fixed validity line, whatever
    // the prices are.
    for (const QString& bullet : toolBullets(total, prices))
        body->addWidget(feature(bullet));
    body->addWidget(feature(QStringLiteral("Có hiệu lực 30 ngày")));
    // The stretch pushes the button to the bottom, so cards that share a row height line up their
    // buttons.
    body->addStretch();
    body->addSpacing(12);

    // The current plan shows a plain label instead of a button, so buyClicked can never come from
    // it.
    if (current_) {
        auto* using_ = label(QStringLiteral("Đang sử dụng"), 14, QFont::DemiBold, AppTheme::kPrimary, this);
        using_->setObjectName(QStringLiteral("planCurrent"));
        using_->setAlignment(Qt::AlignCenter);
        using_->setFixedHeight(40);
        using_->setStyleSheet(QStringLiteral("border: 1.5px solid %1; border-radius: 10px;")
                                  .arg(QColor::fromRgba(AppTheme::kPrimary).name()));
        body->addWidget(using_);
    } else {
        // A highlighted card gets a filled button in its accent colour; every other card gets an
        // outlined one.
        auto* buy =
            new AppButton(QStringLiteral("Mua gói này"),
                          isHighlighted() ? AppButton::Style::Primary : AppButton::Style::Outlined, this);
        buy->setObjectName(QStringLiteral("planBuyButton"));
        buy->setCompact(true);
        buy->setCornerRadius(10);
        if (isHighlighted())
            buy->setFillColor(accent());
        // Forwards the button's click as the card's own buyClicked signal, with no arguments.
        connect(buy, &AppButton::clicked, this, &PlanCard::buyClicked);
        body->addWidget(buy);
    }
}

// One bullet row: a gold dot, then text that takes all the remaining width through its stretch
// factor of 1.
QWidget* PlanCard::feature(const QString& text)
{
    auto* line = new QWidget(this);
    line->setObjectName(QStringLiteral("planBullet"));
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 2, 0, 2);
    row->setSpacing(10);
    row->addWidget(new GoldDot(line), 0, Qt::AlignVCenter);
    auto* words = label(text, 13, QFont::Normal, 0xFF424242, line);
    words->setObjectName(QStringLiteral("planBulletText"));
    row->addWidget(words, 1);
    return line;
}

// best_ is tested first, so a plan flagged both best and popular gets kTeal.
QColor PlanCard::accent() const
{
    if (best_)
        return QColor::fromRgba(kTeal);
    if (popular_)
        return QColor::fromRgba(AppTheme::kPrimary);
    return QColor::fromRgba(kPlainBorder);
}

void PlanCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal width = isHighlighted() ? 2 : 1;
    painter.setPen(QPen(accent(), width));
    painter.setBrush(Qt::white);
    // The rect is inset by half the pen width so the whole stroke lies inside the widget. With a
    // width of 2 the inset is 1 pixel on each side.
    painter.drawRoundedRect(QRectF(rect()).adjusted(width / 2, width / 2, -width / 2, -width / 2), kRadius,
                            kRadius);
}

} // namespace velantis
