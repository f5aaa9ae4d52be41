#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QVariantMap>

#include <chrono>
#include <memory>
#include <optional>

#include "platform/clock.h"
#include "platform/document_path.h"

namespace velantis {

// The latest operator notifications (the root collection "notifications", newest createdAt
// first, at most kLimit) and the signed-in user's unread count. One shared instance for the
// process.
//
// init() reads the user's last-read time (users/{uid}.notifLastRead, a time value or ISO-8601
// text), refreshes and then refreshes every kRefreshInterval on Clock::instance() until the
// process ends; a later init() replaces the timer. A refresh whose request fails keeps the list it
// had (and prints "NotificationService refresh error: "); while nobody is signed in a refresh
// empties the list. markAllRead() sets the last-read time to now, announces 0 at once and then
// merges the time as text into the account document; a failed write is ignored.
// unreadCountChanged() is the unread-count stream: after each refresh, and 0 at each
// markAllRead(); a new listener reads unreadCount() for the current value. Nothing is reset at
// sign-out. UI thread only; refreshes may overlap, the last to finish wins.
class NotificationService final : public QObject {
    Q_OBJECT
public:
    static constexpr int kLimit = 30;
    static constexpr std::chrono::seconds kRefreshInterval{300};

    static NotificationService& instance();

    QCoro::Task<void> init();
    QCoro::Task<void> refresh();
    QCoro::Task<void> markAllRead();

    // Every notification when no last-read time is known; otherwise those created after it, and
    // those whose createdAt is missing or unreadable.
    int unreadCount() const;

    const QList<QVariantMap>& notifications() const { return notifications_; }
    const std::optional<QDateTime>& lastRead() const { return lastRead_; }

    // "users/" + the signed-in user's id; nullopt while nobody is signed in.
    static std::optional<DocumentPath> userDocPath();

    // Back to the state at start: no list, no last-read time, no timer.
    void resetForTest();

signals:
    void unreadCountChanged(int count);

private:
    NotificationService() = default;

    static std::optional<QDateTime> timeOf(const QVariant& value);

    QList<QVariantMap> notifications_;
    std::optional<QDateTime> lastRead_;
    std::unique_ptr<ClockTimer> refreshTimer_;
};

} // namespace velantis
