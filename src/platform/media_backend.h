#pragma once

namespace velantis {

// Prepares the media-player library before any player exists. Cheap and synchronous: it only picks
// the back end (GStreamer unless the user chose one with QT_MEDIA_BACKEND); devices are enumerated
// by Qt Multimedia on first use, not here, so start-up stays fast. The FFmpeg back end crashes in
// play() on machines without an audio device, which is why it is not left to chance.
class MediaBackend final {
public:
    static constexpr const char* kBackendVariable = "QT_MEDIA_BACKEND";
    static constexpr const char* kDefaultBackend = "gstreamer";

    static void initialize();
};

} // namespace velantis
