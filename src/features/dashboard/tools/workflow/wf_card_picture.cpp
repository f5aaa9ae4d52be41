#include "features/dashboard/tools/workflow/wf_card_picture.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QPainter>
#include <QPainterPath>
#include <QPromise>
#include <QThread>
#include <QThreadPool>

#include <atomic>
#include <memory>

#include "ui/scaled_picture.h"

namespace velantis {
namespace {

std::atomic<int> readCount{0};
std::atomic<int> uiThreadReadCount{0};

// Two threads: a canvas full of pictures being read would otherwise take every core from the UI
// thread.
QThreadPool& readers()
{
    static QThreadPool* const pool = [] {
        auto* made = new QThreadPool(QCoreApplication::instance());
        made->setMaxThreadCount(2);
        return made;
    }();
    return *pool;
}

} // namespace

QImage WfCardPicture::cover(const QByteArray& bytes, QSize pixels, double radius)
{
    ++readCount;
    if (QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread())
        ++uiThreadReadCount;
    if (pixels.isEmpty())
        return {};
    const QImage read = ScaledPicture::decode(bytes, pixels, Qt::KeepAspectRatioByExpanding);
    if (read.isNull())
        return {};
    // A picture smaller than the card is read whole and scaled up here; a larger one already came
    // read at about this size (this does next to nothing then).
    const QImage scaled = read.scaled(pixels, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    QImage picture(pixels, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(pixels)), radius, radius);
    painter.setClipPath(shape);
    painter.drawImage(
        QPointF((pixels.width() - scaled.width()) / 2.0, (pixels.height() - scaled.height()) / 2.0), scaled);
    painter.end();
    return picture;
}

QCoro::Task<QImage> WfCardPicture::coverOnWorker(QByteArray bytes, QSize pixels, double radius)
{
    auto promise = std::make_shared<QPromise<QImage>>();
    const QFuture<QImage> future = promise->future();
    promise->start();
    readers().start([promise, bytes = std::move(bytes), pixels, radius] {
        QImage picture;
        try {
            picture = cover(bytes, pixels, radius);
        } catch (...) {
            picture = {}; // out of memory for a huge picture: shown as no picture
        }
        promise->addResult(std::move(picture));
        promise->finish();
    });
    co_return co_await future;
}

WfCardPicture::Counts WfCardPicture::counts()
{
    return {readCount.load(), uiThreadReadCount.load()};
}

} // namespace velantis
