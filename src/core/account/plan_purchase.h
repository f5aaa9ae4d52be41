#pragma once

namespace velantis {

// How a plan purchase paid by one bank transfer ended.
enum class PlanPurchase {
    Applied,      // the plan is credited and the transfer marked as spent, together
    TransferUsed, // the transfer had already paid a purchase (here or elsewhere): nothing written
    NotApplied,   // an unknown plan, or the account could not be read or written: nothing written
};

} // namespace velantis
