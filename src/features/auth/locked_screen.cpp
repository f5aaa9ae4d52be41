/*
 * Builds the locked-account page: an account background holding a scroll area, whose page is a
 * column that centres one rounded card under a soft shadow. The card stacks a lock badge, a title,
 * a message, a support box with a QR code and two contact rows, and a sign-out button. The
 * file-local Panel paints each rounded box behind its children. CardColumn both sizes the card to
 * the page width and paints its shadow, so the card must be the widget handed to CardColumn.
 */
#include "features/auth/locked_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QVBoxLayout>

#include "core/account/support_contacts.h"
#include "core/theme/app_theme.h"
#include "platform/auth_client.h"
#include "ui/account_background.h"
#include "ui/app_button.h"
#include "ui/glyph_badge.h"
#include "ui/glyphs.h"
#include "ui/icon_font.h"
#include "ui/page_scroll_area.h"
#include "ui/qr_code_view.h"
#include "ui/soft_shadow.h"
#include "ui/text_styles.h"

namespace velantis {
namespace {

constexpr QRgb kLockRed = 0xFFE53935;
constexpr QRgb kPaleRed = 0xFFFDECEC;
constexpr int kQrSide = 160;

// A rounded box painted behind its content.
class Panel final : public QWidget {
public:
    Panel(QColor fill, QColor border, int radius, QWidget* parent)
        : QWidget(parent), fill_(fill), border_(border), radius_(radius)
    {
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        // The half-pixel inset keeps the 1-pixel stroke inside the widget's rect.
        shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius_, radius_);
        painter.fillPath(shape, fill_);
        // A border colour with zero alpha skips the stroke entirely, leaving only the fill.
        if (border_.alpha() > 0) {
            painter.setPen(QPen(border_, 1));
            painter.drawPath(shape);
        }
    }

private:
    QColor fill_;
    QColor border_;
    int radius_;
};

// Horizontal centring plus word wrap lets long text break inside the card's fixed width instead of
// widening it.
QLabel* centredLabel(const QString& text, int size, int weight, const QColor& color, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignHCenter);
    label->setWordWrap(true);
    TextStyles::apply(label, size, weight, color);
    return label;
}

// Keeps the card at most kMaxWidth wide and centred as the page is resized.
class CardColumn final : public QWidget {
public:
    CardColumn(QWidget* card, QWidget* parent) : QWidget(parent), card_(card)
    {
        auto* layout = new QVBoxLayout(this);
        // Room for the card's shadow, and no more: the page fits the default window.
        layout->setContentsMargins(0, 8, 0, 28);
        layout->addStretch(1);
        layout->addWidget(card, 0, Qt::AlignHCenter);
        layout->addStretch(1);
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        // The width is the page width less 48, floored at 280 and capped at kMaxWidth (480).
        // Example: a 400-wide page gives 352, a 600-wide page gives 480, and a 300-wide page gives
        // 280 rather than 252.
        card_->setFixedWidth(std::min(LockedScreen::kMaxWidth, std::max(280, event->size().width() - 48)));
        QWidget::resizeEvent(event);
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // The shadow is painted on this column rather than in the card because it spreads past the
        // card's rect. It follows card_->geometry(), which is in this widget's coordinates because
        // the layout made the card a child of the column.
        shadow_.paint(painter, QRectF(card_->geometry()));
    }

private:
    QWidget* card_;
    SoftShadow shadow_{24, 12, QColor(26, 26, 46, 40), QPointF(0, 12)};
};

} // namespace

LockedScreen::LockedScreen(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("lockedScreen"));
    // The card is built with no parent. The CardColumn's layout adopts it, and the column becomes
    // the scroll area's page.
    auto* scroll = new PageScrollArea(new CardColumn(buildCard(), nullptr));
    scroll->setObjectName(QStringLiteral("lockedScroll"));

    // The background fills this widget and the scroll area fills the background, all with zero
    // margins, so the scrolling content sits over a background that does not move.
    auto* background = new AccountBackground(this);
    auto* backgroundLayout = new QVBoxLayout(background);
    backgroundLayout->setContentsMargins(0, 0, 0, 0);
    backgroundLayout->addWidget(scroll);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(background);
}

QWidget* LockedScreen::buildCard()
{
    auto* card =
        new Panel(QColor::fromRgba(AppTheme::kSurface), QColor::fromRgba(AppTheme::kBorder), 24, nullptr);
    card->setObjectName(QStringLiteral("lockedCard"));

    auto* title = centredLabel(QStringLiteral("Tài khoản bị khóa"), 24, QFont::Bold,
                               QColor::fromRgba(AppTheme::kText), card);
    title->setObjectName(QStringLiteral("lockedTitle"));
    auto* message = centredLabel(
        QStringLiteral(
            "Tài khoản của bạn đã vi phạm chính sách sử dụng.\nAdmin quyết định tạm khóa tài khoản."),
        14, QFont::Normal, QColor::fromRgba(TextStyles::kGrey), card);
    message->setObjectName(QStringLiteral("lockedMessage"));

    auto* support =
        new Panel(QColor::fromRgba(AppTheme::kPageBackground), QColor::fromRgba(AppTheme::kBorder), 16, card);
    support->setObjectName(QStringLiteral("supportBox"));
    auto* heading = centredLabel(QStringLiteral("Liên hệ hỗ trợ"), 16, QFont::DemiBold,
                                 QColor::fromRgba(AppTheme::kText), support);
    auto* qrFrame = new Panel(Qt::white, QColor::fromRgba(AppTheme::kBorder), 14, support);
    // The QR code encodes the support chat link at kQrSide (160) pixels, inside a white frame
    // padded by 10 on each side.
    auto* qr = new QrCodeView(QString::fromLatin1(SupportContacts::supportChatLink), kQrSide, qrFrame);
    auto* qrLayout = new QVBoxLayout(qrFrame);
    qrLayout->setContentsMargins(10, 10, 10, 10);
    qrLayout->addWidget(qr);
    auto* scanHint = centredLabel(QStringLiteral("Quét mã QR để liên hệ Zalo"), 12, QFont::Normal,
                                  QColor::fromRgba(TextStyles::kGrey), support);

    auto* supportLayout = new QVBoxLayout(support);
    supportLayout->setContentsMargins(18, 16, 18, 16);
    supportLayout->setSpacing(0);
    supportLayout->addWidget(heading);
    supportLayout->addSpacing(12);
    supportLayout->addWidget(qrFrame, 0, Qt::AlignHCenter);
    supportLayout->addSpacing(8);
    supportLayout->addWidget(scanHint);
    supportLayout->addSpacing(12);
    // Both contact rows carry object names. Their values come from SupportContacts as Latin-1
    // strings.
    QWidget* zalo = contactRow(Glyph::kChatBubble, QColor::fromRgba(kZaloBlue), QStringLiteral("Zalo"),
                               QString::fromLatin1(SupportContacts::supportPhone));
    zalo->setObjectName(QStringLiteral("zaloRow"));
    supportLayout->addWidget(zalo);
    supportLayout->addSpacing(8);
    QWidget* email = contactRow(Glyph::kEmail, QColor::fromRgba(kEmailRed), QStringLiteral("Email"),
                                QString::fromLatin1(SupportContacts::supportEmail));
    email->setObjectName(QStringLiteral("emailRow"));
    supportLayout->addWidget(email);

    auto* signOut = new AppButton(QStringLiteral("Đăng xuất"), AppButton::Style::Outlined, card);
    signOut->setObjectName(QStringLiteral("signOutButton"));
    signOut->setIconPainter(
        [](QPainter& painter, const QRectF& area) {
            IconFont::paint(painter, Glyph::kLogout, area, QColor::fromRgba(AppTheme::kText));
        },
        20);
    // Nobody waits for the sign-out: the gate follows the authentication state on its own.
    connect(signOut, &AppButton::clicked, this, [] { AuthClient::instance().signOut(); });

    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(32, 28, 32, 24);
    // Layout spacing is 0, so every gap is an explicit addSpacing: 14 under the badge, 6 between
    // the title and the message, and 16 on each side of the support box.
    layout->setSpacing(0);
    layout->addWidget(new GlyphBadge(Glyph::kLock, QColor::fromRgba(kLockRed), QColor::fromRgba(kPaleRed), 72,
                                     38, GlyphBadge::kCircle, card),
                      0, Qt::AlignHCenter);
    layout->addSpacing(14);
    layout->addWidget(title);
    layout->addSpacing(6);
    layout->addWidget(message);
    layout->addSpacing(16);
    layout->addWidget(support);
    layout->addSpacing(16);
    layout->addWidget(signOut);
    return card;
}

// Builds a parentless row, which the caller's layout adopts. The badge tint is the given colour at
// 12% alpha; for an opaque colour, that is the same hue with an alpha of about 31 out of 255.
QWidget* LockedScreen::contactRow(char16_t icon, const QColor& color, const QString& label,
                                  const QString& value)
{
    auto* row = new QWidget;
    QColor tint = color;
    tint.setAlphaF(0.12);
    auto* labelText = new QLabel(label, row);
    labelText->setObjectName(QStringLiteral("contactLabel"));
    TextStyles::apply(labelText, 12, QFont::Normal, QColor::fromRgba(TextStyles::kGrey));
    auto* valueText = new QLabel(value, row);
    valueText->setObjectName(QStringLiteral("contactValue"));
    // The value cannot be selected or clicked, so the phone number and the e-mail address show
    // only as plain text.
    valueText->setTextInteractionFlags(Qt::NoTextInteraction);
    TextStyles::apply(valueText, 15, QFont::DemiBold, QColor::fromRgba(AppTheme::kText));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(labelText);
    texts->addWidget(valueText);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);
    layout->addWidget(new GlyphBadge(icon, color, tint, 40, 22, 10, row), 0, Qt::AlignVCenter);
    layout->addLayout(texts, 1);
    return row;
}

} // namespace velantis
