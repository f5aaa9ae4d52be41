/*
 * Shows a picture fetched from an http or https address, with a placeholder while it loads or
 * after it fails. setUrl resets the state, bumps a generation counter and starts the load
 * coroutine. load awaits HttpClient, drops the answer if the widget is gone or the generation has
 * moved on, and hands the body to ScaledPicture. ScaledPicture emits ready when it has decoded,
 * and showDecoded then takes the image and settles the status. paintEvent draws either the
 * placeholder or the image, clipped to a rounded rectangle and scaled by the fit.
 */
#include "ui/network_image.h"

#include <QPainter>
#include <QPainterPath>

#include "platform/http_client.h"
#include "ui/glyphs.h"
#include "ui/icon_font.h"
#include "ui/scaled_picture.h"
#include "ui/text_styles.h"

namespace velantis {
namespace {

// Fill behind everything that is not Loaded: Empty, Loading and Failed alike.
constexpr QRgb kPlaceholder = 0xFFF1EEE9;

} // namespace

NetworkImage::NetworkImage(QWidget* parent)
    : QWidget(parent), picture_(new ScaledPicture(Qt::KeepAspectRatioByExpanding, this))
{
    setObjectName(QStringLiteral("networkImage"));
    // Decoding finishes asynchronously, and its ready signal is what moves a Loading widget to
    // Loaded or Failed.
    connect(picture_, &ScaledPicture::ready, this, &NetworkImage::showDecoded);
}

bool NetworkImage::isLoadable(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("https") || scheme == QLatin1String("http")) &&
           !url.host().isEmpty();
}

void NetworkImage::setUrl(const QUrl& url)
{
    url_ = url;
    // Emptying the bytes makes showDecoded ignore a ready that arrives before new bytes are handed
    // over.
    picture_->setBytes(QByteArray(), QSize());
    image_ = QImage();
    // Example: setUrl(A) makes generation 1 and setUrl(B) makes generation 2. A's answer then
    // comes back tagged 1 and is dropped in load.
    const quint64 generation = ++generation_;
    if (url.isEmpty())
        status_ = Status::Empty;
    else
        status_ = isLoadable(url) ? Status::Loading : Status::Failed;
    // Emitted even when the status is unchanged, because the address behind it changed.
    emit statusChanged(status_);
    update();
    if (status_ == Status::Loading)
        load(this, url, generation);
}

QCoro::Task<void> NetworkImage::load(QPointer<NetworkImage> self, QUrl url, quint64 generation)
{
    HttpRequest request;
    request.url = url;
    request.timeout = kTimeout;
    request.maxResponseBytes = kMaxBytes;
    const HttpResponse response = co_await HttpClient::instance().send(request);
    // self is null if the widget was destroyed during the request. A different generation means
    // setUrl ran again meanwhile.
    if (!self || generation != self->generation_)
        co_return;
    // On success the status stays Loading until decoding reports back.
    if (!response.ok() || response.body.isEmpty()) {
        self->setStatus(Status::Failed);
        co_return;
    }
    self->picture_->setBytes(response.body, ScaledPicture::deviceBound(self, self->size()));
}

void NetworkImage::showDecoded()
{
    if (picture_->bytes().isEmpty())
        return; // dropped for another address
    image_ = picture_->image();
    // A body that does not decode gives a null image and so Failed.
    setStatus(image_.isNull() ? Status::Failed : Status::Loaded);
    update();
}

void NetworkImage::setStatus(Status status)
{
    // Repeating the current status neither signals nor repaints.
    if (status == status_)
        return;
    status_ = status;
    emit statusChanged(status_);
    update();
}

void NetworkImage::setFit(Fit fit)
{
    fit_ = fit;
    // The decoder's mode follows the fit, so the decoded size matches the scaling used in
    // paintEvent.
    picture_->setMode(fit == Fit::Cover ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio);
    update();
}

void NetworkImage::resizeEvent(QResizeEvent*)
{
    // Passes the new size as the bound that ScaledPicture decodes to.
    picture_->setBound(ScaledPicture::deviceBound(this, size()));
}

void NetworkImage::setCornerRadius(int radius)
{
    cornerRadius_ = radius;
    update();
}

void NetworkImage::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    // The clip covers the placeholder and the image alike. A radius of 0 gives plain corners.
    clip.addRoundedRect(QRectF(rect()), cornerRadius_, cornerRadius_);
    painter.setClipPath(clip);
    if (status_ != Status::Loaded) {
        painter.fillRect(rect(), QColor::fromRgba(kPlaceholder));
        if (status_ == Status::Failed) {
            // The icon side is the smaller of 24 and half the shorter side. For example, a 30×40
            // widget gets a 15-pixel icon.
            const int side = std::min(24, std::min(width(), height()) / 2);
            QRectF icon(0, 0, side, side);
            icon.moveCenter(QRectF(rect()).center());
            IconFont::paint(painter, Glyph::kBrokenImage, icon, QColor::fromRgba(TextStyles::kLightGrey));
        }
        return;
    }
    // Cover fills the widget and the clip cuts the overflow. Contain fits inside and leaves the
    // rest unpainted. Example: a 200×100 image in a 100×100 widget is drawn at 200×100 with Cover
    // and at 100×50 with Contain.
    const QSizeF target =
        QSizeF(image_.size())
            .scaled(size(), fit_ == Fit::Cover ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio);
    QRectF area(QPointF(), target);
    area.moveCenter(QRectF(rect()).center());
    painter.drawImage(area, image_);
}

} // namespace velantis
