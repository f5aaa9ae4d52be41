/*
 * Builds the AI image gallery tab and runs its actions as coroutines. The constructor lays out a
 * heading with the clear-all button, then a stack of loading, empty and grid pages, and starts
 * list(). list() reads the folder on a worker thread and switches pages. deleteImage() and
 * clearAllImages() change the folder and then await list(), while saveCopy() only copies a file
 * out. Each coroutine holds QPointer guards for the panel, the dashboard context or the viewer,
 * and checks them after its co_await, since any of them may be destroyed while it waits.
 */
#include "features/dashboard/tools/ai_images/ai_images_panel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <memory>

#include "core/generation/generation_support.h"
#include "core/library/image_gallery_service.h"
#include "core/theme/app_theme.h"
#include "features/dashboard/tools/ai_images/gallery_grid.h"
#include "features/dashboard/tools/ai_images/gallery_image_viewer.h"
#include "platform/clock.h"
#include "ui/app_button.h"
#include "ui/busy_spinner.h"
#include "ui/confirm_dialog.h"
#include "ui/glyph_badge.h"
#include "ui/glyphs.h"
#include "ui/icon_font.h"
#include "ui/save_copy.h"
#include "ui/snack_bar.h"
#include "ui/text_styles.h"
#include "ui/worker_thread.h"

namespace velantis {
namespace {
// Shared by the clear-all label, its icon and the confirm button's fill.
constexpr QRgb kRed = 0xFFE53935;

// A square GlyphBadge, `size` on each side, with a transparent background.
QWidget* glyph(char16_t code, int size, QRgb color, QWidget* parent)
{
    return new GlyphBadge(code, QColor::fromRgba(color), Qt::transparent, size, size, 0, parent);
}

QLabel* text(const QString& content, int size, int weight, QRgb color, QWidget* parent)
{
    auto* out = new QLabel(content, parent);
    TextStyles::apply(out, size, weight, QColor::fromRgba(color));
    return out;
}

// QString::remove drops every occurrence of the prefix, so "Exception: disk full" becomes "disk
// full".
QString failureText(std::exception_ptr error)
{
    return describeFailure(std::move(error)).remove(QStringLiteral("Exception: "));
}

} // namespace

AiImagesPanel::AiImagesPanel(QWidget* context, QWidget* parent)
    : QWidget(parent), context_(context), pages_(new QStackedWidget(this)), grid_(new GalleryGrid(pages_)),
      clearAll_(new AppButton(QStringLiteral("Xóa tất cả"), AppButton::Style::Text, this))
{
    setObjectName(QStringLiteral("aiImagesPanel"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(28, 24, 28, 0);
    layout->setSpacing(6);

    auto* heading = new QHBoxLayout;
    heading->setSpacing(10);
    heading->addWidget(glyph(Glyph::kAutoAwesome, 26, AppTheme::kPrimary, this));
    QLabel* title = text(QStringLiteral("Ảnh AI Đã Xử Lý"), 22, QFont::Bold, AppTheme::kText, this);
    title->setObjectName(QStringLiteral("aiImagesTitle"));
    heading->addWidget(title, 1);
    clearAll_->setObjectName(QStringLiteral("aiImagesClearAll"));
    clearAll_->setCompact(true);
    clearAll_->setLabelColor(QColor::fromRgba(kRed));
    // The icon is painted in the same red as the label.
    clearAll_->setIconPainter(
        [](QPainter& painter, const QRectF& area) {
            IconFont::paint(painter, Glyph::kDeleteSweep, area, QColor::fromRgba(kRed));
        },
        20);
    // The returned task is not kept. The click starts clearAllImages(), which runs until its first
    // co_await.
    connect(clearAll_, &AppButton::clicked, this, [this] { clearAllImages(); });
    heading->addWidget(clearAll_);
    layout->addLayout(heading);
    layout->addWidget(text(QStringLiteral("Các ảnh extract, try-on, composite mà AI đã tạo"), 13,
                           QFont::Normal, TextStyles::kGrey, this));
    layout->addSpacing(12);

    // Pages must be added in the order of the Page enum: loading is 0, empty is 1 and the grid is
    // 2.
    auto* loading = new QWidget(pages_);
    auto* loadingLayout = new QVBoxLayout(loading);
    loadingLayout->addWidget(new BusySpinner(40, QColor::fromRgba(AppTheme::kPrimary), loading), 0,
                             Qt::AlignCenter);
    pages_->addWidget(loading);

    auto* empty = new QWidget(pages_);
    empty->setObjectName(QStringLiteral("aiImagesEmpty"));
    auto* emptyLayout = new QVBoxLayout(empty);
    emptyLayout->setSpacing(8);
    emptyLayout->addStretch(1);
    emptyLayout->addWidget(glyph(Glyph::kImageNotSupported, 64, TextStyles::kLightGrey, empty), 0,
                           Qt::AlignHCenter);
    QLabel* emptyTitle =
        text(QStringLiteral("Chưa có ảnh AI nào"), 16, QFont::DemiBold, TextStyles::kGrey, empty);
    emptyTitle->setObjectName(QStringLiteral("aiImagesEmptyTitle"));
    emptyTitle->setAlignment(Qt::AlignCenter);
    emptyLayout->addWidget(emptyTitle);
    QLabel* emptyHint =
        text(QStringLiteral("Tạo video để AI xử lý ảnh"), 13, QFont::Normal, TextStyles::kLightGrey, empty);
    emptyHint->setAlignment(Qt::AlignCenter);
    emptyLayout->addWidget(emptyHint);
    emptyLayout->addStretch(2);
    pages_->addWidget(empty);

    pages_->addWidget(grid_);
    // The spinner page stays until a listing succeeds; a failed first listing leaves it showing.
    pages_->setCurrentIndex(Loading);
    layout->addWidget(pages_, 1);

    connect(grid_, &GalleryGrid::tileClicked, this, [this](const QString& path) { showImageDialog(path); });
    // Any tool's save triggers a listing. list() folds overlapping requests into one extra pass.
    connect(&ImageGalleryService::instance(), &ImageGalleryService::imageSaved, this, [this] { list(); });
    list();
}

QCoro::Task<void> AiImagesPanel::list()
{
    // A call made while a listing runs only sets the flag and returns. The running loop makes one
    // more pass, so three requests during one pass still cause a single extra pass.
    if (listing_) {
        listAgain_ = true;
        co_return;
    }
    listing_ = true;
    const QPointer<AiImagesPanel> self(this);
    do {
        listAgain_ = false;
        // Shared so that the worker's copy of the lambda and this coroutine both see the same list
        // after the thread finishes.
        auto paths = std::make_shared<QStringList>();
        bool listed = true;
        try {
            const QString folder = ImageGalleryService::instance().directory();
            std::function<void()> work = [paths, folder] {
                *paths = ImageGalleryService::listImagePaths(folder);
            };
            co_await WorkerThread::run(std::move(work));
        } catch (...) {
            listed = false;
            GenerationSupport::debug(QStringLiteral("Gallery: listing failed: ") +
                                     describeFailure(std::current_exception()));
        }
        // The panel may have been destroyed while the worker ran; touching grid_ would then use a
        // dead object.
        if (!self)
            co_return;
        if (listed) {
            grid_->setPaths(*paths);
            pages_->setCurrentIndex(paths->isEmpty() ? Empty : Grid);
        }
    } while (listAgain_);
    // Emitted once, after the last pass. A call that only set listAgain_ gets no emission of its
    // own.
    listing_ = false;
    emit listed();
}

GalleryImageViewer* AiImagesPanel::showImageDialog(const QString& path)
{
    auto* viewer = new GalleryImageViewer(this, path);
    // viewer_ follows the newest viewer. saveCopy() uses it as the parent of the file dialog.
    viewer_ = viewer;
    // The path is captured by value, so each viewer acts on its own file even after another viewer
    // opens.
    connect(viewer, &GalleryImageViewer::saveRequested, this, [this, path] { saveCopy(path); });
    connect(viewer, &GalleryImageViewer::deleteRequested, this, [this, path] { deleteImage(path); });
    viewer->open();
    return viewer;
}

QCoro::Task<void> AiImagesPanel::saveCopy(QString path)
{
    const QPointer<QWidget> context = context_;
    // With nowMs() at 123456 this gives "velantis_123456.jpg".
    const QString proposed =
        QStringLiteral("velantis_") + QString::number(Clock::instance().nowMs()) + QStringLiteral(".jpg");
    const FileDialogs::Filter filter{QStringLiteral("Ảnh"), {QStringLiteral("jpg"), QStringLiteral("png")}};
    // The file dialog belongs to the open viewer if there is one, otherwise to the dashboard. It
    // gets null if both are gone.
    QWidget* asking = viewer_ ? static_cast<QWidget*>(viewer_.data()) : context.data();
    try {
        const std::optional<QString> saved =
            co_await SaveCopy::fromFile(asking, QStringLiteral("Lưu ảnh về máy"), proposed, filter, path);
        // No snack bar when SaveCopy returns no path, or when the dashboard is gone.
        if (saved && context)
            SnackBar::open(context, QStringLiteral("Đã lưu ảnh!"), SnackBar::Kind::Green);
    } catch (...) {
        if (context)
            SnackBar::open(context, QStringLiteral("Lỗi lưu ảnh: ") + failureText(std::current_exception()),
                           SnackBar::Kind::Red);
    }
}

QCoro::Task<void> AiImagesPanel::deleteImage(QString path)
{
    // All three guards are taken before the await. The viewer closed later is the one current when
    // the delete started, not one opened meanwhile.
    const QPointer<AiImagesPanel> self(this);
    const QPointer<QWidget> context = context_;
    const QPointer<GalleryImageViewer> viewer = viewer_;
    try {
        co_await ImageGalleryService::instance().deleteImage(path);
    } catch (...) {
        // After a failed delete the viewer stays open and the folder is not listed again.
        if (context)
            showFailure(QStringLiteral("Lỗi xóa ảnh: ") + failureText(std::current_exception()));
        co_return;
    }
    // With the dashboard gone, the viewer is neither closed nor the folder relisted.
    if (!context)
        co_return;
    if (viewer)
        viewer->reject();
    // If a listing is already running, this only queues another pass and returns at once.
    if (self)
        co_await list();
}

QCoro::Task<void> AiImagesPanel::clearAllImages()
{
    const QPointer<AiImagesPanel> self(this);
    const ConfirmDialog::Texts texts{QStringLiteral("Xóa tất cả?"),
                                     QStringLiteral("Bạn có chắc muốn xóa tất cả ảnh AI đã lưu?"),
                                     QStringLiteral("Hủy"), QStringLiteral("Xóa")};
    auto* dialog = new ConfirmDialog(this, texts);
    dialog->setObjectName(QStringLiteral("aiImagesClearDialog"));
    dialog->confirmButton()->setFillColor(QColor::fromRgba(kRed));
    dialog->cancelButton()->setLabelColor(QColor::fromRgba(TextStyles::kGrey));
    // Only a Bool true goes on; a cancel or any other answer type stops here.
    const QVariant answer = co_await ModalDialog::answer(dialog);
    if (!self || answer.typeId() != QMetaType::Bool || !answer.toBool())
        co_return;
    try {
        const QString folder = ImageGalleryService::instance().directory();
        // The folder path is captured before the worker starts, so the worker never touches the
        // service's instance.
        std::function<void()> work = [folder] { ImageGalleryService::emptyFolder(folder); };
        co_await WorkerThread::run(std::move(work));
    } catch (...) {
        if (self)
            showFailure(QStringLiteral("Lỗi xóa ảnh: ") + failureText(std::current_exception()));
        if (!self)
            co_return;
    }
    if (!self)
        co_return;
    // Drops the decoded thumbnails of removed files before the new listing is drawn.
    grid_->clearThumbnails();
    co_await list();
}

// Does nothing once the dashboard is gone.
void AiImagesPanel::showFailure(const QString& text)
{
    if (context_)
        SnackBar::open(context_, text, SnackBar::Kind::Red);
}

} // namespace velantis
