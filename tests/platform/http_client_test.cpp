/*
 * Exercises the shared HttpClient against two kinds of in-process server: a LocalHttpServer that
 * answers through the fixture's route handler, and RawServer, a bare TCP listener that writes
 * canned bytes for broken or endless answers. Each test starts a client coroutine and runs it to
 * completion with runTask. It then checks one or more of these: the returned HttpResponse, the
 * requests the server recorded, the files left on disk, or captured log lines. The client is one
 * process-wide instance, so the fixture turns loopback HTTP on in SetUp and back off in TearDown
 * to keep the setting from leaking between tests. TearDown also waits until no /slow handler is
 * still sleeping, because a pending handler would outlive the fixture.
 */
#include <QCoroTimer>
#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>

#include "platform/http_client.h"
#include "platform/local_http_server.h"
#include "support/log_capture.h"
#include "support/run_task.h"
#include "support/wait_bound.h"
#include "tools/sandbox/multipart_form.h"

namespace velantis {
namespace {

using namespace std::chrono_literals;
using test::runTask;

// Every test shares this one instance, so a setting changed here, such as loopback permission,
// stays in force until something resets it.
HttpClient& client()
{
    return HttpClient::instance();
}

// Suspends only the calling coroutine, not the event loop. The timer lives in the coroutine frame,
// so it stays alive until it fires.
QCoro::Task<void> sleep(std::chrono::milliseconds duration)
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(duration);
    co_await timer;
}

// Deterministic content of any length, so received bodies and files can be compared byte for byte.
// Byte i is (i * 31) mod 251: index 3 gives 93, and index 9 gives 279 mod 251 = 28.
QByteArray pattern(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char(i * 31 % 251);
    return bytes;
}

// Answers what a well-behaved server never does: a body shorter than announced, a body without a
// length ending with the connection, or a body trickling in byte by byte. Counts connections so that
// a test can tell that nothing reached it.
class RawServer {
public:
    // Fixed writes the reply and closes the connection. Trickle writes the reply and then keeps
    // the socket open, adding one byte every 20 ms.
    enum class Mode { Fixed, Trickle };

    // Each accepted socket adds to the connection count before any byte is read. A reply goes out
    // once the request head ends with a blank line, and any request body is not waited for.
    explicit RawServer(QByteArray reply, Mode mode = Mode::Fixed) : answer_(std::move(reply)), mode_(mode)
    {
        // Port 0 lets the system pick a free port, which url() reads back.
        server_.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] {
            // Drains every pending connection in one signal, since several can be queued before
            // the slot runs.
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                ++connections_;
                // The socket is the connection context, so this slot goes away with the socket.
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    // Bytes accumulate until the "\r\n\r\n" that ends the header block arrives,
                    // possibly over several reads.
                    request_ += socket->readAll();
                    if (request_.contains("\r\n\r\n"))
                        answer(socket);
                });
            }
        });
    }

    QUrl url(const QString& path = QStringLiteral("/")) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(server_.serverPort()).arg(path));
    }
    int connections() const { return connections_; }

private:
    // Clearing the buffer first lets a later request start from an empty head.
    void answer(QTcpSocket* socket)
    {
        request_.clear();
        socket->write(answer_);
        if (mode_ == Mode::Fixed) {
            // The connection closes after the written bytes are flushed. A short Content-Length
            // body, or a body without a length, therefore ends with the connection.
            socket->disconnectFromHost();
            return;
        }
        // The timer is parented to the socket, so it stops and is deleted along with it. The
        // stream never falls silent, so only an overall deadline can end the client's call.
        auto* timer = new QTimer(socket);
        QObject::connect(timer, &QTimer::timeout, socket, [socket] { socket->write("x"); });
        timer->start(20);
    }

    QTcpServer server_;
    // The exact bytes written to every connection.
    QByteArray answer_;
    Mode mode_;
    // Request head gathered so far.
    QByteArray request_;
    // Read by tests to prove that a refused address never opened a connection.
    int connections_ = 0;
};

// A port with nothing listening on it.
quint16 closedPort()
{
    // Binds an ephemeral port and closes it again, so nothing listens on the returned number and a
    // connection to it is refused.
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    const quint16 port = server.serverPort();
    server.close();
    return port;
}

class HttpClientTest : public ::testing::Test {
public:
    // Plain string concatenation, so the path and query must already be encoded, as redirectPath
    // produces them.
    QUrl url(const QString& pathAndQuery) const { return QUrl(server.origin() + pathAndQuery); }

protected:
    void SetUp() override
    {
        // LocalHttpServer serves plain http on loopback, which the client refuses unless this is
        // on. Tests that check refusal switch it off themselves.
        client().setAllowLoopbackHttp(true);
        server.setHandler([this](LocalHttpRequest request) { return handle(std::move(request)); });
        // Failing here aborts the test before any request is made.
        ASSERT_TRUE(server.listen());
    }

    void TearDown() override
    {
        // Slow answers still pending would outlive the fixture they belong to.
        EXPECT_TRUE(QTest::qWaitFor([this] { return pending == 0; }, test::kWaitMs));
        // Restores refusal so later tests start from the default.
        client().setAllowLoopbackHttp(false);
    }

    // Routes: /slow answers after a second; /redirect?status=S&to=URL redirects; /loop redirects to
    // itself; /status?code=N answers N with an error body; /bytes?n=N answers N bytes; anything else
    // echoes the method and path.
    QCoro::Task<LocalHttpResponse> handle(LocalHttpRequest request)
    {
        // Recorded on arrival, before any delay, so each redirect hop and a /slow request that
        // later times out all appear in order.
        requests.append(request);
        // Counted around the sleep so that TearDown can wait for slow handlers to finish.
        ++pending;
        if (request.path == QLatin1String("/slow"))
            co_await sleep(1000ms);
        --pending;
        const QUrlQuery& query = request.query;
        if (request.path == QLatin1String("/redirect")) {
            // A missing or non-numeric status becomes 0 through toInt. The target is read back
            // fully decoded, so a percent-encoded "/target" or absolute URL becomes the Location
            // value again.
            LocalHttpResponse response = LocalHttpResponse::text(query.queryItemValue("status").toInt(), "");
            response.headers.append({"Location", query.queryItemValue("to", QUrl::FullyDecoded).toUtf8()});
            co_return response;
        }
        if (request.path == QLatin1String("/loop")) {
            // A relative Location pointing at itself, so a client that follows redirects keeps
            // coming back until its limit.
            LocalHttpResponse response = LocalHttpResponse::text(302, "");
            response.headers.push_back({"Location", "/loop"});
            co_return response;
        }
        if (request.path == QLatin1String("/status")) {
            // The same JSON error body for every code, so tests can check that the body survives
            // an error status.
            const QJsonObject error{{"error", QJsonObject{{"message", "EMAIL_EXISTS"}}}};
            co_return LocalHttpResponse::json(query.queryItemValue("code").toInt(), QJsonDocument(error));
        }
        if (request.path == QLatin1String("/echo-headers")) {
            // Each header value as written, JSON-escaped and percent-encoded: a peer echoing what it got.
            QByteArray echoed;
            // One line per header, written as "name: value | value with / as \/ | percent-encoded
            // value". For example, Accept text/plain gives "Accept: text/plain | text\/plain |
            // text%2Fplain". The 400 status makes the client treat it as an error body.
            for (const auto& [name, value] : request.headers) {
                echoed += name + ": " + value + " | " + QByteArray(value).replace("/", "\\/") + " | " +
                          QUrl::toPercentEncoding(QString::fromUtf8(value)) + "\n";
            }
            co_return LocalHttpResponse::text(400, echoed);
        }
        // n bytes of pattern. A missing n yields an empty body.
        if (request.path == QLatin1String("/bytes"))
            co_return LocalHttpResponse::text(200, pattern(query.queryItemValue("n").toInt()),
                                              "application/octet-stream");
        // Echoes the method and path as JSON, which the round-trip and redirect tests read back.
        co_return LocalHttpResponse::json(
            200, QJsonDocument(
                     QJsonObject{{"method", QString::fromLatin1(request.method)}, {"path", request.path}}));
    }

    LocalHttpServer server;
    QList<LocalHttpRequest> requests;
    // Handlers still inside the /slow sleep.
    int pending = 0;
};

// --- JSON calls -------------------------------------------------------------------------------

struct JsonCall {
    // Both the test's label and the method expected on the wire.
    const char* method;
    // Adapts each client entry point to one signature, so one test body covers them all.
    std::function<QCoro::Task<HttpResponse>(QUrl, QJsonDocument, HttpHeaders)> call;
    // Whether the document should arrive as the request body.
    bool sendsBody;
};

// gtest prints the parameter with this in failure messages instead of dumping raw bytes.
void PrintTo(const JsonCall& call, std::ostream* out)
{
    *out << call.method;
}

class HttpClientJsonTest : public HttpClientTest, public ::testing::WithParamInterface<JsonCall> {};

TEST_P(HttpClientJsonTest, RoundTrip)
{
    const JsonCall& c = GetParam();
    // Nested fields and non-ASCII text, so the round trip also checks JSON encoding of UTF-8.
    const QJsonDocument sent(QJsonObject{{"fields", QJsonObject{{"credits", 120}}}, {"note", "Xin chào"}});
    const HttpHeaders headers{{"X-Trace", "t-1"}};

    const HttpResponse response = runTask(c.call(url("/doc/users/u1"), sent, headers));

    ASSERT_EQ(response.error, HttpError::None) << response.errorText.toStdString();
    EXPECT_TRUE(response.ok());
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.json()["method"].toString(), QLatin1String(c.method));
    EXPECT_EQ(response.header("content-type"), "application/json");
    ASSERT_EQ(requests.size(), 1);
    const LocalHttpRequest& arrived = requests.first();
    EXPECT_EQ(arrived.method, c.method);
    EXPECT_EQ(arrived.path, QStringLiteral("/doc/users/u1"));
    EXPECT_EQ(arrived.header("X-Trace"), "t-1");
    // GET and DELETE must arrive without a body even though a document is passed to them.
    if (c.sendsBody) {
        EXPECT_EQ(arrived.header("Content-Type"), "application/json");
        EXPECT_EQ(arrived.json(), sent);
    } else {
        EXPECT_TRUE(arrived.body.isEmpty());
    }
}

// One case per client entry point. The last lambda names each case after its method, for example
// .../RoundTrip/POST.
INSTANTIATE_TEST_SUITE_P(
    EachMethod, HttpClientJsonTest,
    ::testing::Values(
        JsonCall{"GET", [](QUrl u, QJsonDocument, HttpHeaders h) { return client().get(u, h); }, false},
        JsonCall{"POST", [](QUrl u, QJsonDocument d, HttpHeaders h) { return client().postJson(u, d, h); },
                 true},
        JsonCall{"PATCH", [](QUrl u, QJsonDocument d, HttpHeaders h) { return client().patchJson(u, d, h); },
                 true},
        JsonCall{"DELETE", [](QUrl u, QJsonDocument, HttpHeaders h) { return client().deleteResource(u, h); },
                 false}),
    [](const auto& row) { return std::string(row.param.method); });

// An error status is a completed answer: error stays None, status holds the code, ok() is false
// and the body still parses.
TEST_F(HttpClientTest, ErrorStatusesAreAnswersThatKeepTheirBody)
{
    for (int code : {400, 401, 403, 404, 409, 429, 500, 503}) {
        const HttpResponse response = runTask(client().get(url(QStringLiteral("/status?code=%1").arg(code))));
        EXPECT_EQ(response.error, HttpError::None) << code;
        EXPECT_EQ(response.status, code);
        EXPECT_FALSE(response.ok()) << code;
        EXPECT_EQ(response.json()["error"]["message"].toString(), QStringLiteral("EMAIL_EXISTS")) << code;
    }
}

// A peer that echoes what it received: text quoted from its body never shows a credential the
// request carried, whatever the header and however the peer wrote it back; other values stay.
TEST_F(HttpClientTest, BodyTextIsQuotedWithTheRequestsCredentialsMasked)
{
    struct Case {
        const char* header;
        QByteArray value;
        QByteArray secret;
    };
    // Each case gives the header, its full value and the part that must never be shown. The values
    // with '/' and '+' make the escaped and percent-encoded forms differ from the plain one.
    const Case cases[] = {
        {"Authorization", "Bearer eyJhbGciOi.J9/x+y=", "eyJhbGciOi.J9/x+y="},
        {"Authorization", "sk-plain-key-0042", "sk-plain-key-0042"},
        {"X-API-Key", "zarvo/key+77", "zarvo/key+77"},
        {"X-Goog-Api-Key", "AIzaDemoKey123", "AIzaDemoKey123"},
        {"X-Refresh-Token", "r3fr3sh-0001", "r3fr3sh-0001"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.header);
        // Accept is a non-credential control whose three echoed forms must survive unmasked.
        const HttpHeaders headers{{c.header, c.value}, {"Accept", "text/plain"}};
        const HttpResponse response = runTask(client().get(url(QStringLiteral("/echo-headers")), headers));
        ASSERT_EQ(response.status, 400);
        const QString whole = response.printableBody();
        // The masked raw body must equal printableBody, so both ways of quoting give the same
        // text.
        EXPECT_EQ(response.masked(QString::fromUtf8(response.body)), whole);
        const QString secret = QString::fromUtf8(c.secret);
        // Precondition: the raw body really holds the secret, otherwise its absence below would
        // prove nothing.
        EXPECT_TRUE(QString::fromUtf8(response.body).contains(secret)) << "the peer echoed it";
        // The three forms the echo route writes: plain, with '/' escaped as '\/', and
        // percent-encoded.
        for (const QString& form : {secret, QString(secret).replace(QLatin1Char('/'), QLatin1String("\\/")),
                                    QString::fromLatin1(QUrl::toPercentEncoding(secret))}) {
            EXPECT_FALSE(whole.contains(form)) << form.toStdString() << " in " << whole.toStdString();
        }
        // The whole value, including a "Bearer " prefix, is replaced by *** in each of the three
        // forms.
        EXPECT_TRUE(whole.contains(QStringLiteral(": *** | *** | ***"))) << whole.toStdString();
        EXPECT_TRUE(whole.contains(QStringLiteral("text/plain | text\\/plain | text%2Fplain")))
            << whole.toStdString();
    }
}

// --- multipart ---------------------------------------------------------------------------------

TEST_F(HttpClientTest, MultipartCarriesFieldsAndAFileWhoseNameCannotBreakTheHeader)
{
    // CR, LF, NUL and a quote at offset 10 are bytes that could end a header line or a quoted
    // string, yet the part must arrive byte-identical.
    QByteArray image = pattern(3000);
    image.replace(10, 4, QByteArray("\r\n\0\"", 4));
    // Non-ASCII text, quotes and a CRLF followed by a header-like line, all in one file name.
    const QString fileName = QStringLiteral("ảnh \"mẫu\"\r\nX-Injected: 1.jpg");
    const QList<MultipartField> fields{{"upload_preset", "velantis", {}, {}},
                                       {"file", image, fileName, "image/jpeg"}};

    const HttpResponse response =
        runTask(client().postMultipart(url("/upload"), fields, {{"Content-Type", "text/plain"}}));

    ASSERT_TRUE(response.ok()) << response.errorText.toStdString();
    ASSERT_EQ(requests.size(), 1);
    const LocalHttpRequest& arrived = requests.first();
    EXPECT_EQ(arrived.method, "POST");
    const auto form = sandbox::MultipartForm::parse(arrived.header("Content-Type"), arrived.body);
    ASSERT_TRUE(form.has_value()) << arrived.header("Content-Type").toStdString();
    const auto& parts = form->parts();
    ASSERT_EQ(parts.size(), 2);
    EXPECT_EQ(parts.at(0).name, "upload_preset");
    EXPECT_FALSE(parts.at(0).fileName.has_value());
    EXPECT_EQ(parts.at(0).data, "velantis");
    EXPECT_EQ(parts.at(1).name, "file");
    // Quotes become %22 and CR LF become %0D%0A, while spaces and non-ASCII letters stay as
    // written.
    EXPECT_EQ(parts.at(1).fileName, QStringLiteral("ảnh %22mẫu%22%0D%0AX-Injected: 1.jpg"));
    EXPECT_EQ(parts.at(1).header("Content-Type"), "image/jpeg");
    // No X-Injected header in the part shows that the CRLF in the name did not start a new header
    // line.
    EXPECT_TRUE(parts.at(1).header("X-Injected").isEmpty());
    EXPECT_EQ(parts.at(1).data, image);
}

// --- downloads ---------------------------------------------------------------------------------

TEST_F(HttpClientTest, DownloadStreamsIntoTheFileAndReportsProgress)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("video.mp4"));
    // 600 KiB, so the body is written to the file as it arrives rather than in one piece.
    const qint64 size = 600 * 1024;
    QList<QPair<qint64, qint64>> progress;

    // Arguments in order: url, target path, headers (none), deadline, and a progress callback.
    const HttpResponse response = runTask(client().download(
        url(QStringLiteral("/bytes?n=%1").arg(size)), target, {}, 30s, [&](qint64 received, qint64 total) {
            progress.append({received, total});
        }));

    ASSERT_TRUE(response.ok()) << response.errorText.toStdString();
    // A download goes to the file, so the response body stays empty.
    EXPECT_TRUE(response.body.isEmpty());
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), pattern(size));
    // Hidden files are listed too, so no temporary or partial file may remain beside the target.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("video.mp4")});
    ASSERT_FALSE(progress.isEmpty());
    // The last report is complete, with received equal to total. Received counts never go down
    // along the way.
    EXPECT_EQ(progress.last(), (QPair<qint64, qint64>{size, size}));
    for (qsizetype i = 1; i < progress.size(); ++i)
        EXPECT_LE(progress[i - 1].first, progress[i].first);
}

struct FailedDownload {
    const char* name;
    HttpError error;
    // Expected status; 0 when no answer arrived.
    int status;
    // Starts the download into `target`; `raw` is a server for answers LocalHttpServer cannot give.
    std::function<QCoro::Task<HttpResponse>(HttpClientTest&, QString target)> start;
};

void PrintTo(const FailedDownload& download, std::ostream* out)
{
    *out << download.name;
}

class HttpClientFailedDownloadTest : public HttpClientTest,
                                     public ::testing::WithParamInterface<FailedDownload> {};

TEST_P(HttpClientFailedDownloadTest, LeavesNoFileAndKeepsAnEarlierOne)
{
    // Each case runs twice: into an empty folder, and over an existing file holding "earlier". A
    // failed download must create nothing, and must neither replace nor delete what was there.
    for (bool earlierFile : {false, true}) {
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("result.jpg"));
        if (earlierFile) {
            QFile file(target);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("earlier");
        }

        // The fixture is passed in so the starter can build URLs on this test's server.
        const HttpResponse response = runTask(GetParam().start(*this, target));

        EXPECT_EQ(response.error, GetParam().error) << response.errorText.toStdString();
        EXPECT_EQ(response.status, GetParam().status);
        EXPECT_FALSE(response.ok());
        const QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
        if (earlierFile) {
            EXPECT_EQ(left, QStringList{QStringLiteral("result.jpg")});
            QFile file(target);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_EQ(file.readAll(), "earlier");
        } else {
            EXPECT_TRUE(left.isEmpty()) << left.join(' ').toStdString();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HttpClientFailedDownloadTest,
    ::testing::Values(FailedDownload{"ErrorStatus", HttpError::None, 404,
                                     [](HttpClientTest& test, QString target) {
                                         // A 404 is an answer, not an error (error None, status
                                         // 404), yet nothing may be written.
                                         return client().download(test.url("/status?code=404"), target);
                                     }},
                      FailedDownload{"ShortBody", HttpError::Network, 0,
                                     [](HttpClientTest&, QString target) -> QCoro::Task<HttpResponse> {
                                         // The server lives in the coroutine frame, so it stays up
                                         // across the co_await until the download ends. It
                                         // announces 1000 bytes, sends 10 and closes, which gives
                                         // a Network error with status 0.
                                         RawServer raw(
                                             "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n0123456789");
                                         co_return co_await client().download(raw.url(), target, {}, 10s);
                                     }},
                      FailedDownload{"Timeout", HttpError::Timeout, 0,
                                     [](HttpClientTest& test, QString target) {
                                         // The 200 ms deadline expires during the one-second /slow
                                         // sleep.
                                         return client().download(test.url("/slow"), target, {}, 200ms);
                                     }},
                      FailedDownload{"TooLarge", HttpError::TooLarge, 0,
                                     [](HttpClientTest& test, QString target) {
                                         // Built by hand because the cap is set through
                                         // HttpRequest; 5000 bytes against a cap of 1000.
                                         HttpRequest request;
                                         request.url = test.url("/bytes?n=5000");
                                         request.downloadPath = target;
                                         request.maxResponseBytes = 1000;
                                         return client().send(request);
                                     }}),
    [](const auto& row) { return std::string(row.param.name); });

// A missing parent folder is not created: the call fails with FileError and nothing appears at the
// target.
TEST_F(HttpClientTest, DownloadIntoAMissingFolderIsAFileError)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("missing/result.jpg"));
    const HttpResponse response = runTask(client().download(url("/bytes?n=100"), target));
    EXPECT_EQ(response.error, HttpError::FileError);
    EXPECT_FALSE(QFile::exists(target));
}

// --- what may be requested ---------------------------------------------------------------------

TEST_F(HttpClientTest, OtherSchemesAndRemoteHttpAreRefusedWithoutAnyNetworkActivity)
{
    // Any refused address that reached the network would show up in this listener's connection
    // count.
    RawServer listener("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n");
    const QString port = QString::number(listener.url().port());
    // Covered here: local-resource schemes, non-HTTP schemes aimed at the live port, plain http to
    // non-loopback hosts including a name that merely begins with loopback digits, and https
    // without a host.
    const QStringList refused{
        QStringLiteral("file:///etc/passwd"),
        QStringLiteral("data:text/plain;base64,c2VjcmV0"),
        QStringLiteral("qrc:/assets/logo.png"),
        QStringLiteral("ftp://127.0.0.1:%1/file").arg(port),
        QStringLiteral("ws://127.0.0.1:%1/").arg(port),
        QStringLiteral("gopher://127.0.0.1:%1/").arg(port),
        QStringLiteral("http://example.com/"),
        QStringLiteral("http://10.0.0.1:%1/").arg(port),
        QStringLiteral("http://127.0.0.1.nip.io:%1/").arg(port),
        QStringLiteral("https:///no-host"),
    };
    for (const QString& address : refused) {
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("out"));
        // Both calls are started without being awaited.
        auto get = client().get(QUrl(address));
        auto download = client().download(QUrl(address), target);
        // Refused before anything is sent: both calls are over already.
        ASSERT_TRUE(get.isReady()) << address.toStdString();
        ASSERT_TRUE(download.isReady()) << address.toStdString();
        const HttpResponse response = runTask(std::move(get));
        EXPECT_EQ(response.error, HttpError::SchemeRefused) << address.toStdString();
        EXPECT_EQ(response.status, 0);
        EXPECT_EQ(runTask(std::move(download)).error, HttpError::SchemeRefused);
        EXPECT_FALSE(QFile::exists(target));
    }
    // A short wait lets any connection attempt that did start reach the listener before the count
    // is read.
    QTest::qWait(20);
    EXPECT_EQ(listener.connections(), 0);
}

TEST_F(HttpClientTest, LoopbackHttpOnlyWhenTheSettingIsOn)
{
    struct Case {
        const char* address;
        bool allowedWhenOn;
    };
    const Case cases[] = {
        {"http://127.0.0.1:8080/", true},     {"http://127.4.5.6/", true}, {"http://[::1]:9/", true},
        {"http://localhost:9/", true},        {"http://LOCALHOST/", true}, {"https://example.com/", true},
        {"http://128.0.0.1/", false},         {"http://0.0.0.0/", false},  {"http://example.com/", false},
        {"http://localhost.example/", false}, {"http://[::2]/", false},
    };
    for (bool on : {false, true}) {
        client().setAllowLoopbackHttp(on);
        for (const Case& c : cases) {
            const bool https = QUrl(c.address).scheme() == QLatin1String("https");
            EXPECT_EQ(client().isAllowed(QUrl(c.address)), https || (on && c.allowedWhenOn))
                << c.address << on;
        }
    }

    // With the setting off, the fixture's own server becomes unreachable and no request arrives.
    client().setAllowLoopbackHttp(false);
    EXPECT_EQ(runTask(client().get(url("/x"))).error, HttpError::SchemeRefused);
    EXPECT_TRUE(requests.isEmpty());
    client().setAllowLoopbackHttp(true);
    EXPECT_TRUE(runTask(client().get(url("/x"))).ok());
}

// --- time-out and size cap ---------------------------------------------------------------------

TEST_F(HttpClientTest, SlowAnswerTimesOut)
{
    // Arguments: url, no extra headers, and a 200 ms deadline.
    const HttpResponse response = runTask(client().get(url("/slow"), {}, 200ms));
    EXPECT_EQ(response.error, HttpError::Timeout);
    EXPECT_EQ(response.status, 0);
    EXPECT_TRUE(response.body.isEmpty());
    // Status 0 and an empty body: the slow answer never arrived.
    EXPECT_TRUE(response.errorText.contains(QStringLiteral("timed out")));
}

TEST_F(HttpClientTest, TimeOutCoversTheWholeCallNotJustSilence)
{
    // Data keeps arriving every 20 ms, so only a deadline on the whole call ends it.
    RawServer trickle("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n", RawServer::Mode::Trickle);
    // 300 ms against roughly 100000 bytes arriving one per 20 ms, so the body can never complete
    // in time.
    const HttpResponse response = runTask(client().get(trickle.url(), {}, 300ms));
    EXPECT_EQ(response.error, HttpError::Timeout);
}

TEST_F(HttpClientTest, AnswerOverTheCapIsRefusedWithOrWithoutAnnouncedLength)
{
    // No Content-Length and a body ending with the close, so the cap can only be enforced by
    // counting received bytes.
    RawServer unannounced("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + pattern(5000));
    // The first source announces its length and the second does not; both bodies are 5000 bytes.
    const QUrl sources[] = {url("/bytes?n=5000"), unannounced.url()};
    for (const QUrl& source : sources) {
        HttpRequest request;
        request.url = source;
        request.maxResponseBytes = 1000;
        const HttpResponse response = runTask(client().send(request));
        EXPECT_EQ(response.error, HttpError::TooLarge) << source.toString().toStdString();
        EXPECT_TRUE(response.body.isEmpty());

        // A cap equal to the body size passes: 5000 of 5000 fits.
        request.maxResponseBytes = 5000;
        const HttpResponse fits = runTask(client().send(request));
        EXPECT_TRUE(fits.ok()) << fits.errorText.toStdString();
        EXPECT_EQ(fits.body, pattern(5000));
    }
}

// --- redirects ---------------------------------------------------------------------------------

QString redirectPath(int status, const QString& to)
{
    // The target is percent-encoded before being added, so a full URL with '/', ':' or '?' stays
    // inside one query value. The handler decodes it back with FullyDecoded.
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("status"), QString::number(status));
    query.addQueryItem(QStringLiteral("to"), QString::fromLatin1(QUrl::toPercentEncoding(to)));
    return QStringLiteral("/redirect?") + query.toString(QUrl::FullyEncoded);
}

// With Authorization present, even a same-origin redirect is refused. The 302 status is kept, and
// only the first hop reaches the server.
TEST_F(HttpClientTest, RedirectIsRefusedForARequestWithAuthorization)
{
    const HttpResponse response =
        runTask(client().get(url(redirectPath(302, "/target")), {{"Authorization", "Bearer t"}}));
    EXPECT_EQ(response.error, HttpError::RedirectRefused);
    EXPECT_EQ(response.status, 302);
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests.first().path, QStringLiteral("/redirect"));
}

TEST_F(HttpClientTest, RedirectIsFollowedWithTheRightMethodAndBody)
{
    struct Case {
        int status;
        QByteArray method;
        QByteArray expectedMethod;
        bool keepsBody;
    };
    // 301, 302 and 303 turn POST into GET and drop the body. 307 and 308 keep both method and
    // body. A 302 on PATCH keeps PATCH and its body, so the rewrite applies only to POST.
    const Case cases[] = {
        {301, "GET", "GET", false},  {302, "POST", "GET", false},   {303, "POST", "GET", false},
        {307, "POST", "POST", true}, {308, "PATCH", "PATCH", true}, {302, "PATCH", "PATCH", true},
    };
    for (const Case& c : cases) {
        // Cleared per case, so exactly the original request and the followed one are counted.
        requests.clear();
        HttpRequest request;
        request.method = c.method;
        request.url = url(redirectPath(c.status, "/target"));
        request.headers = {{"X-Goog-Api-Key", "same-origin-key"}};
        if (c.method != "GET")
            request.body = R"({"a":1})";

        const HttpResponse response = runTask(client().send(request));

        ASSERT_TRUE(response.ok()) << c.status << response.errorText.toStdString();
        EXPECT_EQ(response.json()["path"].toString(), QStringLiteral("/target"));
        ASSERT_EQ(requests.size(), 2);
        const LocalHttpRequest& followed = requests.last();
        EXPECT_EQ(followed.method, c.expectedMethod) << c.status;
        EXPECT_EQ(followed.body, c.keepsBody ? request.body : QByteArray()) << c.status;
        // A same-origin hop keeps the API key.
        EXPECT_EQ(followed.header("X-Goog-Api-Key"), "same-origin-key");
    }
}

TEST_F(HttpClientTest, RedirectToAnotherOriginCarriesNoKeys)
{
    // A second server on another port, and so at another origin.
    LocalHttpServer other;
    QList<LocalHttpRequest> seen;
    other.setHandler([&](LocalHttpRequest request) -> QCoro::Task<LocalHttpResponse> {
        seen.append(request);
        co_return LocalHttpResponse::text(200, "elsewhere");
    });
    ASSERT_TRUE(other.listen());

    // The key and the cookie must be dropped on a cross-origin hop, while Accept travels on.
    const HttpHeaders headers{{"X-Goog-Api-Key", "k-1"}, {"Cookie", "c=1"}, {"Accept", "image/*"}};
    const HttpResponse response =
        runTask(client().get(url(redirectPath(302, other.origin() + "/cdn")), headers));

    ASSERT_TRUE(response.ok()) << response.errorText.toStdString();
    EXPECT_EQ(response.body, "elsewhere");
    ASSERT_EQ(seen.size(), 1);
    EXPECT_TRUE(seen.first().header("X-Goog-Api-Key").isEmpty());
    EXPECT_TRUE(seen.first().header("Cookie").isEmpty());
    EXPECT_EQ(seen.first().header("Accept"), "image/*");
}

TEST_F(HttpClientTest, RedirectsToRefusedAddressesOrWithoutEndAreRefused)
{
    // A local scheme, http to a remote host, and a non-HTTP scheme on loopback: each is refused
    // even as a redirect target, with the 302 kept.
    const QString targets[] = {QStringLiteral("file:///etc/passwd"), QStringLiteral("http://example.com/x"),
                               QStringLiteral("ftp://127.0.0.1/x")};
    for (const QString& target : targets) {
        const HttpResponse response = runTask(client().get(url(redirectPath(302, target))));
        EXPECT_EQ(response.error, HttpError::RedirectRefused) << target.toStdString();
        EXPECT_EQ(response.status, 302);
    }

    requests.clear();
    const HttpResponse endless = runTask(client().get(url("/loop")));
    EXPECT_EQ(endless.error, HttpError::RedirectRefused);
    // The original request plus kMaxRedirects followed hops reach the server before the client
    // gives up.
    EXPECT_EQ(requests.size(), HttpClient::kMaxRedirects + 1);
}

TEST_F(HttpClientTest, ACallerCanKeepRedirectsOnItsOwnTerms)
{
    LocalHttpServer other;
    int seenElsewhere = 0;
    other.setHandler([&seenElsewhere](LocalHttpRequest) -> QCoro::Task<LocalHttpResponse> {
        ++seenElsewhere;
        co_return LocalHttpResponse::text(200, "elsewhere");
    });
    ASSERT_TRUE(other.listen());
    const auto sameHostOnly = [this](const QString& to) {
        HttpRequest request;
        request.url = url(redirectPath(302, to));
        request.redirectAllowed = [this](const QUrl& target) { return target.port() == url("/").port(); };
        return runTask(client().send(request));
    };

    const HttpResponse refused = sameHostOnly(other.origin() + "/x");
    EXPECT_EQ(refused.error, HttpError::RedirectRefused);
    EXPECT_EQ(refused.status, 302);
    EXPECT_EQ(seenElsewhere, 0);
    const HttpResponse followed = sameHostOnly(server.origin() + "/here");
    ASSERT_TRUE(followed.ok()) << followed.errorText.toStdString();
    EXPECT_EQ(followed.json().object().value("path").toString(), QStringLiteral("/here"));
}

// --- nothing secret in error texts or diagnostics ----------------------------------------------

TEST_F(HttpClientTest, SecretsNeverReachErrorTextsOrDiagnostics)
{
    // Four distinct markers: a bearer token, an API key header, a query parameter and a URL
    // password.
    const QByteArray bearer = "tok-SECRET-1";
    const QByteArray apiKey = "apikey-SECRET-2";
    const QString queryKey = QStringLiteral("query-SECRET-3");
    const QString password = QStringLiteral("pass-SECRET-4");
    const HttpHeaders headers{{"Authorization", "Bearer " + bearer}, {"X-Goog-Api-Key", apiKey}};
    const HttpHeaders keyOnly{{"X-Goog-Api-Key", apiKey}};
    // Adds user info and a key query item to any URL while keeping its existing query, so
    // /status?code=500 keeps its code.
    auto withSecrets = [&](QUrl address) {
        address.setUserName(QStringLiteral("user"));
        address.setPassword(password);
        QUrlQuery query(address);
        query.addQueryItem(QStringLiteral("key"), queryKey);
        address.setQuery(query);
        return address;
    };
    RawServer unannounced("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + pattern(5000));
    // Nothing listens there, so the connection is refused and the call ends with a Network error.
    const QUrl refusedPort(QStringLiteral("http://127.0.0.1:%1/").arg(closedPort()));

    QStringList errorTexts;
    {
        // Log lines are captured only while this object lives, so the checks stay inside the
        // block.
        test::LogCapture log;
        // Keeps the error text of every outcome, successes included.
        auto run = [&](QCoro::Task<HttpResponse> task) {
            const HttpResponse response = runTask(std::move(task));
            errorTexts.append(response.errorText);
            return response;
        };
        EXPECT_TRUE(run(client().get(withSecrets(url("/ok")), headers)).ok());
        EXPECT_EQ(run(client().get(withSecrets(url("/status?code=500")), headers)).status, 500);
        EXPECT_EQ(run(client().get(withSecrets(url("/slow")), headers, 200ms)).error, HttpError::Timeout);
        EXPECT_EQ(run(client().get(withSecrets(refusedPort), headers)).error, HttpError::Network);
        EXPECT_EQ(run(client().get(withSecrets(url(redirectPath(302, "/x"))), headers)).error,
                  HttpError::RedirectRefused);
        // Only the key header is sent here, so refusing a redirect for a bad scheme, not for
        // Authorization, is also covered.
        EXPECT_EQ(run(client().get(withSecrets(url(redirectPath(302, "file:///x"))), keyOnly)).error,
                  HttpError::RedirectRefused);
        HttpRequest big;
        big.url = withSecrets(unannounced.url());
        big.headers = headers;
        // A 10-byte cap against the 5000-byte unannounced body.
        big.maxResponseBytes = 10;
        EXPECT_EQ(run(client().send(big)).error, HttpError::TooLarge);
        EXPECT_EQ(run(client().get(withSecrets(QUrl(QStringLiteral("ftp://127.0.0.1/f"))), headers)).error,
                  HttpError::SchemeRefused);
        EXPECT_EQ(run(client().download(withSecrets(url("/bytes?n=10")), QStringLiteral("/nonexistent/dir/f"),
                                        headers))
                      .error,
                  HttpError::FileError);

        const QStringList lines = log.lines();
        // Guards against a vacuous pass: the client must have logged something recognisable,
        // otherwise an empty log would satisfy every check below.
        EXPECT_FALSE(log.lineContaining(QStringLiteral("velantis.net")).isEmpty()) << "nothing was logged";
        // Each secret must be absent from every captured log line and every collected error text.
        for (const QString& secret :
             {QString::fromLatin1(bearer), QString::fromLatin1(apiKey), queryKey, password}) {
            EXPECT_TRUE(log.lineContaining(secret).isEmpty()) << log.lineContaining(secret).toStdString();
            for (const QString& text : errorTexts)
                EXPECT_FALSE(text.contains(secret)) << text.toStdString();
        }
    }
}

TEST(HttpClientRedact, DropsUserInfoQueryAndFragment)
{
    // Scheme, host, port and an already-encoded path are kept; user info, query and fragment are
    // dropped. For data: and file: addresses, only the scheme and its colon remain.
    const std::pair<const char*, const char*> cases[] = {
        {"https://u:p@api.example.com:8443/v1/accounts:signUp?key=abc#frag",
         "https://api.example.com:8443/v1/accounts:signUp"},
        {"https://host/path%20with%20space?x=1", "https://host/path%20with%20space"},
        {"data:text/plain,secret", "data:"},
        {"file:///home/user/.env", "file:"},
    };
    for (const auto& [address, redacted] : cases)
        EXPECT_EQ(HttpClient::redact(QUrl(address)), QString::fromLatin1(redacted)) << address;
}

} // namespace
} // namespace velantis
