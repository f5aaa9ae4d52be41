/*
 * Keeps one default BackendApp per process in function-local static state, created by the first
 * initializeApp() and dropped only by resetForTests().
 */
#include "platform/backend_app.h"

#include <memory>

#include "platform/backend_exception.h"

namespace velantis {
namespace {

struct BackendState {
    bool coreInitialized = false;
    std::unique_ptr<BackendApp> defaultApp;
};

BackendState& state()
{
    static BackendState instance;
    return instance;
}

} // namespace

const BackendApp& BackendApp::initializeApp(const BackendOptions& options)
{
    BackendState& backend = state();
    // Set before the conflict check, so the core counts as initialised even when this call throws.
    backend.coreInitialized = true;
    if (!backend.defaultApp) {
        backend.defaultApp.reset(new BackendApp(QString::fromLatin1(kDefaultAppName), options));
        return *backend.defaultApp;
    }
    const BackendOptions& existing = backend.defaultApp->options();
    // Only apiKey and storageBucket are compared: a second call that differs in projectId alone
    // gets the existing app, still holding its first options.
    if (existing.apiKey != options.apiKey || existing.storageBucket != options.storageBucket) {
        // The differing values stay out of the message: the API key is a secret.
        throw BackendException(QString::fromLatin1(kDuplicateAppCode),
                               QStringLiteral("duplicate-app: an app named '%1' already exists with "
                                              "different options")
                                   .arg(QLatin1String(kDefaultAppName)));
    }
    return *backend.defaultApp;
}

const BackendApp* BackendApp::defaultApp()
{
    return state().defaultApp.get();
}

bool BackendApp::isCoreInitialized()
{
    return state().coreInitialized;
}

void BackendApp::resetForTests()
{
    state().defaultApp.reset();
    state().coreInitialized = false;
}

} // namespace velantis
