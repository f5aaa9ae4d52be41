#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QSize>

class QWidget;

namespace velantis {

// A picture held as its encoded bytes and decoded for display at the size it is drawn. The decoding
// runs on a small pool of worker threads, and the picture is scaled down (never up) while it is read,
// so a 12-megapixel photo neither holds up the UI thread nor costs more pixels than are shown.
// image() stays what it was until the decode of new bytes ends (empty bytes clear it at once);
// ready() follows each decode of the current bytes, whose result may be the null image when they hold
// no picture. A decode of bytes replaced meanwhile is dropped. At most one decode runs per picture:
// bounds asked for while it runs are served by the next one. UI thread only, but for decode(),
// which runs on any thread.
class ScaledPicture final : public QObject {
    Q_OBJECT
public:
    // `mode` relates the picture to its bound: Qt::KeepAspectRatio fits it inside, and
    // Qt::KeepAspectRatioByExpanding covers the bound (a picture cropped to fill).
    explicit ScaledPicture(Qt::AspectRatioMode mode, QObject* parent = nullptr);

    // Shows `bytes`, decoded for `bound` (device pixels). The array already shown does nothing.
    void setBytes(const QByteArray& bytes, QSize bound);
    // The drawn size changed: decodes again when the picture was read smaller than `bound` needs.
    void setBound(QSize bound);
    void setMode(Qt::AspectRatioMode mode);

    const QByteArray& bytes() const { return bytes_; }
    const QImage& image() const { return image_; }
    bool isDecoding() const { return running_; }

    // `size` (at least the widget's minimum size, else its size hint) in `widget`'s device pixels.
    static QSize deviceBound(const QWidget* widget, QSize size);
    // Reads `bytes` turned as their orientation tag says and scaled down to `bound` (no scaling for an
    // empty bound); the null image when they hold no picture.
    static QImage decode(const QByteArray& bytes, QSize bound, Qt::AspectRatioMode mode);
    // The same on a worker thread; the awaiting coroutine resumes on its own thread.
    static QCoro::Task<QImage> decodeOnWorker(QByteArray bytes, QSize bound, Qt::AspectRatioMode mode);

signals:
    void ready();

private:
    static QCoro::Task<void> run(QPointer<ScaledPicture> self);
    bool needsMore() const;

    Qt::AspectRatioMode mode_;
    QByteArray bytes_;
    QImage image_;
    QSize wanted_;
    QSize decodedFor_;
    quint64 generation_ = 0;
    quint64 decodedGeneration_ = 0;
    bool scaledDown_ = false;
    bool running_ = false;
};

} // namespace velantis
