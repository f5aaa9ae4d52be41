/*
 * Holds the stock-photo search: the category and text queries, page-by-page loading through the
 * hooks, and choosing a photo. search() and selectCategory() set the query and call startReset().
 * startReset() loads page 1, or, while a load is running, sets resetPending_ so that loadGallery
 * starts a fresh load when the current one ends. loadNextPage() raises galleryPage and appends to
 * the list. loadGallery translates Vietnamese text before calling the search hook, and rolls the
 * page back on a failure.
 */
#include "features/dashboard/tools/photo_library/photo_library_tool.h"

#include <QPointer>

#include "core/generation/generation_support.h"

namespace velantis {

PhotoLibraryTool::PhotoLibraryTool(Hooks hooks, QObject* parent)
    : DashboardTool(parent), hooks_(std::move(hooks))
{
}

const QList<PhotoLibraryTool::StockCategory>& PhotoLibraryTool::builtInCategories()
{
    // Each entry holds an id, the chip's name and the English search query sent for it.
    static const QList<StockCategory> categories{
        {QStringLiteral("all"), QStringLiteral("Tất Cả"), QStringLiteral("clothing fashion outfit")},
        {QStringLiteral("dress"), QStringLiteral("Đầm / Váy"), QStringLiteral("dress fashion")},
        {QStringLiteral("shirt"), QStringLiteral("Áo"), QStringLiteral("shirt blouse top")},
        {QStringLiteral("pants"), QStringLiteral("Quần"), QStringLiteral("pants trousers jeans")},
        {QStringLiteral("jacket"), QStringLiteral("Áo Khoác"), QStringLiteral("jacket coat outerwear")},
        {QStringLiteral("skirt"), QStringLiteral("Chân Váy"), QStringLiteral("skirt fashion")},
        {QStringLiteral("swimwear"), QStringLiteral("Đồ Bơi"), QStringLiteral("swimwear bikini")},
        {QStringLiteral("accessories"), QStringLiteral("Phụ Kiện"),
         QStringLiteral("handbag shoes accessories")},
    };
    return categories;
}

// One Vietnamese-specific letter is enough. "áo dài" returns true, while the unmarked "ao dai"
// returns false and is searched as typed. Uppercase input counts too, through toLower.
bool PhotoLibraryTool::isVietnamese(const QString& text)
{
    static const QString letters =
        QStringLiteral("àáạảãâầấậẩẫăằắặẳẵèéẹẻẽêềếệểễìíịỉĩòóọỏõôồốộổỗơờớợởỡùúụủũưừứựửữỳýỵỷỹđ");
    // Composed form, so that a letter typed as base + combining mark counts too.
    const QString lower = text.normalized(QString::NormalizationForm_C).toLower();
    for (const QChar letter : lower)
        if (letters.contains(letter))
            return true;
    return false;
}

// An alt of "Red dress" gives "Red dress.jpg"; with no alt, id 42 gives "pexels_42.jpg".
QString PhotoLibraryTool::fileNameFor(const QVariantMap& photo)
{
    const QString alt = photo.value(QStringLiteral("alt")).toString();
    if (!alt.isEmpty())
        return alt + QStringLiteral(".jpg");
    return QStringLiteral("pexels_") + photo.value(QStringLiteral("id")).toString() + QStringLiteral(".jpg");
}

QCoro::Task<void> PhotoLibraryTool::loadGallery(bool reset)
{
    // A call during a load is dropped. A reset requested meanwhile is carried by resetPending_
    // instead.
    if (isGalleryLoading)
        co_return;
    const QPointer<PhotoLibraryTool> self(this);
    update([&] {
        if (reset) {
            galleryPage = 1;
            galleryPhotos.clear();
        }
        isGalleryLoading = true;
        // The categories are filled from the built-in list only when none exist yet.
        if (galleryCategories.isEmpty())
            for (const StockCategory& category : builtInCategories())
                galleryCategories.append({{QStringLiteral("id"), category.id},
                                          {QStringLiteral("name"), category.name},
                                          {QStringLiteral("query"), category.query}});
    });
    // The page is captured so the rollback below can tell whether galleryPage moved during the
    // wait.
    const int page = galleryPage;
    std::optional<QString> failure;
    try {
        QString text = galleryQuery;
        if (isVietnamese(text)) {
            // A failed translation keeps the original text, and the search still runs.
            try {
                text = co_await hooks_.translateToEnglish(text);
            } catch (...) {
                GenerationSupport::debug(QStringLiteral("Gallery: translation failed: ") +
                                         describeFailure(std::current_exception()));
            }
            if (!self)
                co_return;
        }
        const QVariantMap result = co_await hooks_.searchGallery(page, text);
        if (!self)
            co_return;
        update([&] {
            for (const QVariant& photo : result.value(QStringLiteral("photos")).toList())
                galleryPhotos.append(photo.toMap());
            // The total is replaced by each page's answer.
            galleryTotalResults = result.value(QStringLiteral("total_results")).toInt();
            isGalleryLoaded = true;
        });
    } catch (...) {
        failure = describeFailure(std::current_exception());
    }
    if (!self)
        co_return;
    if (failure)
        hooks_.showFailure(QStringLiteral("Lỗi tải gallery: ") + *failure);
    update([&] {
        isGalleryLoading = false;
        // A failed next page is asked for again by the next scroll.
        if (failure && page > 1 && galleryPage == page)
            --galleryPage;
        // A failed first page shows no photos: the count of an earlier search must not stand above them
        // (nor ask for a next page of a list that never came).
        if (failure && galleryPhotos.isEmpty())
            galleryTotalResults = 0;
    });
    // This is a search or category pick made during this load; awaiting a fresh load here fetches
    // page 1 of the newest query.
    if (resetPending_) {
        resetPending_ = false;
        co_await loadGallery(true);
    }
}

void PhotoLibraryTool::autoLoad()
{
    // Only the first entry to the tab starts a load.
    if (isGalleryLoaded || isGalleryLoading)
        return;
    loadGallery(true);
}

void PhotoLibraryTool::startReset()
{
    if (isGalleryLoading)
        resetPending_ = true;
    else
        loadGallery(true);
}

void PhotoLibraryTool::search(const QString& text)
{
    // "  váy " becomes the query "váy", while the field keeps the text as typed.
    const QString query = text.trimmed();
    if (query.isEmpty())
        return;
    update([&] {
        gallerySearchController = text;
        galleryQuery = query;
        // A text search moves the chip selection back to "all".
        galleryCategoryId = QStringLiteral("all");
    });
    startReset();
}

void PhotoLibraryTool::selectCategory(const QString& id)
{
    // An id not in the built-in list does nothing.
    for (const StockCategory& category : builtInCategories()) {
        if (category.id != id)
            continue;
        update([&] {
            galleryCategoryId = category.id;
            galleryQuery = category.query;
            gallerySearchController.clear();
        });
        startReset();
        return;
    }
}

void PhotoLibraryTool::loadNextPage()
{
    // With 40 photos and a total of 40, nothing is asked. A total of 0 left by a failed first page
    // also stops paging.
    if (isGalleryLoading || galleryPhotos.size() >= galleryTotalResults)
        return;
    // The page is raised before loadGallery, which reads it as the page to fetch.
    update([&] { ++galleryPage; });
    loadGallery(false);
}

QCoro::Task<void> PhotoLibraryTool::selectGalleryImage(QVariantMap photo)
{
    const QPointer<PhotoLibraryTool> self(this);
    // The hook returns a closer for the downloading indicator. It may be empty, hence the check
    // below.
    const std::function<void()> close = hooks_.showDownloading();
    std::optional<QByteArray> bytes;
    QString failure;
    try {
        bytes = co_await hooks_.downloadImage(photo.value(QStringLiteral("src_large")).toString());
    } catch (...) {
        failure = describeFailure(std::current_exception());
    }
    if (!self)
        co_return;
    if (close)
        close();
    if (!bytes) {
        hooks_.showFailure(QStringLiteral("Lỗi tải ảnh: ") + failure);
        co_return;
    }
    // The image bytes and the derived file name are handed to the choose hook before the
    // confirmation is shown.
    hooks_.choose(*bytes, fileNameFor(photo));
    hooks_.showChosen(QStringLiteral("Đã chọn ảnh! Sẵn sàng tạo video."));
}

} // namespace velantis
