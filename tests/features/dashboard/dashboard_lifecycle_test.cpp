// What the dashboard starts and when, the settings it copies, the garment picking, and the
// notification panel, against recording fakes on a virtual clock.
#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QTemporaryDir>

#include "features/dashboard/balance_chip.h"
#include "features/dashboard/dashboard_fixture.h"
#include "features/dashboard/nav_item_view.h"
#include "features/dashboard/notification_panel.h"
#include "features/dashboard/sidebar.h"
#include "features/dashboard/tool_tab.h"
#include "features/dashboard/tools/create_video/create_video_tool.h"
#include "features/dashboard/top_bar.h"
#include "platform/app_exception.h"
#include "support/test_images.h"
#include "support/wait_bound.h"
#include "ui/app_button.h"
#include "ui/snack_bar.h"

namespace velantis::test {
namespace {

using Lifecycle = DashboardFixture;

// Returns a copy of the recorded calls with every entry equal to name removed; the list is taken
// by value, so fake.calls itself is left whole. The tests use it to compare the order of the other
// calls while ignoring where getCredits falls among them.
QStringList without(QStringList calls, const QString& name)
{
    calls.removeAll(name);
    return calls;
}

// Every step is held, so if one step awaited the step before it, the later names would never reach
// fake.calls. Finding all four in order right after open() shows each step is launched without
// being awaited.
TEST_F(Lifecycle, AfterTheFirstFrameTheStartUpRunsInOrderNoneAwaited)
{
    // Each step is held at its first wait: the next one starts all the same.
    for (const char* name : {"searchGallery", "loadSettings(user-1)", "initUser", "initNotifications"})
        fake.hold(QString::fromLatin1(name));
    open();
    EXPECT_EQ(without(fake.calls, QStringLiteral("getCredits")),
              (QStringList{QStringLiteral("searchGallery"), QStringLiteral("loadSettings(user-1)"),
                           QStringLiteral("initUser"), QStringLiteral("initNotifications")}));
    // A later frame must not launch the start-up again: after a repaint and a settle, initUser is
    // still counted once.
    dashboard->update();
    settle();
    EXPECT_EQ(fake.calls.count(QStringLiteral("initUser")), 1) << "the start-up runs once";
}

TEST_F(Lifecycle, AFailingStepStopsNoOtherAndTheSettingsAreCopied)
{
    // Two steps fail. initNotifications is still called, and the defaults still reach the
    // create-video tool.
    fake.failing = {QStringLiteral("searchGallery"), QStringLiteral("initUser")};
    fake.defaults = {QStringLiteral("studio"), QStringLiteral("model_2"), QStringLiteral("720p"), false};
    open();
    EXPECT_TRUE(fake.calls.contains(QStringLiteral("initNotifications")));
    const CreateVideoTool& tool = *state().createVideo;
    EXPECT_EQ(tool.backgroundId, QStringLiteral("studio"));
    EXPECT_EQ(tool.modelId, QStringLiteral("model_2"));
    EXPECT_EQ(tool.resolution, QStringLiteral("720p"));
    EXPECT_FALSE(tool.generateAudio);
}

TEST_F(Lifecycle, NothingStartsWhenTheScreenGoesBeforeItsFirstFrame)
{
    {
        // The screen has no parent and is never shown, so it never paints a frame. Settling inside
        // the block and again after it gives any queued start-up the chance to run, and none must.
        DashboardScreen hidden(nullptr, fake.services());
        settle();
    }
    settle();
    EXPECT_EQ(without(fake.calls, QStringLiteral("getCredits")), QStringList());
}

TEST_F(Lifecycle, ASettingsLoadThatEndsAfterTheScreenWentChangesNothing)
{
    fake.hold(QStringLiteral("loadSettings(user-1)"));
    open();
    // The window is deleted while loadSettings is still held. The release that follows lets the
    // load finish against a screen that no longer exists. The pointer is nulled so it does not
    // dangle.
    delete window;
    window = nullptr;
    fake.release(QStringLiteral("loadSettings(user-1)")); // clean under ASan
    settle();
}

// Counts the timer events the application delivers, by the class of their receiver.
class TimerEvents final : public QObject {
public:
    // The filter is installed on the application, so every event passes through eventFilter while
    // this object lives. Removing it in the destructor makes each instance count only its own
    // lifetime.
    TimerEvents() { qApp->installEventFilter(this); }
    ~TimerEvents() override { qApp->removeEventFilter(this); }
    QStringList receivers;

protected:
    // Records "ClassName objectName" for each timer event. Returning false lets the event reach
    // its receiver unchanged.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Timer)
            receivers.append(QString::fromLatin1(watched->metaObject()->className()) + u' ' +
                             watched->objectName());
        return false;
    }
};

TEST_F(Lifecycle, AnIdleToolTabWakesNothing)
{
    // A temporary Documents folder keeps the listings the tabs start away from the real one;
    // Paths::reset at the end undoes the override.
    QTemporaryDir documents;
    Paths::setOverride(Paths::Kind::Documents, documents.path());
    open();
    for (int tab : {int(ToolTab::createVideo), int(ToolTab::aiImages), int(ToolTab::banner)}) {
        state().selectTab(tab);
        // What entering the tab started (a listing, a spinner meanwhile) ends in its own time; a timer
        // that never stops keeps every second busy.
        QStringList woken;
        // Each tab gets up to eight one-second windows, each with a fresh counter, and the loop
        // stops at the first quiet second. A spinner that stops after three seconds leaves seconds
        // one to three busy and the fourth empty, so woken ends empty. A timer that never stops
        // keeps all eight busy, and woken keeps the last second's receivers for the failure
        // message.
        for (int second = 0; second < 8; ++second) {
            TimerEvents timers;
            QTest::qWait(1000);
            woken = timers.receivers;
            if (woken.isEmpty())
                break;
        }
        EXPECT_EQ(woken, QStringList()) << "tab " << tab;
    }
    Paths::reset();
}

TEST_F(Lifecycle, LeavingTheSettingsItemReloadsTheDefaultsOnlyThen)
{
    open();
    // Clicks the sidebar view whose item has the given tab, then settles. If no view matches, it
    // records a non-fatal failure and the test goes on.
    const auto tap = [&](int tab) {
        for (NavItemView* view : state().sidebar()->itemViews())
            if (view->item().tab == tab) {
                QTest::mouseClick(view, Qt::LeftButton);
                settle();
                return;
            }
        ADD_FAILURE() << "no item for tab " << tab;
    };
    // Counts only loadSettings() with no argument, which is kept apart from the start-up's
    // loadSettings(user-1).
    const auto reloads = [&] { return fake.calls.count(QStringLiteral("loadSettings()")); };
    tap(ToolTab::banner);
    tap(ToolTab::food);
    EXPECT_EQ(reloads(), 0) << "from tool to tool";
    tap(ToolTab::settings);
    tap(ToolTab::settings);
    EXPECT_EQ(reloads(), 0) << "the settings item chosen again";
    // The fake's defaults change while settings is open. The reload on leaving must copy the new
    // model into the tool.
    fake.defaults.modelId = QStringLiteral("model_3");
    tap(ToolTab::createVideo);
    EXPECT_EQ(reloads(), 1);
    EXPECT_EQ(state().createVideo->modelId, QStringLiteral("model_3"));
    tap(ToolTab::settings);
    // The balance chip jumps from settings to the credits tab, yet it does not count as leaving
    // the settings item.
    QTest::mouseClick(state().sidebar()->balanceChip(), Qt::LeftButton);
    settle();
    EXPECT_EQ(state().selectedTab, ToolTab::credits);
    EXPECT_EQ(reloads(), 1) << "the chip is no sidebar item";
}

QByteArray encoded(const char* format)
{
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(QColor(200, 40, 90));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

FileDialogs::PickedFile picked(const QString& name, const QByteArray& bytes)
{
    // The path is "/tmp/" followed by the name, and the bytes travel with the pick.
    return {name, QStringLiteral("/tmp/") + name, bytes};
}

class Picking : public DashboardFixture {
protected:
    void pick()
    {
        // The wait is bounded by kWaitMs; the settle after it lets the UI show the result before
        // the caller checks it.
        state().createVideo->pickImage();
        // The conversion runs on a worker thread: wait for the pick to end.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !state().createVideo->isPickingImage; }, test::kWaitMs));
        settle();
    }
    QString snack() const
    {
        // Returns the text of the snack bar shown in window, or an empty string when none is
        // shown.
        SnackBar* bar = SnackBar::current(window);
        return bar ? bar->text() : QString();
    }
};

TEST_F(Picking, APictureInAnotherFormatIsConvertedToJpegAndRenamed)
{
    open();
    // BMP bytes, PPM bytes and a name with no extension are stored as JPEG, with the last
    // extension replaced or added: "ao.dai.ppm" becomes "ao.dai.jpg" and "photo" becomes
    // "photo.jpg". PNG and JPEG bytes are kept as they came, under the name as given, even with an
    // upper-case extension.
    const struct {
        QString name;
        QByteArray bytes;
        QString storedName;
        bool converted;
    } cases[] = {
        {QStringLiteral("photo.BMP"), encoded("BMP"), QStringLiteral("photo.jpg"), true},
        {QStringLiteral("photo.PNG"), encoded("PNG"), QStringLiteral("photo.PNG"), false},
        {QStringLiteral("ao.dai.jpeg"), encoded("JPEG"), QStringLiteral("ao.dai.jpeg"), false},
        {QStringLiteral("photo"), encoded("BMP"), QStringLiteral("photo.jpg"), true},
        {QStringLiteral("ao.dai.ppm"), encoded("PPM"), QStringLiteral("ao.dai.jpg"), true},
    };
    // Each case queues one pick and runs it, so each stored picture replaces the one before.
    for (const auto& c : cases) {
        fake.picks.push_back(picked(c.name, c.bytes));
        pick();
        const CreateVideoTool& tool = *state().createVideo;
        ASSERT_TRUE(tool.clothingImage) << c.name.toStdString();
        EXPECT_EQ(tool.clothingFileName, c.storedName);
        if (c.converted) {
            // The stored bytes are copied so QBuffer can read them. QImageReader then reports the
            // real encoding and size, whatever the name says.
            QByteArray stored = *tool.clothingImage;
            QBuffer buffer(&stored);
            QImageReader reader(&buffer);
            EXPECT_EQ(reader.format(), QByteArray("jpeg")) << c.name.toStdString();
            EXPECT_EQ(reader.size(), QSize(64, 48));
        } else {
            EXPECT_EQ(*tool.clothingImage, c.bytes) << c.name.toStdString();
        }
        EXPECT_FALSE(tool.isPickingImage);
    }
    // The label shows the last case's stored name.
    EXPECT_EQ(state().content()->findChild<QLabel*>(QStringLiteral("garmentFileName"))->text(),
              QStringLiteral("ao.dai.jpg"));
}

TEST_F(Picking, AnUndecodablePictureKeepsThePreviousOneAndSaysSo)
{
    open();
    fake.picks.push_back(picked(QStringLiteral("a.png"), solidPng(QSize(8, 8))));
    pick();
    // These bytes decode as no image. The earlier a.png stays, and a red snack names the extension
    // in lower case.
    fake.picks.push_back(picked(QStringLiteral("scan.TIFF"), QByteArray("not a picture")));
    pick();
    EXPECT_EQ(state().createVideo->clothingFileName, QStringLiteral("a.png"));
    EXPECT_EQ(snack(), QStringLiteral("Không thể đọc file ảnh .tiff"));
    EXPECT_EQ(SnackBar::current(window)->kind(), SnackBar::Kind::Red);
    EXPECT_FALSE(state().createVideo->isPickingImage);

    // A thrown AppException keeps the earlier picture too, and shows its message in the snack
    // after a fixed prefix.
    fake.picks.push_back(std::make_exception_ptr(AppException(QStringLiteral("Không đọc được tệp"))));
    pick();
    EXPECT_EQ(snack(), QStringLiteral("Lỗi chọn ảnh: Exception: Không đọc được tệp"));
    EXPECT_EQ(state().createVideo->clothingFileName, QStringLiteral("a.png"));
    EXPECT_FALSE(state().createVideo->isPickingImage);

    // No pick is queued here, and nothing changes.
    pick(); // cancelled
    EXPECT_EQ(state().createVideo->clothingFileName, QStringLiteral("a.png"));
    EXPECT_FALSE(state().createVideo->isPickingImage);
}

TEST_F(Picking, ASecondTapWhileAPickRunsDoesNothing)
{
    open();
    // Holding pickImage keeps the picker open, so the second click comes while isPickingImage is
    // still true.
    fake.hold(QStringLiteral("pickImage"));
    fake.picks.push_back(picked(QStringLiteral("a.png"), solidPng(QSize(8, 8))));
    QWidget* card = state().content()->findChild<QWidget*>(QStringLiteral("garmentUploadCard"));
    ASSERT_NE(card, nullptr);
    QTest::mouseClick(card, Qt::LeftButton);
    settle();
    EXPECT_TRUE(state().createVideo->isPickingImage);
    QTest::mouseClick(card, Qt::LeftButton);
    settle();
    EXPECT_EQ(fake.calls.count(QStringLiteral("pickImage")), 1);
    fake.release(QStringLiteral("pickImage"));
    // The picture is checked on a worker thread.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !state().createVideo->isPickingImage; }, test::kWaitMs));
    EXPECT_EQ(state().createVideo->clothingFileName, QStringLiteral("a.png"));
    // The virtual clock saw exactly one 300 ms wait, so the second tap did not start a wait of its
    // own either.
    EXPECT_EQ(clock.waits(), (std::vector<std::chrono::milliseconds>{std::chrono::milliseconds(300)}));
}

TEST_F(Picking, TheScreenGoneDuringTheWaitOrThePickChangesNothing)
{
    open();
    state().createVideo->pickImage();
    // The window goes before the wait ends, so the picker is never called.
    delete window; // during the 300 ms wait
    window = nullptr;
    settle();
    EXPECT_EQ(fake.calls.count(QStringLiteral("pickImage")), 0);

    open();
    fake.hold(QStringLiteral("pickImage"));
    fake.picks.push_back(picked(QStringLiteral("a.bmp"), encoded("BMP")));
    state().createVideo->pickImage();
    settle();
    // Here the window goes while the held picker is open. The release then completes a pick whose
    // tool no longer exists.
    delete window; // while the picker shows
    window = nullptr;
    fake.release(QStringLiteral("pickImage"));
    settle();
}

class Panel : public DashboardFixture {
protected:
    static QVariantMap notification(const QString& title, const QVariant& createdAt,
                                    const QString& imageUrl = {})
    {
        QVariantMap record{{QStringLiteral("title"), title},
                           {QStringLiteral("body"), QStringLiteral("Nội dung ") + title},
                           {QStringLiteral("createdAt"), createdAt}};
        if (!imageUrl.isNull())
            record.insert(QStringLiteral("imageUrl"), imageUrl);
        return record;
    }
    NotificationPanel* panel() const { return state().notificationOverlay.data(); }
    // Returns the texts of the panel's labels named notificationTitle, in the order findChildren
    // returns them.
    QStringList titles() const
    {
        QStringList out;
        for (QLabel* label : panel()->findChildren<QLabel*>(QStringLiteral("notificationTitle")))
            out.append(label->text());
        return out;
    }
};

TEST_F(Panel, TheBellOpensTheListUnderItMarksAllReadAndClosesAgain)
{
    // The fake's unread count is what the bell shows before it is clicked.
    fake.unreadCount = 2;
    const QDateTime now = clock.now();
    fake.notifications = {notification(QStringLiteral("Mới"), now.addSecs(-120)),
                          notification(QStringLiteral("Cũ"), now.addDays(-8))};
    open();
    NotificationBell* bell = state().topBar()->bell();
    EXPECT_EQ(bell->count(), 2);
    QTest::mouseClick(bell, Qt::LeftButton);
    settle();
    ASSERT_NE(panel(), nullptr);
    EXPECT_TRUE(fake.calls.contains(QStringLiteral("markAllRead")));
    EXPECT_EQ(titles(), (QStringList{QStringLiteral("Mới"), QStringLiteral("Cũ")}));
    // The card's left edge is 280 px left of the bell's right edge, and its top is 8 px below the
    // bell. QRect::bottom() is top plus height minus one, hence the +1. For a bell at x 900, y 10,
    // 40x40, the card's left is 660 and its top is 49 + 1 + 8 = 58.
    const QRect bellInWindow(bell->mapTo(window, QPoint()), bell->size());
    const QRect card = panel()->card()->geometry();
    EXPECT_EQ(card.left(), bellInWindow.left() + bellInWindow.width() - 280);
    EXPECT_EQ(card.top(), bellInWindow.bottom() + 1 + 8);
    EXPECT_EQ(card.width(), NotificationPanel::kWidth);
    EXPECT_LE(card.height(), NotificationPanel::kMaxHeight);

    // The list was taken at opening.
    fake.notifications.clear();
    state().dismissNotifPanel();
    settle();
    EXPECT_EQ(window->findChild<NotificationPanel*>(), nullptr);

    // A tap outside the card closes it, and the bell toggles it.
    fake.notifications = {notification(QStringLiteral("A"), now)};
    state().showNotificationPanel();
    // (20, 700) is in panel coordinates and lies outside the card, so the panel closes.
    QTest::mouseClick(panel(), Qt::LeftButton, {}, QPoint(20, 700));
    settle();
    EXPECT_EQ(panel(), nullptr);
    state().showNotificationPanel();
    QTest::mouseClick(panel()->card(), Qt::LeftButton, {}, QPoint(100, 30));
    EXPECT_NE(panel(), nullptr) << "a tap on the card keeps it";
    // Showing the panel while it is open closes it; the bell relies on this to toggle it.
    state().showNotificationPanel();
    EXPECT_EQ(panel(), nullptr);
}

TEST_F(Panel, RefreshClosesThenRefreshesAndTheNextOpeningShowsTheNewList)
{
    open();
    state().showNotificationPanel();
    ASSERT_NE(panel(), nullptr);
    // An empty list shows the notificationEmpty widget and no titles.
    EXPECT_NE(panel()->findChild<QWidget*>(QStringLiteral("notificationEmpty")), nullptr);
    EXPECT_TRUE(titles().isEmpty());
    fake.notifications = {notification(QStringLiteral("Khuyến mãi"), clock.now())};
    // Refresh closes the panel and calls refreshNotifications once. The next opening reads the
    // fake's new list.
    QTest::mouseClick(panel()->refreshButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(panel(), nullptr);
    EXPECT_EQ(fake.calls.count(QStringLiteral("refreshNotifications")), 1);
    state().showNotificationPanel();
    EXPECT_EQ(titles(), QStringList{QStringLiteral("Khuyến mãi")});
    QTest::mouseClick(panel()->closeButton(), Qt::LeftButton);
    EXPECT_EQ(panel(), nullptr);
}

TEST_F(Panel, APictureShowsOnlyForANonEmptyAddressThatLoads)
{
    // The empty address adds the key but gets no picture frame. The second address cannot load, so
    // its frame exists but is hidden.
    fake.notifications = {
        notification(QStringLiteral("Không ảnh"), clock.now(), QStringLiteral("")),
        notification(QStringLiteral("Ảnh hỏng"), clock.now(), QStringLiteral("file:///etc/passwd"))};
    open();
    state().showNotificationPanel();
    settle();
    const QList<QWidget*> pictures = panel()->findChildren<QWidget*>(QStringLiteral("notificationPicture"));
    ASSERT_EQ(pictures.size(), 1) << "an empty address has no frame";
    EXPECT_FALSE(pictures.first()->isVisible()) << "a picture that cannot load takes no room";
}

TEST_F(Panel, TheDashboardGoingTakesThePanelWithIt)
{
    fake.notifications = {notification(QStringLiteral("A"), clock.now())};
    open();
    state().showNotificationPanel();
    const QPointer<NotificationPanel> shown = panel();
    ASSERT_FALSE(shown.isNull());
    // Deleting the dashboard deletes the panel with it, and the QPointer turns null.
    delete dashboard.data(); // the account was locked: the gate replaces the dashboard
    settle();
    EXPECT_TRUE(shown.isNull());
    // A click where the panel stood must reach no handler of the deleted panel.
    QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(600, 300)); // nothing left to call into
}

TEST(FormatNotifTime, RelativeTimesAndDates)
{
    // now is fixed in UTC. Missing or unparsable times give an empty string. Anything under a
    // minute, and times in the future, read as just now. Minutes, hours and days are floored up to
    // six days; from seven days on, the date shows as d/M/yyyy. Offsets are applied first:
    // 17:30+07:00 is 10:30Z, 90 minutes before now, so it reads "1 giờ trước".
    const QDateTime now(QDate(2025, 3, 10), QTime(12, 0), Qt::UTC);
    const auto ago = [&](qint64 seconds) { return QVariant(now.addSecs(-seconds)); };
    const struct {
        QVariant createdAt;
        QString text;
    } cases[] = {
        {QVariant(), QString()},
        {QStringLiteral("not a time"), QString()},
        {ago(59), QStringLiteral("Vừa xong")},
        {ago(-30), QStringLiteral("Vừa xong")},
        {ago(61), QStringLiteral("1 phút trước")},
        {ago(59 * 60 + 59), QStringLiteral("59 phút trước")},
        {ago(60 * 60), QStringLiteral("1 giờ trước")},
        {ago(23 * 3600 + 59 * 60), QStringLiteral("23 giờ trước")},
        {ago(24 * 3600), QStringLiteral("1 ngày trước")},
        {ago(6 * 86400 + 23 * 3600), QStringLiteral("6 ngày trước")},
        {ago(7 * 86400), QStringLiteral("3/3/2025")},
        {QStringLiteral("2025-03-10T11:30:00Z"), QStringLiteral("30 phút trước")},
        {QStringLiteral("2025-03-10T17:30:00+07:00"), QStringLiteral("1 giờ trước")},
        {QStringLiteral("2024-12-31T23:30:00Z"), QStringLiteral("31/12/2024")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NotificationPanel::formatNotifTime(c.createdAt, now), c.text)
            << c.createdAt.toString().toStdString();
}

} // namespace
} // namespace velantis::test
