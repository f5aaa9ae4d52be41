/*
 * Loads the network implementation from its built module file, as the program does, rather than
 * using the copy linked into the test binary. The tests check that the loaded module carries
 * client requests and the loopback server, and how a missing file, a file that is not a library or
 * an unknown program folder is handled. In those cases the failure is logged, requests fail as a
 * network error flagged as a missing module, and servers refuse to start. They also check where
 * module paths are derived from a program folder. TearDown restores the module path and the
 * built-in implementation for later tests.
 */
#include "platform/network_module.h"

#include <QFile>
#include <QPluginLoader>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "net/network_implementation.h"
#include "platform/media_engine.h"
#include "platform/transport_exception.h"
#include "support/log_capture.h"
#include "support/run_task.h"

namespace velantis {
namespace {

using test::runTask;

// The module built next to the test binaries; each test either loads it or replaces it with a
// failing path.
const QString kBuiltModule = QStringLiteral(VELANTIS_BIN_DIR "/data/net.so");

// Test binaries link the network implementation; these tests take the program's way instead.
class NetworkModuleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        HttpClient::instance().setAllowLoopbackHttp(true);
        // Passing nullptr to useBuiltIn means NetworkModule::get() has to find its implementation
        // through the module path.
        NetworkModule::useBuiltIn(nullptr);
    }
    void TearDown() override
    {
        NetworkModule::setModulePath(kBuiltModule);
        useBuiltInNetwork();
        HttpClient::instance().setAllowLoopbackHttp(false);
    }
};

TEST_F(NetworkModuleTest, TheBuiltModuleIsLoadedAndCarriesRequestsAndTheLoopbackServer)
{
    NetworkModule::setModulePath(kBuiltModule);
    ASSERT_NE(NetworkModule::get(), nullptr);
    // A QPluginLoader on the same file reports it as loaded, which confirms get() loaded that
    // file.
    EXPECT_TRUE(QPluginLoader(kBuiltModule).isLoaded());

    LocalHttpServer server;
    server.setHandler([](LocalHttpRequest request) -> QCoro::Task<LocalHttpResponse> {
        co_return LocalHttpResponse::text(200, "answered " + request.method + ' ' + request.path.toUtf8());
    });
    ASSERT_TRUE(server.listen());
    const HttpResponse response = runTask(HttpClient::instance().get(QUrl(server.origin() + "/through")));
    EXPECT_TRUE(response.ok()) << response.errorText.toStdString();
    EXPECT_EQ(response.body, "answered GET /through");
}

// Without the module no request can be sent: the failure is a missing connection to callers that
// decide by kind, but the user reads that the program must be reinstalled, and the log says why the
// module did not load.
TEST_F(NetworkModuleTest, AMissingOrBrokenModuleFailsRequestsSayingSoAndServersDoNotStart)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString broken = folder.filePath(QStringLiteral("net.so"));
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Plain text under a library's name, so the file exists but cannot be loaded.
    file.write("not a library");
    file.close();

    struct Case {
        const char* name;
        QString path;
        QString why; // in the log line
    };
    // In the first two cases the log line names the file; in the third there is no path, so it
    // names the unknown folder instead.
    const Case cases[] = {
        {"missing", folder.filePath(QStringLiteral("missing.so")), QStringLiteral("missing.so")},
        {"broken", broken, QStringLiteral("net.so")},
        {"no program folder", QString(), QStringLiteral("the program's folder is unknown")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::LogCapture log;
        NetworkModule::setModulePath(c.path);
        EXPECT_EQ(NetworkModule::get(), nullptr);
        const QString line = log.lineContaining(QStringLiteral("the network module could not be loaded:"));
        // The line carries the velantis.net category prefix.
        EXPECT_TRUE(line.startsWith(QStringLiteral("velantis.net: "))) << line.toStdString();
        EXPECT_TRUE(line.contains(c.why)) << line.toStdString();

        const HttpResponse response =
            runTask(HttpClient::instance().get(QUrl(QStringLiteral("http://127.0.0.1:9/x"))));
        // The request fails as a network error with no status, and networkModuleMissing tells this
        // case apart from other network failures.
        EXPECT_EQ(response.error, HttpError::Network);
        EXPECT_TRUE(response.networkModuleMissing);
        EXPECT_EQ(response.status, 0);
        const TransportException failure = TransportException::fromResponse(response);
        // As a TransportException it counts as NoConnection, but its message is the fixed
        // user-facing text naming net.so.
        EXPECT_EQ(failure.kind(), TransportException::Kind::NoConnection);
        EXPECT_EQ(failure.message(),
                  QStringLiteral("Thiếu thành phần mạng của Velantis (net.so). Vui lòng cài đặt lại."));

        LocalHttpServer server;
        // A LocalHttpServer cannot listen without the module either.
        EXPECT_FALSE(server.listen());
        EXPECT_FALSE(server.isListening());
    }

    // The program hands the line to its log file.
    QStringList reported;
    // The report callback receives the same failure line once per failed load, starting from the
    // "could not be loaded" text and containing the full path; setting an empty callback removes
    // it again.
    NetworkModule::setLoadFailureReport([&reported](const QString& line) { reported.append(line); });
    NetworkModule::setModulePath(cases[0].path);
    EXPECT_EQ(NetworkModule::get(), nullptr);
    NetworkModule::setLoadFailureReport({});
    ASSERT_EQ(reported.size(), 1);
    EXPECT_TRUE(reported[0].startsWith(QStringLiteral("the network module could not be loaded: ")));
    EXPECT_TRUE(reported[0].contains(cases[0].path)) << reported[0].toStdString();
}

TEST(NetworkModulePaths, AnUnknownProgramFolderNamesNoModule)
{
    // An empty folder and the relative folders "." and "bin" yield no path for either module.
    for (const QString& folder : {QString(), QStringLiteral("."), QStringLiteral("bin")}) {
        EXPECT_EQ(NetworkModule::modulePathIn(folder), QString()) << folder.toStdString();
        EXPECT_EQ(MediaEngine::modulePathIn(folder), QString()) << folder.toStdString();
    }
    // An absolute folder gets its module under data/.
    EXPECT_EQ(NetworkModule::modulePathIn(QStringLiteral("/opt/velantis")),
              QStringLiteral("/opt/velantis/data/net.so"));
    EXPECT_EQ(MediaEngine::modulePathIn(QStringLiteral("/opt/velantis")),
              QStringLiteral("/opt/velantis/data/media.so"));
}

} // namespace
} // namespace velantis
