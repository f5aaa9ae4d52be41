#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QStringList>
#include <QWidget>

#include <functional>

class QStackedLayout;

namespace velantis {

class GalleryThumbnails;
class VirtualGrid;

// The upload node's "Thư viện" tab: the local image gallery as a 240-high grid of 2 square columns,
// newest first. The listing and the thumbnails are made off the UI thread, thumbnails only for the
// cells in view; a tapped file is read and checked off the UI thread and its bytes handed to
// `onSelected`, or, when it cannot be read or does not decode as a picture, its refusal ("Không thể
// đọc file ảnh ." + extension) to `onRefused`. A 120-high spinner while listing; an empty look when
// there is nothing or the listing failed. Lists once per widget. UI thread only.
//
// Failures write "Gallery load error: …" (the listing) or "Gallery select error: …" (a tapped file).
// Nothing is handed over once the widget has gone.
class UploadGalleryGrid final : public QWidget {
    Q_OBJECT
public:
    using OnSelected = std::function<void(const QByteArray& bytes)>;
    using OnRefused = std::function<void(const QString& text)>;

    explicit UploadGalleryGrid(OnSelected onSelected, QWidget* parent = nullptr, OnRefused onRefused = {});
    ~UploadGalleryGrid() override;

    bool isLoading() const { return loading_; }
    // The listed files, newest first; empty while listing.
    QStringList files() const { return files_; }

    // The grid of cells (shown while files are present); a cell's "path" property names its file.
    VirtualGrid* grid() const { return grid_; }
    GalleryThumbnails* thumbnails() const { return thumbnails_; }

    // Reads `path` off the UI thread and hands its bytes over (or refuses it), as a tap on its cell does.
    QCoro::Task<void> select(QString path);

signals:
    // After the listing has been shown (also an empty or failed one).
    void loaded();

private:
    class Cell;

    QCoro::Task<void> loadGallery();
    QWidget* makeCell(int index, QWidget* parent);
    // Names the cells in view as the only files to decode.
    void wantCellsInView();

    OnSelected onSelected_;
    OnRefused onRefused_;
    QStringList files_;
    bool loading_ = true;
    QStackedLayout* pages_;
    VirtualGrid* grid_;
    GalleryThumbnails* thumbnails_;
};

} // namespace velantis
