#include "ui/qr_code_view.h"

#include <QDebug>
#include <QLibrary>
#include <QPainter>

#include <qrencode.h>

#include <cmath>
#include <map>
#include <optional>

#include "platform/library_functions.h"

namespace velantis {
namespace {

// The two libqrencode functions the view calls. The library is opened when the first code is made
// rather than linked: the sign-in page shown at start draws no code.
struct QrencodeFunctions {
    decltype(&QRcode_encodeData) encodeData = nullptr;
    decltype(&QRcode_free) free = nullptr;
};

QString& libraryFile()
{
    static QString file;
    return file;
}

// Null when the library or one of its functions is missing (said once on the log).
const QrencodeFunctions* qrencodeFunctions()
{
    static std::map<QString, std::optional<QrencodeFunctions>> resolved;
    const QString& file = libraryFile();
    auto found = resolved.find(file);
    if (found == resolved.end()) {
        QLibrary library;
        if (file.isEmpty())
            library.setFileNameAndVersion(QStringLiteral("qrencode"), 4);
        else
            library.setFileName(file);
        QrencodeFunctions functions;
        LibraryFunctions resolve(library);
        resolve(functions.encodeData, "QRcode_encodeData");
        resolve(functions.free, "QRcode_free");
        if (!resolve.complete())
            qWarning().noquote() << "libqrencode could not be loaded:" << resolve.failure();
        found = resolved.emplace(file, resolve.complete() ? std::optional(functions) : std::nullopt).first;
    }
    return found->second ? &*found->second : nullptr;
}

} // namespace

void QrCodeView::setLibrary(const QString& fileName)
{
    libraryFile() = fileName;
}

QrCodeView::QrCodeView(const QString& text, int side, QWidget* parent) : QWidget(parent), text_(text)
{
    setObjectName(QStringLiteral("qrCode"));
    setAccessibleName(QStringLiteral("qr code"));
    setFixedSize(side, side);
    const QrencodeFunctions* qrencode = qrencodeFunctions();
    if (!qrencode)
        return;
    const QByteArray bytes = text.toUtf8();
    QRcode* code = qrencode->encodeData(
        int(bytes.size()), reinterpret_cast<const unsigned char*>(bytes.constData()), 0, QR_ECLEVEL_L);
    if (!code)
        return;
    version_ = code->version;
    width_ = code->width;
    modules_.resize(width_ * width_);
    for (int i = 0; i < width_ * width_; ++i)
        modules_[i] = (code->data[i] & 1) != 0;
    qrencode->free(code);
}

bool QrCodeView::isDark(int x, int y) const
{
    if (x < 0 || y < 0 || x >= width_ || y >= width_)
        return false;
    return modules_[y * width_ + x];
}

void QrCodeView::setMargin(int margin)
{
    margin_ = margin;
    update();
}

void QrCodeView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    if (width_ == 0)
        return;
    const qreal side = std::min(width(), height()) - 2.0 * margin_;
    const qreal module = side / width_;
    const QPointF origin((width() - side) / 2, (height() - side) / 2);
    // Module edges are rounded to whole pixels from their own positions, so neighbours share an
    // edge exactly and no hairline gaps appear.
    auto edge = [&](int index, qreal start) { return int(std::round(start + index * module)); };
    for (int y = 0; y < width_; ++y) {
        for (int x = 0; x < width_; ++x) {
            if (!isDark(x, y))
                continue;
            const int left = edge(x, origin.x());
            const int top = edge(y, origin.y());
            painter.fillRect(
                QRect(QPoint(left, top), QPoint(edge(x + 1, origin.x()) - 1, edge(y + 1, origin.y()) - 1)),
                Qt::black);
        }
    }
}

} // namespace velantis
