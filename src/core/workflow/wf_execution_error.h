#pragma once

#include "platform/app_exception.h"

namespace velantis {

// A failure that node execution words itself (a refused balance check, a missing input, an empty
// result): the run shows its message as it is, unlike the errors of the services it calls.
class WfExecutionError final : public AppException {
public:
    using AppException::AppException;
};

} // namespace velantis
