#pragma once

#include <QByteArray>
#include <QColor>
#include <QSize>

namespace velantis::test {

// A PNG of one colour: a real, decodable picture for code that reads image sizes or colours.
QByteArray solidPng(const QSize& size, const QColor& color = Qt::darkCyan);
// The same as a JPEG.
QByteArray solidJpeg(const QSize& size, const QColor& color = Qt::darkCyan);
// `jpeg` with an EXIF orientation tag, as a camera writes it: 6 asks a viewer to turn the stored
// pixels 90 degrees clockwise (a phone's portrait photo), 1 leaves them as stored.
QByteArray withOrientation(const QByteArray& jpeg, int orientation);

} // namespace velantis::test
