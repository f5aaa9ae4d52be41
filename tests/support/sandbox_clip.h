#pragma once

#include <QString>
#include <QTemporaryDir>

namespace velantis::test {

// The bound of a wait for a player or for the sandbox's media work: one a passing run never nears, the
// first opening of a process on a busy machine included (25 s seen at a load of 20-40).
constexpr int kMediaWaitMs = 60000;

// The sandbox's generated video (the clip every finished video job delivers) written to a file of
// its own, for tests that play a real video. Removed with the object.
class SandboxClip {
public:
    SandboxClip();
    QString path() const { return path_; }
    // A file beside the clip holding `bytes`, for tests of what cannot be played.
    QString writeFile(const QString& name, const QByteArray& bytes) const;

private:
    QTemporaryDir dir_;
    QString path_;
};

} // namespace velantis::test
