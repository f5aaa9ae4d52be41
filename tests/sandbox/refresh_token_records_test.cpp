// Refresh-token records do not pile up: an account keeps its newest sessions only, and records that
// can no longer give a session (revoked by a password change, or of a deleted account) are not saved.
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

#include "sandbox_http_test.h"
#include "tools/sandbox/identity_service.h"
#include "tools/sandbox/sandbox.h"

namespace velantis::sandbox {
namespace {

class RefreshTokenRecords : public test::SandboxHttpTest {
protected:
    qsizetype savedRecords() const
    {
        return sandbox->service<IdentityService>()
            ->saveState()
            .value("refreshTokenDigests")
            .toObject()
            .size();
    }
};

TEST_F(RefreshTokenRecords, AnAccountKeepsItsNewestSessionsOnly)
{
    constexpr int kKept = IdentityService::kMaxRefreshTokensPerUser;
    const test::Session other = http->signUp("other@example.org", "secret-1");
    QStringList tokens{http->signUp("many@example.org", "secret-1").refreshToken};
    for (int i = 1; i < kKept + 5; ++i)
        tokens.append(http->signIn("many@example.org", "secret-1").refreshToken);

    for (int i = 0; i < tokens.size(); ++i) {
        SCOPED_TRACE(i);
        const test::HttpResult refreshed = http->refresh(tokens[i]);
        if (i < tokens.size() - kKept)
            EXPECT_EQ(refreshed.errorMessage(), "INVALID_REFRESH_TOKEN");
        else
            EXPECT_EQ(refreshed.status, 200) << refreshed.body.toStdString();
    }
    EXPECT_EQ(http->refresh(other.refreshToken).status, 200);
    EXPECT_EQ(savedRecords(), kKept + 1);
}

TEST_F(RefreshTokenRecords, RevokedAndOrphanedRecordsAreNotSaved)
{
    const test::Session kept = http->signUp("kept@example.org", "secret-1");
    const test::Session changed = http->signUp("changed@example.org", "secret-1");
    const test::Session gone = http->signUp("gone@example.org", "secret-1");
    const test::HttpResult update =
        http->accounts("update", {{"idToken", changed.idToken}, {"password", "secret-2"}});
    ASSERT_EQ(update.status, 200);
    ASSERT_EQ(http->accounts("delete", {{"idToken", gone.idToken}}).status, 200);
    // Until then they answer as the hosted service does.
    EXPECT_EQ(http->refresh(changed.refreshToken).errorMessage(), "TOKEN_EXPIRED");
    EXPECT_EQ(http->refresh(gone.refreshToken).errorMessage(), "USER_NOT_FOUND");

    EXPECT_EQ(savedRecords(), 2); // kept's, and the one the password change issued
    QTemporaryDir dir;
    ASSERT_TRUE(sandbox->saveState(dir.filePath("state.json")));
    auto restored = Sandbox::createDefault();
    ASSERT_TRUE(restored->start());
    ASSERT_TRUE(restored->loadState(dir.filePath("state.json")));
    test::SandboxHttp again(restored->origin());
    EXPECT_EQ(again.refresh(kept.refreshToken).status, 200);
    EXPECT_EQ(again.refresh(update.json().value("refreshToken").toString()).status, 200);
    EXPECT_EQ(again.refresh(changed.refreshToken).errorMessage(), "INVALID_REFRESH_TOKEN");
}

} // namespace
} // namespace velantis::sandbox
