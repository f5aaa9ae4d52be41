/*
 * Fakes the workflow's outside services for tests. Each service method logs its name and arguments
 * and runs the optional onCall hook. It may then throw a failure queued for that name, and
 * otherwise returns a configured answer. Image operations answer from per-operation results and
 * fall back to a small magenta PNG, while video generation falls back to a short ftyp-headed byte
 * string. Assets are per-path solid-colour PNGs unless listed as missing, and saves return paths
 * built from their arguments. callsOf and ops read the call log back in order.
 */
#include "fake_wf_services.h"

#include <QColor>
#include <QtGlobal>

#include <utility>

#include "core/generation/api_service.h"
#include "platform/app_exception.h"
#include "support/test_images.h"

namespace velantis::test {

namespace {

// An absent optional becomes a null QVariant, so a recorded argument tells "not given" apart from
// an empty string.
QVariant optionalText(const std::optional<QString>& text)
{
    return text ? QVariant(*text) : QVariant();
}

// Keeps the byte arrays in their given order, so a list of references fits in the recorded
// argument map.
QVariantList byteList(const QList<QByteArray>& list)
{
    QVariantList values;
    for (const QByteArray& bytes : list)
        values.append(bytes);
    return values;
}

} // namespace

// The default image answer is a small solid magenta PNG, and the default video is videoBytes with
// its default tag.
FakeWfServices::FakeWfServices() : image(solidPng({6, 4}, Qt::magenta)), video(videoBytes())
{
}

QByteArray FakeWfServices::assetBytes(const QString& path)
{
    // Distinct pictures per path: a colour drawn from the path's hash.
    const auto hash = qHash(path);
    // OR-ing in 0xFF000000 sets the alpha byte so the colour is opaque, while the low 24 bits of
    // the hash pick the colour. The same path therefore always gives the same picture.
    return solidPng({3, 5}, QColor::fromRgb(static_cast<QRgb>(hash | 0xFF000000U)));
}

QByteArray FakeWfServices::videoBytes(const QByteArray& tag)
{
    // The first four bytes hold 24, the length of the header that precedes the tag (4 + 8 + 12).
    // Two videos therefore differ only in their tag.
    return QByteArray::fromHex("00000018") + "ftypmp42" + QByteArray(12, '\0') + tag;
}

void FakeWfServices::setSignedInUid(const QString& value)
{
    uid = value;
    // The signal is emitted after uid is set, so listeners that read it see the new value.
    emit signedInUserChanged();
}

QList<FakeWfServices::Call> FakeWfServices::callsOf(const QString& op) const
{
    QList<Call> found;
    for (const Call& call : calls) {
        if (call.op == op)
            found.append(call);
    }
    return found;
}

QStringList FakeWfServices::ops() const
{
    QStringList names;
    for (const Call& call : calls)
        names.append(call.op);
    return names;
}

// The call is logged and onCall runs before any queued failure is thrown, so a failing call still
// shows up in calls and ops. failures[op] creates an empty queue on first use. Each call consumes
// at most one exception, so queuing two makes the first two calls of that op fail and later ones
// succeed.
void FakeWfServices::record(const QString& op, QVariantMap args)
{
    calls.append({op, std::move(args)});
    if (onCall)
        onCall(op);
    auto& queued = failures[op];
    if (!queued.isEmpty())
        std::rethrow_exception(queued.takeFirst());
}

std::optional<QByteArray> FakeWfServices::answer(const QString& op) const
{
    const auto found = results.constFind(op);
    // A configured entry wins even when it holds nullopt, which lets a test make an operation
    // return nothing. With no entry, the default image is returned.
    return found == results.cend() ? std::optional<QByteArray>(image) : *found;
}

QCoro::Task<int> FakeWfServices::credits()
{
    record(QStringLiteral("credits"), {});
    co_return balance;
}

QCoro::Task<bool> FakeWfServices::isLocked()
{
    record(QStringLiteral("isLocked"), {});
    co_return locked;
}

QCoro::Task<ChargeOutcome> FakeWfServices::chargeNode(QString typeId, QString nodeName, QString chargedUid)
{
    record(QStringLiteral("chargeNode"), {{QStringLiteral("type"), typeId},
                                          {QStringLiteral("name"), nodeName},
                                          {QStringLiteral("uid"), chargedUid}});
    // The charge is logged before this throw, so the failed attempt still appears in the call log.
    if (chargeThrows)
        throw AppException(QStringLiteral("charge broke"));
    co_return chargeAnswer;
}

QCoro::Task<std::optional<QByteArray>> FakeWfServices::removeBackground(QByteArray picture)
{
    record(QStringLiteral("removeBackground"), {{QStringLiteral("image"), picture}});
    co_return answer(QStringLiteral("removeBackground"));
}

QCoro::Task<std::optional<QByteArray>> FakeWfServices::extractClothing(QByteArray picture, QString mimeType)
{
    record(QStringLiteral("extractClothing"),
           {{QStringLiteral("image"), picture}, {QStringLiteral("mime"), mimeType}});
    co_return answer(QStringLiteral("extractClothing"));
}

QCoro::Task<ClothingAnalysis> FakeWfServices::analyzeClothing(QByteArray picture)
{
    record(QStringLiteral("analyzeClothing"), {{QStringLiteral("image"), picture}});
    // QCoro moves from whatever lvalue is co_returned: hand it a copy, not the member.
    ClothingAnalysis copy = analysis;
    co_return copy;
}

QCoro::Task<std::optional<QByteArray>> FakeWfServices::applyCustomerFace(QByteArray target, QByteArray face)
{
    record(QStringLiteral("applyCustomerFace"),
           {{QStringLiteral("target"), target}, {QStringLiteral("face"), face}});
    co_return answer(QStringLiteral("applyCustomerFace"));
}

QString FakeWfServices::randomPose(const QString& category)
{
    record(QStringLiteral("randomPose"), {{QStringLiteral("category"), category}});
    // Synchronous, and it returns the configured pose whatever the category; the category is
    // visible only in the call log.
    return pose;
}

QCoro::Task<QByteArray> FakeWfServices::generateTryonImage(QByteArray background, QByteArray clothing,
                                                           std::optional<QString> compositePrompt,
                                                           QByteArray modelImage, QString modelDescription)
{
    record(QStringLiteral("generateTryonImage"),
           {{QStringLiteral("background"), background},
            {QStringLiteral("clothing"), clothing},
            {QStringLiteral("composite"), optionalText(compositePrompt)},
            {QStringLiteral("model"), modelImage},
            {QStringLiteral("description"), modelDescription}});
    // This call returns plain bytes, so a configured nullopt becomes an empty byte array here.
    co_return answer(QStringLiteral("generateTryonImage")).value_or(QByteArray());
}

QCoro::Task<std::optional<QByteArray>> FakeWfServices::imageToImage(QList<QByteArray> references,
                                                                    QString prompt, QString aspectRatio,
                                                                    std::optional<QString> model)
{
    record(QStringLiteral("imageToImage"), {{QStringLiteral("references"), byteList(references)},
                                            {QStringLiteral("prompt"), prompt},
                                            {QStringLiteral("aspectRatio"), aspectRatio},
                                            {QStringLiteral("model"), optionalText(model)}});
    co_return answer(QStringLiteral("imageToImage"));
}

QCoro::Task<std::optional<QByteArray>> FakeWfServices::generateImage(QString prompt, QString aspectRatio,
                                                                     std::optional<QString> model)
{
    record(QStringLiteral("generateImage"), {{QStringLiteral("prompt"), prompt},
                                             {QStringLiteral("aspectRatio"), aspectRatio},
                                             {QStringLiteral("model"), optionalText(model)}});
    co_return answer(QStringLiteral("generateImage"));
}

QString FakeWfServices::buildVideoPrompt(QString scene, QString clothing, QStringList motions)
{
    record(QStringLiteral("buildVideoPrompt"), {{QStringLiteral("scene"), scene},
                                                {QStringLiteral("clothing"), clothing},
                                                {QStringLiteral("motions"), motions}});
    // The result is fixed text whatever the inputs; the scene, clothing and motions can be checked
    // only through the call log.
    return QStringLiteral("built prompt");
}

QCoro::Task<QByteArray> FakeWfServices::generateVideo(int durationSeconds, bool generateAudio, QString prompt,
                                                      QByteArray startImage, QString quality,
                                                      QString aspectRatio)
{
    record(QStringLiteral("generateVideo"), {{QStringLiteral("duration"), durationSeconds},
                                             {QStringLiteral("audio"), generateAudio},
                                             {QStringLiteral("prompt"), prompt},
                                             {QStringLiteral("startImage"), startImage},
                                             {QStringLiteral("quality"), quality},
                                             {QStringLiteral("aspectRatio"), aspectRatio}});
    const auto found = results.constFind(QStringLiteral("generateVideo"));
    // Unlike answer, a missing entry falls back to the fake video rather than the image, and a
    // configured nullopt yields an empty byte array.
    co_return found == results.cend() ? video : found->value_or(QByteArray());
}

QCoro::Task<std::optional<QByteArray>> FakeWfServices::multiAngleGrid(QByteArray clothing, QByteArray model)
{
    record(QStringLiteral("multiAngleGrid"),
           {{QStringLiteral("clothing"), clothing}, {QStringLiteral("model"), model}});
    co_return answer(QStringLiteral("multiAngleGrid"));
}

QCoro::Task<std::optional<QByteArray>> FakeWfServices::multiAnglePose(QByteArray clothing, QByteArray model,
                                                                      QString poseText)
{
    record(QStringLiteral("multiAnglePose"), {{QStringLiteral("clothing"), clothing},
                                              {QStringLiteral("model"), model},
                                              {QStringLiteral("pose"), poseText}});
    co_return answer(QStringLiteral("multiAnglePose"));
}

QList<QVariantMap> FakeWfServices::modelPresets() const
{
    // Presets come straight from ApiService's static lists and are not logged as calls.
    return ApiService::models();
}

QList<QVariantMap> FakeWfServices::backgroundPresets() const
{
    return ApiService::backgrounds();
}

QByteArray FakeWfServices::loadAsset(const QString& relativePath)
{
    record(QStringLiteral("loadAsset"), {{QStringLiteral("path"), relativePath}});
    // The load is logged before the missing-asset check, so a failed load still appears in the
    // log. Otherwise the bytes depend only on the path.
    if (missingAssets.contains(relativePath))
        throw AppException(QStringLiteral("asset missing: ") + relativePath);
    return assetBytes(relativePath);
}

QCoro::Task<QString> FakeWfServices::saveImage(QByteArray bytes, QString kind)
{
    record(QStringLiteral("saveImage"), {{QStringLiteral("bytes"), bytes}, {QStringLiteral("kind"), kind}});
    // The returned path depends only on kind, so two saves of the same kind return the same path.
    co_return QStringLiteral("/gallery/") + kind + QStringLiteral(".jpg");
}

QCoro::Task<QString> FakeWfServices::saveVideo(QByteArray bytes, QString videoId)
{
    record(QStringLiteral("saveVideo"), {{QStringLiteral("bytes"), bytes}, {QStringLiteral("id"), videoId}});
    co_return QStringLiteral("/videos/") + videoId + QStringLiteral(".mp4");
}

QCoro::Task<void> FakeWfServices::saveVideoMetadata(QString videoId, QVariantMap metadata)
{
    record(QStringLiteral("saveVideoMetadata"),
           {{QStringLiteral("id"), videoId}, {QStringLiteral("metadata"), metadata}});
    co_return;
}

} // namespace velantis::test
