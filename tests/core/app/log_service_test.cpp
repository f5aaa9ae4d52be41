/*
 * Checks the log service against a fixed clock while the process time zone sits seven hours east
 * of UTC. Each line must carry the local 24-hour time in brackets and always reach the console,
 * and it reaches the documents-folder log file only after init succeeded. The fixture installs the
 * clock and resets the service before and after every test, so no file output leaks between tests.
 * Each test runs init to completion synchronously and then reads the file back. The cases cover
 * recreating the file, call order, logging before init, a failed init, an unwritable folder and a
 * missing one.
 */
#include "core/app/log_service.h"

#include "platform/clock.h"
#include "support/log_capture.h"
#include "support/scoped_env.h"
#include "support/temp_root.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <ctime>
#include <optional>

using namespace velantis;

namespace {

// Returns whatever the test stored in time, so each test picks the instant. The delay finishes at
// once and both timer factories hand back null.
class FixedClock final : public Clock {
public:
    QDateTime time;
    QDateTime now() const override { return time; }
    QCoro::Task<void> delay(std::chrono::milliseconds) override { co_return; }
    std::unique_ptr<ClockTimer> every(std::chrono::milliseconds, QObject*, std::function<void()>) override
    {
        return nullptr;
    }
    std::unique_ptr<ClockTimer> after(std::chrono::milliseconds, QObject*, std::function<void()>) override
    {
        return nullptr;
    }
};

// The clock answers in UTC while the process runs seven hours east of it, so a line that skipped
// the conversion to local time would show the wrong hour.
class LogServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // In POSIX TZ syntax the sign is inverted, so this zone is seven hours ahead of UTC.
        tz_.emplace("TZ", "ICT-7");
        // tzset makes the C library read TZ again. Without it the changed variable would not
        // affect local-time conversion.
        tzset();
        // The default instant that most expectations below spell as 21:05:07.
        setLocalTime(QDate(2024, 3, 1), QTime(21, 5, 7));
        Clock::setInstance(&clock_);
        // An init from an earlier test would otherwise leave file output switched on.
        LogService::resetForTest();
    }
    void TearDown() override
    {
        LogService::resetForTest();
        Clock::setInstance(nullptr);
        // The zone is restored and tzset is called again, so later tests see the original local
        // time.
        tz_.reset();
        tzset();
    }

    void setLocalTime(QDate date, QTime time)
    {
        // Stores UTC, so the service must convert back to local time itself. For example, 21:05:07
        // at +7 is stored as 14:05:07 UTC.
        clock_.time = QDateTime(date, time, QTimeZone(7 * 3600)).toUTC();
    }

    // Follows whatever documents folder Paths reports, including an override set by a test.
    static QString logPath() { return Paths::documentsDir() + "/velantis_log.txt"; }

    static QByteArray readLog()
    {
        QFile file(logPath());
        // A missing or unopenable file reads as an empty array, so tests compare contents instead
        // of failing to open.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // waitFor blocks until the coroutine ends, so the assertions run after init has finished.
    static void init() { QCoro::waitFor(LogService::init()); }

    test::TempRoot root_;
    test::LogCapture console_;
    FixedClock clock_;

private:
    // Kept optional so TearDown can restore the variable before its tzset call, not later at
    // destruction.
    std::optional<test::ScopedEnv> tz_;
};

TEST_F(LogServiceTest, InitRecreatesFileAndWritesFirstLine)
{
    {
        QFile old(logPath());
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        // Content from a previous run must vanish: init recreates the file rather than appending
        // to it.
        old.write("[10:00:00] a line of the previous run\n");
    }
    init();

    // Init announces itself in the same line format, both in the file and on the console.
    const QString first = "[21:05:07] LogService initialized: " + logPath();
    EXPECT_EQ(readLog(), (first + "\n").toUtf8());
    EXPECT_EQ(console_.messages(), QStringList{first});
    EXPECT_EQ(LogService::logFile(), logPath());
    EXPECT_TRUE(LogService::fileOutput());
}

TEST_F(LogServiceTest, LinesAreAppendedInCallOrder)
{
    init();
    setLocalTime(QDate(2024, 3, 1), QTime(21, 6, 0));
    LogService::log("ENV loaded");
    // Non-ASCII text and a tab must pass through unchanged into the UTF-8 file.
    LogService::log("Cửa hàng: upload failed\tstatus 500");

    const QStringList lines = QString::fromUtf8(readLog()).split('\n');
    // Four parts: the init line, the two logged lines, and an empty part after the final newline.
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[1], "[21:06:00] ENV loaded");
    EXPECT_EQ(lines[2], "[21:06:00] Cửa hàng: upload failed\tstatus 500");
    EXPECT_EQ(lines[3], "");
}

TEST_F(LogServiceTest, TimeIsLocal24HourClockWithoutDate)
{
    struct Case {
        QDate date;
        QTime time;
        const char* expected;
    };
    // The last two cross midnight: the lines carry the clock time only.
    const Case cases[] = {
        {QDate(2024, 3, 1), QTime(21, 5, 7), "[21:05:07] m"},
        {QDate(2024, 3, 1), QTime(9, 3, 0), "[09:03:00] m"},
        {QDate(2024, 12, 31), QTime(23, 59, 59), "[23:59:59] m"},
        {QDate(2025, 1, 1), QTime(0, 0, 1), "[00:00:01] m"},
    };
    // There is no init here, so only the console is checked.
    for (const Case& c : cases) {
        setLocalTime(c.date, c.time);
        LogService::log("m");
    }
    QStringList expected;
    for (const Case& c : cases)
        expected << c.expected;
    EXPECT_EQ(console_.messages(), expected);
}

TEST_F(LogServiceTest, LogBeforeInitReachesConsoleOnly)
{
    LogService::log("early");
    EXPECT_EQ(console_.messages(), QStringList{"[21:05:07] early"});
    // Logging before init must not create the file.
    EXPECT_FALSE(QFile::exists(logPath()));
    EXPECT_TRUE(LogService::logFile().isEmpty());
    EXPECT_FALSE(LogService::fileOutput());
}

TEST_F(LogServiceTest, FailedInitLeavesFileOutputOff)
{
    // A folder in the log file's place cannot be deleted as a file.
    ASSERT_TRUE(QDir().mkpath(logPath() + "/inner"));
    // Init must report the failure on the console instead of throwing.
    init();

    ASSERT_EQ(console_.messages().size(), 1);
    EXPECT_TRUE(console_.messages()[0].startsWith("LogService init failed: Exception: "))
        << console_.messages()[0].toStdString();
    EXPECT_FALSE(LogService::fileOutput());

    console_.clear();
    // After the failed init, logging still works with its time prefix, on the console only.
    LogService::log("after");
    EXPECT_EQ(console_.messages(), QStringList{"[21:05:07] after"});
    EXPECT_TRUE(QFileInfo(logPath()).isDir());
}

TEST_F(LogServiceTest, UnwritableLogFileDropsLinesSilently)
{
    // The documents "folder" is a plain file, so the log file can never be created.
    const QString notAFolder = root_.path() + "/documents-file";
    {
        QFile file(notAFolder);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    Paths::setOverride(Paths::Kind::Documents, notAFolder);

    init();
    LogService::log("dropped from the file");

    // Init still reports the path on the console, although the file cannot be created there.
    EXPECT_EQ(console_.messages(),
              (QStringList{"[21:05:07] LogService initialized: " + notAFolder + "/velantis_log.txt",
                           "[21:05:07] dropped from the file"}));
    // The plain file stays empty, so no line was written into it.
    EXPECT_EQ(QFileInfo(notAFolder).size(), 0);
}

TEST_F(LogServiceTest, MissingDocumentsFolderIsCreatedForTheLog)
{
    // A fresh account: neither the documents folder nor its parent exists yet.
    const QString documents = root_.path() + "/home/Documents";
    Paths::setOverride(Paths::Kind::Documents, documents);
    ASSERT_FALSE(QFileInfo::exists(documents));

    init();
    LogService::log("ENV loaded: 0 keys");

    EXPECT_TRUE(LogService::fileOutput());
    EXPECT_EQ(LogService::logFile(), documents + "/velantis_log.txt");
    // Both missing folder levels must exist after init, and the file holds both lines in order.
    EXPECT_EQ(readLog(), ("[21:05:07] LogService initialized: " + documents +
                          "/velantis_log.txt\n[21:05:07] ENV loaded: 0 keys\n")
                             .toUtf8());
}

} // namespace
