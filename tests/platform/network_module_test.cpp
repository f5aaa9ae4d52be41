#include "platform/network_module.h"

#include <QFile>
#include <QPluginLoader>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "net/network_implementation.h"
#include "platform/transport_exception.h"
#include "support/run_task.h"

namespace velantis {
namespace {

using test::runTask;

const QString kBuiltModule = QStringLiteral(VELANTIS_BIN_DIR "/data/net.so");

// Test binaries link the network implementation; these tests take the program's way instead.
class NetworkModuleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        HttpClient::instance().setAllowLoopbackHttp(true);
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

TEST_F(NetworkModuleTest, AMissingOrBrokenModuleFailsRequestsAsNoConnectionAndServersDoNotStart)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString broken = folder.filePath(QStringLiteral("net.so"));
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a library");
    file.close();

    for (const QString& path : {folder.filePath(QStringLiteral("missing.so")), broken}) {
        SCOPED_TRACE(path.toStdString());
        NetworkModule::setModulePath(path);
        EXPECT_EQ(NetworkModule::get(), nullptr);

        const HttpResponse response =
            runTask(HttpClient::instance().get(QUrl(QStringLiteral("http://127.0.0.1:9/x"))));
        EXPECT_EQ(response.error, HttpError::Network);
        EXPECT_EQ(response.status, 0);
        const TransportException failure = TransportException::fromResponse(response);
        EXPECT_EQ(failure.kind(), TransportException::Kind::NoConnection);
        EXPECT_EQ(failure.message(), TransportException::kNoConnectionText);

        LocalHttpServer server;
        EXPECT_FALSE(server.listen());
        EXPECT_FALSE(server.isListening());
    }
}

} // namespace
} // namespace velantis
