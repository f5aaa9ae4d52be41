#pragma once

#include <QByteArray>
#include <QString>

namespace velantis {

class WfNode;

// What a node's bytes hold, decided once for the cards, the result dialog and the property panel, so
// they never try to decode a video or a file as a picture.
class WfMediaKind final {
public:
    WfMediaKind() = delete;

    // True unless the bytes start like a PNG, JPEG, GIF, WEBP or BMP picture (fewer than 4 bytes: true).
    static bool isNonImageData(const QByteArray& bytes);
    // An ISO base media file (MP4, MOV): its first box is the file-type box.
    static bool isVideoData(const QByteArray& bytes);
    // gen_video and output_video: their bytes are a video.
    static bool isVideoNode(const WfNode& node);
    static bool isVideoType(const QString& blueprintId);
    // The node types whose execution keeps the result in the gallery or the video library.
    static bool storesResult(const QString& blueprintId);
};

} // namespace velantis
