#pragma once

#include <QString>

#include <utility>

#include "core/account/charge_outcome.h"

namespace velantis {

// How a voucher redemption ended, for the screen that asked: the kind decides the look, the message
// is shown unchanged.
struct VoucherOutcome {
    enum class Kind {
        Redeemed,    // credited and counted; no message
        NotRedeemed, // nothing written: a refusal of the voucher, or a failure, worded for the user
        // The back end could not be reached to learn whether the redemption was written; the next
        // balance read publishes what it finds. The message is notConfirmedText().
        NotConfirmed,
    };

    Kind kind = Kind::Redeemed;
    QString message;

    static VoucherOutcome redeemed() { return {}; }
    // A refusal: this voucher is not for this user now (unknown, inactive, expired, used up, used).
    static VoucherOutcome refused(QString message) { return {Kind::NotRedeemed, std::move(message)}; }
    // A failure on the way: nothing was written, and a second try may succeed.
    static VoucherOutcome failed(QString message) { return {Kind::NotRedeemed, std::move(message)}; }
    static VoucherOutcome notConfirmed() { return {Kind::NotConfirmed, notConfirmedText()}; }

    bool operator==(const VoucherOutcome&) const = default;
};

} // namespace velantis
