/*
 * Tests BackendApp's single default app. The first initializeApp registers an app named
 * "[DEFAULT]" with the given options. A later call returns that same app unless apiKey or
 * storageBucket differ, and then it throws duplicate-app without showing either key. The registry
 * is static, so resetForTests clears it around each test and before each row.
 */
#include <gtest/gtest.h>

#include <functional>

#include "platform/backend_app.h"
#include "platform/backend_exception.h"

namespace velantis {
namespace {

// Fixed options that each row compares against; every call builds the same values, so == between
// two calls holds.
BackendOptions sampleOptions()
{
    return BackendOptions{QStringLiteral("AIzaTestKeyNumberOne00000000000000000"),
                          QStringLiteral("1:123:web:abc"),
                          QStringLiteral("123"),
                          QStringLiteral("demo-project"),
                          QStringLiteral("demo-project.firebaseapp.com"),
                          QStringLiteral("demo-project.appspot.com"),
                          QStringLiteral("G-TEST")};
}

class BackendAppTest : public ::testing::Test {
protected:
    // Resetting both before and after keeps any test from seeing a default app left by another.
    void SetUp() override { BackendApp::resetForTests(); }
    void TearDown() override { BackendApp::resetForTests(); }
};

TEST_F(BackendAppTest, FirstInitialisationCreatesTheDefaultApp)
{
    EXPECT_EQ(BackendApp::defaultApp(), nullptr);
    EXPECT_FALSE(BackendApp::isCoreInitialized());
    // The call returns a reference to the app it registered, and this must be the object
    // defaultApp points to.
    const BackendApp& app = BackendApp::initializeApp(sampleOptions());
    EXPECT_TRUE(BackendApp::isCoreInitialized());
    EXPECT_EQ(&app, BackendApp::defaultApp());
    EXPECT_EQ(app.name(), QStringLiteral("[DEFAULT]"));
    EXPECT_EQ(app.options(), sampleOptions());
}

TEST_F(BackendAppTest, AnExistingDefaultAppConflictsOnlyThroughApiKeyOrStorageBucket)
{
    struct Case {
        const char* name;
        // Each change works on a fresh copy of the sample options.
        std::function<void(BackendOptions&)> change;
        bool duplicate;
    };
    const Case cases[] = {
        {"same options", [](BackendOptions&) {}, false},
        {"apiKey",
         [](BackendOptions& o) { o.apiKey = QStringLiteral("AIzaTestKeyNumberTwo00000000000000000"); }, true},
        {"storageBucket", [](BackendOptions& o) { o.storageBucket = QStringLiteral("other.appspot.com"); },
         true},
        {"appId", [](BackendOptions& o) { o.appId = QStringLiteral("1:999:web:zzz"); }, false},
        {"projectId", [](BackendOptions& o) { o.projectId = QStringLiteral("other"); }, false},
        {"authDomain", [](BackendOptions& o) { o.authDomain = QStringLiteral("other.example"); }, false},
        {"messagingSenderId", [](BackendOptions& o) { o.messagingSenderId = QStringLiteral("9"); }, false},
        {"measurementId", [](BackendOptions& o) { o.measurementId.clear(); }, false},
    };
    for (const Case& c : cases) {
        // Each row starts from an empty registry, so its outcome does not depend on the row before
        // it.
        BackendApp::resetForTests();
        const BackendApp& existing = BackendApp::initializeApp(sampleOptions());
        BackendOptions requested = sampleOptions();
        c.change(requested);
        if (c.duplicate) {
            try {
                // If this call returns, no exception was thrown and the row is reported as a
                // failure.
                BackendApp::initializeApp(requested);
                ADD_FAILURE() << c.name << ": no duplicate-app error";
            } catch (const BackendException& error) {
                EXPECT_EQ(error.code(), QStringLiteral("duplicate-app")) << c.name;
                // Neither key may leak through the error.
                EXPECT_FALSE(error.printed().contains(sampleOptions().apiKey)) << c.name;
                EXPECT_FALSE(error.printed().contains(requested.apiKey)) << c.name;
            }
        } else {
            // The addresses are compared, so the call must return the existing app itself, not a
            // new one with equal options.
            EXPECT_EQ(&BackendApp::initializeApp(requested), &existing) << c.name;
        }
        // The first app stays the default app either way, with its own options.
        EXPECT_EQ(BackendApp::defaultApp(), &existing) << c.name;
        // A refused or matching request leaves the first app's options as they were.
        EXPECT_EQ(existing.options(), sampleOptions()) << c.name;
    }
}

} // namespace
} // namespace velantis
