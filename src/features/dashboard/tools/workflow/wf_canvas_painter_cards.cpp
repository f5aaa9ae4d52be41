/*
 * Draws the cards of the canvas. paintCard is the entry for each card: a running card's pulse glow
 * goes under it, then paintCardImage draws the still part, then the spinner goes on top.
 * paintCardContent draws a card from scratch in two steps. First paintBlank draws the frame, the
 * shadow or glow and the fill of the picture's place. Then paintCardRest draws one of three bodies
 * (note, upload with bytes, standard), the ports and the close button. Laid-out texts are kept in
 * the node's CardLook with the text they were made from, and are laid out again only when that
 * text differs; detail_ decides whether shadows and small glyphs are drawn.
 */
#include "features/dashboard/tools/workflow/wf_canvas_painter.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

#include "core/theme/app_theme.h"
#include "core/workflow/wf_media_kind.h"
#include "core/workflow/wf_node.h"
#include "features/dashboard/tools/workflow/wf_canvas_controller.h"
#include "features/dashboard/tools/workflow/wf_canvas_fields.h"
#include "features/dashboard/tools/workflow/wf_canvas_painter_parts.h"
#include "features/dashboard/tools/workflow/wf_card_text.h"

namespace velantis {

using namespace WfCanvasPaint;

void WfCanvasPainter::paintPulse(QPainter& painter, const WfNode& node, const QRectF& box, double pulse)
{
    // One glow is kept for each card colour, made on first use with a blur of 14 and no offset, so
    // running cards of the same colour share its blur.
    auto glow = pulseGlows_.find(node.blueprint.color.rgba());
    if (glow == pulseGlows_.end()) {
        glow = pulseGlows_.insert(
            node.blueprint.color.rgba(),
            std::make_shared<SoftShadow>(kCardRadius, 14, node.blueprint.color, QPointF(0, 0)));
    }
    painter.save();
    // Frame gives 0.1..0.5; the clamp only guards against a value outside 0..1 reaching
    // setOpacity.
    painter.setOpacity(std::clamp(pulse, 0.0, 1.0));
    (*glow)->paint(painter, box.adjusted(-1, -1, 1, 1));
    painter.restore();
}

void WfCanvasPainter::paintSpinner(QPainter& painter, const WfNode& node, const QRectF& box, double spin)
{
    // A running card without a result shows a three-quarter ring in its icon's place, turning.
    if (WfCanvasController::isNote(node) || node.outputBytes)
        return;
    const QRectF ring = thumbRect(node, box).adjusted(9, 9, -9, -9);
    // Qt arc angles are in sixteenths of a degree, counterclockwise from three o'clock. The start
    // is 90° (the top) less the fractional turn, and the span of -270° runs clockwise. For
    // example, spin 1.25 leaves a fraction of 0.25, so the start is (90 - 90) * 16 = 0 and the
    // ring begins at three o'clock.
    const int start = int(std::lround((90 - 360 * (spin - std::floor(spin))) * 16));
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(node.blueprint.color, 2, Qt::SolidLine, Qt::RoundCap));
    painter.drawArc(ring, start, -270 * 16);
}

void WfCanvasPainter::paintFrame(QPainter& painter, const WfNode& node, const QRectF& box, bool highlighted,
                                 bool source, bool shadows)
{
    const bool note = WfCanvasController::isNote(node);
    // A running card gets only a 2-px border in its own colour, with no shadow, and returns early.
    // Its look therefore ignores selection, done and error while paintPulse supplies its glow.
    if (node.running) {
        painter.setBrush(note ? QColor::fromRgba(kNoteFill) : QColor(Qt::white));
        painter.setPen(QPen(node.blueprint.color, 2));
        painter.drawRoundedRect(box.adjusted(1, 1, -1, -1), kCardRadius, kCardRadius);
        return;
    }
    const bool marked = highlighted || source;
    if (shadows && (marked || node.done)) {
        // Done takes precedence for the glow; otherwise a marked card glows gold unless it has an
        // error, in which case it glows red.
        SoftShadow& glow = node.done ? doneGlow_ : (!node.error ? goldGlow_ : errorGlow_);
        glow.paint(painter, box.adjusted(-1, -1, 1, 1));
    } else if (shadows) {
        plainShadow_.paint(painter, box);
    }
    // The border colour goes by precedence: note, then error, then done, then unmarked, then
    // marked. So a selected card with an error keeps its red border, only 2 px wide.
    QColor border;
    if (note)
        border = QColor::fromRgba(kNoteBorder);
    else if (node.error)
        border = QColor::fromRgba(kErrorColor);
    else if (node.done)
        border = QColor::fromRgba(kDoneColor);
    else if (!marked)
        border = QColor::fromRgba(AppTheme::kBorder);
    else
        border = QColor::fromRgba(AppTheme::kPrimary);
    const double width = marked ? 2 : 1;
    painter.setBrush(note ? QColor::fromRgba(kNoteFill) : QColor(Qt::white));
    painter.setPen(QPen(border, width));
    // Inset by half the pen width, so the stroke stays inside the box: a 2-px pen insets by 1 on
    // each side.
    painter.drawRoundedRect(box.adjusted(width / 2, width / 2, -width / 2, -width / 2), kCardRadius,
                            kCardRadius);
}

void WfCanvasPainter::paintCard(QPainter& painter, const WfNode& node, const Frame& frame)
{
    const WfCanvasFields& fields = *frame.fields;
    const QRectF box(node.position, node.nodeSize());
    // Marked when it is the single selection or part of the multi-selection; source when the wire
    // being drawn starts from it.
    const bool highlighted = fields.selectedUid == node.uid || fields.multiSelection.contains(node.uid);
    const bool source = fields.pendingFrom == node.uid;
    // The glow changes every frame of a run: never part of a card's picture.
    if (node.running)
        paintPulse(painter, node, box, frame.pulse);
    paintCardImage(painter, node, box, highlighted, source);
    // The spinner turns every frame of a run: never part of a card's picture either.
    if (node.running)
        paintSpinner(painter, node, box, frame.spin);
}

void WfCanvasPainter::paintBlank(QPainter& painter, const WfNode& node, const QRectF& box, bool highlighted,
                                 bool source, double thumbFill)
{
    // Shadows and glows are drawn only at detail zoom; far out, the frame is drawn without them.
    paintFrame(painter, node, box, highlighted, source, detail_);
    if (thumbFill > 0)
        fillRounded(painter, thumbRect(node, box), 8, withAlpha(node.blueprint.color, thumbFill));
}

double WfCanvasPainter::thumbFillOf(const WfNode& node, const CardLook& look)
{
    // Notes and upload cards with bytes get 0 (the upload body fills its own preview). Without
    // bytes the value is 0.1. Video, other non-image data or a failed picture get 0.15. An image
    // not yet read gets 0.1, and 0 once its picture is drawn in the place.
    if (WfCanvasController::isNote(node) || (node.isUploadNode() && node.outputBytes))
        return 0;
    if (!node.outputBytes)
        return 0.1;
    const bool nonImage = WfMediaKind::isVideoNode(node) || WfMediaKind::isNonImageData(*node.outputBytes);
    if (nonImage || look.pictureFailed)
        return 0.15;
    // Its picture has not come yet, or it is drawn in its place.
    return look.picture.isNull() ? 0.1 : 0;
}

void WfCanvasPainter::paintCardContent(QPainter& painter, const WfNode& node, const QRectF& box,
                                       bool highlighted, bool source)
{
    paintBlank(painter, node, box, highlighted, source, thumbFillOf(node, lookOf(node)));
    paintCardRest(painter, node, box, source);
}

void WfCanvasPainter::paintCardRest(QPainter& painter, const WfNode& node, const QRectF& box, bool source)
{
    // Read once, so the close shadow below follows the same detail setting as the frame.
    const bool shadows = detail_;
    CardLook& look = lookOf(node);
    if (WfCanvasController::isNote(node))
        paintNoteBody(painter, node, look, box);
    else if (node.isUploadNode() && node.outputBytes)
        paintUploadBody(painter, node, look, box);
    else
        paintStandardBody(painter, node, look, box);

    if (!WfCanvasController::isNote(node))
        paintPorts(painter, node, box, source);
    // Close button, 8 beyond the top-right corner.
    const QRectF close(box.right() - 12, box.top() - 8, 20, 20);
    if (shadows)
        closeShadow_.paint(painter, close);
    painter.setBrush(Qt::white);
    painter.setPen(QPen(QColor::fromRgba(kErrorColor), 1.5));
    // Inset by 0.75, half the 1.5 pen, so the ring stays within the 20-px square that closeShadow_
    // was blurred for.
    painter.drawEllipse(close.adjusted(0.75, 0.75, -0.75, -0.75));
    if (detail_)
        drawGlyph(painter, QStringLiteral("close"), QRectF(close.center() - QPointF(6, 6), QSizeF(12, 12)),
                  QColor::fromRgba(kErrorColor));
}

void WfCanvasPainter::paintPorts(QPainter& painter, const WfNode& node, const QRectF& box, bool source)
{
    // Both ports are 16×16 squares centred on the card's left and right edges at its vertical
    // middle.
    const double middle = box.top() + box.height() / 2;
    const QRectF input(box.left() - 8, middle - 8, 16, 16);
    const QRectF output(box.right() - 8, middle - 8, 16, 16);
    painter.setBrush(node.blueprint.color);
    painter.setPen(QPen(Qt::white, 2));
    painter.drawEllipse(input.adjusted(1, 1, -1, -1));
    // While a wire is drawn from this card, a faint halo 4 px beyond the output port marks where
    // it starts.
    if (source) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(withAlpha(AppTheme::kPrimary, 0.25));
        painter.drawEllipse(output.adjusted(-4, -4, 4, 4));
    }
    painter.setBrush(source ? QColor::fromRgba(AppTheme::kPrimary) : node.blueprint.color);
    painter.setPen(QPen(Qt::white, 2));
    painter.drawEllipse(output.adjusted(1, 1, -1, -1));
    if (detail_) {
        drawGlyph(painter, QStringLiteral("remove"), QRectF(input.center() - QPointF(5, 5), QSizeF(10, 10)),
                  Qt::white);
        drawGlyph(painter, QStringLiteral("add"), QRectF(output.center() - QPointF(5, 5), QSizeF(10, 10)),
                  Qt::white);
    }
}

void WfCanvasPainter::paintStandardBody(QPainter& painter, const WfNode& node, CardLook& look,
                                        const QRectF& box)
{
    // Only a text_prompt card shows a prompt box; for others the empty prompt skips that step at
    // the end.
    const QString prompt = node.blueprint.id == QLatin1String("text_prompt")
                               ? node.config.value(QStringLiteral("prompt")).toString()
                               : QString();
    const QRectF thumb = thumbRect(node, box);
    const QColor color = node.blueprint.color;

    if (node.outputBytes) {
        const bool video = WfMediaKind::isVideoNode(node);
        const bool nonImage = video || WfMediaKind::isNonImageData(*node.outputBytes);
        // There are three cases. An image still being read leaves the blank's fill showing.
        // Non-image data or a failed read draws an icon. Otherwise the read picture is drawn into
        // the thumb's place.
        if (!nonImage && look.picture.isNull() && !look.pictureFailed) {
            // Its picture has not come yet: its place is filled with the card's blank.
        } else if (nonImage || look.pictureFailed) {
            const QString icon =
                nonImage ? (video ? QStringLiteral("videocam") : QStringLiteral("insert_drive_file"))
                         : QStringLiteral("broken_image");
            drawGlyph(painter, icon, QRectF(thumb.center() - QPointF(9, 9), QSizeF(18, 18)),
                      nonImage ? color : QColor::fromRgba(kGreyText));
        } else {
            painter.drawImage(thumb, look.picture);
        }
    } else {
        const QRectF glyphBox(thumb.center() - QPointF(9, 9), QSizeF(18, 18));
        if (node.running) {
            // Its spinner is drawn over the card's picture (paintSpinner).
        } else if (node.done) {
            drawGlyph(painter, QStringLiteral("check_circle"), glyphBox, QColor::fromRgba(kDoneColor));
        } else if (node.error) {
            drawGlyph(painter, QStringLiteral("error"), glyphBox, QColor::fromRgba(kErrorColor));
        } else {
            drawGlyph(painter, node.blueprint.icon, glyphBox, color);
        }
    }

    // The text column starts 9 right of the thumb and ends 11 short of the card's right edge.
    const double textLeft = thumb.right() + 9;
    const double textWidth = box.right() - 11 - textLeft;
    if (look.nameFor != node.blueprint.name) {
        look.nameFor = node.blueprint.name;
        const QFont font = textFont(11, QFont::Bold);
        look.name = elidedLine(node.blueprint.name, font, textWidth);
    }
    const QString subtitle = WfCardText::subtitle(node);
    if (look.subtitleFor != subtitle) {
        look.subtitleFor = subtitle;
        // The subtitle wraps to at most 2 lines in the column.
        look.subtitle = linesOf(subtitle, textFont(9, QFont::Normal), textWidth, 2);
    }
    const double nameHeight = 14;
    const double subtitleHeight = 12.0 * look.subtitle.size();
    // The name (14) and a gap of 2 are centred on the thumb together with 12 per subtitle line.
    // With two subtitle lines the block is 40 high and starts 20 above the thumb's centre.
    double y = thumb.center().y() - (nameHeight + 2 + subtitleHeight) / 2;
    painter.setFont(textFont(11, QFont::Bold));
    painter.setPen(QColor::fromRgba(AppTheme::kText));
    painter.drawStaticText(QPointF(textLeft, y), look.name);
    y += nameHeight + 2;
    painter.setFont(textFont(9, QFont::Normal));
    painter.setPen(QColor::fromRgba(kGreyText));
    for (const QStaticText& line : look.subtitle) {
        painter.drawStaticText(QPointF(textLeft, y), line);
        y += 12;
    }

    if (!prompt.isEmpty()) {
        // The prompt box spans below the thumb with 11 of margin on the sides and bottom, and 6
        // between it and the thumb.
        const QRectF promptBox(box.left() + 11, thumb.bottom() + 6, box.width() - 22,
                               box.bottom() - 11 - thumb.bottom() - 6);
        fillRounded(painter, promptBox, 6, QColor::fromRgba(0xFFF5F3EF));
        if (look.extraFor != prompt) {
            look.extraFor = prompt;
            // Up to 4 lines, in the box's width less 6 of padding each side; the lines are then
            // set 11.7 apart.
            look.extra = linesOf(prompt, textFont(9, QFont::Normal, true), promptBox.width() - 12, 4);
        }
        painter.setFont(textFont(9, QFont::Normal, true));
        painter.setPen(QColor::fromRgba(kGreyText));
        double line = promptBox.top() + 6;
        for (const QStaticText& text : look.extra) {
            painter.drawStaticText(QPointF(promptBox.left() + 6, line), text);
            line += 11.7;
        }
    }
}

void WfCanvasPainter::paintUploadBody(QPainter& painter, const WfNode& node, CardLook& look,
                                      const QRectF& box)
{
    const QColor color = node.blueprint.color;
    // The icon tile is 22×22 at 10 from the left and 8 from the top, with the name centred on it
    // vertically.
    const QRectF tile(box.left() + 10, box.top() + 8, 22, 22);
    fillRounded(painter, tile, 6, withAlpha(color, 0.1));
    drawGlyph(painter, node.blueprint.icon, QRectF(tile.center() - QPointF(6.5, 6.5), QSizeF(13, 13)), color);
    const double nameLeft = tile.right() + 6;
    if (look.nameFor != node.blueprint.name) {
        look.nameFor = node.blueprint.name;
        const QFont font = textFont(10, QFont::Bold);
        look.name = elidedLine(node.blueprint.name, font, box.right() - 10 - nameLeft);
    }
    painter.setFont(textFont(10, QFont::Bold));
    painter.setPen(QColor::fromRgba(AppTheme::kText));
    painter.drawStaticText(QPointF(nameLeft, tile.center().y() - look.name.size().height() / 2), look.name);

    const QRectF preview = previewRect(box);
    // Dereferenced without a check: paintCardRest calls this body only when outputBytes is set.
    const bool nonImage = WfMediaKind::isNonImageData(*node.outputBytes);
    if (!nonImage && look.picture.isNull() && !look.pictureFailed) {
        // Its picture has not come yet.
        fillRounded(painter, preview, 8, withAlpha(color, 0.1));
    } else if (nonImage || look.pictureFailed) {
        fillRounded(painter, preview, 8, withAlpha(color, 0.1));
        if (nonImage)
            drawGlyph(painter, QStringLiteral("insert_drive_file"),
                      QRectF(preview.center() - QPointF(14, 14), QSizeF(28, 28)), color);
        else
            drawGlyph(painter, QStringLiteral("broken_image"),
                      QRectF(preview.center() - QPointF(10, 10), QSizeF(20, 20)),
                      QColor::fromRgba(kGreyText));
    } else {
        painter.drawImage(preview, look.picture);
    }

    const QString caption = WfCardText::uploadCaption(node);
    if (look.subtitleFor != caption) {
        look.subtitleFor = caption;
        const QFont font = textFont(8, QFont::Normal);
        // The caption is one line elided to the card's width less 8 each side, drawn 6 plus
        // kCaptionHeight above the bottom.
        look.subtitle = {elidedLine(caption, font, box.width() - 16)};
    }
    painter.setFont(textFont(8, QFont::Normal));
    painter.setPen(QColor::fromRgba(kGreyText));
    painter.drawStaticText(QPointF(box.left() + 8, box.bottom() - 6 - kCaptionHeight),
                           look.subtitle.value(0));
}

void WfCanvasPainter::paintNoteBody(QPainter& painter, const WfNode& node, CardLook& look, const QRectF& box)
{
    drawGlyph(painter, QStringLiteral("sticky_note_2"), QRectF(box.left() + 10, box.top() + 10, 14, 14),
              QColor::fromRgba(0xFFFFA726));
    // The note's title never changes, so it is laid out once for each look.
    if (look.nameFor != QLatin1String("Ghi Chú")) {
        look.nameFor = QStringLiteral("Ghi Chú");
        look.name = staticText(look.nameFor, textFont(10, QFont::Bold));
    }
    painter.setFont(textFont(10, QFont::Bold));
    painter.setPen(QColor::fromRgba(0xFFE65100));
    painter.drawStaticText(QPointF(box.left() + 28, box.top() + 10), look.name);

    const QVariant value = node.config.value(QStringLiteral("note"));
    // Only a null value shows the placeholder; an empty string that is not null shows no text.
    const QString text = value.isNull() ? QStringLiteral("Nhập ghi chú...") : value.toString();
    const QRectF area(box.left() + 10, box.top() + 30, box.width() - 20, box.height() - 40);
    if (look.extraFor != text || look.extra.isEmpty()) {
        look.extraFor = text;
        // One line more than the area holds is laid out, so a cut line can show. For example, a
        // card 120 high gives an area of 80 and 80 / 14 + 1 = 6 lines.
        look.extra = linesOf(text, textFont(10, QFont::Normal), area.width(), int(area.height() / 14) + 1);
    }
    painter.save();
    // Intersected with the frame's clip, so the lines never draw outside it; restore lifts both
    // the clip and the faded opacity.
    painter.setClipRect(area, Qt::IntersectClip);
    painter.setFont(textFont(10, QFont::Normal));
    painter.setPen(QColor::fromRgba(AppTheme::kText));
    double y = area.top();
    for (const QStaticText& line : look.extra) {
        // The line that does not fit fades out.
        if (y + 14 > area.bottom())
            painter.setOpacity(0.35);
        painter.drawStaticText(QPointF(area.left(), y), line);
        y += 14;
    }
    painter.restore();
}

} // namespace velantis
