/*
 * Hands out one shared CreditService, created on its first call.
 */
#include "core/credit_service.h"

namespace velantis {

CreditService& CreditService::instance()
{
    static CreditService service;
    return service;
}

}  // namespace velantis
