#pragma once

#include <ostream>

#include "core/account/voucher_outcome.h"

namespace velantis {

// How GoogleTest prints a voucher outcome in a failed comparison.
inline void PrintTo(const VoucherOutcome& outcome, std::ostream* out)
{
    switch (outcome.kind) {
    case VoucherOutcome::Kind::Redeemed:
        *out << "redeemed";
        break;
    case VoucherOutcome::Kind::NotRedeemed:
        *out << "refused";
        break;
    case VoucherOutcome::Kind::NotConfirmed:
        *out << "not confirmed";
        break;
    }
    if (!outcome.message.isEmpty())
        *out << ": " << outcome.message.toStdString();
}

} // namespace velantis
