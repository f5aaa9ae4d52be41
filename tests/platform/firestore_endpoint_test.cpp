/*
 * Checks how document paths are classified and how the endpoint turns them into URLs and resource
 * names. It covers segment validity, percent-encoding of segments and query items, method URLs at
 * the root and under a document, quoting of field paths, and the choice between a loopback
 * emulator and the hosted service from an environment variable. No server is started: each test
 * builds values and compares them with a table of expected strings.
 */
#include <QUrl>

#include <gtest/gtest.h>

#include "platform/document_path.h"
#include "platform/firestore_endpoint.h"
#include "support/scoped_env.h"
#include "velantis/build_settings.h"

namespace velantis {
namespace {

// Only used to build URLs; nothing listens at this origin.
const QString kBase =
    QStringLiteral("http://127.0.0.1:5000/v1/projects/demo-velantis/databases/(default)/documents");

using test::ScopedEnv;

// An odd number of segments is a collection and an even number a document: users has one, users/u1
// two, users/u1/transactions three. An empty segment, "." or "..", or a slash inside a segment
// makes a path neither.
TEST(DocumentPath, KindAndValidity)
{
    struct Case {
        DocumentPath path;
        bool document;
        bool collection;
    };
    const Case cases[] = {
        {"users/u1", true, false},
        {"config/app_version", true, false},
        {"users", false, true},
        {"users/u1/transactions", false, true},
        {"users/u1/used_vouchers/v1", true, false},
        {"", false, false},
        {"users/", false, false},
        {"users//transactions", false, false},
        {"users/../config", false, false},
        {"users/./x", false, false},
        {DocumentPath::fromSegments({"users", "a/b"}), false, false},
        {DocumentPath("users").child(".."), false, false},
        {DocumentPath("users").child("a?b#c d%"), true, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.path.isDocument(), c.document) << c.path.toString().toStdString();
        EXPECT_EQ(c.path.isCollection(), c.collection) << c.path.toString().toStdString();
    }
}

TEST(FirestoreEndpoint, SegmentsWithUrlCharactersStayOneSegment)
{
    const FirestoreEndpoint endpoint = FirestoreEndpoint::fromBaseUrl(kBase);
    const DocumentPath path = DocumentPath("users").child(QStringLiteral("a?b#c d%20é&x=1"));
    const QUrl url = endpoint.documentUrl(path);
    ASSERT_TRUE(url.isValid());
    EXPECT_FALSE(url.hasQuery());
    EXPECT_FALSE(url.hasFragment());
    // Each reserved character is percent-encoded within the segment. The literal "%20" becomes
    // "%2520" because its percent sign is encoded as %25, and é is encoded as its UTF-8 bytes.
    EXPECT_EQ(url.toEncoded(), kBase.toLatin1() + "/users/a%3Fb%23c%20d%2520%C3%A9%26x%3D1");
    // The resource name keeps the segment's raw text, with no encoding.
    EXPECT_EQ(endpoint.resourceName(path),
              QStringLiteral("projects/demo-velantis/databases/(default)/documents/users/a?b#c d%20é&x=1"));
}

TEST(FirestoreEndpoint, QueryItemsAreEncoded)
{
    // A trailing slash on the base URL gives the same URLs as kBase.
    const FirestoreEndpoint endpoint = FirestoreEndpoint::fromBaseUrl(kBase + QLatin1Char('/'));
    // Each masked field becomes one repeated updateMask.fieldPaths item. due-date is quoted with
    // backticks, which appear encoded as %60.
    FirestoreEndpoint::QueryItems query = FirestoreEndpoint::updateMask({{"credits", 1}, {"due-date", 2}});
    // The plus, slash and equals signs in the transaction value are encoded, so they reach the
    // server as data.
    query.append(qMakePair(QStringLiteral("transaction"), QStringLiteral("ab+/c==")));
    EXPECT_EQ(endpoint.documentUrl("users/u1", query).toEncoded(),
              kBase.toLatin1() + "/users/u1?updateMask.fieldPaths=credits"
                                 "&updateMask.fieldPaths=%60due-date%60&transaction=ab%2B%2Fc%3D%3D");
    // No mask would replace the whole document; an empty one is refused by the database instead.
    EXPECT_EQ(endpoint.documentUrl("users/u1", FirestoreEndpoint::updateMask({})).toEncoded(),
              kBase.toLatin1() + "/users/u1?updateMask.fieldPaths=");
}

TEST(FirestoreEndpoint, MethodUrlsAtTheRootAndUnderADocument)
{
    const FirestoreEndpoint endpoint = FirestoreEndpoint::fromBaseUrl(kBase);
    // No segments means the root, so the method follows the base URL directly.
    EXPECT_EQ(endpoint.methodUrl(DocumentPath::fromSegments({}), "runQuery").toString(), kBase + ":runQuery");
    // The parent of a top-level collection is also the root.
    EXPECT_EQ(endpoint.methodUrl(DocumentPath("notifications").parent(), "runQuery").toString(),
              kBase + ":runQuery");
    // The parent of users/u 1/transactions is the document users/u 1, and the method is appended
    // to that document's encoded path.
    EXPECT_EQ(endpoint.methodUrl(DocumentPath("users/u 1/transactions").parent(), "runQuery").toEncoded(),
              kBase.toLatin1() + "/users/u%201:runQuery");
}

// The plain names here start with a letter or an underscore and go on with letters and digits.
// Anything else is wrapped in backticks, with each backtick or backslash escaped by a backslash;
// 9lives is quoted because it starts with a digit.
TEST(FirestoreEndpoint, FieldPathsQuoteAnythingButPlainNames)
{
    const std::pair<const char*, const char*> cases[] = {
        {"credits", "credits"},
        {"_x9", "_x9"},
        {"notifLastRead", "notifLastRead"},
        {"due-date", "`due-date`"},
        {"a.b", "`a.b`"},
        {"9lives", "`9lives`"},
        {"back`tick", "`back\\`tick`"},
        {"back\\slash", "`back\\\\slash`"},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(FirestoreEndpoint::fieldPath(name), QString::fromUtf8(expected)) << name;
}

// Only a loopback host with a port is accepted, and it becomes an http origin. Other hosts, a
// missing port, a scheme, a path, user info, a port above 65535, or a loopback name used as a
// prefix all give an empty origin.
TEST(FirestoreEndpoint, EmulatorHostMustBeLoopbackHostAndPort)
{
    const std::pair<const char*, const char*> cases[] = {
        {"127.0.0.1:8080", "http://127.0.0.1:8080"},
        {"localhost:9", "http://localhost:9"},
        {"[::1]:8080", "http://[::1]:8080"},
        {"127.0.0.2:8080", "http://127.0.0.2:8080"},
        {"10.0.0.1:8080", ""},
        {"example.org:8080", ""},
        {"127.0.0.1", ""},
        {"http://127.0.0.1:8080", ""},
        {"127.0.0.1:8080/x", ""},
        {"user@127.0.0.1:8080", ""},
        {"127.0.0.1:99999", ""},
        {"localhost.example.org:80", ""},
    };
    for (const auto& [host, origin] : cases)
        EXPECT_EQ(FirestoreEndpoint::emulatorOrigin(host), QString::fromUtf8(origin)) << host;
}

TEST(FirestoreEndpoint, EnvironmentChoosesEmulatorOrHostedService)
{
    const QString project = QString::fromUtf8(build::kFirebaseProjectId);
    {
        // A loopback emulator host yields a plain-HTTP base with the build's project id.
        ScopedEnv env("FIRESTORE_EMULATOR_HOST", "127.0.0.1:8181");
        const FirestoreEndpoint endpoint = FirestoreEndpoint::fromEnvironment();
        EXPECT_EQ(endpoint.baseUrl(),
                  "http://127.0.0.1:8181/v1/projects/" + project + "/databases/(default)/documents");
        EXPECT_TRUE(endpoint.isPlainHttp());
    }
    const QString hosted =
        "https://firestore.googleapis.com/v1/projects/" + project + "/databases/(default)/documents";
    {
        // A non-loopback emulator host is refused outright, and every URL built from the endpoint
        // is empty.
        ScopedEnv env("FIRESTORE_EMULATOR_HOST", "db.example.org:8181");
        const FirestoreEndpoint endpoint = FirestoreEndpoint::fromEnvironment();
        EXPECT_TRUE(endpoint.isRefused());
        EXPECT_TRUE(endpoint.documentUrl("users/u1").isEmpty());
        EXPECT_TRUE(endpoint.methodUrl("users/u1", "runQuery").isEmpty());
    }
    {
        // An empty variable selects the hosted service over HTTPS.
        ScopedEnv env("FIRESTORE_EMULATOR_HOST", "");
        EXPECT_EQ(FirestoreEndpoint::fromEnvironment().baseUrl(), hosted);
        EXPECT_FALSE(FirestoreEndpoint::fromEnvironment().isPlainHttp());
    }
}

} // namespace
} // namespace velantis
