#pragma once

#include <QString>

namespace velantis {

// A directed wire from one node to another, by uid. The record takes any pair: refusing a self-wire or
// a second wire between the same ordered pair is the wiring's job, and a loaded document may still hold
// duplicates or uids that name no node.
struct WfConnection {
    QString from;
    QString to;

    friend bool operator==(const WfConnection&, const WfConnection&) = default;
};

} // namespace velantis
