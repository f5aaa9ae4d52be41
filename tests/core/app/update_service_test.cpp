// The update check: the version comparison, and what the operator's config/app_version gives
// against the sandbox.
#include <gtest/gtest.h>

#include "core/app/update_service.h"
#include "support/debug_console.h"
#include "support/run_task.h"
#include "support/sandbox_fixture.h"
#include "velantis/build_settings.h"

namespace velantis {
namespace {

TEST(UpdateServiceVersions, ComparesTheFirstThreeNumericParts)
{
    // newer is the expected result; equal versions must give false.
    struct Case {
        const char* latest;
        const char* current;
        bool newer;
    };
    const Case cases[] = {
        {"1.2.9", "1.2.10", false},                                     // numbers, not text
        {"1.2.10", "1.2.9", true},      {"1.3", "1.2.9", true},         // 1.3 is 1.3.0
        {"1.3", "1.3.0", false},        {"2.0.0-beta", "2.0.0", false}, // "0-beta" does not parse: 0
        {"2.0.1-beta", "2.0.0", false},                                 // nor "1-beta"
        {"2.0.0-beta", "1.9.9", true},  {"1.2.3.9", "1.2.3", false},    // only three parts count
        {"1.2.4", "1.2.3.9", true},     {"2", "1.99.99", true},         {"x.y.z", "0.0.0", false},
        {"", "0.0.1", false},           {"2.0.7", "2.0.7", false},      {"2.0.6", "2.0.7", false},
        {"2.0.8", "2.0.7", true},       {"10.0.0", "9.9.9", true},
    };
    // The streamed pair names the failing row, since every row runs inside one test.
    for (const Case& c : cases) {
        EXPECT_EQ(
            UpdateService::isNewerVersion(QString::fromLatin1(c.latest), QString::fromLatin1(c.current)),
            c.newer)
            << c.latest << " vs " << c.current;
    }
}

TEST(UpdateServiceVersions, TheInstalledVersionAndBuildNumberComeFromTheOneBuildSetting)
{
    // Clearing the cache forces getCurrentVersion to derive the version from the build setting
    // rather than return a value left by an earlier test. The next check shows that it stores what
    // it derived.
    UpdateService::cachedVersion.reset();
    EXPECT_EQ(UpdateService::getCurrentVersion(), QStringLiteral("2.0.7"));
    EXPECT_EQ(UpdateService::cachedVersion, QStringLiteral("2.0.7"));
    EXPECT_STREQ(build::kAppBuildNumber, "27");
}

class UpdateCheckSandbox : public test::SandboxFixture {
protected:
    void SetUp() override
    {
        // A failed base setup stops here, before the cache is pinned.
        ASSERT_NO_FATAL_FAILURE(SandboxFixture::SetUp());
        UpdateService::cachedVersion = QStringLiteral("1.2.3");
    }
    // Resetting lets later tests, such as the one reading the build setting, start with an empty
    // cache.
    void TearDown() override { UpdateService::cachedVersion.reset(); }

    // Runs one update check to completion; nullopt means no update is offered, a map means one is.
    std::optional<QVariantMap> check() { return test::runTask(UpdateService::check()); }
};

TEST_F(UpdateCheckSandbox, NobodySignedInFindsNothingWithoutAnyRequest)
{
    const QString path = QStringLiteral("config/app_version");
    // 9.0.0 is newer than the pinned 1.2.3, so a nullopt while signed out cannot come from the
    // version comparison.
    session.put(path, R"({"latestVersion":{"stringValue":"9.0.0"}})");
    // The next read of the document fails: only a request sent while signed out would use it up.
    sandbox->injectFault(test::SandboxSession::requestPath(path), sandbox::Fault{503, {}, 0, false, 1});
    EXPECT_EQ(check(), std::nullopt);
    session.signIn();
    // Signed in, this first check spends the waiting 503 and so still finds nothing.
    EXPECT_EQ(check(), std::nullopt) << "the fault was still waiting: no request went out signed out";
    // With the fault spent, this read reaches the document and offers 9.0.0.
    EXPECT_TRUE(check().has_value());
}

TEST_F(UpdateCheckSandbox, OffersOnlyANewerNonEmptyVersionWithTheDocumentsDefaults)
{
    session.signIn();
    const QString path = QStringLiteral("config/app_version");
    EXPECT_EQ(check(), std::nullopt) << "no document";

    // A document without latestVersion offers nothing, even when other fields are set.
    session.put(path, R"({"downloadUrl":{"stringValue":"https://example.org/a.exe"}})");
    EXPECT_EQ(check(), std::nullopt) << "no latestVersion";
    session.put(path, R"({"latestVersion":{"stringValue":""}})");
    EXPECT_EQ(check(), std::nullopt) << "empty latestVersion";
    session.put(path, R"({"latestVersion":{"stringValue":"1.2.3"}})");
    // Equal versions are not newer, so nothing is offered.
    EXPECT_EQ(check(), std::nullopt) << "the same version";

    session.put(path, R"({"latestVersion":{"stringValue":"1.3"}})");
    // "1.3" counts as 1.3.0 and beats 1.2.3. It is reported as written, and each field missing
    // from the document defaults to an empty string or false.
    const QVariantMap bare{{"currentVersion", "1.2.3"},
                           {"latestVersion", "1.3"},
                           {"downloadUrl", ""},
                           {"releaseNotes", ""},
                           {"forceUpdate", false}};
    EXPECT_EQ(check(), bare);

    session.put(path, R"({"latestVersion":{"stringValue":"1.4.0"},
                          "downloadUrl":{"stringValue":"https://example.org/v.exe"},
                          "releaseNotes":{"stringValue":"Nhanh hơn"},"forceUpdate":{"booleanValue":true}})");
    // Every document field is passed through, the Vietnamese release notes unchanged, alongside
    // the pinned current version.
    const QVariantMap full{{"currentVersion", "1.2.3"},
                           {"latestVersion", "1.4.0"},
                           {"downloadUrl", "https://example.org/v.exe"},
                           {"releaseNotes", QStringLiteral("Nhanh hơn")},
                           {"forceUpdate", true}};
    EXPECT_EQ(check(), full);
}

TEST_F(UpdateCheckSandbox, AFieldOfTheWrongKindOrAFailedReadFindsNothing)
{
    session.signIn();
    const QString path = QStringLiteral("config/app_version");
    // Captures the debug output so the failure lines can be counted.
    test::DebugConsole console;
    // A latestVersion held as an integerValue rather than a stringValue makes the check fail.
    session.put(path, R"({"latestVersion":{"integerValue":"3"}})");
    EXPECT_EQ(check(), std::nullopt);
    // A forceUpdate given as a string fails the whole check too, even though latestVersion is
    // valid and newer.
    session.put(path, R"({"latestVersion":{"stringValue":"3.0.0"},"forceUpdate":{"stringValue":"yes"}})");
    EXPECT_EQ(check(), std::nullopt);
    const QStringList failures = console.lines().filter(QStringLiteral("UpdateService: Check failed: "));
    // There is one failure line per malformed document; on a mismatch the whole captured output is
    // printed.
    EXPECT_EQ(failures.size(), 2) << console.lines().join('\n').toStdString();

    session.put(path, R"({"latestVersion":{"stringValue":"3.0.0"}})");
    // A server error on the read also gives nothing.
    sandbox->injectFault(test::SandboxSession::requestPath(path), sandbox::Fault{500, {}, 0, false, 1});
    EXPECT_EQ(check(), std::nullopt);
    EXPECT_TRUE(check().has_value()) << "the fault was for one request only";
}

} // namespace
} // namespace velantis
