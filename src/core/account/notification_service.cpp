/*
 * Keeps the latest notifications and the user's last-read time in memory and derives the unread
 * count from both. init() loads the last-read time from the account document, runs refresh() once
 * and then installs a periodic refresh. refresh() replaces the list and emits the new count.
 * markAllRead() moves the last-read time to now and writes it back. timeOf() reads every time
 * here, both the stored last-read value and each notification's createdAt.
 */
#include "core/account/notification_service.h"

#include <QDebug>
#include <QPointer>

#include "core/account/firestore_service.h"
#include "platform/app_exception.h"
#include "platform/auth_client.h"
#include "platform/typed_value_codec.h"

namespace velantis {
namespace {

constexpr char kLastReadField[] = "notifLastRead";

void printLine(const QString& line)
{
    qDebug().noquote() << line;
}

QString describe(const std::exception& error)
{
    if (const auto* app = dynamic_cast<const AppException*>(&error))
        return app->printed();
    return QString::fromUtf8(error.what());
}

} // namespace

NotificationService& NotificationService::instance()
{
    // A function-local static, built on the first call and shared by every caller.
    static NotificationService service;
    return service;
}

std::optional<DocumentPath> NotificationService::userDocPath()
{
    const std::optional<AuthUser> user = AuthClient::instance().currentUser();
    if (!user)
        return std::nullopt;
    return DocumentPath::fromSegments({QStringLiteral("users"), user->uid});
}

std::optional<QDateTime> NotificationService::timeOf(const QVariant& value)
{
    // A stored time value arrives as QDateTime; anything else is tried as ISO-8601 text with
    // optional milliseconds, so the text markAllRead() writes reads back. Null, invalid or
    // unconvertible values and unparsable text give nullopt.
    if (value.metaType().id() == QMetaType::QDateTime) {
        const QDateTime time = value.toDateTime();
        return time.isValid() ? std::optional<QDateTime>(time) : std::nullopt;
    }
    if (!value.isValid() || value.metaType().id() == QMetaType::Nullptr || !value.canConvert<QString>())
        return std::nullopt;
    const QDateTime parsed = QDateTime::fromString(value.toString().trimmed(), Qt::ISODateWithMs);
    return parsed.isValid() ? std::optional<QDateTime>(parsed) : std::nullopt;
}

QCoro::Task<void> NotificationService::init()
{
    QPointer<NotificationService> self(this);
    if (const std::optional<DocumentPath> path = userDocPath()) {
        try {
            const std::optional<QVariantMap> account =
                co_await FirestoreService::instance().getDocument(*path);
            if (!self)
                co_return;
            // A missing or unreadable field leaves lastRead_ unchanged, so a time already set by
            // markAllRead() survives.
            if (account && account->contains(kLastReadField)) {
                if (const std::optional<QDateTime> time = timeOf(account->value(kLastReadField)))
                    lastRead_ = time;
            }
        } catch (const std::exception&) {
            // The last-read time stays as it was.
        }
        if (!self)
            co_return;
    }
    co_await refresh();
    if (!self)
        co_return;
    // The timer starts only after the first refresh has finished; assigning over refreshTimer_
    // drops the timer of an earlier init().
    refreshTimer_ = Clock::instance().every(kRefreshInterval, this, [this] { refresh(); });
}

QCoro::Task<void> NotificationService::refresh()
{
    QPointer<NotificationService> self(this);
    try {
        std::optional<QList<QVariantMap>> latest;
        if (userDocPath()) {
            const DocumentPath collection = DocumentPath::fromSegments({QStringLiteral("notifications")});
            // A notification dated with text would sort above every dated one and take a place.
            latest = co_await FirestoreService::instance().tryListDocuments(
                collection, kLimit, FirestoreService::CreatedAt::Timestamp);
            if (!self)
                co_return;
            if (!latest) {
                printLine(QStringLiteral("NotificationService refresh error: the notifications could not "
                                         "be read; the previous list stays"));
                co_return;
            }
        } else {
            // Signed out: an empty list, so the count emitted below is 0.
            latest.emplace();
        }
        notifications_ = std::move(*latest);
        const int unread = unreadCount();
        emit unreadCountChanged(unread);
        printLine(QStringLiteral("NotificationService: loaded %1, unread: %2")
                      .arg(notifications_.size())
                      .arg(unread));
    } catch (const std::exception& error) {
        if (self)
            printLine(QStringLiteral("NotificationService refresh error: ") + describe(error));
    }
}

int NotificationService::unreadCount() const
{
    // With a last-read time T, entries at T-1, T+1 and one without createdAt give 2 unread: a
    // missing time counts as unread, and a time equal to T does not.
    if (!lastRead_)
        return int(notifications_.size());
    int unread = 0;
    for (const QVariantMap& notification : notifications_) {
        const std::optional<QDateTime> created = timeOf(notification.value(QStringLiteral("createdAt")));
        if (!created || *created > *lastRead_)
            ++unread;
    }
    return unread;
}

QCoro::Task<void> NotificationService::markAllRead()
{
    const QDateTime now = Clock::instance().now().toUTC();
    lastRead_ = now;
    // The count is announced before the write, so listeners see 0 even when nobody is signed in or
    // the write later fails.
    emit unreadCountChanged(0);
    const std::optional<DocumentPath> path = userDocPath();
    if (!path)
        co_return;
    try {
        const QVariantMap fields{
            {kLastReadField, TypedValueCodec::clampTimestamp(now).toString(Qt::ISODateWithMs)}};
        co_await FirestoreService::instance().setDocument(*path, fields);
    } catch (const std::exception&) {
        // A failed write only means the next init() reads the older time.
    }
}

void NotificationService::resetForTest()
{
    refreshTimer_.reset();
    notifications_.clear();
    lastRead_.reset();
}

} // namespace velantis
