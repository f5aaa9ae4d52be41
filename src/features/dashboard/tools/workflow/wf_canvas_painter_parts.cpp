/*
 * Small drawing helpers shared by the canvas painter: colours with scaled alpha, fonts built from
 * the application font, icon glyphs and wrapped text prepared once and kept in static caches, and
 * the rectangles where a card shows its picture. drawGlyph keeps prepared glyphs per glyph and
 * size, and linesOf keeps laid-out lines per text, font key, width and line count, so that later
 * frames only draw them. elidedLine is linesOf with a maxLines of 0, which yields one elided line.
 */
#include "features/dashboard/tools/workflow/wf_canvas_painter_parts.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

#include "core/workflow/wf_node.h"
#include "features/dashboard/tools/workflow/wf_icons.h"
#include "ui/icon_font.h"

namespace velantis::WfCanvasPaint {

QColor withAlpha(QRgb rgb, double opacity)
{
    QColor color = QColor::fromRgba(rgb);
    // Multiplies rather than replaces: a colour already at alpha 0.5 given opacity 0.4 ends at
    // 0.2.
    color.setAlphaF(color.alphaF() * opacity);
    return color;
}

QColor withAlpha(const QColor& base, double opacity)
{
    QColor color = base;
    color.setAlphaF(base.alphaF() * opacity);
    return color;
}

QFont textFont(int pixelSize, int weight, bool italic)
{
    QFont font = QApplication::font();
    font.setPixelSize(pixelSize);
    font.setWeight(QFont::Weight(weight));
    font.setItalic(italic);
    return font;
}

void drawGlyph(QPainter& painter, const QString& iconName, const QRectF& area, const QColor& color)
{
    const char16_t glyph = WfIcons::glyph(iconName);
    if (glyph == 0 || !IconFont::ensureLoaded())
        return;
    static QHash<quint32, QStaticText> texts;
    static QHash<int, QFont> fonts;
    // The pixel size is the area height rounded, at least 1, so even a 0.3-high area gets a
    // 1-pixel font.
    const int size = std::max(1, int(std::lround(area.height())));
    // The 16-bit glyph code sits in the low half and the size above it, so each glyph and size
    // pair gets its own entry.
    const quint32 key = quint32(glyph) | quint32(size) << 16;
    auto font = fonts.find(size);
    if (font == fonts.end())
        font = fonts.insert(size, IconFont::font(size));
    auto text = texts.find(key);
    if (text == texts.end()) {
        QStaticText laid{QString(QChar(glyph))};
        laid.setTextFormat(Qt::PlainText);
        // Prepared once with the font of that size; later calls with the same key only draw.
        laid.prepare(QTransform(), *font);
        text = texts.insert(key, laid);
    }
    painter.setFont(*font);
    painter.setPen(color);
    const QSizeF extent = text->size();
    // Centred by the prepared text's own extent, so the glyph's middle lands on the area's middle.
    painter.drawStaticText(area.center() - QPointF(extent.width() / 2, extent.height() / 2), *text);
}

QStaticText staticText(const QString& text, const QFont& font)
{
    QStaticText laid(text);
    laid.setTextFormat(Qt::PlainText);
    laid.setPerformanceHint(QStaticText::AggressiveCaching);
    laid.prepare(QTransform(), font);
    return laid;
}

namespace {

// The text broken into at most `maxLines` lines of `width`, the last cut with an ellipsis.
QList<QStaticText> layLines(const QString& text, const QFont& font, double width, int maxLines)
{
    QList<QStaticText> lines;
    if (text.isEmpty())
        return lines;
    QTextLayout layout(text, font);
    QTextOption option;
    // Words wider than `width` are broken mid-word rather than overflowing the line.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QList<QPair<int, int>> spans;
    // Lines are created for the whole text, even past maxLines, so that spans.size() tells whether
    // text is left beyond the last line shown.
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        spans.append({line.textStart(), line.textLength()});
    }
    layout.endLayout();
    const QFontMetricsF metrics(font);
    for (int i = 0; i < spans.size() && i < maxLines; ++i) {
        // trimmed drops the spaces a wrap leaves at a line's ends.
        QString part = text.mid(spans[i].first, spans[i].second).trimmed();
        if (i == maxLines - 1 && spans.size() > maxLines)
            part = metrics.elidedText(text.mid(spans[i].first), Qt::ElideRight, width);
        lines.append(staticText(part, font));
    }
    return lines;
}

} // namespace

// Kept for the process, UI thread only; dropped whole when it grows past what a few screens show.
QList<QStaticText> linesOf(const QString& text, const QFont& font, double width, int maxLines)
{
    using Key = std::tuple<QString, QString, double, int>;
    static std::map<Key, QList<QStaticText>> laid;
    // font.key() stands for the font's description, so equal fonts built separately share entries.
    Key key{text, font.key(), width, maxLines};
    auto found = laid.find(key);
    if (found != laid.end())
        return found->second;
    // Cleared whole rather than by age; the next lookups lay their text out again and refill it.
    if (laid.size() >= 2048)
        laid.clear();
    QList<QStaticText> lines =
        maxLines > 0 ? layLines(text, font, width, maxLines)
                     : QList<QStaticText>{
                           staticText(QFontMetricsF(font).elidedText(text, Qt::ElideRight, width), font)};
    // Returns a copy of the stored entry; the key was just found absent, so emplace always
    // inserts.
    return laid.emplace(std::move(key), std::move(lines)).first->second;
}

QStaticText elidedLine(const QString& text, const QFont& font, double width)
{
    // The maxLines 0 branch of linesOf always yields exactly one line, which value(0) returns.
    return linesOf(text, font, width, 0).value(0);
}

bool sameBytes(const std::optional<QByteArray>& held, const std::optional<QByteArray>& bytes)
{
    // Two absent values count as equal; one absent and one present differ.
    if (!held || !bytes)
        return !held == !bytes;
    // Compares data pointers and sizes, not contents, so a shared copy of the same bytes matches
    // in constant time.
    return held->constData() == bytes->constData() && held->size() == bytes->size();
}

QRectF thumbRect(const WfNode& node, const QRectF& box)
{
    const bool prompt = node.blueprint.id == QLatin1String("text_prompt") &&
                        !node.config.value(QStringLiteral("prompt")).toString().isEmpty();
    // A text_prompt card with a prompt puts its picture row 11 below the top; otherwise the
    // 36-high square is centred vertically, so a 100-high box gives top + 32.
    const double rowTop = prompt ? box.top() + 11 : box.top() + (box.height() - 36) / 2;
    return {box.left() + 11, rowTop, 36, 36};
}

QRectF previewRect(const QRectF& box)
{
    // A height of 120 leaves 120 - 34 - 6 - 11 - 6 = 63 for the preview.
    return {box.left() + 8, box.top() + 34, box.width() - 16, box.height() - 34 - 6 - kCaptionHeight - 6};
}

void fillRounded(QPainter& painter, const QRectF& box, double radius, const QColor& color)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawRoundedRect(box, radius, radius);
}

} // namespace velantis::WfCanvasPaint
