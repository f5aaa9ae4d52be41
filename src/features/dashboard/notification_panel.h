#pragma once

#include <QDateTime>
#include <QList>
#include <QVariant>
#include <QVariantMap>
#include <QWidget>

#include "ui/soft_shadow.h"

class QScrollArea;

namespace velantis {

class AppButton;

// The open notification list: a layer over the whole window that takes every tap (a tap outside
// the card asks to close), and the card under the bell with the notifications it was given, newest
// first. It never changes its list; it only asks to be closed or refreshed, and the dashboard's
// state decides. Placed at OverlayLayer's panel level.
class NotificationPanel final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 340;
    static constexpr int kMaxHeight = 420;
    static constexpr int kPictureWidth = 220;
    static constexpr int kPictureHeight = 100;

    // `bell` is the bell's rectangle in the window's coordinates; `now` dates the relative times.
    NotificationPanel(QWidget* window, const QRect& bell, const QList<QVariantMap>& notifications,
                      const QDateTime& now);

    QWidget* card() const { return card_; }
    AppButton* refreshButton() const { return refresh_; }
    AppButton* closeButton() const { return close_; }

    // "Vừa xong", "<m> phút trước", "<h> giờ trước", "<d> ngày trước", else "d/m/yyyy"; "" for no time.
    static QString formatNotifTime(const QVariant& createdAt, const QDateTime& now);

signals:
    void closeRequested();
    void refreshRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* buildHeader();
    QWidget* buildItem(const QVariantMap& notification, const QDateTime& now);
    QWidget* buildEmpty();
    void place();

    QRect bell_;
    QWidget* card_;
    QScrollArea* scroll_ = nullptr;
    AppButton* refresh_ = nullptr;
    AppButton* close_ = nullptr;
    SoftShadow shadow_;
};

} // namespace velantis
