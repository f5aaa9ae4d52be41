/*
 * ResultView shows either a tool's result picture in a rounded frame or, without one, a centred
 * placeholder or busy block. setImage() stores the bytes, clears the shown picture and hands the
 * bytes to ScaledPicture with a bound taken from the widget's size. When ScaledPicture emits
 * ready, the constructor's handler copies its image, repaints and emits pictureReady(). setBusy()
 * starts or stops the turn_ animation, whose values become phase_ for the spinner painted in
 * paintEvent(). The save button is made in the constructor, can be rebuilt in its dark style by
 * setSaveButton(), and is placed again on every resize.
 */
#include "features/dashboard/tools/result_view.h"

#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <algorithm>

#include "core/theme/app_theme.h"
#include "ui/app_button.h"
#include "ui/busy_spinner.h"
#include "ui/glyphs.h"
#include "ui/icon_font.h"
#include "ui/scaled_picture.h"
#include "ui/text_styles.h"

namespace velantis {
namespace {

// Corner radius of the frame's rounded outline.
constexpr int kRadius = 16;
// Gap kept between the widget's edge and both the picture area and the save button.
constexpr int kInset = 12;

} // namespace

ResultView::ResultView(QWidget* parent)
    : QWidget(parent), picture_(new ScaledPicture(Qt::KeepAspectRatio, this)),
      resultBorder_(AppTheme::kPrimary), turn_(BusySpinner::makeTurn(this))
{
    setMinimumSize(200, 200);
    // The picture is only taken once ScaledPicture reports it ready, so paintEvent draws nothing
    // stale while decoding.
    connect(picture_, &ScaledPicture::ready, this, [this] {
        image_ = picture_->image();
        update();
        emit pictureReady();
    });
    // Made here so that save_ is never null in setImage() and placeSaveButton(); it starts hidden
    // because there are no bytes yet.
    makeSaveButton(false);
    // Each animation step stores its value in phase_, which paintEvent passes to
    // BusySpinner::paint.
    connect(turn_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        phase_ = value.toReal();
        update();
    });
}

void ResultView::setPlaceholder(char16_t glyph, const QString& title, const QString& subtitle, bool faded)
{
    glyph_ = glyph;
    title_ = title;
    subtitle_ = subtitle;
    faded_ = faded;
    update();
}

void ResultView::setBusyTexts(const QString& title, const QString& subtitle)
{
    busyTitle_ = title;
    busySubtitle_ = subtitle;
    update();
}

void ResultView::setBusy(bool busy)
{
    // Skips a repeated call, so a running animation is not restarted.
    if (busy_ == busy)
        return;
    busy_ = busy;
    if (busy_)
        turn_->start();
    else
        turn_->stop();
    update();
}

void ResultView::setImage(const QByteArray& bytes)
{
    // Compares the buffer pointer and size, not the contents: the same shared QByteArray set again
    // is skipped, while equal bytes in another buffer are decoded again.
    if (bytes.constData() == shownBytes_.constData() && bytes.size() == shownBytes_.size())
        return;
    shownBytes_ = bytes;
    // The earlier result is not shown while the new one is read.
    image_ = QImage();
    picture_->setBytes(bytes, pictureBound());
    // Follows the bytes at once, before any picture is decoded.
    save_->setVisible(!bytes.isEmpty());
    placeSaveButton();
    update();
}

bool ResultView::isDecoding() const
{
    return picture_->isDecoding();
}

QSize ResultView::pictureBound() const
{
    // The area inside the inset on all four sides, e.g. a 300x200 widget gives 276x176, passed
    // through ScaledPicture::deviceBound.
    return ScaledPicture::deviceBound(this, size() - QSize(2 * kInset, 2 * kInset));
}

void ResultView::makeSaveButton(bool dark)
{
    // On the first call save_ is null and the delete does nothing; later the old button goes along
    // with its connection.
    delete save_;
    save_ = new AppButton(QStringLiteral("Tải về"),
                          dark ? AppButton::Style::Primary : AppButton::Style::Outlined, this);
    save_->setObjectName(QStringLiteral("saveResultButton"));
    save_->setCompact(true);
    save_->setHorizontalPadding(14);
    if (dark)
        save_->setFillColor(QColor(0x1A, 0x1A, 0x1A, 0xDD));
    const QColor ink = dark ? QColor(Qt::white) : QColor::fromRgba(AppTheme::kText);
    save_->setIconPainter(
        [ink](QPainter& painter, const QRectF& area) {
            IconFont::paint(painter, Glyph::kDownload, area, ink);
        },
        16);
    // A rebuilt button takes the visibility of the current result.
    save_->setVisible(hasResult());
    connect(save_, &AppButton::clicked, this, &ResultView::saveRequested);
}

void ResultView::setSaveButton(Corner corner, bool dark)
{
    corner_ = corner;
    // Only a dark request rebuilds the button in its new style; placement runs either way.
    if (dark)
        makeSaveButton(true);
    placeSaveButton();
}

QRect ResultView::imageRect() const
{
    // Empty while no picture has been decoded.
    if (image_.isNull())
        return {};
    const QRect area = rect().adjusted(kInset, kInset, -kInset, -kInset);
    // Fits inside the inset area and centres it; e.g. area 376x276 and a 1000x500 picture give
    // 376x188, placed (276-188)/2 = 44 px down.
    QSize size = image_.size().scaled(area.size(), Qt::KeepAspectRatio);
    return QRect(area.x() + (area.width() - size.width()) / 2, area.y() + (area.height() - size.height()) / 2,
                 size.width(), size.height());
}

void ResultView::placeSaveButton()
{
    const QSize size = save_->sizeHint();
    const int x = width() - size.width() - kInset - 4;
    // 4 px further in than the inset, at the top or the bottom right depending on corner_.
    const int y = corner_ == Corner::TopRight ? kInset + 4 : height() - size.height() - kInset - 4;
    save_->setGeometry(x, y, size.width(), size.height());
    save_->raise();
}

void ResultView::resizeEvent(QResizeEvent*)
{
    picture_->setBound(pictureBound());
    placeSaveButton();
}

void ResultView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Pulled in by 1 px so the 2 px result pen is not cut off at the widget's edges.
    const QRectF frame = QRectF(rect()).adjusted(1, 1, -1, -1);
    QPainterPath outline;
    outline.addRoundedRect(frame, kRadius, kRadius);
    painter.fillPath(outline, Qt::white);
    const bool result = hasResult();
    painter.setPen(
        QPen(result ? QColor::fromRgba(resultBorder_) : QColor::fromRgba(AppTheme::kBorder), result ? 2 : 1));
    painter.drawPath(outline);

    if (result) {
        // Bytes that are not yet or cannot be decoded still count as a result: only the border is
        // drawn, never the placeholder.
        if (image_.isNull())
            return;
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(imageRect(), image_);
        return;
    }

    const QRectF area = frame.adjusted(16, 16, -16, -16);
    const QString title = busy_ ? busyTitle_ : title_;
    const QString subtitle = busy_ ? busySubtitle_ : subtitle_;
    QFont titleFont = font();
    titleFont.setPixelSize(15);
    titleFont.setWeight(QFont::DemiBold);
    QFont subtitleFont = font();
    subtitleFont.setPixelSize(12);
    // The texts wrap rather than run past a narrow panel's sides.
    const int flags = Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap;
    // Measures the wrapped height in a rectangle extended 10000 px down so it is not limited by
    // the area; empty text measures 0.
    const auto heightOf = [&](const QFont& used, const QString& text) {
        return text.isEmpty()
                   ? 0.0
                   : QFontMetricsF(used).boundingRect(area.adjusted(0, 0, 0, 10000), flags, text).height();
    };
    const qreal iconSize = 56;
    const qreal titleHeight = std::max<qreal>(22, heightOf(titleFont, title));
    const qreal subtitleHeight =
        subtitle.isEmpty() ? 0 : std::max<qreal>(22, heightOf(subtitleFont, subtitle) + 4);
    // Icon, a 16 px gap, then slots of at least 22 px; e.g. a title measuring 18 and a subtitle
    // 15+4 give 56+16+22+22 = 116, centred on the area.
    const qreal blockHeight = iconSize + 16 + titleHeight + subtitleHeight;
    qreal y = area.center().y() - blockHeight / 2;
    const QRectF iconArea(area.center().x() - iconSize / 2, y, iconSize, iconSize);
    // The spinner sits 10 px inside the 56 px icon square.
    if (busy_)
        BusySpinner::paint(painter, iconArea.adjusted(10, 10, -10, -10), QColor::fromRgba(AppTheme::kPrimary),
                           phase_);
    else
        IconFont::paint(painter, glyph_, iconArea,
                        QColor::fromRgba(TextStyles::kLightGrey).lighter(faded_ ? 130 : 100));
    y += iconSize + 16;
    painter.setFont(titleFont);
    painter.setPen(QColor::fromRgba(TextStyles::kGrey));
    // The title is centred vertically in its slot, which can be taller than its text.
    painter.drawText(
        QRectF(area.left(), y + (titleHeight - heightOf(titleFont, title)) / 2, area.width(), titleHeight),
        flags, title);
    if (!subtitle.isEmpty()) {
        painter.setFont(subtitleFont);
        painter.setPen(QColor::fromRgba(TextStyles::kLightGrey));
        // The subtitle starts 4 px below the title's slot.
        painter.drawText(QRectF(area.left(), y + titleHeight + 4, area.width(), subtitleHeight), flags,
                         subtitle);
    }
}

} // namespace velantis
