#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <optional>

namespace velantis {

// Pose grids, single poses, expression sheets and photo-booth prints of one person, through
// ImageTaskClient (and its contract). One request each at "1k"; the answer as it is (callers apply
// their floor). Image 1 is the face, Image 2 the clothing. Class-level operations only.
class SheetGenerator final {
public:
    SheetGenerator() = delete;

    static QCoro::Task<std::optional<QByteArray>> generateMultiAngleGrid(QByteArray face,
                                                                         QByteArray clothing);
    static QCoro::Task<std::optional<QByteArray>> generateMultiAnglePose(QByteArray face, QByteArray clothing,
                                                                         QString pose);
    static QCoro::Task<std::optional<QByteArray>> generateExpressionSheet(QByteArray face);
    // A PhotoboxStyle index; values outside 0..9 are clamped for the prompt.
    static QCoro::Task<std::optional<QByteArray>>
    generatePhotoboxStrip(QByteArray face, std::optional<QByteArray> clothing, int style);
};

} // namespace velantis
