#pragma once

#include <QObject>

#include "net/network_implementation.h"

namespace velantis {

// The network module's plugin object, found by NetworkModule::get().
class NetPlugin final : public QObject, public NetworkImplementation {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID VELANTIS_NETWORK_MODULE_IID)
    Q_INTERFACES(velantis::NetworkModule)
};

} // namespace velantis
