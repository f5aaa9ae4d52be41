/*
 * Drives the application's start-up coroutine against a fake module host and checks what it leaves
 * behind: the log file, the order of the host's callbacks, the root widget, the default backend
 * app, window control and which log lines still print. Each test starts and ends with the shared
 * singletons reset and runs with an in-memory secret store, a test::TempRoot under whose path the
 * log is expected, and a plain QWidget as the window. The fake host records "attach", "frame" or
 * "failed" in the order they are called. It also counts paint events of the attached content, so a
 * test can tell whether the first frame was reported only after the root had painted.
 */
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QPointer>
#include <QRegularExpression>
#include <QWidget>

#include <QCoroTask>

#include <gtest/gtest.h>

#include <memory>

#include "core/app/env_loader.h"
#include "core/app/log_service.h"
#include "features/auth/auth_gate.h"
#include "main.h"
#include "platform/backend_app.h"
#include "platform/backend_options.h"
#include "platform/memory_secret_store.h"
#include "shell/module_host.h"
#include "shell/velantis_app.h"
#include "support/log_capture.h"
#include "support/temp_root.h"
#include "ui/navigator.h"
#include "ui/window_control.h"

namespace velantis {
namespace {

// Records what the start-up reports, in order, and whether the root had been painted when its
// first frame was reported.
class FakeModuleHost final : public ModuleHost, public QObject {
public:
    // The window is kept in a QPointer, so a window deleted elsewhere reads as null here.
    explicit FakeModuleHost(QWidget* window) : window_(window) {}

    QWidget* window() const override { return window_; }
    bool attachContent(QWidget* content) override
    {
        // With no window nothing is recorded and false is returned, so the events list does not
        // show the refused attach.
        if (!window_)
            return false;
        events.append(QStringLiteral("attach"));
        content->setParent(window_);
        // Watching the content is what lets eventFilter count its paints.
        content->installEventFilter(this);
        root = content;
        return true;
    }
    void firstFrameDrawn() override
    {
        events.append(QStringLiteral("frame"));
        // Snapshot of the paint count at the moment the frame is reported; the first test requires
        // it to be above zero.
        paintsAtFirstFrame = paints;
    }
    void startFailed(const QString& message) override
    {
        events.append(QStringLiteral("failed"));
        failure = message;
    }

    QStringList events;
    QPointer<QWidget> root;
    int paints = 0;
    int paintsAtFirstFrame = 0;
    QString failure;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Only paints of the current root count; the base call's result is returned, so the event
        // still reaches the widget.
        if (watched == root && event->type() == QEvent::Paint)
            ++paints;
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<QWidget> window_;
};

class StartupTest : public ::testing::Test {
protected:
    // The gate looks for a stored session: never in the keychain of the machine running the tests.
    void SetUp() override
    {
        // Reset before each test as well, so state left by another test in the same program cannot
        // leak in.
        resetSharedState();
        SecretStore::setInstance(&secrets_);
    }
    void TearDown() override
    {
        // Detached here because TearDown runs before the secrets_ member is destroyed with the
        // fixture.
        SecretStore::setInstance(nullptr);
        resetSharedState();
        // Clears any application-wide style sheet set during the test so the next test starts
        // without it.
        qApp->setStyleSheet(QString());
    }

    static void resetSharedState()
    {
        LogService::resetForTest();
        EnvLoader::instance().resetForTest();
        BackendApp::resetForTests();
        WindowControl::instance().reset();
    }

    // QCoro::waitFor spins a nested event loop until main's task finishes, so the checks after it
    // see the finished start-up.
    void runStartup() { QCoro::waitFor(velantis::main(host_)); }

    QString logPath() const
    {
        return QDir(root_.path()).filePath(QStringLiteral("documents/velantis_log.txt"));
    }

    QStringList logLines() const
    {
        QFile file(logPath());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        // A missing log gives an empty list; SkipEmptyParts drops the empty piece after the final
        // newline.
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    MemorySecretStore secrets_;
    test::TempRoot root_;
    QWidget window_;
    // Declared after window_, so the window exists when its address is taken and outlives the host
    // on destruction.
    std::shared_ptr<FakeModuleHost> host_ = std::make_shared<FakeModuleHost>(&window_);
};

// A log line: the clock time in brackets, then the message.
bool isLogLine(const QString& line, const QString& messagePattern)
{
    // \A and \z anchor the whole line, and the message is itself a regex, so callers escape dots;
    // "[09:00:00] ENV loaded: 0 keys" matches the pattern "ENV loaded: 0 keys".
    const QRegularExpression pattern(QStringLiteral("\\A\\[\\d\\d:\\d\\d:\\d\\d\\] ") + messagePattern +
                                     QStringLiteral("\\z"));
    return pattern.match(line).hasMatch();
}

TEST_F(StartupTest, WithoutAnyAssetStartsWithAFreshLogAndDrawsTheRoot)
{
    {
        // A line from a pretend earlier run; the check below that it is gone shows the start-up
        // truncates the log rather than appending.
        QFile old(logPath());
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("[09:00:00] a line of the previous run\n");
    }

    runStartup();

    const QStringList lines = logLines();
    ASSERT_GE(lines.size(), 2) << lines.join('\n').toStdString();
    EXPECT_TRUE(isLogLine(lines[0], QStringLiteral("LogService initialized: .*velantis_log\\.txt")))
        << lines[0].toStdString();
    EXPECT_TRUE(lines[0].contains(QStringLiteral("documents"))) << lines[0].toStdString();
    EXPECT_TRUE(isLogLine(lines[1], QStringLiteral("ENV loaded: 0 keys"))) << lines[1].toStdString();
    EXPECT_FALSE(lines.join('\n').contains(QStringLiteral("previous run")));

    // Exactly one attach followed by one frame report, and no failure.
    EXPECT_EQ(host_->events, (QStringList{QStringLiteral("attach"), QStringLiteral("frame")}));
    EXPECT_GT(host_->paintsAtFirstFrame, 0) << "the first frame was reported before the root was drawn";
    auto* app = qobject_cast<VelantisApp*>(host_->root.data());
    ASSERT_TRUE(app);
    EXPECT_EQ(app->windowTitle(), QStringLiteral("Velantis"));
    ASSERT_NE(app->home(), nullptr);
    // The only AuthGate found under the app is its home screen, which is also the navigator's
    // root.
    EXPECT_EQ(app->findChild<AuthGate*>(), app->home());
    EXPECT_EQ(app->navigator()->root(), app->home());

    ASSERT_NE(BackendApp::defaultApp(), nullptr);
    EXPECT_EQ(BackendApp::defaultApp()->options(), BackendOptions::fromBuildSettings());
    EXPECT_EQ(WindowControl::instance().window(), &window_);
    EXPECT_TRUE(WindowControl::instance().isPreventClose());
    EXPECT_EQ(window_.windowTitle(), QStringLiteral("Velantis"));
    EXPECT_EQ(QApplication::palette().color(QPalette::Window).rgba(), 0xFFFAF9F7);
}

TEST_F(StartupTest, ABackEndConflictEndsTheStartUpBeforeAnyScreen)
{
    // Options that differ from the build's only in apiKey, initialized first, so the start-up's
    // own initialization conflicts with them.
    BackendOptions other = BackendOptions::fromBuildSettings();
    other.apiKey = QStringLiteral("AIzaAnotherKeyFromAnEarlierStart000000");
    BackendApp::initializeApp(other);

    runStartup();

    EXPECT_EQ(host_->events, QStringList{QStringLiteral("failed")});
    EXPECT_TRUE(host_->failure.contains(QStringLiteral("duplicate-app"))) << host_->failure.toStdString();
    // Neither key may appear in the failure text or the log.
    EXPECT_FALSE(host_->failure.contains(other.apiKey));
    const QString buildKey = BackendOptions::fromBuildSettings().apiKey;
    // Skipped when the build gives no key, since an empty needle is found in any string.
    if (!buildKey.isEmpty()) {
        EXPECT_FALSE(host_->failure.contains(buildKey));
        EXPECT_FALSE(logLines().join('\n').contains(buildKey));
    }
    EXPECT_TRUE(host_->root.isNull());
    // The failure came before the window was taken under control.
    EXPECT_FALSE(WindowControl::instance().isInitialized());
    // The log was started before the failure.
    const QStringList lines = logLines();
    ASSERT_GE(lines.size(), 2);
    // The second log line still being the ENV line shows the log and the environment were set up
    // before the backend failed.
    EXPECT_TRUE(isLogLine(lines[1], QStringLiteral("ENV loaded: 0 keys")));
}

TEST_F(StartupTest, AnEarlierDefaultAppWithTheSameKeyAndBucketIsReused)
{
    // Only appId differs from the build's options, and the start-up must reuse this app rather
    // than fail.
    BackendOptions earlier = BackendOptions::fromBuildSettings();
    earlier.appId = QStringLiteral("another app id");
    const BackendApp& existing = BackendApp::initializeApp(earlier);

    runStartup();

    EXPECT_EQ(host_->events, (QStringList{QStringLiteral("attach"), QStringLiteral("frame")}));
    EXPECT_EQ(BackendApp::defaultApp(), &existing);
}

TEST_F(StartupTest, WithoutAWindowToControlTheStartUpFails)
{
    // A host whose window is null; the start-up must report a failure and leave no root attached.
    auto windowless = std::make_shared<FakeModuleHost>(nullptr);
    QCoro::waitFor(velantis::main(windowless));
    EXPECT_EQ(windowless->events, QStringList{QStringLiteral("failed")});
    EXPECT_TRUE(windowless->root.isNull());
}

TEST_F(StartupTest, OwnDebugLinesAreOffByDefaultWhilePlainLinesStay)
{
    // Rules from the environment would override the start-up's own filter, so the outcome could
    // not be checked.
    if (qEnvironmentVariableIsSet("QT_LOGGING_RULES") || qEnvironmentVariableIsSet("QT_LOGGING_CONF"))
        GTEST_SKIP() << "a logging rule of the environment decides what is printed";
    // The capture turns our debug lines on; the start-up must turn them off again.
    test::LogCapture console;
    runStartup();
    // Drops what the start-up itself printed, so only the four lines below are compared.
    console.clear();

    const QLoggingCategory net("velantis.net");
    const QLoggingCategory auth("velantis.auth");
    qCDebug(net) << "GET https://example.org/x";
    qCDebug(auth) << "ID token refreshed";
    qCInfo(auth) << "signed in";
    qDebug().noquote() << "CreditService: Account is LOCKED";

    // Debug lines of the velantis categories are suppressed, while info lines and plain qDebug on
    // the default category still print.
    EXPECT_EQ(console.lines(), (QStringList{QStringLiteral("velantis.auth: signed in"),
                                            QStringLiteral("default: CreditService: Account is LOCKED")}));
}

} // namespace
} // namespace velantis
