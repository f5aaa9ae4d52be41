#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QVariantMap>

namespace velantis {

// Stock photos: one search page, query translation through the chat service, and the download of a
// chosen photo. Failures throw AppException; none of them is retried. Settings are read from
// EnvLoader at every use. Class-level operations only.
class StockPhotoSearch final {
public:
    StockPhotoSearch() = delete;

    // One page of portrait stock photos, 30 a page: a StockPhotoPage map with `photos` (list of StockPhoto
    // maps: id, width, height, photographer, src_medium, src_large, src_original, alt), `page`,
    // `per_page`, `total_results` and `next_page` (null on the last page).
    static QCoro::Task<QVariantMap> searchGallery(int page, QString query);
    // The English rendering of a Vietnamese search query.
    static QCoro::Task<QString> translateToEnglish(QString text);
    // The bytes of the photo at an http(s) address, whatever their size.
    static QCoro::Task<QByteArray> downloadImage(QString address);

    static QString pexelsApiKey();
    // Origin of the stock-photo search.
    static QString pexelsBaseUrl();

private:
    static QCoro::Task<QString> chatCompletion(QString prompt);
};

} // namespace velantis
