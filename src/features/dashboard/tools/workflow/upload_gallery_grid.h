#pragma once

#include <QByteArray>
#include <QStringList>
#include <QWidget>

#include <functional>

namespace velantis {

// The upload node's "Thư viện" tab: the local image gallery as a 240-high grid of 2 square columns,
// newest first. The listing and the thumbnails are made off the UI thread, thumbnails only for the
// cells in view; a tapped file is read off the UI thread and its bytes handed to `onSelected` (nothing
// when it cannot be read). A 120-high spinner while listing; an empty look when there is nothing or
// the listing failed. Lists once per widget. UI thread only.
class UploadGalleryGrid final : public QWidget {
    Q_OBJECT
public:
    using OnSelected = std::function<void(const QByteArray& bytes)>;

    explicit UploadGalleryGrid(OnSelected onSelected, QWidget* parent = nullptr);
    ~UploadGalleryGrid() override;

    bool isLoading() const { return loading_; }
    // The listed files, newest first; empty while listing.
    QStringList files() const { return files_; }

private:
    OnSelected onSelected_;
    QStringList files_;
    bool loading_ = true;
};

} // namespace velantis
