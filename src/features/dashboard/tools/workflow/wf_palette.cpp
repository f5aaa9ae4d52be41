/*
 * Builds the node library beside the canvas: a title row, a scroll list of category sections (a
 * checkable header followed by one draggable entry per catalogue blueprint of that category), and
 * a footer of hints. A header click only asks the shared screen state to toggle its category;
 * sync() then reads state_.expandedCat, checks the matching header and shows only that section's
 * entries, so the state decides what is open. Dragging an entry floats a WfMiniCard copy over the
 * screen widget; on release over the visible canvas the blueprint and the copy's card corner go to
 * the state's dropBlueprint. Credit configuration changes repaint every entry so its price badge
 * follows.
 */
#include "features/dashboard/tools/workflow/wf_palette.h"

#include <QAbstractButton>
#include <QFontMetricsF>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/account/credit_service.h"
#include "core/theme/app_theme.h"
#include "features/dashboard/tools/workflow/wf_canvas.h"
#include "features/dashboard/tools/workflow/wf_icons.h"
#include "features/dashboard/tools/workflow/wf_panel_parts.h"
#include "features/dashboard/tools/workflow/workflow_builder_screen.h"
#include "features/dashboard/tools/workflow/workflow_builder_screen_state.h"
#include "ui/colors.h"
#include "ui/scroll_bar_style.h"
#include "ui/text_styles.h"

namespace velantis {

namespace {

// Grey of closed headers, the title and the footer hints.
constexpr QRgb kGrey = 0xFF7A7A7A;
// Fixed palette width; the 168-wide entries are centred in it.
constexpr int kPaletteWidth = 180;

// Static description of one section; the title is also the suffix of the header's object name, and
// the icon is a WfIcons name.
struct SectionInfo {
    WfCat category;
    const char* title;
    const char* icon;
};

// Sections appear top to bottom in this order; the four categories differ, so sync() opens at most
// one section.
const SectionInfo kSections[] = {
    {WfCat::input, "INPUT", "input"},
    {WfCat::process, "XỬ LÝ", "tune"},
    {WfCat::ai, "AI", "auto_awesome"},
    {WfCat::output, "OUTPUT", "output"},
};

// A section's header row: icon, title and chevron, gold while open.
class SectionHeader final : public QAbstractButton {
public:
    // Checkable so that paintEvent can read the open look from isChecked(), which WfPalette::sync
    // sets from the screen state.
    SectionHeader(const SectionInfo& info, QWidget* parent) : QAbstractButton(parent), info_(info)
    {
        setFixedHeight(36);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
        setCheckable(true);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const bool open = isChecked();
        if (open)
            painter.fillRect(rect(), Colors::tint(QColor::fromRgba(AppTheme::kPrimary), 0.05));
        const QColor color = QColor::fromRgba(open ? AppTheme::kSecondary : kGrey);
        // Icon 12 square at x 14, vertically centred: on the 36-high row its top is 18 - 6 = 12.
        WfIcons::paint(painter, QString::fromLatin1(info_.icon), QRectF(14, height() / 2.0 - 6, 12, 12),
                       color);
        QFont font = this->font();
        font.setPixelSize(11);
        font.setWeight(QFont::Bold);
        painter.setFont(font);
        painter.setPen(color);
        // The title spans x 32 to width - 28, which leaves the chevron's 16-wide box from width -
        // 28 to width - 12 free.
        painter.drawText(QRectF(32, 0, width() - 60, height()), Qt::AlignVCenter | Qt::AlignLeft,
                         QString::fromUtf8(info_.title));
        WfIcons::paint(painter, open ? QStringLiteral("expand_less") : QStringLiteral("expand_more"),
                       QRectF(width() - 28, height() / 2.0 - 8, 16, 16), color);
        // One-pixel bottom rule separating this header from what follows.
        painter.fillRect(QRect(0, height() - 1, width(), 1), QColor::fromRgba(AppTheme::kBorder));
    }

private:
    SectionInfo info_;
};

} // namespace

// A dragging copy is 12 wider and 14 taller than the 168x40 card (180x54) to hold the shadow, and
// lets the pointer through to the widgets beneath it.
WfMiniCard::WfMiniCard(const WfBlueprint& blueprint, bool dragging, QWidget* parent)
    : QWidget(parent), blueprint_(blueprint), dragging_(dragging)
{
    setFixedSize(kWidth + (dragging ? 12 : 0), kHeight + (dragging ? 14 : 0));
    setAttribute(Qt::WA_TransparentForMouseEvents, dragging);
}

// Read on every paint, so a new cost shows after the next repaint; a cost of 0 or less gives an
// empty string and no badge, while 5 gives "5xu".
QString WfMiniCard::priceText() const
{
    const qint64 price = CreditService::instance().getWorkflowNodeCost(blueprint_.id);
    return price > 0 ? QString::number(price) + QStringLiteral("xu") : QString();
}

void WfMiniCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor color = blueprint_.color;
    // Inset half a pixel so the 1-pixel stroke falls on whole pixels.
    QRectF card(0.5, 0.5, kWidth - 1, kHeight - 1);
    if (dragging_) {
        // The card moves 6 right, centring it in the 12 extra width, and 3 down; the shadow below
        // uses the rest of the extra height.
        card.translate(6, 3);
        // A soft shadow in the node colour, 3 down.
        for (int i = 4; i >= 1; --i) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(Colors::tint(color, 0.12 / i));
            painter.drawRoundedRect(card.translated(0, 3).adjusted(-i, -i, i, i), 10 + i, 10 + i);
        }
        painter.setBrush(Qt::white);
        painter.drawRoundedRect(card, 10, 10);
        painter.setBrush(Colors::tint(color, 0.07));
        painter.setPen(QPen(color, 1));
    } else {
        painter.setBrush(Qt::white);
        painter.setPen(QPen(Colors::tint(color, 0.22), 1));
    }
    // Draws the outline with whichever brush and pen the branch left; while dragging, this tinted
    // fill lies over the white base drawn just before.
    painter.drawRoundedRect(card, 10, 10);

    // 26-square icon tile, 7 in from the card's left and vertically centred: (39 - 26) / 2 + 0.5
    // gives a top of 7.
    const QRectF tile(card.left() + 7, card.top() + (card.height() - 26) / 2, 26, 26);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Colors::tint(color, 0.1));
    painter.drawRoundedRect(tile, 7, 7);
    WfIcons::paint(painter, blueprint_.icon, tile.adjusted(6.5, 6.5, -6.5, -6.5), color);

    // Right limit of the name; a price badge, when drawn, pulls it left.
    double right = card.right() - 8;
    const QString price = priceText();
    if (!price.isEmpty()) {
        QFont font = this->font();
        font.setPixelSize(9);
        font.setWeight(QFont::Bold);
        // Badge width is the text's advance plus 5 padding each side; the name then stops 4 before
        // the badge.
        const double width = QFontMetricsF(font).horizontalAdvance(price) + 10;
        const QRectF badge(right - width, card.center().y() - 8, width, 16);
        painter.setBrush(Colors::tint(color, 0.1));
        painter.drawRoundedRect(badge, 6, 6);
        painter.setFont(font);
        painter.setPen(color);
        painter.drawText(badge, Qt::AlignCenter, price);
        right = badge.left() - 4;
    }
    QFont font = this->font();
    font.setPixelSize(10);
    font.setWeight(QFont::DemiBold);
    painter.setFont(font);
    painter.setPen(QColor::fromRgba(AppTheme::kText));
    // The name fills the gap between tile and badge (or card edge) and is elided to fit it.
    const QRectF name(tile.right() + 8, card.top(), right - tile.right() - 8, card.height());
    painter.drawText(name, Qt::AlignVCenter | Qt::AlignLeft,
                     QFontMetricsF(font).elidedText(blueprint_.name, Qt::ElideRight, name.width()));
}

// The entry is 168 x 46, the card plus kCardTop above and below; the card ignores the mouse, so
// presses land on the entry itself.
WfPaletteEntry::WfPaletteEntry(const WfBlueprint& blueprint, WorkflowBuilderScreenState& state,
                               QWidget* parent)
    : QWidget(parent), state_(state), card_(new WfMiniCard(blueprint, false, this))
{
    // Object names carry the blueprint id, one per node type.
    setObjectName(QStringLiteral("wfPaletteEntry_") + blueprint.id);
    setFixedSize(WfMiniCard::kWidth, WfMiniCard::kHeight + 2 * kCardTop);
    card_->move(0, kCardTop);
    card_->setAttribute(Qt::WA_TransparentForMouseEvents);
    setCursor(Qt::OpenHandCursor);
}

void WfPaletteEntry::paintEvent(QPaintEvent*)
{
    // The card paints itself; while a copy is carried it shows through a 30 % effect.
}

// Only the left button arms a drag; the grab point is kept in entry coordinates.
void WfPaletteEntry::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    pressed_ = true;
    grab_ = event->position().toPoint();
    event->accept();
}

// The first move with the left button held after a press starts the carry, with no minimum
// distance.
void WfPaletteEntry::mouseMoveEvent(QMouseEvent* event)
{
    if (!pressed_ || !(event->buttons() & Qt::LeftButton))
        return;
    // The copy is a child of the screen widget so it can float over palette and canvas alike.
    QWidget* screen = state_.screen();
    if (!copy_) {
        copy_ = new WfMiniCard(card_->blueprint(), true, screen);
        copy_->setObjectName(QStringLiteral("wfDragCopy"));
        // The effect belongs to the card and dims it to 0.3, the value shownOpacity() reports.
        auto* faded = new QGraphicsOpacityEffect(card_);
        faded->setOpacity(0.3);
        card_->setGraphicsEffect(faded);
        copy_->show();
        copy_->raise();
    }
    // The copy's card starts where the entry was, so the grabbed point stays under the pointer.
    const QPoint topLeft =
        screen->mapFromGlobal(event->globalPosition().toPoint()) - grab_ + QPoint(0, kCardTop);
    // The copy paints its card 6 right and 3 down inside itself, so it sits that much up and left:
    // grab (20, 10) with the pointer at (300, 200) in the screen puts the card at (280, 193) and
    // the copy at (274, 190).
    copy_->move(topLeft - QPoint(6, 3));
    event->accept();
}

// A press and release without any move only clears pressed_; no copy exists, so nothing is
// dropped.
void WfPaletteEntry::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    pressed_ = false;
    event->accept();
    if (!copy_)
        return;
    QWidget* screen = state_.screen();
    // The card's corner is read before the copy is deleted; it stays in screen coordinates for
    // dropBlueprint.
    const QPointF copyTopLeft = QPointF(copy_->pos() + QPoint(6, 3));
    // Deleting through the QPointer nulls copy_, so isDragging() turns false.
    delete copy_.data();
    // Clearing the effect deletes the opacity effect and brings the card back to full opacity.
    card_->setGraphicsEffect(nullptr);
    WfCanvas* canvas = state_.canvas();
    // The drop counts only when the release point, mapped into the canvas, lies in its rectangle
    // while it is visible.
    const QPoint onCanvas = canvas->mapFromGlobal(event->globalPosition().toPoint());
    if (canvas->isVisible() && canvas->rect().contains(onCanvas) && screen->width() > 0)
        state_.dropBlueprint(card_->blueprint(), copyTopLeft);
}

WfPalette::WfPalette(WorkflowBuilderScreenState& state, QWidget* parent) : QWidget(parent), state_(state)
{
    setObjectName(QStringLiteral("wfPalette"));
    setFixedWidth(kPaletteWidth);

    auto* title = new QLabel(QStringLiteral("NODE LIBRARY"), this);
    TextStyles::apply(title, 10, QFont::Bold, QColor::fromRgba(kGrey));
    auto* titleRow = new QHBoxLayout;
    // Left margin 26 (14 + 4 + 8) places the title 8 past the gold bar that paintEvent draws at x
    // 14, 4 wide.
    titleRow->setContentsMargins(14 + 4 + 8, 14, 12, 10);
    titleRow->addWidget(title);

    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    // Resizable, so the list follows the viewport width; no horizontal scrolling.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ScrollBarStyle::apply(scroll);
    auto* list = new QWidget;
    list->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (const SectionInfo& info : kSections) {
        auto* header = new SectionHeader(info, list);
        header->setObjectName(QStringLiteral("wfSection_") + QString::fromUtf8(info.title));
        column->addWidget(header);
        // Each section collects its header and entries so sync() can show or hide them together.
        Section section{info.category, header, {}};
        // Entries keep the catalogue's order within their section.
        for (const WfBlueprint& blueprint : WfBlueprint::catalogue()) {
            if (blueprint.category != info.category)
                continue;
            auto* entry = new WfPaletteEntry(blueprint, state_, list);
            entry->setContentsMargins(0, 0, 0, 0);
            column->addWidget(entry, 0, Qt::AlignHCenter);
            section.entries.append(entry);
        }
        const WfCat category = info.category;
        // The click only toggles the category in the state; checked look and entry visibility come
        // from sync().
        connect(header, &QAbstractButton::clicked, &state_,
                [this, category] { state_.toggleSection(category); });
        sections_.append(section);
    }
    // The stretch keeps the sections packed at the top when they are shorter than the view.
    column->addStretch(1);
    scroll->setWidget(list);
    // Transparent list and viewport let the palette's white fill show through.
    scroll->viewport()->setAutoFillBackground(false);

    auto* foot = new QWidget(this);
    foot->setObjectName(QStringLiteral("wfPaletteFoot"));
    foot->setStyleSheet(QStringLiteral("#wfPaletteFoot { background:#F7F5F1; }"));
    auto* hints = new QVBoxLayout(foot);
    hints->setContentsMargins(14, 10, 10, 10);
    hints->setSpacing(4);
    // Each hint is HTML-escaped after a bullet in the primary colour.
    for (const char* text : {"Kéo node vào canvas", "● phải → kết nối node", "Click node → cấu hình"}) {
        auto* line = new QLabel(QStringLiteral("<span style='color:%1'>•</span>&nbsp; ")
                                        .arg(Colors::styleColor(AppTheme::kPrimary)) +
                                    QString::fromUtf8(text).toHtmlEscaped(),
                                foot);
        TextStyles::apply(line, 10, QFont::Normal, QColor::fromRgba(kGrey));
        hints->addWidget(line);
    }

    auto* layout = new QVBoxLayout(this);
    // Right margin 1 keeps the children off the one-pixel border painted in paintEvent.
    layout->setContentsMargins(0, 0, 1, 0);
    layout->setSpacing(0);
    layout->addLayout(titleRow);
    layout->addWidget(scroll, 1);
    layout->addWidget(foot);

    connect(&CreditService::instance(), &CreditService::configChanges, this, [this] {
        for (const Section& section : sections_)
            for (WfPaletteEntry* entry : section.entries)
                entry->update();
    });
}

// Opens the section whose category equals state_.expandedCat and closes every other; with no
// match, all close.
void WfPalette::sync()
{
    for (const Section& section : sections_) {
        const bool open = state_.expandedCat == section.category;
        // Headers are stored as QWidget but were made as SectionHeader buttons.
        static_cast<QAbstractButton*>(section.header)->setChecked(open);
        for (WfPaletteEntry* entry : section.entries)
            entry->setVisible(open);
    }
}

// Entries shown relative to the palette, whether or not the palette itself is on screen, in
// section then catalogue order.
QList<WfPaletteEntry*> WfPalette::visibleEntries() const
{
    QList<WfPaletteEntry*> shown;
    for (const Section& section : sections_)
        for (WfPaletteEntry* entry : section.entries)
            if (entry->isVisibleTo(const_cast<WfPalette*>(this)))
                shown.append(entry);
    return shown;
}

void WfPalette::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    painter.fillRect(QRect(width() - 1, 0, 1, height()), QColor::fromRgba(AppTheme::kBorder));
    painter.setRenderHint(QPainter::Antialiasing);
    // Horizontal gold gradient over the 4-pixel width of the bar beside the title.
    QLinearGradient gold(QPointF(14, 0), QPointF(18, 0));
    gold.setColorAt(0, QColor::fromRgba(AppTheme::kPrimary));
    gold.setColorAt(1, QColor::fromRgba(0xFFE8C97A));
    painter.setPen(Qt::NoPen);
    painter.setBrush(gold);
    painter.drawRoundedRect(QRectF(14, 16, 4, 14), 2, 2);
}

} // namespace velantis
