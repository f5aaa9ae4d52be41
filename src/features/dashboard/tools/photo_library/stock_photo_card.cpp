/*
 * Builds one grid cell of the photo library from a photo map. A NetworkImage loads the map's
 * "src_large" address and fills the card, a spinner is centred over it while that load runs, and
 * an Overlay paints the text band and badge on top of both. The image's statusChanged signal
 * drives both the spinner's visibility and a repaint of the overlay, so the broken-picture glyph
 * appears as soon as a load fails. The overlay lets mouse events through, so a left-button release
 * inside the card reaches mouseReleaseEvent and emits chosen with the card's photo map.
 */
#include "features/dashboard/tools/photo_library/stock_photo_card.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "core/theme/app_theme.h"
#include "ui/busy_spinner.h"
#include "ui/elided_label.h"
#include "ui/glyphs.h"
#include "ui/icon_font.h"
#include "ui/network_image.h"

namespace velantis {
namespace {
// Used both for the image's rounded corners and for the gradient's clip path, so the dark band
// follows the photo's rounded bottom corners.
constexpr int kRadius = 12;

} // namespace

// What lies over the photo; mouse events pass through to the card.
class StockPhotoCard::Overlay final : public QWidget {
public:
    // Keeps its own copy of the photo map and a pointer to the card's image that it does not own;
    // it reads the image's status anew at every paint.
    Overlay(const QVariantMap& photo, NetworkImage* image, QWidget* parent)
        : QWidget(parent), photo_(photo), image_(image)
    {
        // Without this, presses and releases over the photo would stop at the overlay and the card
        // would never emit chosen.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF area = rect();
        if (image_->status() == NetworkImage::Status::Failed)
            IconFont::paint(painter, Glyph::kBrokenImage,
                            QRectF(area.center() - QPointF(16, 16), QSizeF(32, 32)),
                            QColor(0xBD, 0xBD, 0xBD));

        const QString alt = photo_.value(QStringLiteral("alt")).toString();
        const QString byline = QStringLiteral("📷 ") + photo_.value(QStringLiteral("photographer")).toString();
        QFont altFont = font();
        altFont.setPixelSize(10);
        QFont bylineFont = font();
        bylineFont.setPixelSize(9);
        const int textWidth = width() - 16;
        const QStringList altLines =
            alt.isEmpty() ? QStringList() : ElidedLabel::lines(alt, altFont, textWidth, 2);
        // With no alt text altLines is empty, so altHeight is 0 and the band is only the byline
        // plus 24 px; each alt line adds one line height of the alt font.
        const int altHeight = int(altLines.size()) * QFontMetrics(altFont).height();
        const int bylineHeight = QFontMetrics(bylineFont).height();
        // Worked example: two alt lines of 13 px and an 11 px byline give a band of 26 + 11 + 24 =
        // 61 px. The text block reaches 8 + 11 + 26 + 2 = 47 px above the bottom, so the shade
        // starts 14 px above the first line.
        const qreal bandHeight = altHeight + bylineHeight + 24;

        // The fill is clipped to the same rounded rectangle as the image so the band's bottom
        // corners are not square; clipping is switched off again before the text and badge are
        // drawn.
        QPainterPath clip;
        clip.addRoundedRect(area, kRadius, kRadius);
        painter.setClipPath(clip);
        QLinearGradient shade(0, area.bottom() - bandHeight, 0, area.bottom());
        shade.setColorAt(0, QColor(0, 0, 0, 0));
        shade.setColorAt(1, QColor(0, 0, 0, 153));
        painter.fillRect(QRectF(0, area.bottom() - bandHeight, area.width(), bandHeight), shade);
        painter.setClipping(false);

        painter.setPen(Qt::white);
        // Text is placed from the bottom up so the byline always ends 8 px above the bottom edge.
        // The 2 px term matches the gap added after the alt lines below, and it applies only when
        // there are alt lines.
        qreal y = area.bottom() - 8 - bylineHeight - altHeight - (altLines.isEmpty() ? 0 : 2);
        painter.setFont(altFont);
        for (const QString& line : altLines) {
            painter.drawText(QRectF(8, y, textWidth, QFontMetrics(altFont).height()),
                             Qt::AlignLeft | Qt::AlignVCenter, line);
            y += QFontMetrics(altFont).height();
        }
        if (!altLines.isEmpty())
            y += 2;
        painter.setFont(bylineFont);
        painter.setPen(QColor(255, 255, 255, 220));
        painter.drawText(QRectF(8, y, textWidth, bylineHeight), Qt::AlignLeft | Qt::AlignVCenter,
                         QFontMetrics(bylineFont).elidedText(byline, Qt::ElideRight, textWidth));

        // A 24 px circle set 8 px in from the top and right edges, with the plus glyph inset 4 px
        // inside it.
        const QRectF badge(area.right() - 8 - 24, 8, 24, 24);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgba(AppTheme::kPrimary));
        painter.drawEllipse(badge);
        IconFont::paint(painter, Glyph::kAdd, badge.adjusted(4, 4, -4, -4), Qt::white);
    }

private:
    QVariantMap photo_;
    NetworkImage* image_;
};

// overlay_ starts null and is set before the status lambda is connected, so the lambda never sees
// a null overlay.
StockPhotoCard::StockPhotoCard(QVariantMap photo, QWidget* parent)
    : QWidget(parent), photo_(std::move(photo)), image_(new NetworkImage(this)),
      spinner_(new BusySpinner(20, QColor::fromRgba(AppTheme::kPrimary), this)), overlay_(nullptr)
{
    setObjectName(QStringLiteral("stockPhotoCard"));
    setCursor(Qt::PointingHandCursor);
    image_->setFit(NetworkImage::Fit::Cover);
    image_->setCornerRadius(kRadius);
    overlay_ = new Overlay(photo_, image_, this);
    connect(image_, &NetworkImage::statusChanged, this, [this](NetworkImage::Status status) {
        spinner_->setVisible(status == NetworkImage::Status::Loading);
        overlay_->update();
    });
    // The URL is set only after the connection exists, so status changes caused by this load reach
    // the spinner and the overlay.
    image_->setUrl(QUrl(photo_.value(QStringLiteral("src_large")).toString()));
    // Reads the current status directly, so the spinner is right even if no statusChanged arrives
    // after setUrl.
    spinner_->setVisible(image_->status() == NetworkImage::Status::Loading);
    // Children stack in creation order (image, spinner, overlay); these raises keep the spinner
    // above the image and the overlay on top of everything.
    spinner_->raise();
    overlay_->raise();
}

// The children are laid out by hand: the image and the overlay fill the card, and the spinner sits
// centred at its own size hint.
void StockPhotoCard::resizeEvent(QResizeEvent*)
{
    image_->setGeometry(rect());
    overlay_->setGeometry(rect());
    const QSize size = spinner_->sizeHint();
    spinner_->setGeometry(QRect(rect().center() - QPoint(size.width() / 2, size.height() / 2), size));
}

// chosen is emitted only when the left button is released inside the card, so dragging out before
// releasing cancels the pick.
void StockPhotoCard::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit chosen(photo_);
}

} // namespace velantis
