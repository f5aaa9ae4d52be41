/*
 * Shows the image gallery as a two-column virtual grid of cells, switching a stacked layout
 * between a spinner page, the grid and an empty page, and changing the widget's fixed height for
 * each. The constructor builds the pages and a GalleryThumbnails whose callback renders each
 * decoded picture into a finished cell image, then starts loadGallery, which lists the folder on a
 * worker thread and picks the page. Every cell that paints reports the cells in view, so the
 * thumbnail service decodes only those, and each ready signal repaints all built cells. A tap
 * reads and checks the file on a worker thread, then passes its bytes to onSelected or a refusal
 * text to onRefused.
 */
#include "features/dashboard/tools/workflow/upload_gallery_grid.h"

#include <QFile>
#include <QFileInfo>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollBar>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <memory>

#include "core/generation/generation_support.h"
#include "core/library/image_gallery_service.h"
#include "core/theme/app_theme.h"
#include "features/dashboard/picture_check.h"
#include "platform/app_exception.h"
#include "ui/busy_spinner.h"
#include "ui/gallery_thumbnails.h"
#include "ui/glyphs.h"
#include "ui/icon_font.h"
#include "ui/virtual_grid.h"
#include "ui/worker_thread.h"

namespace velantis {
namespace {

// Fixed widget heights for the loading page, the grid page and the empty page.
constexpr int kLoadingHeight = 120;
constexpr int kGridHeight = 240;
constexpr int kEmptyHeight = 100;
constexpr int kColumns = 2;
constexpr int kSpacing = 6;
constexpr int kCellRadius = 8;
// One pixel less than kCellRadius, because the picture sits inside the 1 px border.
constexpr int kPictureRadius = 7;
constexpr int kSpinner = 20;
constexpr QRgb kGrey = 0xFF7A7A7A;
constexpr QRgb kCellFill = 0xFFF5F3EF;
constexpr QRgb kEmptyFill = 0xFFF7F5F1;

// A cell: the picture cropped to fill and clipped inside a 1 px border, or the light fill (with the
// broken-picture glyph once the file has proved to be no picture). Pictures are clipped on the
// decoders' threads (clipping is slow); the UI thread paints only the fill.
void paintCell(QPainter& painter, const QRectF& cell, const QImage* picture)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Both the clip and the plain fill use this path, inset by 1 px; the border is drawn over it
    // afterwards.
    QPainterPath inner;
    inner.addRoundedRect(cell.adjusted(1, 1, -1, -1), kPictureRadius, kPictureRadius);
    if (picture) {
        painter.setClipPath(inner);
        // The image is scaled to the whole cell rectangle; the clip keeps it inside the rounded
        // inner path.
        painter.drawImage(cell, *picture);
        painter.setClipping(false);
    } else {
        painter.fillPath(inner, QColor::fromRgba(kCellFill));
    }
    painter.setPen(QPen(QColor::fromRgba(AppTheme::kBorder), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(cell.adjusted(0.5, 0.5, -0.5, -0.5), kCellRadius, kCellRadius);
}

// Throws AppException when the file cannot be opened or a read error occurs; select catches it and
// treats the file as refused.
QByteArray readWhole(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw AppException(QStringLiteral("Không thể đọc tệp %1: %2").arg(path, file.errorString()));
    QByteArray bytes = file.readAll();
    // readAll can return partial data on failure, so the device error is checked after the read.
    if (file.error() != QFileDevice::NoError)
        throw AppException(QStringLiteral("Không thể đọc tệp %1: %2").arg(path, file.errorString()));
    return bytes;
}

// Nothing in the gallery (or it could not be listed).
class EmptyBox final : public QWidget {
public:
    explicit EmptyBox(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("galleryGridEmpty"));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor::fromRgba(AppTheme::kBorder), 1));
        painter.setBrush(QColor::fromRgba(kEmptyFill));
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 9, 9);

        QFont font = this->font();
        font.setPixelSize(10);
        const QFontMetrics metrics(font);
        const int iconSize = 28;
        const int gap = 6;
        // Centres the block of icon, gap and text vertically: in a 100 px box with text 12 px
        // tall, top = (100 - 28 - 6 - 12) / 2 = 27.
        const int top = (height() - iconSize - gap - metrics.height()) / 2;
        const QColor grey = QColor::fromRgba(kGrey);
        IconFont::paint(painter, Glyph::kPhotoLibrary,
                        QRectF((width() - iconSize) / 2.0, top, iconSize, iconSize), grey);
        painter.setFont(font);
        painter.setPen(grey);
        painter.drawText(QRect(0, top + iconSize + gap, width(), metrics.height()), Qt::AlignCenter,
                         QStringLiteral("Chưa có ảnh trong thư viện"));
    }
};

} // namespace

class UploadGalleryGrid::Cell final : public QWidget {
public:
    Cell(UploadGalleryGrid* owner, QString path, QWidget* parent)
        : QWidget(parent), owner_(owner), path_(std::move(path))
    {
        setProperty("path", path_);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // A cell is painted only while it is in view: the set of files to decode follows what is painted.
        owner_->wantCellsInView();
        const qreal ratio = devicePixelRatioF();
        // The size in device pixels: a 100×100 cell at ratio 1.5 asks for 150×150.
        const QSize pixels(qRound(width() * ratio), qRound(height() * ratio));
        const QImage image = owner_->thumbnails_->thumbnail(path_, pixels, ratio);
        QPainter painter(this);
        if (!image.isNull()) {
            // An image of exactly the cell's pixel size is drawn 1:1; any other size is scaled
            // into rect().
            if (image.size() == pixels)
                painter.drawImage(QPoint(0, 0), image);
            else
                painter.drawImage(rect(), image); // an older size, until the new one comes
            return;
        }
        paintCell(painter, QRectF(rect()), nullptr);
        // The broken-picture glyph appears only once the thumbnail service has marked the file
        // undrawable; until then the cell shows only the fill.
        if (owner_->thumbnails_->isUndrawable(path_)) {
            QRectF icon(0, 0, 20, 20);
            icon.moveCenter(QRectF(rect()).center());
            IconFont::paint(painter, Glyph::kBrokenImage, icon, QColor::fromRgba(kGrey));
        }
    }
    void mousePressEvent(QMouseEvent* event) override { pressed_ = event->button() == Qt::LeftButton; }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // A tap needs a left press and a left release inside the cell, so dragging out of the cell
        // before releasing cancels it; pressed_ is cleared either way.
        const bool tap =
            pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
        pressed_ = false;
        if (tap)
            owner_->select(path_);
    }

private:
    UploadGalleryGrid* owner_;
    QString path_;
    bool pressed_ = false;
};

UploadGalleryGrid::UploadGalleryGrid(OnSelected onSelected, QWidget* parent, OnRefused onRefused)
    : QWidget(parent), onSelected_(std::move(onSelected)), onRefused_(std::move(onRefused)),
      pages_(new QStackedLayout(this)), grid_(new VirtualGrid(this)),
      thumbnails_(new GalleryThumbnails(
          [](const QImage& picture, const QString&) {
              // The picture is rendered into a transparent image of the same pixel size and device
              // pixel ratio; paintCell gets the device-independent size, so its radii and border
              // are in the same logical units as on screen.
              QImage cell(picture.size(), QImage::Format_ARGB32_Premultiplied);
              cell.setDevicePixelRatio(picture.devicePixelRatio());
              cell.fill(Qt::transparent);
              QPainter painter(&cell);
              paintCell(painter, QRectF(QPointF(0, 0), picture.deviceIndependentSize()), &picture);
              return cell;
          },
          this))
{
    setObjectName(QStringLiteral("uploadGalleryGrid"));
    setFixedHeight(kLoadingHeight);

    auto* loading = new QWidget(this);
    loading->setObjectName(QStringLiteral("galleryGridLoading"));
    auto* loadingLayout = new QVBoxLayout(loading);
    loadingLayout->setContentsMargins(0, 0, 0, 0);
    loadingLayout->addWidget(new BusySpinner(kSpinner, QColor::fromRgba(AppTheme::kPrimary), loading), 0,
                             Qt::AlignCenter);
    pages_->addWidget(loading);

    grid_->setObjectName(QStringLiteral("galleryGridCells"));
    grid_->setShape(kColumns, kSpacing, 1.0);
    // The factory gives null for any index past files_.
    grid_->setFactory([this](int index, QWidget* cellParent) { return makeCell(index, cellParent); });
    pages_->addWidget(grid_);
    pages_->addWidget(new EmptyBox(this));
    pages_->setCurrentIndex(0);

    // A ready signal repaints every built cell, not only the one whose picture arrived.
    connect(thumbnails_, &GalleryThumbnails::ready, this, [this] {
        const QList<int> built = grid_->builtIndexes();
        for (int index : built)
            if (QWidget* cell = grid_->cell(index))
                cell->update();
    });
    // Not awaited: the constructor returns with the loading page showing, and the page changes
    // when the listing finishes.
    loadGallery();
}

UploadGalleryGrid::~UploadGalleryGrid() = default;

QWidget* UploadGalleryGrid::makeCell(int index, QWidget* parent)
{
    return index < files_.size() ? new Cell(this, files_.at(index), parent) : nullptr;
}

void UploadGalleryGrid::wantCellsInView()
{
    // The viewport's rectangle moved down by the scroll value: with the scroll at 300 and a
    // viewport 400 tall, it covers y 300 to 700, which is compared with each built cell's
    // geometry.
    const QRect view(QPoint(0, grid_->verticalScrollBar()->value()), grid_->viewport()->size());
    QSet<QString> wanted;
    const QList<int> built = grid_->builtIndexes();
    for (int index : built) {
        const QWidget* cell = grid_->cell(index);
        if (cell && index < files_.size() && cell->geometry().intersects(view))
            wanted.insert(files_.at(index));
    }
    // The whole set is replaced on every paint, so built cells that have left the view drop out of
    // it.
    thumbnails_->setWanted(std::move(wanted));
}

QCoro::Task<void> UploadGalleryGrid::loadGallery()
{
    const QPointer<UploadGalleryGrid> self(this);
    // Shared so that the worker lambda and the coroutine refer to the same list.
    auto paths = std::make_shared<QStringList>();
    try {
        // directory() runs on the UI thread inside the try, so a failure there also falls through
        // to an empty gallery.
        const QString folder = ImageGalleryService::instance().directory();
        std::function<void()> list = [paths, folder] {
            *paths = ImageGalleryService::listImagePaths(folder);
        };
        co_await WorkerThread::run(std::move(list));
    } catch (...) {
        GenerationSupport::debug(QStringLiteral("Gallery load error: ") +
                                 describeFailure(std::current_exception()));
        // Any failure shows the same empty page as a folder with no pictures.
        paths->clear();
    }
    // The widget may have been destroyed while the listing ran on the worker thread.
    if (!self)
        co_return;
    files_ = *paths;
    loading_ = false;
    if (files_.isEmpty()) {
        setFixedHeight(kEmptyHeight);
        // Page 2 is the empty box and page 1 the grid, in the order the constructor added them.
        pages_->setCurrentIndex(2);
    } else {
        setFixedHeight(kGridHeight);
        grid_->reset(int(files_.size()));
        pages_->setCurrentIndex(1);
    }
    // Emitted after either outcome, empty or not.
    emit loaded();
}

QCoro::Task<void> UploadGalleryGrid::select(QString path)
{
    const QPointer<UploadGalleryGrid> self(this);
    auto bytes = std::make_shared<QByteArray>();
    // Starts false so that a failure before the check counts as a file that does not decode.
    auto decodes = std::make_shared<bool>(false);
    bool read = true;
    try {
        std::function<void()> work = [bytes, decodes, path] {
            *bytes = readWhole(path);
            *decodes = PictureCheck::decodes(*bytes);
        };
        co_await WorkerThread::run(std::move(work));
    } catch (...) {
        GenerationSupport::debug(QStringLiteral("Gallery select error: ") +
                                 describeFailure(std::current_exception()));
        read = false;
    }
    if (!self)
        co_return;
    // An unreadable file and a file that is not a picture get the same refusal, built from the
    // file name alone.
    if (!read || !*decodes) {
        if (onRefused_) {
            // The callback is copied before it is called, for the same reason as handOver below.
            const OnRefused refuse = onRefused_;
            refuse(PictureCheck::refusal(QFileInfo(path).fileName()));
        }
        co_return;
    }
    if (!onSelected_)
        co_return;
    // A copy: the receiver may well delete this grid (the panel shows the chosen picture instead).
    const OnSelected handOver = onSelected_;
    handOver(*bytes);
}

} // namespace velantis
