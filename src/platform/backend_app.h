#pragma once

#include <QString>

#include "platform/backend_options.h"

namespace velantis {

// The process-wide app of the cloud back end: the option set that the authentication and document
// clients use. initializeApp() initialises the back end's core once per process, creates the default
// app "[DEFAULT]" when there is none, and fails with BackendException "duplicate-app" when a default
// app already exists whose apiKey or storageBucket differs from the options. UI thread only.
class BackendApp final {
public:
    static constexpr const char* kDefaultAppName = "[DEFAULT]";
    static constexpr const char* kDuplicateAppCode = "duplicate-app";

    // Returns the default app. Throws BackendException on a conflicting default app.
    static const BackendApp& initializeApp(const BackendOptions& options);

    // The default app, or null before initializeApp().
    static const BackendApp* defaultApp();
    static bool isCoreInitialized();

    // Forgets the default app and the core's initialisation; tests only.
    static void resetForTests();

    const QString& name() const { return name_; }
    const BackendOptions& options() const { return options_; }

private:
    BackendApp(QString name, BackendOptions options) : name_(std::move(name)), options_(std::move(options)) {}

    QString name_;
    BackendOptions options_;
};

} // namespace velantis
