/*
 * Answers two kinds of GET request: PNG QR codes built from the path and query, and one logo tile
 * per known bank code. handle sends "/image/" paths to qrImage and other matched paths to logo
 * once kLogoPath has matched, and a path that fails its pattern gets a JSON 404. qrImage joins the
 * fields with qrText, encodes the text with libqrencode and draws each module as a kModulePixels
 * square inside a kQuietModules border. logo draws a tile only the first time a code is asked for
 * and keeps its PNG bytes in logos_, so later requests get the same bytes without drawing again.
 */
#include "tools/sandbox/viet_qr_service.h"

#include <QBuffer>
#include <QColor>
#include <QCryptographicHash>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QRegularExpression>

#include <qrencode.h>

#include <memory>

namespace velantis::sandbox {
namespace {

// The \A and \z anchors make the whole path match; bank and account allow only letters and digits,
// so a path with extra hyphens fails, and the third capture is never used.
// "/image/MB-123456-compact2.png" gives bank "MB" and account "123456".
const QRegularExpression
    kQrPath(QStringLiteral("\\A/image/([A-Za-z0-9]+)-([A-Za-z0-9]+)-([a-z0-9_]+)\\.png\\z"));
const QRegularExpression kLogoPath(QStringLiteral("\\A/img/([A-Z]+)\\.png\\z"));

LocalHttpResponse notFound(const QString& message)
{
    return LocalHttpResponse::json(404, QJsonDocument(QJsonObject{{"error", message}}));
}

// The buffer writes straight into bytes, so bytes holds the whole PNG file once save returns.
QByteArray png(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Black modules on white with a quiet zone; a null image when the text does not fit a symbol.
QImage drawQr(const QByteArray& text)
{
    // Version 0 lets libqrencode choose the smallest symbol that fits at error-correction level M;
    // a null result means the data did not fit or encoding failed, and the unique_ptr calls
    // QRcode_free on every return path.
    std::unique_ptr<QRcode, void (*)(QRcode*)> code(
        QRcode_encodeData(int(text.size()), reinterpret_cast<const unsigned char*>(text.constData()), 0,
                          QR_ECLEVEL_M),
        QRcode_free);
    if (!code)
        return {};
    const int modules = code->width;
    // A 21-module symbol gives (21 + 2 × 4) × 8 = 232 pixels per side.
    const int side = (modules + 2 * VietQrService::kQuietModules) * VietQrService::kModulePixels;
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    for (int y = 0; y < modules; ++y) {
        for (int x = 0; x < modules; ++x) {
            // Modules are stored row by row, width bytes per row, and the lowest bit of each byte
            // marks a dark module.
            if (code->data[y * modules + x] & 1) {
                painter.fillRect((x + VietQrService::kQuietModules) * VietQrService::kModulePixels,
                                 (y + VietQrService::kQuietModules) * VietQrService::kModulePixels,
                                 VietQrService::kModulePixels, VietQrService::kModulePixels, Qt::black);
            }
        }
    }
    return image;
}

} // namespace

bool VietQrService::matches(const LocalHttpRequest& request) const
{
    // Only the prefix is checked, so malformed addresses under these prefixes still reach handle,
    // which answers them with 404.
    return request.method == "GET" && (request.path.startsWith(QLatin1String("/image/")) ||
                                       request.path.startsWith(QLatin1String("/img/")));
}

QCoro::Task<LocalHttpResponse> VietQrService::handle(LocalHttpRequest request)
{
    if (request.path.startsWith(QLatin1String("/image/")))
        co_return qrImage(request);
    const QRegularExpressionMatch match = kLogoPath.match(request.path);
    if (!match.hasMatch())
        co_return notFound(QStringLiteral("not found"));
    co_return logo(match.captured(1));
}

QString VietQrService::qrText(const QString& bank, const QString& account, const QString& amount,
                              const QString& content, const QString& holder)
{
    // qrText("MB", "123", "50000", "Order 7", "AN") gives five lines from "bank: MB" to "holder:
    // AN" with no trailing newline; an absent query item leaves its value empty.
    return QStringLiteral("bank: ") + bank + QStringLiteral("\naccount: ") + account +
           QStringLiteral("\namount: ") + amount + QStringLiteral("\ncontent: ") + content +
           QStringLiteral("\nholder: ") + holder;
}

LocalHttpResponse VietQrService::qrImage(const LocalHttpRequest& request) const
{
    const QRegularExpressionMatch match = kQrPath.match(request.path);
    if (!match.hasMatch())
        return notFound(QStringLiteral("unknown image address"));
    // FullyDecoded turns percent escapes back into characters before they go into the QR text.
    const auto item = [&](const char* key) {
        return request.query.queryItemValue(QString::fromLatin1(key), QUrl::FullyDecoded);
    };
    const QString text =
        qrText(match.captured(1), match.captured(2), item("amount"), item("addInfo"), item("accountName"));
    const QImage image = drawQr(text.toUtf8());
    // A null image means the UTF-8 text fits no QR symbol at level M.
    if (image.isNull())
        return LocalHttpResponse::json(400, QJsonDocument(QJsonObject{{"error", "content too long"}}));
    return LocalHttpResponse::text(200, png(image), "image/png");
}

const QStringList& VietQrService::bankCodes()
{
    static const QStringList codes{
        "MB",  "VCB", "TCB", "ACB", "VPB", "TPB", "BIDV", "ICB",   "STB",      "MSB",
        "SHB", "HDB", "OCB", "LPB", "EIB", "SCB", "NAB",  "SEAB",  "VAB",      "ABB",
        "BAB", "KLB", "PGB", "VIB", "BVB", "DAB", "CAKE", "UBANK", "VIETBANK", "WOORI",
    };
    return codes;
}

LocalHttpResponse VietQrService::logo(const QString& code)
{
    // Unknown codes are refused before the cache is consulted, so logos_ holds at most one entry
    // for each listed code.
    if (!bankCodes().contains(code))
        return notFound(QStringLiteral("unknown bank"));
    auto cached = logos_.constFind(code);
    if (cached != logos_.constEnd())
        return LocalHttpResponse::text(200, *cached, "image/png");

    // A rounded tile in a colour drawn from the code, with the code in white.
    const QByteArray digest = QCryptographicHash::hash(code.toUtf8(), QCryptographicHash::Sha1);
    // The first SHA-1 byte (0–255) is scaled to a hue from 0 to 359, so a code gets the same
    // colour on every run; a first byte of 128 gives hue 180.
    const QColor colour = QColor::fromHsv(quint8(digest[0]) * 360 / 256, 170, 170);
    QImage image(kLogoSide, kLogoSide, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    // A 10-pixel margin leaves a 180 × 180 tile with 36-pixel rounded corners.
    painter.drawRoundedRect(QRectF(10, 10, kLogoSide - 20, kLogoSide - 20), 36, 36);
    // Fonts need a QGuiApplication; without one the tile stays plain.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        QFont font;
        font.setBold(true);
        // Longer codes get smaller text so they fit: more than five characters 26 px (VIETBANK),
        // four or five 40 px (BIDV), up to three 56 px (MB).
        font.setPixelSize(code.size() > 5 ? 26 : code.size() > 3 ? 40 : 56);
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(image.rect(), Qt::AlignCenter, code);
    }
    // Painting ends before the image is encoded.
    painter.end();
    const QByteArray bytes = png(image);
    logos_.insert(code, bytes);
    return LocalHttpResponse::text(200, bytes, "image/png");
}

} // namespace velantis::sandbox
