/*
 * Checks the sandbox's stock photo service through the program's AiService client and by plain
 * HTTP. Searches match catalogue entries by query words and are paged by page and per_page. Each
 * photo offers sized renditions that download as images. A blank key, an unknown photo or an
 * unknown rendition is refused.
 */
#include <QImage>
#include <QSet>

#include "core/generation/ai_service.h"
#include "generation_sandbox.h"
#include "support/run_task.h"
#include "tools/sandbox/stock_photo_service.h"

namespace velantis::sandbox {
namespace {

using velantis::test::failureOf;
using velantis::test::runTask;

// Collects the photo ids of a search page in order; a page without photos gives an empty list.
QList<int> idsOf(const QVariantMap& page)
{
    QList<int> ids;
    for (const QVariant& photo : page.value("photos").toList())
        ids.append(photo.toMap().value("id").toInt());
    return ids;
}

class StockSandboxTest : public test::GenerationSandboxTest {};

TEST_F(StockSandboxTest, SearchThroughTheClientThenDownloadTheLargeRendition)
{
    const QVariantMap page = runTask(AiService::searchGallery(1, "clothing fashion outfit"));
    // This broad query matches every catalogue entry, and all of them fit on one page of 30, so
    // there is no next page.
    EXPECT_EQ(page.value("total_results").toInt(), StockPhotoService::catalogue().size());
    EXPECT_EQ(page.value("per_page").toInt(), 30);
    EXPECT_EQ(page.value("page").toInt(), 1);
    EXPECT_TRUE(page.value("next_page").isNull());
    const QVariantList photos = page.value("photos").toList();
    ASSERT_EQ(photos.size(), StockPhotoService::catalogue().size());

    const QVariantMap first = photos.first().toMap();
    EXPECT_EQ(first.value("alt").toString(), StockPhotoService::catalogue().first().alt);
    EXPECT_EQ(first.value("width").toInt(), 800);
    EXPECT_EQ(first.value("height").toInt(), 1200);
    const QImage large =
        QImage::fromData(runTask(AiService::downloadImage(first.value("src_large").toString())));
    // The large and medium renditions keep the 800x1200 original's 2:3 shape, at heights 650 and
    // 350.
    EXPECT_EQ(large.size(), QSize(433, 650));
    const QImage medium =
        QImage::fromData(runTask(AiService::downloadImage(first.value("src_medium").toString())));
    EXPECT_EQ(medium.size(), QSize(233, 350));
}

TEST_F(StockSandboxTest, EveryLibraryCategoryFindsItsGarmentFirst)
{
    const QList<std::pair<QString, QString>> categories{
        {"dress fashion", "dress"},           {"shirt blouse top", "shirt"},
        {"pants trousers jeans", "jeans"},    {"jacket coat outerwear", "coat"},
        {"skirt fashion", "skirt"},           {"swimwear bikini", "swimwear"},
        {"handbag shoes accessories", "bag"}, {"ao dai", "ao_dai"},
    };
    // For each category query, the top hit's catalogue entry must be of that category's kind.
    for (const auto& [query, kind] : categories) {
        SCOPED_TRACE(query.toStdString());
        const QList<int> ids = idsOf(runTask(AiService::searchGallery(1, query)));
        ASSERT_FALSE(ids.isEmpty());
        const auto entry =
            std::find_if(StockPhotoService::catalogue().begin(), StockPhotoService::catalogue().end(),
                         [&ids](const auto& candidate) { return candidate.id == ids.first(); });
        EXPECT_EQ(entry->kind, kind);
    }
    const QVariantMap none = runTask(AiService::searchGallery(1, "spaceship"));
    EXPECT_TRUE(idsOf(none).isEmpty());
    EXPECT_EQ(none.value("total_results").toInt(), 0);
}

TEST_F(StockSandboxTest, PagesFollowPageAndPerPage)
{
    // A raw search with an Authorization header, paging by 2; the second page holds 2 photos.
    const test::HttpResult second =
        http->send("GET", "/v1/search?query=clothing&page=2&per_page=2", {}, {{"Authorization", "k"}});
    ASSERT_EQ(second.status, 200);
    EXPECT_EQ(second.json().value("photos").toArray().size(), 2);
    EXPECT_EQ(second.json().value("page").toInt(), 2);
    // Page links carry their parameters in the order page, per_page, query.
    EXPECT_TRUE(second.json().value("next_page").toString().contains("page=3&per_page=2&query=clothing"));
    EXPECT_TRUE(second.json().value("prev_page").toString().contains("page=1&per_page=2"));

    const test::HttpResult last =
        http->send("GET", "/v1/search?query=clothing&page=5&per_page=2", {}, {{"Authorization", "k"}});
    EXPECT_EQ(last.json().value("photos").toArray().size(), 1);
    EXPECT_FALSE(last.json().contains("next_page"));

    const test::HttpResult landscape =
        http->send("GET", "/v1/search?query=clothing&orientation=landscape", {}, {{"Authorization", "k"}});
    EXPECT_EQ(landscape.json().value("total_results").toInt(), 0);
    // A per_page of 0 and a search without a query are both refused with 400.
    EXPECT_EQ(http->send("GET", "/v1/search?query=clothing&per_page=0", {}, {{"Authorization", "k"}}).status,
              400);
    EXPECT_EQ(http->send("GET", "/v1/search?page=1", {}, {{"Authorization", "k"}}).status, 400);
}

TEST_F(StockSandboxTest, MissingKeyAndMissingPicturesAreRefused)
{
    // A blank key makes the search answer 401, which the client reports as its error text.
    EnvLoader::instance().parseEnv("PEXELS_API_KEY=\n");
    EXPECT_EQ(failureOf(AiService::searchGallery(1, "dress")), QStringLiteral("Pexels error 401"));
    // An unknown photo id and an unknown rendition name are both answered 404.
    EXPECT_EQ(failureOf(AiService::downloadImage(sandbox->origin() + "/stock-photos/9999/large.jpeg")),
              QStringLiteral("Download error 404"));
    EXPECT_EQ(http->send("GET", "/stock-photos/2001/huge.jpeg").status, 404);
}

} // namespace
} // namespace velantis::sandbox
