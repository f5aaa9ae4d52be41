#pragma once

namespace velantis {

// Whether the workflow graph takes edits from the screen's controls now, and the word to the user when
// it does not. Asking changes nothing; a control that turns an attempt away puts its own shown value
// back first and then says why. UI thread only.
class WfEditGate {
public:
    virtual ~WfEditGate() = default;

    virtual bool refusesEdits() const = 0;
    // Tells the user why an attempt was turned away; the screen is then shown again from what is
    // stored. Only after refusesEdits() said so.
    virtual void sayEditsRefused() = 0;

    // An attempt at an edit: false when edits are taken, else says why and answers true.
    bool refuseAttempt()
    {
        if (!refusesEdits())
            return false;
        sayEditsRefused();
        return true;
    }
};

} // namespace velantis
