#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QSize>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace velantis::bench {

// Each line printed reaches the terminal, pipe or file at once: a bench that stops answering, or is
// stopped, has shown what it measured until then. First thing in main().
inline void printEachLineAtOnce()
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
}

// Runs the event loop until `done` holds; false when `limitMs` passed first.
inline bool loopUntil(const std::function<bool()>& done, int limitMs = 20000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > limitMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// Runs the event loop for `milliseconds`.
inline void pump(int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// The middle value; 0 when there is none.
inline double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// A photo-like picture of `size` (gradients and shapes, so the codecs do real work), in `format`.
inline QByteArray photoLike(const QSize& size, int seed, const char* format)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, size.width(), size.height());
    sky.setColorAt(0, QColor::fromHsv(seed * 47 % 360, 120, 230));
    sky.setColorAt(1, QColor::fromHsv(seed * 91 % 360, 200, 90));
    painter.fillRect(image.rect(), sky);
    for (int i = 0; i < 60; ++i) {
        painter.setBrush(QColor::fromHsv((seed + i) * 29 % 360, 180, 200, 160));
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QPoint((i * 733) % size.width(), (i * 419) % size.height()), 150 + i * 7,
                            90 + i * 5);
    }
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, 90);
    return bytes;
}

} // namespace velantis::bench
