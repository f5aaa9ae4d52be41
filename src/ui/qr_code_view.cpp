#include "ui/qr_code_view.h"

#include <QPainter>

#include <qrencode.h>

#include <cmath>

namespace velantis {

QrCodeView::QrCodeView(const QString& text, int side, QWidget* parent) : QWidget(parent), text_(text)
{
    setObjectName(QStringLiteral("qrCode"));
    setAccessibleName(QStringLiteral("qr code"));
    setFixedSize(side, side);
    const QByteArray bytes = text.toUtf8();
    QRcode* code = QRcode_encodeData(
        int(bytes.size()), reinterpret_cast<const unsigned char*>(bytes.constData()), 0, QR_ECLEVEL_L);
    if (!code)
        return;
    version_ = code->version;
    width_ = code->width;
    modules_.resize(width_ * width_);
    for (int i = 0; i < width_ * width_; ++i)
        modules_[i] = (code->data[i] & 1) != 0;
    QRcode_free(code);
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
