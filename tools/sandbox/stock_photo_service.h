#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include "tools/sandbox/sandbox_service.h"

namespace velantis::sandbox {

// Service "stockphotos": the photo search of the stock-photo service. GET /v1/search with `query`,
// `page` (from 1), `per_page` (1 to 80, default 15) and `orientation` answers the service's JSON page
// (page, per_page, photos, total_results, next_page / prev_page when there are such pages) over a
// fixed catalogue of nine garment pictures drawn here; a photo matches when one of the query's words is
// among its keywords. The Authorization header must carry a key (any non-empty value), else 401.
// GET /stock-photos/{id}/{variant}.jpeg serves the rendition the photo's `src` names. Point
// PEXELS_BASE_URL at the sandbox's origin. Stateless apart from a cache of rendered pictures.
class StockPhotoService final : public SandboxService {
public:
    static constexpr int kOriginalWidth = 800;
    static constexpr int kOriginalHeight = 1200;

    struct CatalogueEntry {
        int id = 0;
        QString kind; // the drawing: dress, shirt, jeans, coat, skirt, swimwear, bag, ao_dai, tshirt
        QString alt;
        QStringList keywords;
        quint32 color = 0; // main colour, 0xRRGGBB
    };

    QString name() const override { return QStringLiteral("stockphotos"); }
    bool matches(const LocalHttpRequest& request) const override;
    QCoro::Task<LocalHttpResponse> handle(LocalHttpRequest request) override;

    static const QList<CatalogueEntry>& catalogue();

private:
    LocalHttpResponse search(const LocalHttpRequest& request) const;
    LocalHttpResponse picture(const LocalHttpRequest& request);
    QJsonObject photoRecord(const CatalogueEntry& entry) const;

    QHash<QString, QByteArray> rendered_; // key: id + "/" + variant
};

} // namespace velantis::sandbox
