#pragma once

#include <QString>

namespace velantis {

// The cloud back end's option set. All values are build settings; apiKey is a secret and must never
// be logged, printed or shown.
struct BackendOptions {
    QString apiKey;
    QString appId;
    QString messagingSenderId;
    QString projectId;
    QString authDomain;
    QString storageBucket;
    QString measurementId;

    // The values this build was configured with.
    static BackendOptions fromBuildSettings();

    friend bool operator==(const BackendOptions&, const BackendOptions&) = default;
};

} // namespace velantis
