/*
 * Searches the Pexels photo API over HTTP, reshapes its JSON answer into a flat QVariantMap of
 * photos plus paging fields, and downloads image bytes from a given address. The base URL and key
 * are read from EnvLoader on every call, and the base defaults to the public endpoint. Transport
 * problems, non-200 statuses and answers without a photos array all end in GenerationSupport
 * errors rather than empty results. Query translation sends a fixed instruction wrapped around the
 * text through GroqService.
 */
#include "core/generation/stock_photo_search.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>
#include <QVariantList>

#include "core/app/env_loader.h"
#include "core/generation/generation_support.h"
#include "core/generation/groq_service.h"
#include "platform/app_exception.h"
#include "platform/http_client.h"

namespace velantis {

namespace {

using namespace std::chrono_literals;

// Searches wait at most 15 s and image downloads at most 30 s.
constexpr auto kSearchTimeout = 15s;
constexpr auto kDownloadTimeout = 30s;

QString encoded(const QString& value)
{
    // Percent-encodes the UTF-8 bytes of the value, so spaces and ampersands cannot split the
    // query: "red & blue" becomes "red%20%26%20blue". The result is pure ASCII, so decoding it as
    // Latin-1 loses nothing.
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

bool isTransportFailure(const HttpResponse& response)
{
    // Status 0 and a 200 that carries an HttpError both count as transport failures. Any other
    // status, with or without an error, is left to the status check that follows.
    return response.status == 0 || (response.status == 200 && response.error != HttpError::None);
}

QVariantMap toStockPhoto(const QJsonValue& value)
{
    // A single non-object entry aborts the whole page instead of being skipped.
    if (!value.isObject())
        throw GenerationSupport::unreadableAnswer(QStringLiteral("Pexels: a photo is not an object"));
    const QJsonObject photo = value.toObject();
    // A missing src yields an empty object, so the three src_* keys then hold null variants.
    const QJsonObject src = photo.value(QStringLiteral("src")).toObject();
    // Only alt is normalised, to an empty string when absent or null. Every other missing member
    // stays a null variant.
    const QJsonValue alt = photo.value(QStringLiteral("alt"));
    return {
        {QStringLiteral("id"), photo.value(QStringLiteral("id")).toVariant()},
        {QStringLiteral("width"), photo.value(QStringLiteral("width")).toVariant()},
        {QStringLiteral("height"), photo.value(QStringLiteral("height")).toVariant()},
        {QStringLiteral("photographer"), photo.value(QStringLiteral("photographer")).toVariant()},
        {QStringLiteral("src_medium"), src.value(QStringLiteral("medium")).toVariant()},
        {QStringLiteral("src_large"), src.value(QStringLiteral("large")).toVariant()},
        {QStringLiteral("src_original"), src.value(QStringLiteral("original")).toVariant()},
        {QStringLiteral("alt"), alt.isUndefined() || alt.isNull() ? QVariant(QString()) : alt.toVariant()},
    };
}

// The answer's member, or `fallback` when it is absent or null.
QVariant memberOr(const QJsonObject& object, const QString& key, const QVariant& fallback)
{
    const QJsonValue value = object.value(key);
    // For example, memberOr(answer, "page", 2) gives 2 when the answer has no page or a null page,
    // and the answer's own value otherwise.
    return value.isUndefined() || value.isNull() ? fallback : value.toVariant();
}

} // namespace

QString StockPhotoSearch::pexelsApiKey()
{
    // Read on every call; an unset key becomes an empty string.
    return EnvLoader::instance()[QStringLiteral("PEXELS_API_KEY")].value_or(QString());
}

QString StockPhotoSearch::pexelsBaseUrl()
{
    return EnvLoader::instance()[QStringLiteral("PEXELS_BASE_URL")].value_or(
        QStringLiteral("https://api.pexels.com"));
}

QCoro::Task<QVariantMap> StockPhotoSearch::searchGallery(int page, QString query)
{
    // The page size (30) and portrait orientation are fixed. Page and query come from the caller,
    // with the query encoded by encoded().
    QUrl url(pexelsBaseUrl() + QStringLiteral("/v1/search"));
    url.setQuery(QStringLiteral("query=") + encoded(query) + QStringLiteral("&page=") +
                 QString::number(page) + QStringLiteral("&per_page=30&orientation=portrait"));
    // The service takes the bare key, without a scheme word; an empty key is still sent.
    const HttpHeaders headers{{QByteArrayLiteral("Authorization"), pexelsApiKey().toUtf8()}};

    const HttpResponse response = co_await HttpClient::instance().get(url, headers, kSearchTimeout);
    if (isTransportFailure(response))
        GenerationSupport::throwTransportFailure(response, QStringLiteral("Pexels"));
    if (response.status != 200)
        throw GenerationSupport::statusFailure(response.status,
                                               QStringLiteral("Pexels error %1").arg(response.status));

    // An unparsable or non-object body yields an empty object, which then fails the photos check
    // below.
    const QJsonObject answer = QJsonDocument::fromJson(response.body).object();
    const QJsonValue photos = answer.value(QStringLiteral("photos"));
    if (!photos.isArray())
        throw GenerationSupport::unreadableAnswer(QStringLiteral("Pexels: the answer has no photos list"));
    QVariantList list;
    for (const QJsonValue& photo : photos.toArray())
        list.append(toStockPhoto(photo));
    // Paging fields fall back to the request's own values: page to the requested page, per_page to
    // 30, total_results to 0 and next_page to a null variant.
    co_return QVariantMap{
        {QStringLiteral("photos"), list},
        {QStringLiteral("page"), memberOr(answer, QStringLiteral("page"), page)},
        {QStringLiteral("per_page"), memberOr(answer, QStringLiteral("per_page"), 30)},
        {QStringLiteral("total_results"), memberOr(answer, QStringLiteral("total_results"), 0)},
        {QStringLiteral("next_page"), memberOr(answer, QStringLiteral("next_page"), QVariant())},
    };
}

QCoro::Task<QString> StockPhotoSearch::translateToEnglish(QString text)
{
    // The text is wrapped in single quotes inside the instruction. The reply is returned as
    // GroqService gives it, without trimming.
    co_return co_await chatCompletion(
        QStringLiteral("Translate this Vietnamese search query to English for image "
                       "search. Reply with ONLY the English translation, nothing "
                       "else: '") +
        text + QStringLiteral("'"));
}

QCoro::Task<QString> StockPhotoSearch::chatCompletion(QString prompt)
{
    // An empty QString is passed as the first argument, alongside the prompt.
    co_return co_await GroqService::chatCompletion(QString(), prompt);
}

QCoro::Task<QByteArray> StockPhotoSearch::downloadImage(QString address)
{
    // No headers are sent, so the address must be reachable without the search key.
    const HttpResponse response = co_await HttpClient::instance().get(QUrl(address), {}, kDownloadTimeout);
    if (isTransportFailure(response))
        GenerationSupport::throwTransportFailure(response, QStringLiteral("Download"));
    if (response.status != 200)
        throw GenerationSupport::statusFailure(response.status,
                                               QStringLiteral("Download error %1").arg(response.status));
    // The body is returned unchecked, so any 200 payload counts as the image.
    co_return response.body;
}

} // namespace velantis
