/*
 * Shows one gallery image in a ModalDialog without its card. The constructor puts a RoundedPicture
 * with a spinner into a 320×320 body, wires the three round buttons to the dialog's signals and to
 * reject(), and starts load(). load() decodes the file on a worker thread at no more than the room
 * in the parent window, then fixes the body to the picture's shown size. The event filter places
 * the buttons again whenever the body resizes.
 */
#include "features/dashboard/tools/ai_images/gallery_image_viewer.h"

#include <QEvent>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

#include <memory>

#include "core/theme/app_theme.h"
#include "ui/busy_spinner.h"
#include "ui/glyphs.h"
#include "ui/icon_font.h"
#include "ui/round_icon_button.h"
#include "ui/worker_thread.h"

namespace velantis {
namespace {
constexpr QRgb kDeleteRed = 0xFFE53935;
constexpr QRgb kCloseDark = 0xFF2A2A2A;
constexpr int kButton = 40;
constexpr int kRadius = 16;
// Kept clear on each side of the parent window.
constexpr int kMargin = 48;
// A picture whose longer side is under this many logical pixels is enlarged to it, within the
// room.
constexpr int kSmallest = 360;

// The picture with its corners rounded; the spinner shows until it is set.
class RoundedPicture final : public QWidget {
public:
    explicit RoundedPicture(QWidget* parent) : QWidget(parent)
    {
        auto* layout = new QVBoxLayout(this);
        spinner_ = new BusySpinner(40, QColor::fromRgba(AppTheme::kPrimary), this);
        layout->addWidget(spinner_, 0, Qt::AlignCenter);
    }
    void setImage(const QImage& image)
    {
        image_ = image;
        spinner_->hide();
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // After a failed decode nothing is painted, and setImage() has already hidden the spinner,
        // so the area stays empty.
        if (image_.isNull())
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), kRadius, kRadius);
        painter.setClipPath(shape);
        // The image is stretched to the widget; the body has already been sized to the image's
        // proportions.
        painter.drawImage(rect(), image_);
    }

private:
    BusySpinner* spinner_;
    QImage image_;
};

} // namespace

GalleryImageViewer::GalleryImageViewer(QWidget* parent, QString path)
    : ModalDialog(parent), path_(std::move(path)), picture_(new RoundedPicture(body())),
      save_(new RoundIconButton(Glyph::kFileDownload, QColor::fromRgba(AppTheme::kPrimary), kButton, body())),
      delete_(new RoundIconButton(Glyph::kDelete, QColor::fromRgba(kDeleteRed), kButton, body())),
      close_(new RoundIconButton(Glyph::kClose, QColor::fromRgba(kCloseDark), kButton, body()))
{
    setObjectName(QStringLiteral("galleryImageViewer"));
    setCardPainted(false);
    save_->setObjectName(QStringLiteral("galleryViewerSave"));
    delete_->setObjectName(QStringLiteral("galleryViewerDelete"));
    close_->setObjectName(QStringLiteral("galleryViewerClose"));
    auto* layout = new QVBoxLayout(body());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(picture_);
    // Placeholder size while the spinner shows.
    body()->setFixedSize(320, 320);
    // Lets eventFilter() see the body's resizes, which load() causes.
    body()->installEventFilter(this);
    connect(save_, &RoundIconButton::clicked, this, &GalleryImageViewer::saveRequested);
    connect(delete_, &RoundIconButton::clicked, this, &GalleryImageViewer::deleteRequested);
    connect(close_, &RoundIconButton::clicked, this, &GalleryImageViewer::reject);
    placeButtons();
    load();
}

QCoro::Task<void> GalleryImageViewer::load()
{
    const QPointer<GalleryImageViewer> self(this);
    // A 1280×800 parent leaves 1184×704. Without a parent the room is 900×700, and it is never
    // below 200×200.
    QSize room = parentWidget() ? parentWidget()->size() - QSize(2 * kMargin, 2 * kMargin) : QSize(900, 700);
    room = room.expandedTo(QSize(200, 200));
    const qreal ratio = devicePixelRatioF();
    const QSize pixels(qRound(room.width() * ratio), qRound(room.height() * ratio));
    auto image = std::make_shared<QImage>();
    std::function<void()> decode = [image, path = path_, pixels] {
        QImageReader reader(path);
        reader.setAutoTransform(true);
        const QSize source = reader.size();
        // Only shrinks, keeping the proportions: a 4000×3000 source with 1184×704 pixels is read
        // at 939×704.
        if (source.isValid() && (source.width() > pixels.width() || source.height() > pixels.height()))
            reader.setScaledSize(source.scaled(pixels, Qt::KeepAspectRatio));
        *image = reader.read();
    };
    co_await WorkerThread::run(std::move(decode));
    // The viewer may have been closed during the decode.
    if (!self)
        co_return;
    image_ = *image;
    if (!image_.isNull()) {
        // Its own proportions, within the window; a small picture is enlarged to a readable size.
        QSize shown = image_.deviceIndependentSize().toSize().expandedTo(QSize(1, 1));
        if (shown.width() > room.width() || shown.height() > room.height())
            shown = shown.scaled(room, Qt::KeepAspectRatio);
        else if (qMax(shown.width(), shown.height()) < kSmallest)
            shown = shown.scaled(QSize(kSmallest, kSmallest).boundedTo(room), Qt::KeepAspectRatio);
        body()->setFixedSize(shown);
    }
    // Called even for a null image, so the spinner always stops.
    static_cast<RoundedPicture*>(picture_)->setImage(image_);
    emit imageShown();
}

bool GalleryImageViewer::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == body() && event->type() == QEvent::Resize)
        placeButtons();
    return ModalDialog::eventFilter(watched, event);
}

void GalleryImageViewer::placeButtons()
{
    const int top = 12;
    int x = body()->width() - 12 - kButton;
    // Laid out right to left in 48 px steps. A 360 px wide body puts close at 308, delete at 260
    // and save at 212.
    for (RoundIconButton* button : {close_, delete_, save_}) {
        button->move(x, top);
        // Keeps the buttons above the picture.
        button->raise();
        x -= kButton + 8;
    }
}

} // namespace velantis
