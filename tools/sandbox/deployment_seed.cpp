/*
 * Builds the four configuration documents a newly deployed back end starts with and writes them
 * into a DocumentService. Small helpers wrap plain values in the typed-value JSON shape the
 * document store keeps (integerValue, stringValue, booleanValue, mapValue, arrayValue), and one
 * builder per document assembles its fields from them. documents() lists the path and fields pairs
 * in a fixed order, and apply() writes them in that order. The app version comes from a
 * compile-time macro, so a build without it fails to compile.
 */
#include "tools/sandbox/deployment_seed.h"

#include <QJsonArray>

#include "tools/sandbox/document_service.h"

#ifndef VELANTIS_SANDBOX_APP_VERSION
#error "VELANTIS_SANDBOX_APP_VERSION must name the build's version"
#endif

namespace velantis::sandbox {

namespace {

// Integers go out as decimal text inside integerValue, so integer(50) gives {"integerValue": "50"}
// and 64-bit values keep every digit.
QJsonObject integer(qint64 value)
{
    return {{"integerValue", QString::number(value)}};
}

QJsonObject text(const QString& value)
{
    return {{"stringValue", value}};
}

QJsonObject boolean(bool value)
{
    return {{"booleanValue", value}};
}

// Wraps fields one level down under mapValue.fields, which lets a plan or feature entry sit as one
// element of an arrayValue.
QJsonObject map(const QJsonObject& fields)
{
    return {{"mapValue", QJsonObject{{"fields", fields}}}};
}

QJsonObject array(const QJsonArray& values)
{
    return {{"arrayValue", QJsonObject{{"values", values}}}};
}

// Everything here is an integer value; DeploymentSeed::kSignupBonus is shared with other code so
// the bonus has one source.
QJsonObject creditCosts()
{
    // The store's example prices, the dance and video-length rates the tools fall back to, and one
    // price for every workflow node type.
    QJsonObject costs{
        {"signupBonus", integer(DeploymentSeed::kSignupBonus)},
        {"videoCost720p", integer(100)},
        {"videoCost1080p", integer(150)},
        {"extractCost", integer(5)},
        {"multiAngleCost", integer(30)},
        {"bannerCost", integer(20)},
        {"foodCost", integer(10)},
        {"danceCostPerSecond1080p", integer(20)},
        {"danceCostPerSecond720p", integer(12)},
        {"baseDurationSeconds", integer(8)},
        {"extraSecondCost", integer(20)},
    };
    // Ten workflow node keys, each priced at 5.
    for (const char* key :
         {"wfRemoveBgCost", "wfExtractClothingCost", "wfAnalyzeCost", "wfFaceSwapCost", "wfAutoPoseCost",
          "wfTryonCost", "wfGenImageCost", "wfGenVideoCost", "wfEnhanceCost", "wfMultiAngleCost"})
        costs.insert(QLatin1String(key), integer(5));
    return costs;
}

// Every plan gets a fixed duration of 30. A null flag adds no marker field; otherwise the named
// field is set to true, so at most one of "popular" or "bestValue" appears on a plan.
QJsonObject plan(const char* id, const char* name, qint64 credits, qint64 bonus, qint64 price,
                 const char* priceLabel, const char* description, const char* flag)
{
    QJsonObject fields{
        {"id", text(QString::fromUtf8(id))}, {"name", text(QString::fromUtf8(name))},
        {"credits", integer(credits)},       {"bonusCredits", integer(bonus)},
        {"price", integer(price)},           {"priceLabel", text(QString::fromUtf8(priceLabel))},
        {"duration", integer(30)},           {"description", text(QString::fromUtf8(description))},
    };
    if (flag)
        fields.insert(QString::fromUtf8(flag), boolean(true));
    return map(fields);
}

QJsonObject plans()
{
    // One field, "plans", holding an array of three map values. Only plan_5000 is marked popular
    // and only plan_7000 bestValue.
    return {
        {"plans",
         array({
             plan("plan_3000", "Gói 3.000 xu", 3000, 0, 199000, "199.000₫", "3.000 xu / tháng", nullptr),
             plan("plan_5000", "Gói 5.000 xu", 5000, 399, 349000, "349.000₫", "5.000 xu / tháng", "popular"),
             plan("plan_7000", "Gói 7.000 xu", 7000, 699, 499000, "499.000₫", "7.000 xu / tháng",
                  "bestValue"),
         })}};
}

QJsonObject features()
{
    QJsonArray items;
    // The array keeps this order, and all eleven entries are enabled.
    for (const char* id :
         {"create_video", "video_library", "photo_library", "image_processing", "multi_angle", "ai_banner",
          "ai_food", "ai_dance", "extract_clothing", "pts_ai", "workflow"})
        items.append(map({{"id", text(QLatin1String(id))}, {"enabled", boolean(true)}}));
    return {{"items", array(items)}};
}

QJsonObject appVersionDocument()
{
    // The download link and release notes are empty strings and forceUpdate is false, so the
    // document only reports the build's own version.
    return {{"latestVersion", text(DeploymentSeed::appVersion())},
            {"downloadUrl", text(QString())},
            {"releaseNotes", text(QString())},
            {"forceUpdate", boolean(false)}};
}

} // namespace

QList<std::pair<QString, QJsonObject>> DeploymentSeed::documents()
{
    return {
        {QStringLiteral("config/credit_costs"), creditCosts()},
        {QStringLiteral("config/plans"), plans()},
        {QStringLiteral("config/features"), features()},
        {QStringLiteral("config/app_version"), appVersionDocument()},
    };
}

// Goes through DocumentService::setDocument, which checks the path and normalizes the typed fields
// before storing; a document already at that path is replaced.
void DeploymentSeed::apply(DocumentService& documents)
{
    for (const auto& [path, fields] : DeploymentSeed::documents())
        documents.setDocument(path, fields);
}

QString DeploymentSeed::appVersion()
{
    // The #error above makes VELANTIS_SANDBOX_APP_VERSION mandatory, so this always expands to a
    // string literal.
    return QStringLiteral(VELANTIS_SANDBOX_APP_VERSION);
}

} // namespace velantis::sandbox
