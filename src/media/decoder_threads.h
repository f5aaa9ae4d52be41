#pragma once

namespace velantis::DecoderThreads {

// GStreamer's libav video decoders start as many frame threads as the machine has cores, and every
// frame is handed from one to the next. A frame of up to 1280 x 720 decodes in a few milliseconds or
// less, far less than those hand-offs cost, and a screen of cards plays a dozen videos at once (each
// one a decoder with its own thread already): such a decoder decodes on its own streaming thread.
// Larger frames keep the decoder's own choice. Qt Multimedia gives no access to its pipelines, so the
// setting is made wherever a bin of this process adds a libav video decoder, from the caps that open it.

// Once GStreamer is initialised; later calls, and calls before, do nothing.
void limitForSmallFrames();

// The decoder's "max-threads" for frames of this size: 1, or 0 (its own choice).
int threadsFor(int width, int height);

} // namespace velantis::DecoderThreads
