#pragma once

#include <QString>

namespace velantis::sandbox {

class Sandbox;

// The state file of `velantis-sandbox --state FILE` at start. A missing or empty file is a new
// state: the sandbox gets the deployment's documents (DeploymentSeed). A file that cannot be loaded
// is never overwritten nor lost: it is renamed to "FILE.broken-<UTC time>" and the sandbox starts as
// new; only when that rename fails is the start refused.
class StateFile final {
public:
    enum class Outcome { Loaded, New, MovedAside, Refused };
    struct Opening {
        Outcome outcome = Outcome::New;
        QString movedTo; // MovedAside: where the file went
    };

    // Loads `file` into the reset sandbox, or starts it as new; when Refused, nothing has changed.
    static Opening open(Sandbox& sandbox, const QString& file);
    // Every service back to fresh, with the deployment's documents.
    static void startNew(Sandbox& sandbox);
};

} // namespace velantis::sandbox
