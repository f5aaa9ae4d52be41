#include "net/network_implementation.h"

namespace velantis {

// Apart from the rest so that the module, which does not have NetworkModule::useBuiltIn(), never
// links it.
void useBuiltInNetwork()
{
    static NetworkImplementation implementation;
    NetworkModule::useBuiltIn(&implementation);
}

} // namespace velantis
