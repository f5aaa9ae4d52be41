/*
 * Accepts multipart image uploads under a cloud name, keeps each accepted picture in an in-memory
 * map and serves its bytes back at the address given in the upload answer. matches and
 * maxBodyBytes decide which requests reach handle and how large an upload body may be. handle
 * sends POSTs to the upload path into upload and everything else into serve. upload checks the
 * form, stores a StoredImage keyed by cloud + "/" + public id and builds the answer's address with
 * addressOf; serve parses that same address shape back into the key. saveState and loadState write
 * and read the map as JSON with base64 bytes, and loading adds to what is already stored.
 */
#include "tools/sandbox/image_host_service.h"

#include <QBuffer>
#include <QDateTime>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUrl>

#include "tools/sandbox/multipart_form.h"
#include "tools/sandbox/random_text.h"
#include "tools/sandbox/sandbox.h"

namespace velantis::sandbox {

namespace {

// The cloud is one segment with no slash, and \A and \z anchor the whole path, so any extra prefix
// or suffix fails the match.
const QRegularExpression kUploadPath(QStringLiteral("\\A/v1_1/([^/]+)/image/upload\\z"));
// Captures the cloud, a numeric version, the public id and a lowercase extension. The id capture
// may contain slashes and ends at the last dot, e.g. "/res/c/image/upload/v17/a/b.c.png" gives id
// "a/b.c" and format "png".
const QRegularExpression
    kServePath(QStringLiteral("\\A/res/([^/]+)/image/upload/v(\\d+)/(.+)\\.([a-z]+)\\z"));

// Every failure of this service, whether in upload or serve, uses this {"error":{"message":...}}
// body.
LocalHttpResponse hostError(int status, const QString& message)
{
    return LocalHttpResponse::json(status,
                                   QJsonDocument(QJsonObject{{"error", QJsonObject{{"message", message}}}}));
}

// Only "jpg" needs renaming: stored formats come from upload, where the reader's "jpeg" was
// already turned into "jpg".
QByteArray contentTypeOf(const QString& format)
{
    if (format == QLatin1String("jpg"))
        return "image/jpeg";
    return "image/" + format.toLatin1();
}

// Each segment percent-encoded, the separators kept.
QString encodedPath(const QString& path)
{
    QStringList segments;
    // Splitting on '/' and joining back keeps the separators literal while characters inside a
    // segment are escaped, e.g. "my pics/a b" becomes "my%20pics/a%20b".
    for (const QString& segment : path.split(u'/'))
        segments.append(QString::fromLatin1(QUrl::toPercentEncoding(segment)));
    return segments.join(u'/');
}

// A folder as the host keeps it: no empty, "." or ".." segment.
std::optional<QString> cleanFolder(const QString& folder)
{
    QStringList segments;
    // SkipEmptyParts drops leading, trailing and doubled slashes, so "/a//b/" becomes "a/b"; an
    // empty folder yields an empty string, not nullopt.
    for (const QString& segment : folder.split(u'/', Qt::SkipEmptyParts)) {
        // A "." or ".." anywhere rejects the whole folder instead of being resolved.
        if (segment == QLatin1String(".") || segment == QLatin1String(".."))
            return std::nullopt;
        segments.append(segment);
    }
    return segments.join(u'/');
}

} // namespace

bool ImageHostService::matches(const LocalHttpRequest& request) const
{
    // GETs are claimed for any /res/ path so that serve answers 404 itself for malformed
    // addresses; POSTs are claimed only for the exact upload shape.
    return (request.method == "POST" && kUploadPath.match(request.path).hasMatch()) ||
           (request.method == "GET" && request.path.startsWith(QLatin1String("/res/")));
}

std::optional<qint64> ImageHostService::maxBodyBytes(const LocalHttpRequest& head) const
{
    // Only uploads get a body limit; every other request gets no value.
    if (head.method == "POST" && kUploadPath.match(head.path).hasMatch())
        return kMaxUploadBytes;
    return std::nullopt;
}

QCoro::Task<LocalHttpResponse> ImageHostService::handle(LocalHttpRequest request)
{
    // The match is taken before the method check so its capture can be reused; a GET to the upload
    // path falls through to serve, where kServePath fails and the answer is 404.
    const QRegularExpressionMatch upload = kUploadPath.match(request.path);
    if (request.method == "POST" && upload.hasMatch())
        co_return this->upload(request, upload.captured(1));
    co_return serve(request);
}

LocalHttpResponse ImageHostService::upload(const LocalHttpRequest& request, const QString& cloud)
{
    const std::optional<MultipartForm> form =
        MultipartForm::parse(request.header("Content-Type"), request.body);
    // When parsing yields no form, the upload stops with 400 before any field is read.
    if (!form)
        return hostError(400, QStringLiteral("Invalid multipart body"));
    const MultipartForm::Part* preset = form->part(QStringLiteral("upload_preset"));
    // Any non-empty preset name is accepted; its value is not checked further.
    if (!preset || preset->data.isEmpty())
        return hostError(400, QStringLiteral("Upload preset must be specified when using unsigned upload"));
    const MultipartForm::Part* file = form->part(QStringLiteral("file"));
    // The part must carry a file name, so a plain form field called file counts as missing.
    if (!file || !file->fileName)
        return hostError(400, QStringLiteral("Missing required parameter - file"));
    // This is checked against kMaxFileBytes, separately from the whole-body limit kMaxUploadBytes,
    // so an oversize file inside a body that still fits gets the host's size message.
    if (file->data.size() > kMaxFileBytes) {
        return hostError(400, QStringLiteral("File size too large. Got %1. Maximum is %2.")
                                  .arg(file->data.size())
                                  .arg(kMaxFileBytes));
    }
    const MultipartForm::Part* folderPart = form->part(QStringLiteral("folder"));
    // A missing folder part counts as the empty folder, which cleanFolder accepts.
    const std::optional<QString> folder =
        cleanFolder(folderPart ? QString::fromUtf8(folderPart->data) : QString());
    if (!folder)
        return hostError(400, QStringLiteral("Invalid folder"));

    QBuffer buffer;
    buffer.setData(file->data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QByteArray readerFormat = reader.format();
    const QSize size = reader.size();
    // An empty format or an invalid size from the reader means Qt recognises no image in the
    // bytes.
    if (readerFormat.isEmpty() || !size.isValid())
        return hostError(400, QStringLiteral("Invalid image file"));

    StoredImage image;
    image.cloud = cloud;
    // The id is 20 random characters in lowercase. With folder "a/b" the public id becomes
    // "a/b/<id>"; with an empty folder it is just "<id>".
    const QString id = RandomText::alphanumeric(20).toLower();
    image.publicId = folder->isEmpty() ? id : *folder + u'/' + id;
    image.folder = *folder;
    // The reader reports "jpeg", which is stored as "jpg". That value becomes the served address's
    // extension and must equal serve's format capture.
    image.format = readerFormat == "jpeg" ? QStringLiteral("jpg") : QString::fromLatin1(readerFormat);
    image.width = size.width();
    image.height = size.height();
    // The version is the upload time in seconds; serve compares its decimal form with the v number
    // in the address.
    image.version = QDateTime::currentSecsSinceEpoch();
    image.createdAt = QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
    image.bytes = file->data;
    // An existing entry under the same key is overwritten.
    images_[cloud + u'/' + image.publicId] = image;

    // url and secure_url carry the same sandbox address.
    const QString address = addressOf(image);
    // asset_id is fresh random text that is not stored. original_filename keeps the text before
    // the first dot, so "photo.final.png" gives "photo".
    const QJsonObject answer{
        {"asset_id", RandomText::alphanumeric(32).toLower()},
        {"public_id", image.publicId},
        {"version", image.version},
        {"width", image.width},
        {"height", image.height},
        {"format", image.format},
        {"resource_type", "image"},
        {"created_at", image.createdAt},
        {"tags", QJsonArray()},
        {"bytes", image.bytes.size()},
        {"type", "upload"},
        {"placeholder", false},
        {"url", address},
        {"secure_url", address},
        {"folder", image.folder},
        {"original_filename", file->fileName->section(u'.', 0, 0)},
    };
    return LocalHttpResponse::json(200, QJsonDocument(answer));
}

LocalHttpResponse ImageHostService::serve(const LocalHttpRequest& request) const
{
    // A /res/ path of the wrong shape and an unknown image get the same 404.
    const QRegularExpressionMatch match = kServePath.match(request.path);
    if (!match.hasMatch())
        return hostError(404, QStringLiteral("Resource not found"));
    const auto found = images_.find(match.captured(1) + u'/' + match.captured(3));
    // The key alone is not enough: the address's format and version must also equal the stored
    // ones, so an address with another version number or extension fails.
    if (found == images_.end() || found->second.format != match.captured(4) ||
        QString::number(found->second.version) != match.captured(2))
        return hostError(404, QStringLiteral("Resource not found"));
    // The bytes go back exactly as uploaded, with a content type derived from the stored format.
    return LocalHttpResponse::text(200, found->second.bytes, contentTypeOf(found->second.format));
}

QString ImageHostService::addressOf(const StoredImage& image) const
{
    // The address is built from sandbox->origin(), so it follows wherever the sandbox listens.
    // Cloud and public id are percent-encoded per segment and the format is appended, giving the
    // shape kServePath parses.
    return sandbox->origin() + QStringLiteral("/res/") + encodedPath(image.cloud) +
           QStringLiteral("/image/upload/v%1/").arg(image.version) + encodedPath(image.publicId) + u'.' +
           image.format;
}

QJsonObject ImageHostService::saveState() const
{
    QJsonArray list;
    // std::map iterates in key order, so the saved list is sorted by cloud/public id.
    for (const auto& [key, image] : images_) {
        list.append(QJsonObject{
            {"cloud", image.cloud},
            {"publicId", image.publicId},
            {"folder", image.folder},
            {"format", image.format},
            {"width", image.width},
            {"height", image.height},
            {"version", image.version},
            {"createdAt", image.createdAt},
            {"data", QString::fromLatin1(image.bytes.toBase64())},
        });
    }
    return {{"images", list}};
}

void ImageHostService::loadState(const QJsonObject& state)
{
    // A missing or non-array "images" value changes nothing. Entries are added to the current map;
    // they do not replace it.
    for (const QJsonValue& value : state.value("images").toArray()) {
        const QJsonObject object = value.toObject();
        StoredImage image;
        image.cloud = object.value("cloud").toString();
        image.publicId = object.value("publicId").toString();
        image.folder = object.value("folder").toString();
        image.format = object.value("format").toString();
        image.width = object.value("width").toInt();
        image.height = object.value("height").toInt();
        image.version = object.value("version").toInteger();
        image.createdAt = object.value("createdAt").toString();
        image.bytes = QByteArray::fromBase64(object.value("data").toString().toLatin1());
        // Entries without a cloud, public id or format are skipped.
        if (image.cloud.isEmpty() || image.publicId.isEmpty() || image.format.isEmpty())
            continue;
        // The key is rebuilt from cloud and publicId, the same way upload forms it.
        images_[image.cloud + u'/' + image.publicId] = image;
    }
}

} // namespace velantis::sandbox
