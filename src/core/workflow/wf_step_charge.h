#pragma once

#include <QMetaType>
#include <QString>

#include "core/account/charge_outcome.h"

namespace velantis {

// The charge of a step whose end nothing on the canvas shows: its run was stopped while it ran, or its
// node was removed while it ran. It is told on its own, to the account charged, with where the step's
// result went. Only a charge taken (Paid) or one whose outcome could not be learnt (NotConfirmed) is
// told; a refused one took nothing.
struct WfStepCharge {
    enum class Cause { runStopped, nodeRemoved };
    // Where the node's type keeps its results beside the node itself.
    enum class Library { none, gallery, videoLibrary };

    QString nodeName;
    // What the charge takes, read as it reads it.
    qint64 price = 0;
    ChargeOutcome outcome = ChargeOutcome::Paid;
    // The account charged: the run's owner.
    QString uid;
    Cause cause = Cause::runStopped;
    Library library = Library::none;
    // The result is kept: saved in its library, or, for a type without one, held by its node still on
    // the canvas.
    bool kept = false;

    // What the user is told of it.
    QString text() const;
    // The library as the dashboard's sidebar names it ("" for none).
    static QString libraryName(Library library);

    bool operator==(const WfStepCharge&) const = default;
};

} // namespace velantis

Q_DECLARE_METATYPE(velantis::WfStepCharge)
