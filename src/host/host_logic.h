#pragma once

namespace velantis::host {

// Shows the main window exactly once, whatever number of frames the module reports.
class ShowOnceLatch {
public:
    // True only on the first call.
    bool trigger()
    {
        if (fired_)
            return false;
        fired_ = true;
        return true;
    }
    bool fired() const { return fired_; }

private:
    bool fired_ = false;
};

}  // namespace velantis::host
