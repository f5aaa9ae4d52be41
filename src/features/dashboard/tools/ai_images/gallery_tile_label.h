#pragma once

#include <QString>

namespace velantis {

// The label of a gallery tile, told by the file's own name (its path after the last "/" or "\"),
// first match wins: "extract" → "Extract", "tryon" → "Try-on", "composite" → "Composite",
// "selfie" → "Selfie swap", anything else "AI Image". Folder names never count.
class GalleryTileLabel final {
public:
    GalleryTileLabel() = delete;

    static QString forPath(const QString& path);
};

} // namespace velantis
