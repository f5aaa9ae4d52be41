// The update dialog as the user meets it: what each state shows, the download against a loopback
// server, the Drive confirmation step, the signature check and the launch through a fake launcher.
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>

#include "features/update/update_dialog_fixture.h"
#include "features/update/update_header.h"
#include "features/update/version_badge.h"
#include "platform/app_exception.h"
#include "platform/system_installer_launcher.h"
#include "support/run_task.h"
#include "support/wait_bound.h"

namespace velantis {
namespace {

using test::StreamingHttpServer;
using namespace std::chrono_literals;

// Adds two helpers: a recorder of what the dialog shows while downloading, and a lister of the
// installer folders left in the temporary root.
class UpdateDialogTest : public test::UpdateDialogFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(UpdateDialogFixture::SetUp());
        // Each test is skipped, with the kit's reason printed, when the signing material cannot be
        // had.
        if (!kit.available())
            GTEST_SKIP() << kit.missing().toStdString();
    }
    // Every (progress, status) the dialog shows until it leaves the downloading state.
    std::vector<std::pair<double, QString>> recordDownload()
    {
        std::vector<std::pair<double, QString>> seen;
        // A 1 ms timer samples the state while qWaitFor runs the event loop. It records only
        // Downloading states, so the idle values are never in the list.
        QTimer sampler;
        QObject::connect(&sampler, &QTimer::timeout, [&] {
            if (dialog && state()->downloadState == State::Downloading)
                seen.emplace_back(state()->progress, state()->statusText);
        });
        // The timer starts before the click, so the first Downloading sample is not missed.
        sampler.start(1);
        clickUpdate();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog || state()->downloadState != State::Downloading; },
                                    test::kWaitMs));
        return seen;
    }
    QStringList installerFolders() const
    {
        // In these tests the dialog puts each download in a velantis-update-* folder under the
        // root's tmp directory.
        return QDir(root.path() + QStringLiteral("/tmp"))
            .entryList({QStringLiteral("velantis-update-*")}, QDir::Dirs);
    }
};

TEST_F(UpdateDialogTest, WhatTheIdleDialogShows)
{
    struct Case {
        QString notes;
        bool forced;
    };
    // Three cases: notes with two lines, no notes, and a forced offer with notes.
    for (const Case& c : {Case{QStringLiteral("Sửa lỗi tải ảnh\nNhanh hơn"), false}, Case{QString(), false},
                          Case{QStringLiteral("Bản vá bảo mật"), true}}) {
        ASSERT_TRUE(open(info(url("/a.exe"), c.notes, c.forced)));
        EXPECT_EQ(part<QLabel>("updateTitle")->text(), QStringLiteral("Phiên Bản Mới Đã Sẵn Sàng!"));
        EXPECT_EQ(part<VersionBadge>("currentVersionBadge")->text(), QStringLiteral("v2.0.7"));
        EXPECT_EQ(part<VersionBadge>("latestVersionBadge")->text(), QStringLiteral("v2.1.0"));
        EXPECT_EQ(shows("releaseNotesBox"), !c.notes.isEmpty());
        if (!c.notes.isEmpty()) {
            EXPECT_EQ(part<QLabel>("releaseNotes")->text(), c.notes);
        }
        EXPECT_FALSE(shows("downloadProgress"));
        EXPECT_FALSE(shows("updateErrorBox"));
        EXPECT_EQ(part<AppButton>("updateButton")->text(), QStringLiteral("Cập Nhật Ngay"));
        EXPECT_TRUE(part<AppButton>("updateButton")->isEnabled());
        EXPECT_EQ(shows("laterButton"), !c.forced);
        EXPECT_FALSE(part<UpdateHeader>("updateHeader")->isLaunching());
        // The dialog body keeps the fixed width whether or not there are notes.
        EXPECT_EQ(dialog->body()->width(), UpdateDialog::kWidth);
        delete dialog.data();
    }
    // An offer with no currentVersion shows "v?" on the installed badge.
    ASSERT_TRUE(open(QVariantMap{{"latestVersion", "2.1.0"}}));
    EXPECT_EQ(part<VersionBadge>("currentVersionBadge")->text(), QStringLiteral("v?"))
        << "no installed version";
}

TEST_F(UpdateDialogTest, AForcedDialogCannotBePutOffButAnotherCan)
{
    // Four runs: forced or not, each closed by a tap outside and by Escape.
    for (const bool forced : {true, false}) {
        for (const char* how : {"tap outside", "Escape"}) {
            ASSERT_TRUE(open(info(url("/a.exe"), {}, forced)));
            if (QByteArray(how) == "Escape")
                QTest::keyClick(dialog, Qt::Key_Escape);
            else
                QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(5, 5));
            // Events are processed so the dialog can react to the close before it is checked.
            QApplication::processEvents();
            // A dialog that is not forced counts as closed whether it was hidden or deleted. That
            // is why a null pointer reads as not visible.
            EXPECT_EQ(dialog && dialog->isVisible(), forced) << how << " forced=" << forced;
            delete dialog.data();
        }
    }
    ASSERT_TRUE(open(info(url("/a.exe"))));
    QTest::mouseClick(part<AppButton>("laterButton"), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_TRUE(!dialog || !dialog->isVisible()) << "\"Để sau\" closes it";
    EXPECT_TRUE(launcher.started.isEmpty());
}

TEST_F(UpdateDialogTest, TheSignedInstallerStartsWithExactlySilentAfterProgressThatNeverPassesTheWhole)
{
    const QByteArray installer = kit.signedByPublisher();
    // 256-byte chunks 15 ms apart, with a length, give many samples strictly between 0 and 1.
    serve("/setup.exe", installer, true, 256, 15ms);
    ASSERT_TRUE(open(info(url("/setup.exe"), QStringLiteral("Ghi chú"))));
    const auto seen = recordDownload();
    ASSERT_TRUE(waitForState(State::Launching)) << state()->statusText.toStdString();

    ASSERT_FALSE(seen.empty());
    // The first Downloading sample carries the preparing status, from before any byte has arrived.
    EXPECT_EQ(seen.front().second, QStringLiteral("Đang chuẩn bị tải xuống..."));
    bool between = false;
    for (const auto& [progress, status] : seen) {
        EXPECT_GE(progress, 0.0);
        EXPECT_LE(progress, 1.0);
        between = between || (progress > 0 && progress < 1);
        // Once any byte has counted, the status switches to the progress line that progressText
        // builds.
        if (progress > 0) {
            EXPECT_TRUE(status.startsWith(QStringLiteral("Đang tải... "))) << status.toStdString();
        }
    }
    EXPECT_TRUE(between) << "the bar moved as the chunks came";

    EXPECT_EQ(state()->progress, 1.0);
    EXPECT_EQ(state()->statusText, QStringLiteral("Đang khởi chạy cài đặt..."));
    EXPECT_TRUE(part<UpdateHeader>("updateHeader")->isLaunching());
    EXPECT_FALSE(shows("updateButton"));
    EXPECT_FALSE(shows("laterButton"));
    EXPECT_TRUE(shows("downloadProgress"));
    // The bar holds progress scaled by 1000, so a progress of 1.0 reads as 1000.
    EXPECT_EQ(part<QProgressBar>("downloadProgress")->value(), 1000);

    ASSERT_EQ(launcher.started.size(), 1);
    EXPECT_EQ(launcher.startArguments.first(), QStringList{QStringLiteral("/SILENT")});
    // The launcher starts the installer and then asks the program to exit exactly once.
    EXPECT_EQ(launcher.exits, 1);
    const QFileInfo file(launcher.started.first());
    // The file name is built from latestVersion: 2.1.0 gives Velantis_Update_v2.1.0.exe.
    EXPECT_EQ(file.fileName(), QStringLiteral("Velantis_Update_v2.1.0.exe"));
    EXPECT_TRUE(file.absolutePath().startsWith(root.path() + QStringLiteral("/tmp/velantis-update-")));
    // The folder must have no group read, other read or other execute bit set.
    EXPECT_EQ(QFile::permissions(file.absolutePath()) &
                  (QFile::ReadGroup | QFile::ReadOther | QFile::ExeOther),
              QFile::Permissions())
        << "a private folder";
    QFile kept(file.absoluteFilePath());
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    // What stays on disk is byte for byte what the server sent.
    EXPECT_EQ(kept.readAll(), installer);
}

TEST_F(UpdateDialogTest, WithoutALengthTheStatusStaysUntilTheInstallerStarts)
{
    // With no length sent, the total is unknown.
    serve("/setup.exe", kit.signedByPublisher(), false, 256, 10ms);
    ASSERT_TRUE(open(info(url("/setup.exe"))));
    const auto seen = recordDownload();
    ASSERT_TRUE(waitForState(State::Launching)) << state()->statusText.toStdString();
    ASSERT_FALSE(seen.empty());
    for (const auto& [progress, status] : seen) {
        // With no known total, progress stays at 0 for every sample and the status never leaves
        // the preparing text.
        EXPECT_EQ(progress, 0.0);
        EXPECT_EQ(status, QStringLiteral("Đang chuẩn bị tải xuống..."));
    }
    EXPECT_EQ(launcher.started.size(), 1);
}

TEST_F(UpdateDialogTest, WhileDownloadingTheButtonIsDisabledAndTheLaterButtonGone)
{
    // 128-byte chunks 40 ms apart keep the download running long enough for the checks below.
    serve("/setup.exe", kit.signedByPublisher(), true, 128, 40ms);
    ASSERT_TRUE(open(info(url("/setup.exe"))));
    clickUpdate();
    // Checked with no wait: the click switches to Downloading at once.
    ASSERT_EQ(state()->downloadState, State::Downloading);
    EXPECT_FALSE(part<AppButton>("updateButton")->isEnabled());
    EXPECT_EQ(part<AppButton>("updateButton")->text(), QStringLiteral("Cập Nhật Ngay"));
    EXPECT_FALSE(shows("laterButton"));
    EXPECT_TRUE(shows("downloadProgress"));
    EXPECT_TRUE(shows("downloadStatus"));
    clickUpdate(); // a second click does nothing
    ASSERT_TRUE(waitForState(State::Launching));
    EXPECT_EQ(launcher.started.size(), 1);
    // One request shows that the second click did not start a second download.
    EXPECT_EQ(server.requests().size(), 1);
}

TEST_F(UpdateDialogTest, FailuresEndInTheErrorStateAndNeverStartAnything)
{
    // The body stops sending after 512 bytes in 256-byte chunks. Only the inactivity limit can
    // then end the download.
    StreamingHttpServer::Body stalled = StreamingHttpServer::fromData(kit.signedByPublisher());
    stalled.chunkBytes = 256;
    stalled.stallAfter = 512;
    server.route("/stall.exe", stalled);
    // Three signature cases: an unsigned file, one signed by another leaf certificate, and a
    // publisher-signed file with one byte overwritten. All three expect the same refusal text.
    serve("/unsigned.exe", test::CodeSigningKit::tinyPe());
    serve("/other.exe", kit.signedByOtherLeaf());
    QByteArray changed = kit.signedByPublisher();
    changed[0x200] = char(0x90);
    serve("/changed.exe", changed);
    const QString refused =
        QStringLiteral("Lỗi: Exception: Bộ cài đặt không được chấp nhận: chữ ký số không hợp lệ "
                       "hoặc không phải của nhà phát hành.");
    struct Case {
        const char* what;
        QString address;
        QString version;
        QString status;
    };
    const Case cases[] = {
        {"404", url("/missing.exe"), "2.1.0", QStringLiteral("Lỗi kết nối (404)")},
        {"stall", url("/stall.exe"), "2.1.0",
         QStringLiteral("Lỗi: Exception: Quá 2 giây không nhận được dữ liệu, tải xuống đã dừng.")},
        {"unsigned", url("/unsigned.exe"), "2.1.0", refused},
        {"another leaf", url("/other.exe"), "2.1.0", refused},
        {"one changed byte", url("/changed.exe"), "2.1.0", refused},
        {"a version that is no file name", url("/unsigned.exe"), "../../2.1.0",
         QStringLiteral("Lỗi: Exception: Số phiên bản của bản cập nhật không hợp lệ.")},
        {"not https", "http://example.org/setup.exe", "2.1.0",
         QStringLiteral("Lỗi: Exception: Địa chỉ tải bản cập nhật không hợp lệ (chỉ chấp nhận https).")},
        {"no address", "", "2.1.0",
         QStringLiteral("Lỗi: Exception: Địa chỉ tải bản cập nhật không hợp lệ (chỉ chấp nhận https).")},
    };
    for (const Case& c : cases) {
        const qsizetype requestsBefore = server.requests().size();
        // Each case gets a fresh dialog, which is deleted at the end of the loop.
        ASSERT_TRUE(open(info(c.address, {}, false, c.version))) << c.what;
        clickUpdate();
        ASSERT_TRUE(waitForState(State::Error)) << c.what << ": " << state()->statusText.toStdString();
        EXPECT_EQ(state()->statusText, c.status) << c.what;
        EXPECT_TRUE(shows("updateErrorBox")) << c.what;
        EXPECT_EQ(part<QLabel>("updateErrorText")->text(), c.status) << c.what;
        EXPECT_FALSE(shows("downloadProgress")) << c.what;
        EXPECT_EQ(part<AppButton>("updateButton")->text(), QStringLiteral("Thử lại")) << c.what;
        EXPECT_TRUE(part<AppButton>("updateButton")->isEnabled()) << c.what;
        EXPECT_FALSE(shows("laterButton")) << c.what;
        // When the version is bad or the address is not on the loopback server, the server's
        // request count must stay the same.
        if (c.version != QStringLiteral("2.1.0") || !c.address.startsWith(server.origin())) {
            EXPECT_EQ(server.requests().size(), requestsBefore) << c.what << ": refused before any request";
        }
        delete dialog.data();
    }
    EXPECT_TRUE(launcher.started.isEmpty());
    EXPECT_EQ(launcher.exits, 0);
    // No velantis-update-* folder may remain, so refused and partial downloads are removed along
    // with their folders.
    EXPECT_TRUE(installerFolders().isEmpty())
        << "refused and partial files do not stay: " << installerFolders().join(' ').toStdString();
}

TEST_F(UpdateDialogTest, ThuLaiDownloadsAgainAfterAFailure)
{
    // /setup.exe is not routed yet, so the first attempt gets a 404.
    ASSERT_TRUE(open(info(url("/setup.exe"))));
    clickUpdate();
    ASSERT_TRUE(waitForState(State::Error));
    EXPECT_EQ(state()->statusText, QStringLiteral("Lỗi kết nối (404)"));
    // The route is added between attempts, so the second click can only succeed through a new
    // request.
    serve("/setup.exe", kit.signedByPublisher());
    clickUpdate();
    ASSERT_TRUE(waitForState(State::Launching)) << state()->statusText.toStdString();
    EXPECT_EQ(launcher.started.size(), 1);
}

TEST_F(UpdateDialogTest, ADialogClosedMidDownloadLetsItFinishButNeverStartsTheFile)
{
    const QByteArray installer = kit.signedByPublisher();
    serve("/setup.exe", installer, true, 256, 30ms);
    ASSERT_TRUE(open(info(url("/setup.exe"))));
    clickUpdate();
    // The test waits until some bytes have arrived, so the close happens mid-download.
    ASSERT_TRUE(QTest::qWaitFor([&] { return state()->progress > 0; }, test::kWaitMs));
    QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(5, 5)); // a tap outside
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.isNull(); }, test::kWaitMs));
    // After in-flight requests reach zero, a further 50 ms gives any follow-up step a chance to
    // run and wrongly launch.
    ASSERT_TRUE(QTest::qWaitFor([] { return HttpClient::instance().inFlightCount() == 0; }, test::kWaitMs));
    QTest::qWait(50);
    EXPECT_TRUE(launcher.started.isEmpty());
    EXPECT_EQ(launcher.exits, 0);
    const QStringList folders = installerFolders();
    // Exactly one folder remains, and it holds the complete file.
    ASSERT_EQ(folders.size(), 1) << "the complete file stays in its private folder";
    QFile kept(root.path() + QStringLiteral("/tmp/") + folders.first() +
               QStringLiteral("/Velantis_Update_v2.1.0.exe"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), installer);
}

TEST_F(UpdateDialogTest, ADriveConfirmationPageLeadsToItsEncodedSecondAddress)
{
    // The form's action points at the server's /download. Its hidden values hold a space, an &amp;
    // entity, a slash and a &#43; entity.
    const QByteArray page = R"(<!DOCTYPE html><html><body><form id="download-form" action=")" +
                            server.origin().toLatin1() + R"(/download" method="get">
        <input type="hidden" name="id" value="1a b&amp;c">
        <input type="hidden" name="export" value="download">
        <input type="hidden" name="confirm" value="t/x">
        <input type="hidden" name="uuid" value="9f&#43;1"></form></body></html>)";
    // Routed under a Drive-like path on the loopback server and served as HTML, so the dialog
    // reads it as a confirmation page.
    server.route("/drive.google.com/uc", StreamingHttpServer::fromData(page, "text/html; charset=utf-8"));
    serve("/download", kit.signedByPublisher());
    ASSERT_TRUE(open(info(url("/drive.google.com/uc?id=1a&export=download"))));
    clickUpdate();
    ASSERT_TRUE(waitForState(State::Launching)) << state()->statusText.toStdString();
    // The form values are decoded and then percent-encoded, in form order. For example, "1a
    // b&amp;c" becomes 1a b&c and then 1a%20b%26c, and "9f&#43;1" becomes 9f%2B1.
    EXPECT_EQ(server.requests(),
              (QStringList{"/drive.google.com/uc?id=1a&export=download",
                           "/download?id=1a%20b%26c&export=download&confirm=t%2Fx&uuid=9f%2B1"}));
    EXPECT_EQ(launcher.started.size(), 1);
}

TEST_F(UpdateDialogTest, ADriveAddressThatAnswersWithTheFileItselfIsFetchedAgainUnchanged)
{
    // The Drive-like path answers with the installer bytes themselves, not a page.
    serve("/drive.google.com/uc", kit.signedByPublisher());
    ASSERT_TRUE(open(info(url("/drive.google.com/uc?id=7"))));
    clickUpdate();
    ASSERT_TRUE(waitForState(State::Launching)) << state()->statusText.toStdString();
    // Two identical requests: the second one goes to the first address unchanged.
    EXPECT_EQ(server.requests(), (QStringList{"/drive.google.com/uc?id=7", "/drive.google.com/uc?id=7"}));
}

TEST(UpdateDialogTexts, TheProgressLineCountsMebibytesWithOneDecimal)
{
    // 3*1048576/2 = 1572864 bytes of 3145728 shows 1.5 / 3.0 MB. 209715200 bytes is 200 MiB, which
    // shows 200.0.
    EXPECT_EQ(UpdateDialogState::progressText(3 * 1048576 / 2, 3 * 1048576),
              QStringLiteral("Đang tải... 1.5 / 3.0 MB"));
    EXPECT_EQ(UpdateDialogState::progressText(0, 209715200), QStringLiteral("Đang tải... 0.0 / 200.0 MB"));
}

#ifndef Q_OS_WIN
// Off Windows, start() throws an AppException whose message names the folder of the given file,
// here /tmp/velantis-update-x.
TEST(SystemInstallerLauncher, HereItStartsNothingAndNamesTheVerifiedFilesFolder)
{
    SystemInstallerLauncher launcher;
    try {
        test::runTask(launcher.start(QStringLiteral("/tmp/velantis-update-x/Velantis_Update_v2.1.0.exe"),
                                     {QStringLiteral("/SILENT")}));
        // Reached only if start() returned without throwing.
        FAIL() << "started";
    } catch (const AppException& refusal) {
        EXPECT_EQ(
            refusal.message(),
            QStringLiteral("Bộ cài đã tải và kiểm tra chữ ký xong, nằm trong thư mục /tmp/velantis-update-x. "
                           "Trình cài đặt chỉ chạy được trên Windows."));
    }
}
#endif

} // namespace
} // namespace velantis
