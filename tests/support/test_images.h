#pragma once

#include <QByteArray>
#include <QColor>
#include <QSize>

namespace velantis::test {

// A PNG of one colour: a real, decodable picture for code that reads image sizes or colours.
QByteArray solidPng(const QSize& size, const QColor& color = Qt::darkCyan);
// The same as a JPEG.
QByteArray solidJpeg(const QSize& size, const QColor& color = Qt::darkCyan);

} // namespace velantis::test
