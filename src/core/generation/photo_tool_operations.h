#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <optional>

namespace velantis {

// The photo workspace's editing tools, each one image task in 4K through ImageTaskClient (and its
// contract). The task's aspect ratio follows the upright photo's shape as its header states it, so a
// photo too large to decode still gets its own. Class-level operations only.
class PhotoToolOperations final {
public:
    PhotoToolOperations() = delete;

    // One photo-workspace tool on a photo (or none, for tools that draw from text) in 4K, retried once
    // after 2 s when the answer is missing or not over 5000 bytes; the last answer as it is.
    static QCoro::Task<std::optional<QByteArray>> processPtsAi(std::optional<QByteArray> photo, QString tool,
                                                               QString text);

private:
    // The costume road: a full-body cut-out, then the person in a new scene.
    static QCoro::Task<std::optional<QByteArray>> processCostumeAi(QByteArray photo, QString text);
};

} // namespace velantis
