#pragma once

#include <QString>

namespace velantis {

class WfNode;

// The words a node card shows besides the type's name.
class WfCardText final {
public:
    WfCardText() = delete;

    // The line under the name: a preset's name, the pose, the video settings, a file name, or the
    // type's description.
    static QString subtitle(const WfNode& node);
    // Under an upload's picture: the file name, or the size in whole KB.
    static QString uploadCaption(const WfNode& node);
    // The part of a path after its last backslash or slash.
    static QString fileName(const QString& path);
};

} // namespace velantis
