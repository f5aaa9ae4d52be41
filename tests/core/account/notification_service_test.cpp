// NotificationService against the sandbox's document database on a virtual clock: the list, the
// unread count, the 300 s refresh and the last-read time in the account document.
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <chrono>

#include "core/account/notification_service.h"
#include "platform/auth_client.h"
#include "support/debug_console.h"
#include "support/run_task.h"
#include "support/sandbox_fixture.h"
#include "support/virtual_clock.h"
#include "support/wait_bound.h"
#include "tools/sandbox/document_service.h"

namespace velantis {
namespace {

using namespace std::chrono_literals;
using test::runTask;

// The sandbox's document query endpoint, used as the key for injecting faults into the
// notifications query.
constexpr char kNotificationsQuery[] = "/v1/projects/demo-velantis/databases/(default)/documents:runQuery";

// timestampValue and stringValue are the two typed forms a time can take in a document, and the
// tests store last-read and creation times both ways.
QJsonObject timestamp(const char* iso)
{
    return {{"timestampValue", iso}};
}

QJsonObject text(const char* value)
{
    return {{"stringValue", value}};
}

class NotificationServiceTest : public test::SandboxFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(SandboxFixture::SetUp());
        // Notifications are read as this signed-in account, whose uid names the account document
        // written below.
        uid = session.signIn("reader@example.org");
        ASSERT_FALSE(uid.isEmpty());
        // The service is a single shared instance, reset on both ends so no list, timer or
        // last-read time carries over between tests.
        service().resetForTest();
    }
    void TearDown() override { service().resetForTest(); }

    static NotificationService& service() { return NotificationService::instance(); }

    // Stores one notification document; an undefined createdAt leaves the field out, which is how
    // the "no field" cases are made.
    void notify(const QString& id, const QString& title, const QJsonValue& createdAt)
    {
        QJsonObject fields{{"title", text("")}, {"body", text("Nội dung")}};
        fields["title"] = QJsonObject{{"stringValue", title}};
        if (!createdAt.isUndefined())
            fields["createdAt"] = createdAt;
        ASSERT_TRUE(session.put("notifications/" + id, fields));
    }
    // The titles in the service's current order.
    QStringList titles() const
    {
        QStringList result;
        for (const QVariantMap& notification : service().notifications())
            result.append(notification.value("title").toString());
        return result;
    }

    test::VirtualClock clock; // starts at 2025-01-01T00:00:00Z
    test::ScopedClock scopedClock{clock};
    test::DebugConsole console;
    QString uid;
};

TEST_F(NotificationServiceTest, UnreadCountFollowsTheStoredLastReadTime)
{
    // With notifications at 10:00, 13:00 and 14:00 and a last-read of 12:00, two are unread; when
    // the field is missing or cannot be parsed, all three count as unread.
    const struct {
        const char* name;
        QJsonValue lastRead; // undefined: no field
        int unread;
    } cases[] = {
        {"text written by the application", text("2025-01-01T12:00:00.000Z"), 2},
        {"timestamp written by the operator", timestamp("2025-01-01T12:00:00Z"), 2},
        {"no field", QJsonValue(QJsonValue::Undefined), 3},
        {"unreadable text", text("gestern"), 3},
    };
    notify("n1", "before", timestamp("2025-01-01T10:00:00Z"));
    notify("n2", "after", timestamp("2025-01-01T13:00:00Z"));
    notify("n3", "later", timestamp("2025-01-01T14:00:00Z"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Reset per case so the last-read time of the previous case does not remain in the
        // service.
        service().resetForTest();
        QJsonObject account{{"credits", QJsonObject{{"integerValue", "0"}}}};
        if (!c.lastRead.isUndefined())
            account["notifLastRead"] = c.lastRead;
        ASSERT_TRUE(session.put("users/" + uid, account));
        runTask(service().init());
        EXPECT_EQ(service().notifications().size(), 3);
        EXPECT_EQ(service().unreadCount(), c.unread);
    }
}

// markAllRead leaves a last-read time; after the account is rewritten without the field, init
// still counts the older notification as read.
TEST_F(NotificationServiceTest, AnEarlierLastReadTimeStaysWhenTheAccountHasNone)
{
    notify("n1", "old", timestamp("2024-12-31T10:00:00Z"));
    runTask(service().markAllRead());
    ASSERT_TRUE(session.put("users/" + uid, R"({"credits":{"integerValue":"0"}})"));
    runTask(service().init());
    EXPECT_EQ(service().unreadCount(), 0);
}

// A clock far in the future (or past) must not leave a last-read time that no later start can parse.
TEST_F(NotificationServiceTest, TheLastReadTimeIsWrittenWithinTheYearsATimestampCanHold)
{
    // Year 10000 is clamped to the last millisecond of 9999 and year -1 to the first of year 1,
    // both stored as text.
    const struct {
        QDateTime now;
        const char* written;
    } cases[] = {
        {QDateTime(QDate(10000, 1, 1), QTime(0, 0), Qt::UTC), "9999-12-31T23:59:59.999Z"},
        {QDateTime(QDate(-1, 12, 31), QTime(23, 0), Qt::UTC), "0001-01-01T00:00:00.000Z"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written);
        clock.setNow(c.now);
        runTask(service().markAllRead());
        const std::optional<QJsonObject> account = session.document("users/" + uid);
        ASSERT_TRUE(account.has_value());
        EXPECT_EQ(account->value("notifLastRead"), text(c.written));
    }
}

// The service orders a text above every timestamp: a notification dated with text, however old, or
// with no date, would head the list and take one of the thirty places.
TEST_F(NotificationServiceTest, ListIsTheNewestThirtyDatedOnesAndRefreshesEvery300Seconds)
{
    for (int i = 0; i < 32; ++i) {
        // 32 notifications one minute apart on 1 Dec 2024, t0 the oldest and t31 the newest.
        const QByteArray when =
            QStringLiteral("2024-12-01T00:%1:00Z").arg(i, 2, 10, QLatin1Char('0')).toLatin1();
        notify(QStringLiteral("n%1").arg(i), QStringLiteral("t%1").arg(i), timestamp(when.constData()));
    }
    notify("text-old", "text, old", text("2019-05-01T00:00:00Z"));
    notify("text-bad", "text, unreadable", text("hôm qua"));
    notify("null", "no date", QJsonObject{{"nullValue", QJsonValue::Null}});
    notify("none", "no field", QJsonValue(QJsonValue::Undefined));
    QSignalSpy announced(&service(), &NotificationService::unreadCountChanged);
    runTask(service().init());
    // Of 36 documents only 30 remain: the two oldest, t0 and t1, and the four without a timestamp
    // are left out.
    ASSERT_EQ(service().notifications().size(), 30);
    EXPECT_EQ(titles().first(), "t31");
    EXPECT_EQ(titles().last(), "t2");
    ASSERT_EQ(announced.size(), 1);
    // No last-read time exists, so all 30 are unread in the first announcement.
    EXPECT_EQ(announced.takeFirst().first().toInt(), 30);
    // A single refresh timer runs after init.
    EXPECT_EQ(clock.activeTimerCount(), 1);

    notify("new", "newest", timestamp("2024-12-02T00:00:00Z"));
    // At 299 s the refresh has not run, so the newer notification is not yet shown.
    clock.advance(299s);
    QCoreApplication::processEvents();
    EXPECT_EQ(announced.size(), 0);
    EXPECT_EQ(titles().first(), "t31");

    // At 300 s the refresh runs and the new notification heads the list, which still holds only
    // 30.
    clock.advance(1s);
    ASSERT_TRUE(announced.wait(test::kWaitMs));
    EXPECT_EQ(titles().first(), "newest");
    EXPECT_EQ(service().notifications().size(), 30);

    // Opening the dashboard again replaces the timer instead of adding one.
    runTask(service().init());
    EXPECT_EQ(clock.activeTimerCount(), 1);
}

TEST_F(NotificationServiceTest, MarkAllReadAnnouncesZeroAtOnceAndStoresTheTimeAsText)
{
    notify("n1", "a", timestamp("2024-12-31T10:00:00Z"));
    notify("n2", "b", timestamp("2024-12-31T11:00:00Z"));
    runTask(service().init());
    ASSERT_EQ(service().unreadCount(), 2);

    QSignalSpy announced(&service(), &NotificationService::unreadCountChanged);
    // The task is not awaited yet, so the announcement below is checked before the write
    // completes.
    QCoro::Task<void> marking = service().markAllRead();
    ASSERT_EQ(announced.size(), 1); // before the write has gone out
    EXPECT_EQ(announced.first().first().toInt(), 0);
    EXPECT_EQ(service().unreadCount(), 0);
    runTask(std::move(marking));

    const std::optional<QJsonObject> account = session.documents().document("users/" + uid);
    ASSERT_TRUE(account.has_value());
    // The virtual clock's start time, stored as text with milliseconds.
    EXPECT_EQ(account->value("notifLastRead").toObject(), text("2025-01-01T00:00:00.000Z"));

    // A later start of the dashboard reads it back; a newer notification is unread.
    service().resetForTest();
    // The new notification at 00:00:30 is later than the stored last-read of 00:00:00, so it is
    // the only unread one.
    clock.advance(60s);
    notify("n3", "c", timestamp("2025-01-01T00:00:30Z"));
    runTask(service().init());
    ASSERT_TRUE(service().lastRead().has_value());
    EXPECT_EQ(*service().lastRead(), QDateTime(QDate(2025, 1, 1), QTime(0, 0), Qt::UTC));
    EXPECT_EQ(service().unreadCount(), 1);
}

TEST_F(NotificationServiceTest, AFailedRefreshKeepsThePreviousList)
{
    notify("n1", "a", timestamp("2024-12-31T10:00:00Z"));
    notify("n2", "b", timestamp("2024-12-31T11:00:00Z"));
    runTask(service().init());
    ASSERT_EQ(service().notifications().size(), 2);

    const struct {
        const char* name;
        // A 503 answer and an answer that cannot be parsed must both leave the list in its
        // newest-first order, announce nothing and log a refresh error.
        sandbox::Fault fault;
    } cases[] = {
        {"server error", {503, R"({"error":{"code":503,"status":"UNAVAILABLE"}})"}},
        {"unparsable answer", {0, {}, 0, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        console.clear();
        QSignalSpy announced(&service(), &NotificationService::unreadCountChanged);
        session.sandbox().injectFault(kNotificationsQuery, c.fault);
        runTask(service().refresh());
        EXPECT_EQ(titles(), QStringList({"b", "a"}));
        EXPECT_EQ(announced.size(), 0);
        EXPECT_TRUE(console.lines().join('\n').contains("NotificationService refresh error: "))
            << console.lines().join('\n').toStdString();
    }
}

TEST_F(NotificationServiceTest, WhileSignedOutTheNextTickEmptiesTheListAndAnnouncesZero)
{
    notify("n1", "a", timestamp("2024-12-31T10:00:00Z"));
    runTask(service().init());
    ASSERT_EQ(service().notifications().size(), 1);

    // After sign-out the timer keeps running; its next tick at 300 s empties the list.
    runTask(AuthClient::instance().signOut());
    QSignalSpy announced(&service(), &NotificationService::unreadCountChanged);
    clock.advance(300s);
    // The announcement may already have arrived during advance, so the test only waits when none
    // has.
    if (announced.isEmpty()) {
        ASSERT_TRUE(announced.wait(test::kWaitMs));
    }
    EXPECT_EQ(announced.first().first().toInt(), 0);
    EXPECT_TRUE(service().notifications().isEmpty());
    EXPECT_TRUE(console.lines().contains("NotificationService: loaded 0, unread: 0"));
}

} // namespace
} // namespace velantis
