#include "ui/icon_font.h"

#include <QFontDatabase>
#include <QHash>
#include <QPainter>
#include <QPixmap>

#include <cmath>
#include <optional>

namespace velantis {

bool IconFont::ensureLoaded()
{
    static std::optional<bool> available;
    if (!available) {
        // The TrueType file is registered even when the system lists the family: the system's list
        // also names the package's WOFF2 file, which Qt may pick and unpack into about 350 KB of memory,
        // where the TrueType file is only mapped from disk.
        const int id = QFontDatabase::addApplicationFont(QStringLiteral(
            "/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf"));
        available = id >= 0 || QFontDatabase::hasFamily(QLatin1String(kFamily));
    }
    return *available;
}

QFont IconFont::font(int pixelSize)
{
    ensureLoaded();
    QFont font{QString::fromLatin1(kFamily)};
    font.setPixelSize(pixelSize);
    font.setStyleStrategy(QFont::NoFontMerging);
    return font;
}

void IconFont::paint(QPainter& painter, char16_t glyph, const QRectF& area, const QColor& color)
{
    if (!ensureLoaded())
        return;
    painter.save();
    painter.setFont(font(int(std::round(area.height()))));
    painter.setPen(color);
    painter.drawText(area, Qt::AlignCenter, QString(QChar(glyph)));
    painter.restore();
}

QIcon IconFont::icon(char16_t glyph, const QColor& color, int size)
{
    // Drawn once for each glyph, colour and size: a list of cards asks for the same icons again and
    // again. Kept for the whole run (never destroyed, so no pixmap outlives the application).
    static auto* const cache = new QHash<quint64, QIcon>;
    const quint64 key = quint64(glyph) | quint64(quint16(size)) << 16 | quint64(color.rgba()) << 32;
    if (const auto found = cache->constFind(key); found != cache->constEnd())
        return *found;
    if (cache->size() >= 512)
        cache->clear();
    QIcon icon;
    for (const qreal ratio : {1.0, 2.0}) {
        QPixmap pixmap(QSize(size, size) * ratio);
        pixmap.setDevicePixelRatio(ratio);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        paint(painter, glyph, QRectF(0, 0, size, size), color);
        painter.end();
        icon.addPixmap(pixmap);
    }
    cache->insert(key, icon);
    return icon;
}

} // namespace velantis
