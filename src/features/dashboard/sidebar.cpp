/*
 * Builds the dashboard's left column. The constructor lays out the logo row, then a scroll area
 * whose host holds list_ followed by a stretch, then the balance chip and the user card. setItems
 * fills list_ with NavItemView rows and moves the selection; setUser fills the name, the avatar
 * letter and the photo. Taps on rows, the chip and sign-out are passed on as signals. paintEvent
 * paints a white background with a border line on the right.
 */
#include "features/dashboard/sidebar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/theme/app_theme.h"
#include "features/dashboard/balance_chip.h"
#include "features/dashboard/nav_item_view.h"
#include "ui/app_button.h"
#include "ui/brand_logo.h"
#include "ui/glyphs.h"
#include "ui/icon_font.h"
#include "ui/network_image.h"
#include "ui/scroll_bar_style.h"
#include "ui/text_styles.h"

namespace velantis {
namespace {

constexpr QRgb kRed = 0xFFE53935;
constexpr int kAvatar = 28;

// The avatar circle: gold with a white letter, or the user's photo once it has loaded.
class AvatarCircle final : public QLabel {
public:
    // Paints a gold disc and then lets QLabel draw the letter over it.
    explicit AvatarCircle(QWidget* parent) : QLabel(parent)
    {
        setFixedSize(kAvatar, kAvatar);
        setAlignment(Qt::AlignCenter);
        TextStyles::apply(this, 12, QFont::Bold, Qt::white);
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgba(AppTheme::kPrimary));
        painter.drawEllipse(QRectF(rect()));
        // The painter is ended before the base paint, because QLabel::paintEvent opens its own
        // painter on the same widget.
        painter.end();
        QLabel::paintEvent(event);
    }
};

} // namespace

// list_ starts without a parent and is taken over when it is added to hostLayout.
Sidebar::Sidebar(QWidget* parent)
    : QWidget(parent), list_(new QVBoxLayout), chip_(new BalanceChip(BalanceChip::Form::Sidebar, this))
{
    setObjectName(QStringLiteral("sidebar"));
    setFixedWidth(kWidth);

    auto* logoRow = new QHBoxLayout;
    logoRow->setSpacing(10);
    logoRow->addWidget(new BrandLogo(34, this));
    auto* title = new QLabel(QStringLiteral("VELANTIS"), this);
    title->setObjectName(QStringLiteral("sidebarTitle"));
    QFont titleFont = title->font();
    titleFont.setPixelSize(12);
    titleFont.setWeight(QFont::ExtraBold);
    titleFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    title->setFont(titleFont);
    QPalette palette = title->palette();
    palette.setColor(QPalette::WindowText, QColor::fromRgba(AppTheme::kText));
    title->setPalette(palette);
    logoRow->addWidget(title, 1);

    auto* listHost = new QWidget;
    listHost->setObjectName(QStringLiteral("sidebarToolList"));
    list_->setContentsMargins(0, 0, 0, 0);
    list_->setSpacing(2);
    auto* hostLayout = new QVBoxLayout(listHost);
    hostLayout->setContentsMargins(0, 0, 0, 0);
    hostLayout->addLayout(list_);
    // The stretch after the list keeps rows packed at the top when they are shorter than the
    // viewport.
    hostLayout->addStretch(1);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("sidebarScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ScrollBarStyle::apply(scroll);
    scroll->setWidget(listHost);
    scroll->viewport()->setAutoFillBackground(false);
    listHost->setAutoFillBackground(false);

    connect(chip_, &BalanceChip::tapped, this, &Sidebar::creditsTapped);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 18, 12, 14);
    layout->setSpacing(0);
    layout->addLayout(logoRow);
    layout->addSpacing(20);
    // Only the scroll area stretches, so the chip and the user card keep their natural height at
    // the bottom.
    layout->addWidget(scroll, 1);
    layout->addSpacing(10);
    layout->addWidget(chip_);
    layout->addSpacing(10);
    layout->addWidget(buildUserCard());
}

QWidget* Sidebar::buildUserCard()
{
    auto* card = new QWidget(this);
    card->setObjectName(QStringLiteral("userCard"));
    auto* avatar = new AvatarCircle(card);
    avatarLetter_ = avatar;
    avatarLetter_->setObjectName(QStringLiteral("avatarLetter"));
    // The photo is a child of the avatar and covers the same 28x28 area. When shown it hides the
    // letter, and it stays hidden until a load finishes.
    avatarPhoto_ = new NetworkImage(avatar);
    avatarPhoto_->setObjectName(QStringLiteral("avatarPhoto"));
    avatarPhoto_->setGeometry(0, 0, kAvatar, kAvatar);
    // A radius of half the size turns the photo into a circle.
    avatarPhoto_->setCornerRadius(kAvatar / 2);
    avatarPhoto_->hide();
    // The letter stays until the photo has loaded; a photo that fails leaves the letter.
    connect(avatarPhoto_, &NetworkImage::statusChanged, this, [this](NetworkImage::Status status) {
        // Visible only in Loaded. Any other status, such as a failure, shows the letter again.
        avatarPhoto_->setVisible(status == NetworkImage::Status::Loaded);
    });

    userName_ = new QLabel(card);
    userName_->setObjectName(QStringLiteral("userName"));
    TextStyles::apply(userName_, 11, QFont::DemiBold, QColor::fromRgba(AppTheme::kText));
    auto* member = new QLabel(QStringLiteral("Thành viên"), card);
    TextStyles::apply(member, 9, QFont::Normal, QColor::fromRgba(TextStyles::kLightGrey));
    auto* names = new QVBoxLayout;
    names->setSpacing(0);
    names->addWidget(userName_);
    names->addWidget(member);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    row->addWidget(avatar);
    row->addLayout(names, 1);

    signOut_ = new AppButton(QStringLiteral("Đăng xuất"), AppButton::Style::Outlined, card);
    signOut_->setObjectName(QStringLiteral("signOutButton"));
    signOut_->setCompact(true);
    signOut_->setFixedHeight(32);
    signOut_->setCornerRadius(8);
    signOut_->setLabelColor(QColor::fromRgba(kRed));
    signOut_->setIconPainter(
        [](QPainter& painter, const QRectF& area) {
            IconFont::paint(painter, Glyph::kLogout, area, QColor::fromRgba(kRed));
        },
        16);
    connect(signOut_, &AppButton::clicked, this, &Sidebar::signOutTapped);

    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->addLayout(row);
    layout->addWidget(signOut_);
    return card;
}

void Sidebar::setItems(const QList<NavItems::Item>& items, int selectedTab)
{
    // Item's defaulted == compares every field, so a price change alone also rebuilds the list.
    if (items != items_) {
        items_ = items;
        // Deleting a row also removes it from list_, so rebuilt rows are never stacked after old
        // ones.
        for (NavItemView* view : views_)
            delete view;
        views_.clear();
        for (const NavItems::Item& item : items) {
            // New rows start with their final selection, so the loop below finds them unchanged
            // and nothing animates.
            auto* view = new NavItemView(item, item.tab == selectedTab, this);
            connect(view, &NavItemView::chosen, this, &Sidebar::itemChosen);
            list_->addWidget(view);
            views_.append(view);
        }
    }
    // When the items are unchanged, only rows whose state differs start a fade. A tab that matches
    // no item deselects every row.
    for (NavItemView* view : views_)
        view->setSelected(view->item().tab == selectedTab);
}

QString Sidebar::displayNameOf(const std::optional<AuthUser>& user)
{
    // The name falls back to the e-mail's part before the first "@". An e-mail without "@" is used
    // whole, and an empty one ends at "Người dùng".
    if (user && !user->displayName.isEmpty())
        return user->displayName;
    const QString local = user ? user->email.section(QLatin1Char('@'), 0, 0) : QString();
    return local.isEmpty() ? QStringLiteral("Người dùng") : local;
}

QString Sidebar::avatarLetterOf(const std::optional<AuthUser>& user)
{
    // The letter is the first character upper-cased: display name "abc" gives "A", and e-mail
    // "x9@host" gives "X".
    if (user && !user->displayName.isEmpty())
        return user->displayName.left(1).toUpper();
    const QString local = user ? user->email.section(QLatin1Char('@'), 0, 0) : QString();
    return local.isEmpty() ? QStringLiteral("U") : local.left(1).toUpper();
}

void Sidebar::setUser(const std::optional<AuthUser>& user)
{
    userName_->setText(displayNameOf(user));
    avatarLetter_->setText(avatarLetterOf(user));
    // Only a non-empty URL starts a photo load.
    const QString photo = user ? user->photoUrl : QString();
    if (!photo.isEmpty())
        avatarPhoto_->setUrl(QUrl(photo));
}

void Sidebar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    painter.setPen(QColor::fromRgba(AppTheme::kBorder));
    // Draws the column's right border in the last pixel column.
    painter.drawLine(width() - 1, 0, width() - 1, height());
}

} // namespace velantis
