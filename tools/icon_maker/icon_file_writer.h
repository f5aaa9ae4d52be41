#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>

// Builds a Windows .ico file from square images: 32-bit DIBs with their AND mask below 256 pixels,
// PNG at 256 (as Windows itself stores that size). Every image must be square and 1 to 256 wide.
class IconFileWriter final {
public:
    static QByteArray build(const QList<QImage>& images);

private:
    static QByteArray dib(const QImage& image);
};
