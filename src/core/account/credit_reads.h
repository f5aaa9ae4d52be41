#pragma once

#include <QList>
#include <QVariantMap>

#include <optional>

namespace velantis {

// The membership as read for a caller that keeps what it has when a read fails: `failed` says the
// account could not be read, and `membership` (then none) tells nothing.
struct MembershipRead {
    std::optional<QVariantMap> membership; // MembershipInfo; none without a current plan
    bool failed = false;
};

// The history as read for such a caller: `failed` says the query failed, and `entries` (then
// empty) tells nothing.
struct HistoryRead {
    QList<QVariantMap> entries; // TransactionRecord maps, newest first
    bool failed = false;
};

} // namespace velantis
