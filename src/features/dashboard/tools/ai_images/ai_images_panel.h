#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>

#include "features/dashboard/tools/ai_images/gallery_image_viewer.h"

class QStackedWidget;

namespace velantis {

class AppButton;
class GalleryGrid;

// The AI image gallery tab: every image of the gallery folder as a grid of tiles, newest first, with
// a viewer per tile (save a copy, delete at once, close) and "Xóa tất cả" behind a confirmation.
//
// The folder is listed off the UI thread when the tab is made, after a delete or a clear, and when
// any tool saves an image, not on every rebuild of the dashboard; until the first listing answers
// (or when it failed) a progress circle shows. A listing asked for while one runs follows it. The
// tab keeps nothing of the folder beyond what it shows. Snack bars show over `context`'s window only
// while `context` (the dashboard) lives. A failed save, delete or clear says so in a red snack bar;
// a failed delete leaves the viewer open. UI thread only.
class AiImagesPanel final : public QWidget {
    Q_OBJECT
public:
    explicit AiImagesPanel(QWidget* context, QWidget* parent = nullptr);

    // Lists the folder again (the running listing is followed by one more).
    QCoro::Task<void> list();
    // Opens the viewer of `path`.
    GalleryImageViewer* showImageDialog(const QString& path);
    QCoro::Task<void> clearAllImages();

    GalleryGrid* grid() const { return grid_; }
    QStackedWidget* pages() const { return pages_; }
    AppButton* clearAllButton() const { return clearAll_; }
    GalleryImageViewer* viewer() const { return viewer_; }
    bool isListing() const { return listing_; }

    // The pages of pages().
    enum Page { Loading = 0, Empty = 1, Grid = 2 };

signals:
    // After each listing has been shown.
    void listed();

private:
    QCoro::Task<void> saveCopy(QString path);
    QCoro::Task<void> deleteImage(QString path);
    void showFailure(const QString& text);

    QPointer<QWidget> context_;
    QStackedWidget* pages_;
    GalleryGrid* grid_;
    AppButton* clearAll_;
    QPointer<GalleryImageViewer> viewer_;
    bool listing_ = false;
    bool listAgain_ = false;
};

} // namespace velantis
