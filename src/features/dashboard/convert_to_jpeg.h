/*
 * Declares the JPEG re-encoding, both as a plain call and as a QCoro task.
 */
#pragma once

#include <QByteArray>
#include <QCoroTask>

#include <optional>

namespace velantis {

std::optional<QByteArray> convertToJpeg(const QByteArray& bytes);
QCoro::Task<std::optional<QByteArray>> convertToJpegInBackground(QByteArray bytes);

} // namespace velantis
