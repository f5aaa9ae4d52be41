#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <functional>

#include "features/dashboard/tools/dashboard_tool.h"

namespace velantis {

// The stock-photo library's state and operations: the photos and category chips loaded so far, the
// query and category, paging, and the hand-over of a chosen photo to the create-video form.
//
// One page load runs at a time. A search or chip chosen while one runs changes the query at once
// and is loaded when the running load ends. A failed next page is taken back, so the next scroll
// asks for it again. The library loads by itself only when its tab is entered with nothing loaded
// (autoLoad()), so a failing service is not asked again and again until the user acts. Failures are
// shown through the hooks and never thrown.
// Nothing changes once the tool is gone (the dashboard closed). UI thread only.
class PhotoLibraryTool final : public DashboardTool {
    Q_OBJECT
public:
    struct StockCategory {
        QString id;
        QString name;
        QString query;
    };

    // The services and what the tool asks of the screen.
    struct Hooks {
        std::function<QCoro::Task<QVariantMap>(int page, QString query)> searchGallery;
        std::function<QCoro::Task<QString>(QString text)> translateToEnglish;
        std::function<QCoro::Task<QByteArray>(QString address)> downloadImage;
        std::function<void(QString text)> showFailure;
        std::function<void(QString text)> showChosen;
        // Opens the dialog that shows a download runs; the function it gives closes it.
        std::function<std::function<void()>()> showDownloading;
        // Gives the photo to the create-video form and shows it.
        std::function<void(QByteArray bytes, QString fileName)> choose;
    };

    static constexpr int kNextPageExtent = 200;

    PhotoLibraryTool(Hooks hooks, QObject* parent);

    static const QList<StockCategory>& builtInCategories();
    // Whether `text` holds a Vietnamese letter with a diacritic (or đ), in either case.
    static bool isVietnamese(const QString& text);
    // The garment's file name for a chosen photo: its alt text, else "pexels_" + id, then ".jpg".
    static QString fileNameFor(const QVariantMap& photo);

    // Loads page `galleryPage` of `galleryQuery` (page 1 into an empty list with `reset`) and appends
    // it; does nothing while a load runs.
    QCoro::Task<void> loadGallery(bool reset = false);
    // The load the library starts when its tab is entered with nothing loaded and no load running.
    void autoLoad();
    // The field's text without its outer blanks becomes the query ("Tất Cả" chip); "" does nothing.
    void search(const QString& text);
    void selectCategory(const QString& id);
    // The next page, when no load runs and fewer photos than the total are loaded.
    void loadNextPage();
    QCoro::Task<void> selectGalleryImage(QVariantMap photo);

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
    void startReset();

    Hooks hooks_;
    bool resetPending_ = false;
};

} // namespace velantis
