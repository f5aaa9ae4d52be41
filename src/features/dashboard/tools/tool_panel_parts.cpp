/*
 * Static helpers build the shared pieces of the one-click tools' panels: the heading, the
 * form-beside-result layout, labels, the status line and the run button. State is kept on the
 * widgets themselves: showRunning() records the busy flag as a dynamic property on the button and
 * keeps its spinner animation as a child of the button, while showPicture() records the last bytes
 * as a property on the tile. A form is expected to make its run button with runButton(), then add
 * it with endForm(), and afterwards switch its look with showRunning().
 */
#include "features/dashboard/tools/tool_panel_parts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "core/theme/app_theme.h"
#include "ui/app_button.h"
#include "ui/busy_spinner.h"
#include "ui/icon_font.h"
#include "ui/page_scroll_area.h"
#include "ui/pair_row.h"
#include "ui/text_styles.h"
#include "ui/upload_tile.h"

namespace velantis {
namespace {

// Side of the run button's icon, used for both the glyph and the spinner.
constexpr int kGlyphSize = 18;
// Dynamic property on a run button that records whether it currently shows the busy look.
constexpr const char* kBusyProperty = "velantisRunBusy";

void paintGlyph(AppButton* button, char16_t glyph)
{
    // Replaces any earlier icon painter, including a spinner's.
    button->setIconPainter(
        [glyph](QPainter& painter, const QRectF& area) { IconFont::paint(painter, glyph, area, Qt::white); },
        kGlyphSize);
}

} // namespace

void ToolPanelParts::layOutFormAndResult(QWidget* panel, QWidget* heading, QWidget* form, QWidget* result)
{
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(28, 24, 28, 24);
    layout->setSpacing(20);
    layout->addWidget(heading);
    // Takes all the remaining height; the form scrolls on its own inside PageScrollArea.
    layout->addWidget(new PairRow(new PageScrollArea(form), result, 24, panel), 1);
}

QWidget* ToolPanelParts::heading(char16_t glyph, const QString& title, const QString& subtitle,
                                 QWidget* parent, QWidget* trailing)
{
    auto* box = new QWidget(parent);
    auto* icon = new QLabel(box);
    icon->setFont(IconFont::font(26));
    icon->setText(QString(QChar(glyph)));
    // The icon-font glyph gets the accent colour through a style sheet.
    icon->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgba(AppTheme::kPrimary).name()));
    auto* titleLabel = new QLabel(title, box);
    titleLabel->setObjectName(QStringLiteral("toolTitle"));
    TextStyles::apply(titleLabel, 22, QFont::Bold, QColor::fromRgba(AppTheme::kText));
    auto* subtitleLabel = new QLabel(subtitle, box);
    subtitleLabel->setObjectName(QStringLiteral("toolSubtitle"));
    TextStyles::apply(subtitleLabel, 13, QFont::Normal, QColor::fromRgba(TextStyles::kGrey));

    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    row->addWidget(icon);
    row->addWidget(titleLabel);
    // Put before the stretch, so the row stays packed to the left.
    if (trailing)
        row->addWidget(trailing);
    row->addStretch(1);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addLayout(row);
    layout->addWidget(subtitleLabel);
    return box;
}

QLabel* ToolPanelParts::sectionLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    TextStyles::apply(label, 14, QFont::DemiBold, QColor::fromRgba(AppTheme::kText));
    return label;
}

QLabel* ToolPanelParts::statusLine(QWidget* parent)
{
    auto* line = new QLabel(parent);
    line->setAlignment(Qt::AlignCenter);
    line->setWordWrap(true);
    line->hide();
    return line;
}

void ToolPanelParts::showStatus(QLabel* line, const QString& text, const QStringList& redWords)
{
    bool red = false;
    for (const QString& word : redWords)
        red = red || text.contains(word);
    TextStyles::apply(line, 13, QFont::DemiBold, QColor::fromRgba(red ? kStatusRed : AppTheme::kPrimary));
    // Read before setText() so the reveal below runs only for a new text.
    const bool changed = line->text() != text;
    line->setText(text);
    line->setVisible(!text.isEmpty());
    // Under the run button at the end of a scrolling form it may sit out of view.
    if (changed && !text.isEmpty())
        PageScrollArea::reveal(line);
}

void ToolPanelParts::showPicture(UploadTile* tile, const std::optional<QByteArray>& bytes)
{
    // No value and an empty array are shown alike.
    const QByteArray shown = bytes.value_or(QByteArray());
    const QByteArray previous = tile->property("shownBytes").toByteArray();
    // The same pointer and size mean the same shared buffer, so the tile is not set and decoded
    // again.
    if (previous.constData() == shown.constData() && previous.size() == shown.size())
        return;
    tile->setProperty("shownBytes", shown);
    tile->setImage(shown);
}

AppButton* ToolPanelParts::runButton(const QString& label, char16_t glyph, QWidget* parent)
{
    auto* button = new AppButton(label, AppButton::Style::Primary, parent);
    paintGlyph(button, glyph);
    return button;
}

void ToolPanelParts::endForm(QVBoxLayout* layout, AppButton* run, QLabel* status)
{
    run->setObjectName(QStringLiteral("runButton"));
    status->setObjectName(QStringLiteral("statusLine"));
    layout->addSpacing(4);
    layout->addWidget(run);
    layout->addWidget(status);
    layout->addStretch(1);
}

void ToolPanelParts::showRunning(AppButton* button, bool busy, bool enabled, const QString& label,
                                 char16_t glyph, const QString& busyLabel)
{
    // Applied on every call, including those that return early below.
    button->setEnabled(enabled && !busy);
    // Returns when neither the busy state nor the label would change, so repeated busy calls do
    // not stack spinner animations.
    if (button->property(kBusyProperty).toBool() == busy && button->text() == (busy ? busyLabel : label))
        return;
    button->setProperty(kBusyProperty, busy);
    button->setText(busy ? busyLabel : label);
    if (!busy) {
        // Leaving the busy state deletes the spinner's animation and restores the glyph.
        if (auto* turn = button->findChild<QVariantAnimation*>())
            delete turn;
        paintGlyph(button, glyph);
        return;
    }
    QVariantAnimation* turn = BusySpinner::makeTurn(button);
    // Each animation step repaints the button so the circle turns.
    QObject::connect(turn, &QVariantAnimation::valueChanged, button, [button] { button->update(); });
    turn->start();
    // If the animation has already been deleted, the painter draws the circle at phase 0 instead
    // of touching a dead object.
    const QPointer<QVariantAnimation> phase(turn);
    button->setIconPainter(
        [phase](QPainter& painter, const QRectF& area) {
            BusySpinner::paint(painter, area, Qt::white, phase ? phase->currentValue().toReal() : 0);
        },
        kGlyphSize);
}

} // namespace velantis
