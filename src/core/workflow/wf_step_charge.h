#pragma once

#include <QMetaType>
#include <QString>

#include "core/account/charge_outcome.h"

namespace velantis {

// The charge of a step whose run was stopped while it ran: nothing else on screen tells it, so it is
// told on its own, to the account charged. Only a charge taken (Paid) or one whose outcome could not be
// learnt (NotConfirmed) is told; a refused one took nothing.
struct WfStepCharge {
    QString nodeName;
    // What the charge takes, read as it reads it.
    qint64 price = 0;
    ChargeOutcome outcome = ChargeOutcome::Paid;
    // The account charged: the run's owner.
    QString uid;

    // What the user is told of it.
    QString text() const;

    bool operator==(const WfStepCharge&) const = default;
};

} // namespace velantis

Q_DECLARE_METATYPE(velantis::WfStepCharge)
