/*
 * Shows an upload node's chosen bytes, or asks the user to pick some. setBytes() records whether
 * there are bytes and whether their signature marks them as a non-image file, and it switches the
 * fixed height between 80 and 130. It also hands picture bytes to a ScaledPicture child with a
 * size bound taken from the widget. When that child is ready, its image is stored and repainted,
 * and pictureReady() is emitted. look() and paintEvent() both work out the state from hasBytes_,
 * isFile_, the decoder's busy flag and whether the image is null.
 */
#include "features/dashboard/tools/workflow/wf_upload_area.h"

#include <QPainter>
#include <QPainterPath>

#include "core/theme/app_theme.h"
#include "core/workflow/wf_media_kind.h"
#include "features/dashboard/tools/workflow/wf_icons.h"
#include "features/dashboard/tools/workflow/wf_panel_parts.h"
#include "ui/colors.h"
#include "ui/scaled_picture.h"

namespace velantis {

namespace {

constexpr int kEmptyHeight = 80;
constexpr int kFilledHeight = 130;

// The square of that side around `centre`.
QRectF squareAt(QPointF centre, double side)
{
    return QRectF(centre - QPointF(side / 2, side / 2), QSizeF(side, side));
}

} // namespace

// The picture is scaled with KeepAspectRatioByExpanding, to cover the box. WA_Hover repaints the
// widget when the mouse enters or leaves, which the empty look's hover fill relies on.
WfUploadArea::WfUploadArea(const QColor& nodeColor, QWidget* parent)
    : QAbstractButton(parent), nodeColor_(nodeColor),
      picture_(new ScaledPicture(Qt::KeepAspectRatioByExpanding, this))
{
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setFixedHeight(kEmptyHeight);
    QFont label = font();
    label.setPixelSize(12);
    label.setWeight(QFont::Medium);
    setFont(label);
    connect(picture_, &ScaledPicture::ready, this, [this] {
        image_ = picture_->image();
        update();
        emit pictureReady();
    });
}

void WfUploadArea::setBytes(const std::optional<QByteArray>& bytes)
{
    // An empty array counts as no bytes, the same as nullopt.
    const bool has = bytes.has_value() && !bytes->isEmpty();
    hasBytes_ = has;
    isFile_ = has && WfMediaKind::isNonImageData(*bytes);
    // The decode bound below is taken at the filled height, whatever height the widget has at this
    // moment.
    setFixedHeight(has ? kFilledHeight : kEmptyHeight);
    // A file that is no picture is never decoded.
    picture_->setBytes(has && !isFile_ ? *bytes : QByteArray(),
                       ScaledPicture::deviceBound(this, QSize(width(), kFilledHeight)));
    update();
}

WfUploadArea::Look WfUploadArea::look() const
{
    // The order matters: a null image while the decoder is busy reads as Decoding, and it reads as
    // Broken only once decoding has ended.
    if (!hasBytes_)
        return Look::Empty;
    if (isFile_)
        return Look::File;
    if (picture_->isDecoding())
        return Look::Decoding;
    return image_.isNull() ? Look::Broken : Look::Picture;
}

QSize WfUploadArea::sizeHint() const
{
    return {200, hasBytes_ ? kFilledHeight : kEmptyHeight};
}

void WfUploadArea::resizeEvent(QResizeEvent* event)
{
    QAbstractButton::resizeEvent(event);
    // Each resize hands the decoder a new bound for the new size.
    picture_->setBound(ScaledPicture::deviceBound(this, size()));
}

void WfUploadArea::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor grey = QColor::fromRgba(WfPanelParts::kGrey);
    if (!hasBytes_) {
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setPen(QPen(QColor::fromRgba(AppTheme::kBorder), 1));
        painter.setBrush(underMouse() ? QColor::fromRgba(0xFFF3F0EA)
                                      : QColor::fromRgba(WfPanelParts::kTileFill));
        painter.drawRoundedRect(box, 10, 10);
        // The 26 px icon sits 10 px above the middle, and the 18 px text band starts 6 px below
        // it.
        WfIcons::paint(painter, QStringLiteral("upload_file"),
                       squareAt(QPointF(width() / 2.0, height() / 2.0 - 10), 26), grey);
        painter.setPen(grey);
        painter.drawText(QRectF(0, height() / 2.0 + 6, width(), 18), Qt::AlignCenter,
                         QStringLiteral("Tap để chọn ảnh"));
        return;
    }
    // The 0.75 inset keeps the 1.5 px border inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
    QPainterPath clip;
    clip.addRoundedRect(box, 10, 10);
    // save() and restore() confine the rounded clip to the fill and the contents. The border is
    // drawn after them, without the clip.
    painter.save();
    painter.setClipPath(clip);
    painter.fillRect(box, QColor::fromRgba(0xFFF5F3EF));
    const QPointF centre = box.center();
    if (isFile_) {
        WfIcons::paint(painter, QStringLiteral("insert_drive_file"), squareAt(centre, 40), nodeColor_);
    } else if (!image_.isNull()) {
        // A 400×200 image in a 200×128 box scales to 256×128 and is centred, so the clip cuts 28
        // px from each side.
        const QSizeF shown = QSizeF(image_.size()).scaled(box.size(), Qt::KeepAspectRatioByExpanding);
        painter.drawImage(QRectF(centre - QPointF(shown.width() / 2, shown.height() / 2), shown), image_);
    } else if (!picture_->isDecoding()) {
        WfIcons::paint(painter, QStringLiteral("broken_image"), squareAt(centre, 32), grey);
    }
    painter.restore();
    // The border is 1.5 px wide, in Colors::tint of the node's colour at 0.4.
    painter.setPen(QPen(Colors::tint(nodeColor_, 0.4), 1.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(box, 10, 10);
}

} // namespace velantis
