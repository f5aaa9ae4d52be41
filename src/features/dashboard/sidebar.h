#pragma once

#include <QList>
#include <QWidget>

#include <optional>

#include "features/dashboard/nav_items.h"
#include "platform/auth_user.h"

class QLabel;
class QVBoxLayout;

namespace velantis {

class AppButton;
class BalanceChip;
class NavItemView;
class NetworkImage;

// The dashboard's left column, 220 pixels wide: logo and title, the tool list (scrolling when it is
// longer than the window), the balance chip, the signed-in user's card and the sign-out button. It
// shows what it is given and reports taps; the dashboard's state decides.
class Sidebar final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 220;

    explicit Sidebar(QWidget* parent);

    // Rebuilds the list only when the items changed; otherwise moves the selection.
    void setItems(const QList<NavItems::Item>& items, int selectedTab);
    QList<NavItemView*> itemViews() const { return views_; }
    void setUser(const std::optional<AuthUser>& user);
    BalanceChip* balanceChip() const { return chip_; }
    AppButton* signOutButton() const { return signOut_; }

    // The card's name and avatar letter for a user: display name, else the e-mail before its "@",
    // else "Người dùng" (letter "U").
    static QString displayNameOf(const std::optional<AuthUser>& user);
    static QString avatarLetterOf(const std::optional<AuthUser>& user);

signals:
    void itemChosen(int tab);
    void creditsTapped();
    void signOutTapped();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* buildUserCard();

    QVBoxLayout* list_;
    QList<NavItemView*> views_;
    QList<NavItems::Item> items_;
    BalanceChip* chip_;
    QLabel* userName_ = nullptr;
    QLabel* avatarLetter_ = nullptr;
    NetworkImage* avatarPhoto_ = nullptr;
    AppButton* signOut_ = nullptr;
};

} // namespace velantis
