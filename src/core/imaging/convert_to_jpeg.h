#pragma once

#include <QByteArray>
#include <QCoroTask>

#include <functional>
#include <optional>

namespace velantis {

// Decodes `bytes` as a picture of any format the image codec reads and encodes it as JPEG at
// quality 90; nullopt when the bytes are not a picture it can decode. Touches no shared state, so it
// may run on any thread.
std::optional<QByteArray> convertToJpeg(const QByteArray& bytes);

using JpegConversion = std::function<std::optional<QByteArray>(const QByteArray&)>;

// Runs the conversion on a thread of the global pool and resumes the caller on its own thread once
// it is done, so that the UI thread keeps handling events meanwhile. An exception of the conversion
// is thrown at the co_await. `convert` is the conversion to run; tests replace it to watch it.
QCoro::Task<std::optional<QByteArray>> convertToJpegInBackground(QByteArray bytes,
                                                                 JpegConversion convert = convertToJpeg);

} // namespace velantis
