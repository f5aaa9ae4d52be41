#include "features/dashboard/dashboard_screen.h"

#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include "core/theme/app_theme.h"
#include "features/auth/auth_service.h"
#include "ui/app_button.h"
#include "ui/brand_logo.h"
#include "ui/confirm_dialog.h"
#include "ui/icon_font.h"
#include "ui/text_styles.h"

namespace velantis {

DashboardScreen::DashboardScreen(QWidget* parent)
    : QWidget(parent), signOut_(new AppButton(QStringLiteral("Đăng xuất"), AppButton::Style::Outlined, this))
{
    setObjectName(QStringLiteral("dashboardScreen"));
    setAutoFillBackground(true);

    auto* title = new QLabel(QStringLiteral("Velantis"), this);
    title->setObjectName(QStringLiteral("productName"));
    title->setAlignment(Qt::AlignHCenter);
    TextStyles::apply(title, 32, QFont::Bold, QColor::fromRgba(AppTheme::kText));
    const std::optional<AuthUser> user = AuthService::currentUser();
    auto* account = new QLabel(user ? user->email : QString(), this);
    account->setObjectName(QStringLiteral("accountEmail"));
    account->setAlignment(Qt::AlignHCenter);
    TextStyles::apply(account, 15, QFont::Normal, QColor::fromRgba(TextStyles::kGrey));

    signOut_->setObjectName(QStringLiteral("signOutButton"));
    signOut_->setFixedWidth(220);
    signOut_->setIconPainter(
        [](QPainter& painter, const QRectF& area) {
            IconFont::paint(painter, IconFont::kLogout, area, QColor::fromRgba(AppTheme::kText));
        },
        20);
    connect(signOut_, &AppButton::clicked, this, [this] { signOut(); });

    auto* layout = new QVBoxLayout(this);
    layout->addStretch(1);
    layout->addWidget(new BrandLogo(72, this), 0, Qt::AlignHCenter);
    layout->addSpacing(20);
    layout->addWidget(title);
    layout->addSpacing(6);
    layout->addWidget(account);
    layout->addSpacing(32);
    layout->addWidget(signOut_, 0, Qt::AlignHCenter);
    layout->addStretch(1);
}

QCoro::Task<void> DashboardScreen::signOut()
{
    const ConfirmDialog::Texts texts{QStringLiteral("Đăng xuất?"),
                                     QStringLiteral("Bạn có chắc muốn đăng xuất?"), QStringLiteral("Hủy"),
                                     QStringLiteral("Đăng xuất")};
    const bool confirmed = co_await ConfirmDialog::ask(this, texts, QStringLiteral("signOutDialog"));
    if (confirmed)
        co_await AuthService::signOut();
}

} // namespace velantis
