/*
 * Runs the local authentication emulator as a child process for the whole test program and offers
 * two admin calls against it. ensureStarted checks the installed Node.js and command, then makes
 * up to three start attempts. In each, startOnce writes a config with a fresh loopback port into a
 * new scratch folder, launches the emulator with its own environment and polls the emulator's root
 * URL until it reports ready. tried_, skipReason_ and startFailure_ keep the first outcome, so
 * later calls answer at once. stop interrupts the process, kills it if it lingers and removes the
 * scratch folder; the destructor and every new attempt call it.
 */
#include "support/auth_emulator_server.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

#include "platform/http_client.h"
#include "support/run_task.h"

namespace velantis::test {

namespace {

// The same project id goes on the command line and into the admin URLs, so both address the same
// project.
constexpr auto kProject = "demo-velantis";
constexpr int kStartAttempts = 3;
// Per-attempt budget for the emulator to become ready: 120 s.
constexpr int kReadyDeadlineMs = 120000;

// Created by shared() on first use and deleted only by stopShared().
AuthEmulatorServer* sharedInstance = nullptr;

QString firebaseCommand()
{
    // The environment variable overrides the tools folder; otherwise the default is under the
    // source tree given at compile time.
    const QString dir = qEnvironmentVariable("VELANTIS_FIREBASE_TOOLS_DIR",
                                             QStringLiteral(VELANTIS_SOURCE_DIR "/.cache/firebase-tools"));
    return dir + QStringLiteral("/node_modules/.bin/firebase");
}

// Major version of the node on PATH, 0 when there is none.
int nodeMajorVersion()
{
    QProcess node;
    node.start(QStringLiteral("node"), {QStringLiteral("-p"), QStringLiteral("process.versions.node")});
    if (!node.waitForFinished(30000) || node.exitStatus() != QProcess::NormalExit || node.exitCode() != 0)
        return 0;
    // "22.3.0" yields section "22" and so 22; text that does not parse as a number gives 0.
    return QString::fromUtf8(node.readAllStandardOutput()).trimmed().section(QLatin1Char('.'), 0, 0).toInt();
}

quint16 freeLoopbackPort()
{
    QTcpServer probe;
    // Port 0 lets the system choose a free port; it is read before the probe closes on return, and
    // 0 is returned when listening fails.
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort();
}

HttpResponse adminCall(QByteArray method, QString url, QJsonObject body)
{
    HttpRequest request;
    request.method = method;
    request.url = QUrl(url);
    // Every admin request carries these headers, a compact JSON body and a 30 s timeout; runTask
    // blocks until the answer arrives.
    request.headers = {{"Authorization", "Bearer owner"}, {"Content-Type", "application/json"}};
    request.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
    request.timeout = std::chrono::seconds(30);
    return runTask(HttpClient::instance().send(request));
}

} // namespace

AuthEmulatorServer& AuthEmulatorServer::shared()
{
    if (!sharedInstance)
        sharedInstance = new AuthEmulatorServer;
    return *sharedInstance;
}

void AuthEmulatorServer::stopShared()
{
    delete sharedInstance;
    sharedInstance = nullptr;
}

AuthEmulatorServer::~AuthEmulatorServer()
{
    stop();
}

QString AuthEmulatorServer::hostPort() const
{
    return QStringLiteral("127.0.0.1:%1").arg(port_);
}

std::optional<QString> AuthEmulatorServer::ensureStarted()
{
    // A process that is still running means the emulator already serves.
    if (process_ && process_->state() == QProcess::Running)
        return std::nullopt;
    // Only one round of start attempts is made per instance; later calls repeat the skip, or
    // report the failure again through ADD_FAILURE so that each test fails rather than skips.
    if (tried_) {
        if (skipReason_)
            return skipReason_;
        ADD_FAILURE() << "the authentication emulator did not start: " << startFailure_.toStdString();
        return QStringLiteral("the authentication emulator did not start");
    }
    tried_ = true;
    const int node = nodeMajorVersion();
    // node is 0 when none was found, which selects the "not installed" reason over the version
    // one.
    if (node < 20) {
        skipReason_ = node == 0 ? QStringLiteral("Node.js is not installed")
                                : QStringLiteral("Node.js %1 is older than 20").arg(node);
        return skipReason_;
    }
    if (!QFileInfo(firebaseCommand()).isExecutable()) {
        skipReason_ = QStringLiteral("firebase-tools is not installed (run scripts/bootstrap)");
        return skipReason_;
    }
    // The emulator answers plain http on loopback, which the client must be told to allow.
    HttpClient::instance().setAllowLoopbackHttp(true);
    for (int attempt = 0; attempt < kStartAttempts; ++attempt) {
        // Each attempt overwrites startFailure_, so the reason reported is the one from the last
        // attempt.
        if (startOnce(&startFailure_))
            return std::nullopt;
    }
    ADD_FAILURE() << "the authentication emulator did not start: " << startFailure_.toStdString();
    return QStringLiteral("the authentication emulator did not start");
}

bool AuthEmulatorServer::startOnce(QString* failure)
{
    // Ends any earlier attempt's process and scratch folder before a new one is made.
    stop();
    scratch_ = std::make_unique<QTemporaryDir>();
    const QString root = scratch_->path();
    QDir(root).mkpath(QStringLiteral("home"));
    QDir(root).mkpath(QStringLiteral("tmp"));
    port_ = freeLoopbackPort();
    // Hub and logging pick free ports of their own; the UI would download its bundle, so it is off.
    const QJsonObject config{
        {"emulators", QJsonObject{{"auth", QJsonObject{{"host", "127.0.0.1"}, {"port", int(port_)}}},
                                  {"hub", QJsonObject{{"host", "127.0.0.1"}}},
                                  {"logging", QJsonObject{{"host", "127.0.0.1"}}},
                                  {"ui", QJsonObject{{"enabled", false}}},
                                  {"singleProjectMode", true}}}};
    QFile file(root + QStringLiteral("/firebase.json"));
    if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(config).toJson()) < 0) {
        *failure = QStringLiteral("cannot write firebase.json");
        return false;
    }
    file.close();

    process_ = std::make_unique<QProcess>();
    process_->setWorkingDirectory(root);
    process_->setProcessChannelMode(QProcess::MergedChannels);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // CI=true keeps the command line from reaching the network; a fresh HOME keeps analytics off;
    // a private TMPDIR keeps its hub locator apart from other instances.
    environment.insert(QStringLiteral("CI"), QStringLiteral("true"));
    environment.insert(QStringLiteral("NO_UPDATE_NOTIFIER"), QStringLiteral("1"));
    environment.insert(QStringLiteral("HOME"), root + QStringLiteral("/home"));
    environment.insert(QStringLiteral("TMPDIR"), root + QStringLiteral("/tmp"));
    process_->setProcessEnvironment(environment);
    // The emulator must not outlive a test program that crashed.
    process_->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    process_->start(firebaseCommand(),
                    {QStringLiteral("emulators:start"), QStringLiteral("--only"), QStringLiteral("auth"),
                     QStringLiteral("--project"), QString::fromLatin1(kProject)});
    // This only confirms the command was launched, not that the emulator serves.
    if (!process_->waitForStarted(30000)) {
        *failure = QStringLiteral("cannot run ") + firebaseCommand();
        return false;
    }

    QElapsedTimer waited;
    waited.start();
    const QUrl readiness(QStringLiteral("http://%1/").arg(hostPort()));
    while (waited.elapsed() < kReadyDeadlineMs) {
        if (process_->state() != QProcess::Running) {
            *failure = QStringLiteral("it exited: ") + QString::fromUtf8(process_->readAll()).right(2000);
            return false;
        }
        // Each probe has 5 s; ready means an OK answer whose JSON has authEmulator.ready set to
        // true, otherwise wait 200 ms in the event loop and probe again.
        const HttpResponse answer =
            runTask(HttpClient::instance().get(readiness, {}, std::chrono::seconds(5)));
        const QJsonObject status = answer.json().object().value(QLatin1String("authEmulator")).toObject();
        if (answer.ok() && status.value(QLatin1String("ready")).toBool())
            return true;
        QTest::qWait(200);
    }
    *failure = QStringLiteral("not ready in time: ") + QString::fromUtf8(process_->readAll()).right(2000);
    return false;
}

void AuthEmulatorServer::stop()
{
    if (!process_)
        return;
    if (process_->state() != QProcess::NotRunning) {
        ::kill(pid_t(process_->processId()), SIGINT);
        if (!process_->waitForFinished(15000)) {
            process_->kill();
            process_->waitForFinished(5000);
        }
    }
    // The process goes before the scratch folder, so the folder is removed only once nothing runs
    // in it.
    process_.reset();
    scratch_.reset();
}

void AuthEmulatorServer::disableUser(const QString& uid)
{
    const QJsonObject body{{"localId", uid}, {"disableUser", true}};
    const HttpResponse answer =
        adminCall("POST",
                  QStringLiteral("http://%1/identitytoolkit.googleapis.com/v1/projects/%2/accounts:update")
                      .arg(hostPort(), QString::fromLatin1(kProject)),
                  body);
    // ASSERT_TRUE returns from this void method on failure and prints the status and body.
    ASSERT_TRUE(answer.ok()) << answer.status << " " << answer.body.toStdString();
}

bool AuthEmulatorServer::setEmailEnumerationProtection(bool on)
{
    const QJsonObject body{{"emailPrivacyConfig", QJsonObject{{"enableImprovedEmailPrivacy", on}}}};
    const HttpResponse answer = adminCall("PATCH",
                                          QStringLiteral("http://%1/emulator/v1/projects/%2/config")
                                              .arg(hostPort(), QString::fromLatin1(kProject)),
                                          body);
    // EXPECT_TRUE records the failure but lets the caller still get the result.
    EXPECT_TRUE(answer.ok()) << answer.status << " " << answer.body.toStdString();
    return answer.ok();
}

} // namespace velantis::test
