/*
 * Builds the back end's options from the build's UTF-8 constants.
 */
#include "platform/backend_options.h"

#include "velantis/build_settings.h"

namespace velantis {

BackendOptions BackendOptions::fromBuildSettings()
{
    // Aggregate initialisation fills members in declaration order, so this list must stay in the
    // struct's field order, apiKey first.
    return BackendOptions{QString::fromUtf8(build::kFirebaseApiKey),
                          QString::fromUtf8(build::kFirebaseAppId),
                          QString::fromUtf8(build::kFirebaseMessagingSenderId),
                          QString::fromUtf8(build::kFirebaseProjectId),
                          QString::fromUtf8(build::kFirebaseAuthDomain),
                          QString::fromUtf8(build::kFirebaseStorageBucket),
                          QString::fromUtf8(build::kFirebaseMeasurementId)};
}

} // namespace velantis
