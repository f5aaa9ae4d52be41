/*
 * Draws a synthetic result picture: a gradient tinted by the prompt, the reference images fitted
 * side by side in a band, and a dark caption strip holding the prompt's first words. canvasSize
 * turns an aspect ratio and resolution into pixel dimensions, and caption shortens the prompt.
 * render paints everything onto a QImage, and renderPng encodes that image as PNG bytes. All
 * members are static and keep no state.
 */
#include "tools/sandbox/image_task_renderer.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFont>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

namespace velantis::sandbox {

QSize ImageTaskRenderer::canvasSize(const QString& aspectRatio, const QString& resolution)
{
    // Any resolution other than exactly "1k" gives the 1536 long side.
    const int longSide = resolution == QLatin1String("1k") ? 1024 : 1536;
    const QStringList parts = aspectRatio.split(QLatin1Char(':'));
    bool okWidth = false;
    bool okHeight = false;
    const double width = parts.size() == 2 ? parts[0].toDouble(&okWidth) : 0;
    const double height = parts.size() == 2 ? parts[1].toDouble(&okHeight) : 0;
    // Non-numeric or non-positive sides, and ratios beyond 8:1 either way, fall back to a square,
    // e.g. "20:1" or "wide" at "1k" gives 1024x1024.
    if (!okWidth || !okHeight || width <= 0 || height <= 0 || width / height > 8 || height / width > 8)
        return {longSide, longSide};
    // The longer dimension takes longSide and the other is scaled, truncated and kept at least 1,
    // e.g. "3:2" at "1k" gives 1024x682.
    if (width >= height)
        return {longSide, std::max(1, int(longSide * height / width))};
    return {std::max(1, int(longSide * width / height)), longSide};
}

QString ImageTaskRenderer::caption(const QString& prompt)
{
    // Splits on any run of whitespace and drops empty parts, so tabs, newlines and doubled spaces
    // become single spaces in the caption.
    const QStringList words = prompt.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    QString text = words.mid(0, kPromptWords).join(QLatin1Char(' '));
    if (words.size() > kPromptWords)
        text += QStringLiteral(" …");
    return text;
}

QImage ImageTaskRenderer::render(const QList<QImage>& references, const QString& prompt, const QSize& size)
{
    QImage canvas(size, QImage::Format_RGB32);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);

    // A gradient whose hue follows the prompt, so different tasks look different at a glance.
    const QByteArray digest = QCryptographicHash::hash(prompt.toUtf8(), QCryptographicHash::Sha1);
    // The first SHA-1 byte (0–255) is scaled to a hue from 0 to 358; a byte of 128 gives hue 180.
    // The lower colour is shifted by 40 degrees with wraparound.
    const int hue = (quint8(digest[0]) * 360) / 256;
    QLinearGradient background(0, 0, 0, size.height());
    background.setColorAt(0, QColor::fromHsv(hue, 90, 235));
    background.setColorAt(1, QColor::fromHsv((hue + 40) % 360, 160, 120));
    painter.fillRect(canvas.rect(), background);

    // The margin scales with width but never drops below 8 px; at 1024 wide it is 42. The bottom
    // fifth of the height is kept for the caption, and the band is what remains inside the
    // margins.
    const int margin = std::max(8, size.width() / 24);
    const int captionHeight = size.height() / 5;
    const QRect band(margin, margin, size.width() - 2 * margin, size.height() - captionHeight - 2 * margin);

    if (references.isEmpty()) {
        // With no references, a translucent circle two thirds of the band's shorter side fills the
        // middle of the band.
        const int diameter = std::min(band.width(), band.height()) * 2 / 3;
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 255, 255, 170));
        painter.drawEllipse(
            QRect(band.center().x() - diameter / 2, band.center().y() - diameter / 2, diameter, diameter));
    } else {
        const int count = int(references.size());
        const int gap = margin / 2;
        // The band is split into equal cells with half-margin gaps. At 1024 wide with three
        // references, the band is 940 and the gap 21, so each cell is (940 - 42) / 3 = 299. The
        // max keeps the width positive when many references leave no room.
        const int cellWidth = std::max(1, (band.width() - gap * (count - 1)) / count);
        for (int i = 0; i < count; ++i) {
            const QRect cell(band.left() + i * (cellWidth + gap), band.top(), cellWidth, band.height());
            const QImage& reference = references[i];
            // A null image keeps its cell but shows only a dashed frame, so positions still line
            // up with the reference list.
            if (reference.isNull()) {
                painter.setPen(QPen(QColor(255, 255, 255, 200), 3, Qt::DashLine));
                painter.setBrush(Qt::NoBrush);
                painter.drawRect(cell.adjusted(2, 2, -2, -2));
                continue;
            }
            // Each image is scaled to fit its cell with its aspect ratio kept, centred, then
            // outlined in white.
            const QSize fitted = reference.size().scaled(cell.size(), Qt::KeepAspectRatio);
            const QRect target(cell.left() + (cell.width() - fitted.width()) / 2,
                               cell.top() + (cell.height() - fitted.height()) / 2, fitted.width(),
                               fitted.height());
            painter.drawImage(target, reference);
            painter.setPen(QPen(Qt::white, 2));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(target);
        }
    }

    const QRect captionBox(0, size.height() - captionHeight, size.width(), captionHeight);
    // The caption strip is darkened even when no text can be drawn.
    painter.fillRect(captionBox, QColor(0, 0, 0, 150));
    // Fonts need a QGuiApplication; without one the caption band stays empty.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        QFont font = painter.font();
        font.setPixelSize(std::max(10, size.width() / 18));
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(captionBox.adjusted(margin, margin / 2, -margin, -margin / 2),
                         Qt::AlignCenter | Qt::TextWordWrap, caption(prompt));
    }
    // Painting is ended before the canvas is returned, so the painter no longer holds it.
    painter.end();
    return canvas;
}

QByteArray ImageTaskRenderer::renderPng(const QList<QImage>& references, const QString& prompt,
                                        const QSize& size)
{
    QByteArray png;
    // The buffer writes into png, so the encoded bytes are in png once save returns.
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    render(references, prompt, size).save(&buffer, "PNG");
    return png;
}

} // namespace velantis::sandbox
