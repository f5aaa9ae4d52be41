#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <functional>

#include "features/dashboard/tools/dashboard_tool.h"

namespace velantis {

// The stock-photo library's state: the photos and category chips loaded so far, the query and
// category, and the paging and loading flags. loadGallery() loads a page through the injected loader.
class PhotoLibraryTool final : public DashboardTool {
    Q_OBJECT
public:
    using Loader = std::function<QCoro::Task<void>(PhotoLibraryTool&)>;

    PhotoLibraryTool(Loader loader, QObject* parent);

    // The first page of the current query.
    QCoro::Task<void> loadGallery();

    QList<QVariantMap> galleryPhotos;
    QList<QVariantMap> galleryCategories;
    QString galleryQuery = QStringLiteral("clothing fashion outfit");
    QString galleryCategoryId = QStringLiteral("all");
    int galleryPage = 1;
    int galleryTotalResults = 0;
    bool isGalleryLoading = false;
    bool isGalleryLoaded = false;
    QString gallerySearchController;
    int galleryScrollController = 0; // the grid's scroll offset, from the top

private:
    Loader loader_;
};

} // namespace velantis
