// AuthService against the sandbox: e-mail sign-in and registration with the account check, the
// locked account, sign-out, and the profile.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "core/account/credit_service.h"
#include "core/account/settings_service.h"
#include "features/auth/auth_service.h"
#include "platform/app_exception.h"
#include "platform/auth_exception.h"
#include "support/run_task.h"
#include "support/sandbox_fixture.h"
#include "support/temp_root.h"
#include "tools/sandbox/document_service.h"
#include "tools/sandbox/identity_service.h"

namespace velantis {
namespace {

using test::runTask;

// A credit account whose answers each test chooses; counts the account preparations.
struct FakeCredits {
    // Counts init runs: one after a successful sign-in, none after a refused one.
    int initCalls = 0;
    // The answer of init; true makes AuthService treat the account as locked ("ACCOUNT_LOCKED").
    bool locked = false;
    // Makes init throw an AppException after counting the call.
    bool initFails = false;
    // No membership by default; ProfileOfTheSignedInUser replaces it per case.
    std::function<std::optional<QVariantMap>()> membership = [] { return std::nullopt; };

    // The lambdas capture this, so this object must outlive the installed account; the fixture
    // owns it and uninstalls the account in TearDown.
    AuthService::CreditAccount account()
    {
        AuthService::CreditAccount account;
        account.initUser = [this] { return init(this); };
        account.getMembership = [this] { return member(this); };
        return account;
    }
    // self is a coroutine parameter, so it is copied into the coroutine frame and stays valid
    // after the calling lambda is gone.
    static QCoro::Task<bool> init(FakeCredits* self)
    {
        ++self->initCalls;
        if (self->initFails)
            throw AppException(QStringLiteral("account set-up failed"));
        co_return self->locked;
    }
    static QCoro::Task<std::optional<QVariantMap>> member(FakeCredits* self) { co_return self->membership(); }
};

class AuthServiceTest : public test::SandboxFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(SandboxFixture::SetUp());
        // Each case starts with this fake in place of the product's credit account.
        AuthService::setCreditAccountForTest(credits.account());
    }
    void TearDown() override
    {
        // nullopt restores the product's credit account; its service is then reset because the
        // sign-ins may have started it.
        AuthService::setCreditAccountForTest(std::nullopt);
        CreditService::instance().resetForTest();
    }

    // Every user gets the password "secret1", the one the cases sign in with.
    QString createUser(const QString& email, const QString& name = {})
    {
        return session.identity().createUser(email, QStringLiteral("secret1"), name);
    }
    // Client refusals come back as "auth:" plus the code, other app failures as their printed text
    // (e.g. "Exception: ACCOUNT_LOCKED"), success as "no failure"; any other exception fails the
    // case.
    template <class T> static QString failureOf(QCoro::Task<T> task)
    {
        try {
            runTask(std::move(task));
        } catch (const AuthException& error) {
            return QStringLiteral("auth:") + error.code();
        } catch (const AppException& error) {
            return error.printed();
        }
        return QStringLiteral("no failure");
    }

    test::TempRoot root;
    FakeCredits credits;
};

TEST_F(AuthServiceTest, EmailSignInPreparesTheAccount)
{
    const QString uid = createUser("ada@example.org");
    const AuthUser user = runTask(AuthService::signInWithEmail("ada@example.org", "secret1"));
    EXPECT_EQ(user.uid, uid);
    // A successful e-mail sign-in prepares the credit account exactly once.
    EXPECT_EQ(credits.initCalls, 1);
    ASSERT_TRUE(AuthService::currentUser().has_value());
    EXPECT_EQ(AuthService::currentUser()->uid, uid);
}

TEST_F(AuthServiceTest, RegistrationSetsTheNameBeforeTheAccountCheck)
{
    const AuthUser user =
        runTask(AuthService::registerWithEmail("Nguyễn Văn A", "new@example.org", "secret1"));
    EXPECT_EQ(user.displayName, "Nguyễn Văn A");
    EXPECT_EQ(credits.initCalls, 1);
    // The name was written to the identity service, not only to the returned user.
    const std::optional<sandbox::UserAccount> account = session.identity().user(user.uid);
    ASSERT_TRUE(account.has_value());
    EXPECT_EQ(account->displayName, "Nguyễn Văn A");
}

TEST_F(AuthServiceTest, ClientErrorsReachTheCallerWithTheirCodes)
{
    createUser("ada@example.org");
    const struct {
        const char* name;
        std::function<QCoro::Task<AuthUser>()> call;
        const char* failure;
    } cases[] = {
        {"wrong password", [] { return AuthService::signInWithEmail("ada@example.org", "wrong-one"); },
         "auth:wrong-password"},
        {"unknown address", [] { return AuthService::signInWithEmail("nobody@example.org", "secret1"); },
         "auth:user-not-found"},
        {"address taken", [] { return AuthService::registerWithEmail("A", "ada@example.org", "secret1"); },
         "auth:email-already-in-use"},
        {"weak password", [] { return AuthService::registerWithEmail("A", "b@example.org", "123"); },
         "auth:weak-password"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(failureOf(c.call()), c.failure);
        // No refused call leaves a user signed in.
        EXPECT_FALSE(AuthService::currentUser().has_value());
    }
    // The account check never runs when the client refuses.
    EXPECT_EQ(credits.initCalls, 0);
    EXPECT_EQ(failureOf(AuthService::resetPassword("nobody@example.org")), "auth:user-not-found");
    // A reset for a known address raises nothing.
    EXPECT_EQ(failureOf(AuthService::resetPassword("ada@example.org")), "no failure");
}

TEST_F(AuthServiceTest, ALockedAccountIsSignedOutBeforeTheFailure)
{
    createUser("locked@example.org");
    credits.locked = true;
    QList<bool> signedIn;
    // The subscription is tied to this object, so it ends with the case.
    QObject context;
    AuthService::authStateChanges(
        &context, [&signedIn](const std::optional<AuthUser>& user) { signedIn.append(user.has_value()); });

    EXPECT_EQ(failureOf(AuthService::signInWithEmail("locked@example.org", "secret1")),
              "Exception: ACCOUNT_LOCKED");
    EXPECT_FALSE(AuthService::currentUser().has_value());
    // At least three states: the initial signed-out one, the sign-in, then the sign-out forced by
    // the lock.
    ASSERT_GE(signedIn.size(), 3);
    EXPECT_FALSE(signedIn.first()); // the current state comes first
    EXPECT_TRUE(signedIn.contains(true));
    EXPECT_FALSE(signedIn.last());
}

TEST_F(AuthServiceTest, ALockedAccountInTheDatabaseIsRefused)
{
    // The product's credit account: the lock flag comes from users/{uid}.
    AuthService::setCreditAccountForTest(std::nullopt);
    const QString uid = createUser("locked@example.org");
    ASSERT_TRUE(session.documents().lockAccount(uid, true));
    EXPECT_EQ(failureOf(AuthService::signInWithEmail("locked@example.org", "secret1")),
              "Exception: ACCOUNT_LOCKED");
    EXPECT_FALSE(AuthService::currentUser().has_value());
}

TEST_F(AuthServiceTest, AFailedAccountCheckLeavesTheUserSignedIn)
{
    createUser("ada@example.org");
    credits.initFails = true;
    EXPECT_EQ(failureOf(AuthService::signInWithEmail("ada@example.org", "secret1")),
              "Exception: account set-up failed");
    // A failing account check is not a lock: the error reaches the caller while the user stays
    // signed in.
    EXPECT_TRUE(AuthService::currentUser().has_value());
}

TEST_F(AuthServiceTest, SignOutForgetsTheSettingsUserAndTheSession)
{
    const QString uid = createUser("ada@example.org");
    runTask(AuthService::signInWithEmail("ada@example.org", "secret1"));
    runTask(SettingsService::instance().load(uid));
    // "model_3" differs from the default, so the reset after sign-out shows in modelId().
    runTask(SettingsService::instance().setModelId("model_3"));

    runTask(AuthService::signOut());
    EXPECT_FALSE(AuthService::currentUser().has_value());
    EXPECT_FALSE(SettingsService::instance().userId().has_value());
    // Sign-out forgets the settings user and returns the model to the default "model_1".
    EXPECT_EQ(SettingsService::instance().modelId(), "model_1");
}

TEST_F(AuthServiceTest, DisplayNameChangesOnlyForASignedInUser)
{
    // With no user signed in this returns without throwing.
    runTask(AuthService::updateDisplayName("Nobody")); // nobody signed in: nothing happens
    const QString uid = createUser("ada@example.org", "Ada");
    runTask(AuthService::signInWithEmail("ada@example.org", "secret1"));
    runTask(AuthService::updateDisplayName("Ada Lovelace"));
    EXPECT_EQ(AuthService::currentUser()->displayName, "Ada Lovelace");
    EXPECT_EQ(session.identity().user(uid)->displayName, "Ada Lovelace");
}

TEST_F(AuthServiceTest, ProfileOfTheSignedInUser)
{
    // A null QVariant: the profile carries photoUrl even when the user has no photo.
    const QVariant none = QVariant::fromValue(nullptr);
    const QDateTime expiry(QDate(2025, 2, 1), QTime(0, 0), Qt::UTC);
    const struct {
        const char* name;
        const char* displayName;
        std::function<std::optional<QVariantMap>()> membership;
        // The cases show the profile takes the plan and the expiry from the membership but not
        // planName or daysLeft, falls back to the part of the address before @ for an empty name,
        // and omits the membership keys when the read throws.
        QVariantMap expected; // beyond uid
    } cases[] = {
        {"named, no membership",
         "Ada",
         []() -> std::optional<QVariantMap> { return std::nullopt; },
         {{"email", "ada@example.org"},
          {"displayName", "Ada"},
          {"photoUrl", none},
          {"provider", "password"}}},
        {"unnamed: the address before @",
         "",
         []() -> std::optional<QVariantMap> { return std::nullopt; },
         {{"email", "ada@example.org"},
          {"displayName", "ada"},
          {"photoUrl", none},
          {"provider", "password"}}},
        {"active membership",
         "Ada",
         [expiry] {
             return std::optional<QVariantMap>(
                 QVariantMap{{"plan", "pro"}, {"planName", "Pro"}, {"expiryDate", expiry}, {"daysLeft", 31}});
         },
         {{"email", "ada@example.org"},
          {"displayName", "Ada"},
          {"photoUrl", none},
          {"provider", "password"},
          {"membershipPlan", "pro"},
          {"membershipExpiry", expiry}}},
        {"membership without expiry",
         "Ada",
         [] {
             return std::optional<QVariantMap>(QVariantMap{{"plan", "basic"}});
         },
         {{"email", "ada@example.org"},
          {"displayName", "Ada"},
          {"photoUrl", none},
          {"provider", "password"},
          {"membershipPlan", "basic"}}},
        {"membership read fails",
         "Ada",
         []() -> std::optional<QVariantMap> { throw AppException(QStringLiteral("read failed")); },
         {{"email", "ada@example.org"},
          {"displayName", "Ada"},
          {"photoUrl", none},
          {"provider", "password"}}},
    };
    // With no one signed in there is no profile.
    EXPECT_FALSE(runTask(AuthService::getUserProfile()).has_value());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The sandbox is emptied so the same address can be created again in each case.
        session.sandbox().reset();
        const QString uid = createUser("ada@example.org", c.displayName);
        runTask(AuthService::signInWithEmail("ada@example.org", "secret1"));
        // Set after the sign-in, since only getUserProfile() reads the membership.
        credits.membership = c.membership;
        const std::optional<QVariantMap> profile = runTask(AuthService::getUserProfile());
        ASSERT_TRUE(profile.has_value());
        QVariantMap expected = c.expected;
        expected.insert("uid", uid);
        // Comparing the key lists makes any extra or missing key fail, not just wrong values.
        EXPECT_EQ(profile->keys(), expected.keys());
        for (auto it = expected.begin(); it != expected.end(); ++it)
            EXPECT_EQ(profile->value(it.key()), it.value()) << it.key().toStdString();
        // Signed out so the next case starts with no user.
        runTask(AuthService::signOut());
    }
}

} // namespace
} // namespace velantis
