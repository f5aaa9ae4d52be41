#include "ui/lottie_view.h"

#include <QFile>
#include <QFileInfo>
#include <QPainter>

#include <rlottie.h>

#include <cmath>
#include <string>

namespace velantis {

LottieView::LottieView(QWidget* parent) : QWidget(parent)
{
    connect(&tick_, &QTimer::timeout, this, [this] {
        if (currentFrame() != renderedFrame_ || rendered_.isNull())
            update();
    });
}

LottieView::~LottieView() = default;

bool LottieView::load(const QString& path)
{
    animation_.reset();
    designSize_ = {};
    frameRate_ = 0;
    frameCount_ = 0;
    rendered_ = {};
    updateTimer();
    update();

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    std::string json = file.readAll().toStdString();
    // Not cached by rlottie: the view owns its one copy and releases it with itself.
    auto animation = rlottie::Animation::loadFromData(
        std::move(json), std::string(), QFile::encodeName(QFileInfo(path).absolutePath()).toStdString(),
        false);
    if (!animation)
        return false;
    size_t width = 0;
    size_t height = 0;
    animation->size(width, height);
    if (width == 0 || height == 0 || animation->totalFrame() == 0 || !(animation->frameRate() > 0))
        return false;

    animation_ = std::move(animation);
    designSize_ = QSize(int(width), int(height));
    frameRate_ = animation_->frameRate();
    frameCount_ = animation_->totalFrame();
    tick_.setInterval(std::max(1, int(std::lround(1000.0 / frameRate_))));
    clock_.start();
    updateGeometry();
    updateTimer();
    return true;
}

QSize LottieView::sizeHint() const
{
    return designSize_.isEmpty() ? QWidget::sizeHint() : designSize_;
}

void LottieView::paintEvent(QPaintEvent*)
{
    if (!animation_)
        return;
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * ratio).toSize();
    if (pixels.isEmpty())
        return;
    const size_t frame = currentFrame();
    if (rendered_.size() != pixels || rendered_.devicePixelRatio() != ratio || frame != renderedFrame_) {
        if (rendered_.size() != pixels)
            rendered_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        rendered_.fill(Qt::transparent);
        rlottie::Surface surface(reinterpret_cast<uint32_t*>(rendered_.bits()), size_t(pixels.width()),
                                 size_t(pixels.height()), size_t(rendered_.bytesPerLine()));
        animation_->renderSync(frame, surface, true);
        rendered_.setDevicePixelRatio(ratio);
        renderedFrame_ = frame;
    }
    QPainter painter(this);
    painter.drawImage(QPointF(0, 0), rendered_);
}

void LottieView::showEvent(QShowEvent*)
{
    updateTimer();
}

void LottieView::hideEvent(QHideEvent*)
{
    updateTimer();
}

size_t LottieView::currentFrame() const
{
    if (frameCount_ == 0)
        return 0;
    const auto frames = static_cast<unsigned long long>(double(clock_.elapsed()) * frameRate_ / 1000.0);
    return size_t(frames % frameCount_);
}

void LottieView::updateTimer()
{
    if (animation_ && isVisible())
        tick_.start();
    else
        tick_.stop();
}

} // namespace velantis
