/*
 * Sets QT_MEDIA_BACKEND to the default back end only when the variable is unset or empty.
 */
#include "platform/media_backend.h"

#include <QByteArray>
#include <QtGlobal>

namespace velantis {

void MediaBackend::initialize()
{
    if (qEnvironmentVariableIsEmpty(kBackendVariable))
        qputenv(kBackendVariable, QByteArray(kDefaultBackend));
}

} // namespace velantis
