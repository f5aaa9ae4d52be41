// Snapshot streams: the polling schedule on a virtual clock, change detection, error reporting and
// the end of polling, against a scripted peer.
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

#include "platform/document_client.h"
#include "platform/http_client.h"
#include "support/scripted_http_server.h"
#include "support/virtual_clock.h"
#include "support/wait_bound.h"

namespace velantis {
namespace {

using namespace std::chrono_literals;

// Appended to the scripted server's origin in SetUp, so the client's reads land on the local
// server under this root.
const QString kRoot = QStringLiteral("/v1/projects/demo-velantis/databases/(default)/documents");

// The peer's copy of one document: status 200 with a version, 404, or an error status.
struct PeerDocument {
    // Selects the branch in answer(): 200 gives the document, 404 gives NOT_FOUND, 500 and above
    // give the UNAVAILABLE body, and any other status gives the PERMISSION_DENIED body.
    int status = 200;
    // The tests change version together with credits whenever they want the stream to see a new
    // state.
    QByteArray version = "2026-01-01T00:00:00.000001Z";
    QByteArray credits = "10";

    LocalHttpResponse answer() const
    {
        if (status == 404)
            return LocalHttpResponse::text(404,
                                           R"({"error":{"code":404,"message":"no","status":"NOT_FOUND"}})");
        // Every status from 500 up shares this one body, whose status and message form the text
        // that the error test expects.
        if (status >= 500)
            return LocalHttpResponse::text(
                status, R"({"error":{"code":503,"message":"busy","status":"UNAVAILABLE"}})");
        if (status != 200)
            return LocalHttpResponse::text(
                status, R"({"error":{"code":403,"message":"denied","status":"PERMISSION_DENIED"}})");
        // The document body is assembled from the current credits and version, so each read
        // reflects the peer as it is at that moment.
        return LocalHttpResponse::text(200, R"({"name":"n","fields":{"credits":{"integerValue":")" + credits +
                                                R"("}},"updateTime":")" + version + R"("})");
    }
};

class DocumentSubscriptionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        HttpClient::instance().setAllowLoopbackHttp(true);
        DocumentClient& client = DocumentClient::instance();
        client.setBaseUrlForTest(server.origin() + kRoot);
        // The provider returns "tok" even when asked to replace a refused token, so a 401 is read
        // again once with the same token before the stream gives up.
        client.setTokenProvider([](std::optional<QString>) -> QCoro::Task<std::optional<QString>> {
            co_return QStringLiteral("tok");
        });
        // The peer is read when each request arrives, so a change to `peer` shows on the next
        // poll.
        server.setReply([this](const LocalHttpRequest&) { return peer.answer(); });
    }
    void TearDown() override { DocumentClient::instance().resetForTest(); }

    // Connections use the subscription as receiver, so deleting a subscription cuts its links to
    // the fixture lists.
    DocumentSubscription* watch(QObject* context)
    {
        watched.append(nullptr);
        DocumentSubscription* subscription = DocumentClient::instance().watchDocument("users/u1", context);
        QObject::connect(subscription, &DocumentSubscription::snapshot, subscription,
                         [this](const DocumentSnapshot& snapshot) { snapshots.append(snapshot); });
        QObject::connect(subscription, &DocumentSubscription::error, subscription,
                         [this](const QString& message) { errors.append(message); });
        // `watched` keeps QPointers, so a deleted subscription turns null there and pollUntil
        // passes over it.
        watched.last() = subscription;
        return subscription;
    }

    // Waits until the peer has had `requests` reads and every live subscription has handled its answer.
    void pollUntil(qsizetype requests)
    {
        // Settled once the server has seen at least `requests` reads and no live subscription is
        // still handling one.
        const auto settled = [&] {
            if (server.requests().size() < requests)
                return false;
            for (const QPointer<DocumentSubscription>& subscription : watched) {
                if (subscription && subscription->isReading())
                    return false;
            }
            return true;
        };
        // The ASSERT returns from this helper only. On a time-out the failure is recorded, but the
        // calling test goes on.
        ASSERT_TRUE(QTest::qWaitFor(settled, test::kWaitMs));
    }

    test::VirtualClock clock;
    test::ScopedClock scopedClock{clock};
    test::ScriptedHttpServer server;
    PeerDocument peer;
    QList<QPointer<DocumentSubscription>> watched;
    QList<DocumentSnapshot> snapshots;
    QStringList errors;
};

TEST_F(DocumentSubscriptionTest, CurrentStateFirstThenOneSnapshotPerChange)
{
    QObject context;
    watch(&context);
    // The first read happens without any clock step: a new stream reads the current state at once.
    pollUntil(1);
    ASSERT_EQ(snapshots.size(), 1);
    EXPECT_TRUE(snapshots[0].exists);
    EXPECT_EQ(snapshots[0].fields.value("credits"), QVariant(qlonglong(10)));
    EXPECT_EQ(server.requests()[0].header("Authorization"), "Bearer tok");

    // Each 3 s step brings exactly one more read in these tests, which is what the pollUntil
    // counts check.
    clock.advance(3s);
    pollUntil(2);
    EXPECT_EQ(snapshots.size(), 1) << "an unchanged document is not reported again";

    peer.credits = "25";
    peer.version = "2026-01-01T00:00:05Z";
    clock.advance(3s);
    pollUntil(3);
    ASSERT_EQ(snapshots.size(), 2);
    EXPECT_EQ(snapshots[1].fields.value("credits"), QVariant(qlonglong(25)));

    // A missing document yields a snapshot with `exists` false and no fields, not an error.
    peer.status = 404;
    clock.advance(3s);
    pollUntil(4);
    ASSERT_EQ(snapshots.size(), 3);
    EXPECT_FALSE(snapshots[2].exists);
    EXPECT_TRUE(snapshots[2].fields.isEmpty());
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(DocumentSubscriptionTest, PollsAtTheClampedInterval)
{
    DocumentClient::instance().setPollInterval(100ms);
    // Intervals are clamped to 2000–5000 ms: 100 ms becomes 2000 ms, and 60 s becomes 5000 ms.
    EXPECT_EQ(DocumentClient::instance().pollInterval(), 2000ms);
    QObject context;
    watch(&context);
    pollUntil(1);
    clock.advance(1999ms);
    // Real time lets a read fired too early reach the server before the count is taken.
    QTest::qWait(50);
    EXPECT_EQ(server.requests().size(), 1);
    // The final millisecond completes the 2000 ms interval and fires the second read.
    clock.advance(1ms);
    pollUntil(2);
    EXPECT_EQ(server.requests().size(), 2);

    DocumentClient::instance().setPollInterval(60s);
    EXPECT_EQ(DocumentClient::instance().pollInterval(), 5000ms);
}

TEST_F(DocumentSubscriptionTest, StreamsMadeApartPollTogetherOnOneTimer)
{
    QObject context;
    watch(&context);
    pollUntil(1);
    clock.advance(1s);
    // The second stream reads at once on creation (the second request) and then joins the first
    // stream's timer instead of starting its own.
    watch(&context);
    pollUntil(2);
    EXPECT_EQ(clock.activeTimerCount(), 1);

    // The first stream's tick falls at 3 s. 1 s plus 1999 ms leaves it 1 ms short, so the second
    // stream, made at 1 s, has not polled on its own either.
    clock.advance(1999ms);
    QTest::qWait(50);
    EXPECT_EQ(server.requests().size(), 2) << "nothing polls before the shared tick";
    clock.advance(1ms);
    pollUntil(4);
    EXPECT_EQ(server.requests().size(), 4) << "both streams poll at the first stream's tick";
}

TEST_F(DocumentSubscriptionTest, ErrorsAreReportedOncePerRunAndPollingGoesOn)
{
    peer.status = 503;
    QObject context;
    watch(&context);
    pollUntil(1);
    clock.advance(3s);
    pollUntil(2);
    clock.advance(3s);
    // Three failed reads in a row produce a single error.
    pollUntil(3);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors[0], "UNAVAILABLE: busy");
    EXPECT_TRUE(snapshots.isEmpty());

    // A good read ends the run of failures, so the next failure counts as a new run.
    peer.status = 200;
    clock.advance(3s);
    pollUntil(4);
    EXPECT_EQ(snapshots.size(), 1);

    peer.status = 503;
    clock.advance(3s);
    pollUntil(5);
    EXPECT_EQ(errors.size(), 2) << "a new run of failures is reported again";
    // Failed reads send no snapshot, so subscribers keep the last good state.
    EXPECT_EQ(snapshots.size(), 1) << "the last good state stays";
}

TEST_F(DocumentSubscriptionTest, PollingStopsWithTheSubscriptionOrItsContext)
{
    auto context = std::make_unique<QObject>();
    QPointer<DocumentSubscription> owned = watch(context.get());
    QPointer<DocumentSubscription> dropped = watch(context.get());
    pollUntil(2);
    // Deleting one subscription stops only its polling. The other, owned by the same context,
    // still reads.
    delete dropped.data();
    clock.advance(3s);
    pollUntil(3);
    QTest::qWait(50);
    EXPECT_EQ(server.requests().size(), 3) << "only the live subscription polls";

    // Destroying the context destroys the subscription made with it, which stops the last timer.
    context.reset();
    EXPECT_TRUE(owned.isNull());
    EXPECT_EQ(clock.activeTimerCount(), 0);
    clock.advance(30s);
    QTest::qWait(50);
    EXPECT_EQ(server.requests().size(), 3);
}

TEST_F(DocumentSubscriptionTest, ADeletedSubscriptionIgnoresTheAnswerInFlight)
{
    // The server holds its answers until release(), so the read is still in flight when the
    // subscription is deleted.
    server.hold();
    QObject context;
    DocumentSubscription* subscription = watch(&context);
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.requests().size() == 1; }, test::kWaitMs));
    delete subscription;
    server.release();
    QTest::qWait(50);
    EXPECT_TRUE(snapshots.isEmpty());
}

// A refusal of the reader ends the stream, as the hosted SDK's listeners end: the credit service's
// listeners of a signed-out user must not poll the previous user's documents for ever.
struct Refusal {
    const char* name;
    int status;
    QByteArray body;
    const char* reported;
};

// Prints only the row name when Google Test reports a parameter.
void PrintTo(const Refusal& c, std::ostream* out)
{
    *out << c.name;
}

class DocumentSubscriptionRefusal : public DocumentSubscriptionTest,
                                    public ::testing::WithParamInterface<Refusal> {};

TEST_P(DocumentSubscriptionRefusal, EndsPollingAfterOneReportUntilWatchedAfresh)
{
    const Refusal& c = GetParam();
    bool refusing = true;
    // Reads are refused while `refusing` is set, and otherwise answered from the peer.
    server.route("GET", "/", [&](const LocalHttpRequest&) {
        return refusing ? LocalHttpResponse::text(c.status, c.body) : peer.answer();
    });
    // A token refused (401) is replaced once and read with again before the stream ends.
    const qsizetype reads = c.status == 401 ? 2 : 1;
    QObject context;
    QPointer<DocumentSubscription> refused = watch(&context);
    pollUntil(reads);

    // A JSON body is reported as "STATUS: message". A body without that form is reported as "HTTP"
    // followed by the status code.
    EXPECT_EQ(errors, QStringList{c.reported});
    EXPECT_TRUE(snapshots.isEmpty());
    EXPECT_TRUE(refused->hasEnded());
    EXPECT_EQ(clock.activeTimerCount(), 0);
    // Thirty seconds is several poll intervals; an ended stream must send nothing in that time.
    clock.advance(30s);
    QTest::qWait(50);
    EXPECT_EQ(server.requests().size(), reads) << "no request after the refusal";
    EXPECT_EQ(errors.size(), 1);
    EXPECT_FALSE(refused.isNull()) << "the subscription stays until it is cancelled";

    // The next sign-in's subscription reads again.
    refusing = false;
    // A new subscription on the same context reads at once, making request reads + 1.
    watch(&context);
    pollUntil(reads + 1);
    ASSERT_EQ(snapshots.size(), 1);
    EXPECT_EQ(snapshots[0].fields.value("credits"), QVariant(qlonglong(10)));
    clock.advance(3s);
    pollUntil(reads + 2);
    // The ended subscription still exists, yet one more step adds only the new stream's read.
    EXPECT_EQ(server.requests().size(), reads + 2) << "only the new subscription polls";
}

INSTANTIATE_TEST_SUITE_P(
    Table, DocumentSubscriptionRefusal,
    ::testing::Values(Refusal{"PermissionDenied", 403,
                              R"({"error":{"code":403,"message":"Missing or insufficient permissions.",)"
                              R"("status":"PERMISSION_DENIED"}})",
                              "PERMISSION_DENIED: Missing or insufficient permissions."},
                      Refusal{"Unauthenticated", 401,
                              R"({"error":{"code":401,"message":"no token","status":"UNAUTHENTICATED"}})",
                              "UNAUTHENTICATED: no token"},
                      Refusal{"BareForbidden", 403, "Forbidden", "HTTP 403"},
                      Refusal{"BareUnauthorized", 401, "", "HTTP 401"}),
    [](const ::testing::TestParamInfo<Refusal>& row) { return std::string(row.param.name); });

// Transient failures are not a refusal: the stream reports them once and keeps polling.
struct TransientFailure {
    const char* name;
    int status;
    QByteArray body;
};

void PrintTo(const TransientFailure& c, std::ostream* out)
{
    *out << c.name;
}

class DocumentSubscriptionTransient : public DocumentSubscriptionTest,
                                      public ::testing::WithParamInterface<TransientFailure> {};

TEST_P(DocumentSubscriptionTransient, KeepsPollingAndRecovers)
{
    const TransientFailure& c = GetParam();
    // The first two reads get the failure, and every later read gets the peer's document.
    int failures = 2;
    server.route("GET", "/", [&](const LocalHttpRequest&) {
        return failures-- > 0 ? LocalHttpResponse::text(c.status, c.body) : peer.answer();
    });
    QObject context;
    DocumentSubscription* subscription = watch(&context);
    pollUntil(1);
    clock.advance(3s);
    pollUntil(2);
    // Two failed reads form one run, so a single error is reported.
    EXPECT_EQ(errors.size(), 1);
    EXPECT_FALSE(subscription->hasEnded());
    EXPECT_EQ(clock.activeTimerCount(), 1);

    clock.advance(3s);
    // The third read succeeds, and recovery adds no error.
    pollUntil(3);
    ASSERT_EQ(snapshots.size(), 1);
    EXPECT_EQ(errors.size(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Table, DocumentSubscriptionTransient,
    ::testing::Values(
        TransientFailure{"Internal", 500, R"({"error":{"code":500,"message":"x","status":"INTERNAL"}})"},
        TransientFailure{"Unavailable", 503, "Service Unavailable"},
        TransientFailure{"TooManyRequests", 429,
                         R"({"error":{"code":429,"message":"quota","status":"RESOURCE_EXHAUSTED"}})"},
        TransientFailure{"MalformedAnswer", 200, "{\"name\":"}),
    [](const ::testing::TestParamInfo<TransientFailure>& row) { return std::string(row.param.name); });

TEST_F(DocumentSubscriptionTest, ANetworkErrorKeepsPolling)
{
    QObject context;
    DocumentSubscription* subscription = watch(&context);
    pollUntil(1);
    ASSERT_EQ(snapshots.size(), 1);

    // The database becomes unreachable: nothing listens at its address any more.
    QString unreachable;
    {
        // The origin outlives the server destroyed at the block's end, so reads sent there fail to
        // connect.
        test::ScriptedHttpServer gone;
        unreachable = gone.origin();
    }
    DocumentClient::instance().setBaseUrlForTest(unreachable + kRoot);
    clock.advance(3s);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !errors.isEmpty() && !subscription->isReading(); }, test::kWaitMs));
    // A connection failure is reported like a transient failure; it does not end the stream.
    EXPECT_FALSE(subscription->hasEnded());

    DocumentClient::instance().setBaseUrlForTest(server.origin() + kRoot);
    peer.credits = "11";
    peer.version = "2026-01-01T00:00:09Z";
    clock.advance(3s);
    // The failed read never reached this server, so its second request is the read made after
    // recovery.
    pollUntil(2);
    ASSERT_EQ(snapshots.size(), 2);
    EXPECT_EQ(snapshots[1].fields.value("credits"), QVariant(qlonglong(11)));
    // The failed read was the only error; the recovery read reports none.
    EXPECT_EQ(errors.size(), 1);
}

} // namespace
} // namespace velantis
