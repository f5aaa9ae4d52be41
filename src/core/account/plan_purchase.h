#pragma once

namespace velantis {

// How a plan purchase paid by one bank transfer ended.
enum class PlanPurchase {
    Applied,      // the plan is credited and the transfer marked as spent, together
    TransferUsed, // the transfer had already paid a purchase of this account (another page): nothing written
    // The transfer is marked as spent by another account, or its mark may not be read by this one
    // (the rules let only the buyer read it): nothing written, and no later check can change that.
    TransferUsedByAnother,
    NotApplied, // an unknown plan, or the account could not be read or written: nothing written
    // The account the purchase was for is no longer the one signed in (a sign-out or another
    // account), and no commit of the purchase had been sent: nothing written, the transfer stays
    // unmarked.
    AccountChanged,
    // The account left after the purchase had sent its commit, which was not answered OK: it may or
    // may not have been written, and nothing more is sent for an account that is not signed in.
    AccountChangedAfterCommit,
    // The back end could not be reached to learn whether the purchase was written (credits, mark
    // and history entry are one commit: all or none). The next balance read publishes the truth.
    NotConfirmed,
};

} // namespace velantis
