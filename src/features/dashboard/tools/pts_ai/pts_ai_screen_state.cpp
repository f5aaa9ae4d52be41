/*
 * Builds the photo-tool catalogue once, at construction, and afterwards only shows, hides and
 * refills what it built. The public fields are changed inside setState lambdas, and sync turns
 * those fields into what is shown. With a tool selected, sync swaps in a workspace for it;
 * otherwise it drops any workspace and brings the subtitle, tab selection, visible cards, hover
 * marks and prices in line. One card per tool and one tab per category are kept in maps by id, so
 * filtering only hands the grid a subset of existing cards. CreditService's configChanges signal
 * also triggers sync, so prices are read again.
 */
#include "features/dashboard/tools/pts_ai/pts_ai_screen_state.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "core/account/credit_service.h"
#include "core/theme/app_theme.h"
#include "features/dashboard/tools/pts_ai/pts_ai_screen.h"
#include "features/dashboard/tools/pts_ai/pts_ai_workspace.h"
#include "features/dashboard/tools/pts_ai/pts_catalogue.h"
#include "features/dashboard/tools/pts_ai/pts_category_tab.h"
#include "features/dashboard/tools/pts_ai/pts_glyph_tile.h"
#include "features/dashboard/tools/pts_ai/pts_stat_chip.h"
#include "features/dashboard/tools/pts_ai/pts_tool_card.h"
#include "features/dashboard/tools/pts_ai/pts_tool_grid.h"
#include "ui/chip_row_scroll.h"
#include "ui/glyphs.h"
#include "ui/scroll_bar_style.h"
#include "ui/text_styles.h"

namespace velantis {
namespace {

// The white bar with a light bottom border.
class CatalogueTopBar final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // A white fill with a 1 px border line along the bottom row.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        painter.fillRect(QRect(0, height() - 1, width(), 1), QColor(AppTheme::kBorder));
    }
};

} // namespace

PtsAiScreenState::PtsAiScreenState(PtsAiScreen* screen, OneClickServices services)
    : ScreenState(screen), screen_(screen), services_(std::move(services))
{
    build();
    // Prices are read only in sync, so a config change has to run it again to refresh them.
    connect(&CreditService::instance(), &CreditService::configChanges, this, [this] { sync(); });
    // build leaves the subtitle, tab marks, grid contents and prices unset; this first sync fills
    // them in.
    sync();
}

void PtsAiScreenState::build()
{
    // The catalogue is the first item in the screen's layout; sync appends each workspace after it
    // and switches between the two by showing and hiding them.
    auto* page = new QVBoxLayout(screen_);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    catalogue_ = new QWidget(screen_);
    catalogue_->setObjectName(QStringLiteral("ptsCatalogue"));
    auto* column = new QVBoxLayout(catalogue_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildTopBar());

    auto* body = new QVBoxLayout;
    body->setContentsMargins(24, 20, 24, 24);
    body->setSpacing(16);
    body->addWidget(buildCategoryTabs());

    auto* scroll = new QScrollArea(catalogue_);
    scroll->setObjectName(QStringLiteral("toolGridScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ScrollBarStyle::apply(scroll);
    scroll->viewport()->setAutoFillBackground(false);
    // The holder's trailing stretch keeps the grid at its own height at the top of the scroll area
    // when few cards are shown.
    auto* holder = new QWidget(scroll);
    auto* holderLayout = new QVBoxLayout(holder);
    holderLayout->setContentsMargins(0, 0, 0, 0);
    grid_ = new PtsToolGrid(holder);
    grid_->setObjectName(QStringLiteral("toolGrid"));
    holderLayout->addWidget(grid_);
    holderLayout->addStretch(1);
    for (const PtsTool& tool : ptsTools()) {
        auto* card = new PtsToolCard(tool, grid_);
        cards_.insert(tool.id, card);
        // The id is captured by value so each lambda keeps its own tool's id after the loop moves
        // on.
        connect(card, &QAbstractButton::clicked, this, [this, id = tool.id] { openTool(id); });
        connect(card, &PtsToolCard::hoverChanged, this,
                [this, id = tool.id](bool inside) { setHovered(id, inside); });
    }
    scroll->setWidget(holder);
    holder->setAutoFillBackground(false);
    body->addWidget(scroll, 1);
    column->addLayout(body, 1);
    page->addWidget(catalogue_);
}

QWidget* PtsAiScreenState::buildTopBar()
{
    auto* bar = new CatalogueTopBar(catalogue_);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(24, 14, 24, 15);
    row->setSpacing(12);
    row->addWidget(new PtsGlyphTile(Glyph::kAutoFixHigh, QColor(AppTheme::kPrimary), QColor(0xFFE8C97A), 44,
                                    22, 12, bar));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* title = new QLabel(QStringLiteral("ZED AD Studio"), bar);
    TextStyles::apply(title, 18, QFont::Bold, QColor(AppTheme::kText));
    subtitle_ = new QLabel(bar);
    subtitle_->setObjectName(QStringLiteral("catalogueSubtitle"));
    TextStyles::apply(subtitle_, 12, QFont::Normal, QColor(TextStyles::kGrey));
    texts->addWidget(title);
    texts->addWidget(subtitle_);
    row->addLayout(texts, 1);
    auto* tools = new PtsStatChip(Glyph::kBolt, QStringLiteral("10 công cụ"), QColor(0xFFF0932B), bar);
    tools->setObjectName(QStringLiteral("toolCountChip"));
    row->addWidget(tools);
    row->addWidget(new PtsStatChip(Glyph::kHd, QStringLiteral("4K output"), QColor(0xFF6C5CE7), bar));
    return bar;
}

QWidget* PtsAiScreenState::buildCategoryTabs()
{
    auto* scroll = new ChipRowScroll(catalogue_);
    scroll->setObjectName(QStringLiteral("categoryTabs"));
    auto* strip = new QWidget(scroll);
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    for (const PtsCategory& category : ptsCategories()) {
        int count = 0;
        for (const PtsTool& tool : ptsTools())
            count += (category.id == QLatin1String("all") || tool.category == category.id) ? 1 : 0;
        auto* tab = new PtsCategoryTab(category.icon, category.label, count, strip);
        tab->setObjectName(QStringLiteral("categoryTab_") + category.id);
        tabs_.insert(category.id, tab);
        row->addWidget(tab);
        connect(tab, &QAbstractButton::clicked, this, [this, id = category.id] { selectCategory(id); });
    }
    row->addStretch(1);
    scroll->setRow(strip);
    return scroll;
}

QList<const PtsTool*> PtsAiScreenState::filteredTools() const
{
    QList<const PtsTool*> tools;
    for (const PtsTool& tool : ptsTools())
        if (selectedCategory == QLatin1String("all") || tool.category == selectedCategory)
            tools.append(&tool);
    return tools;
}

void PtsAiScreenState::selectCategory(const QString& id)
{
    setState([&] { selectedCategory = id; });
}

void PtsAiScreenState::openTool(const QString& id)
{
    // Only ids that findPtsTool knows are stored, and sync relies on this when it dereferences
    // that lookup for the selected tool.
    if (!findPtsTool(id))
        return;
    setState([&] {
        selectedToolId = id;
        // The hover mark is cleared so no card shows as hovered when the catalogue comes back.
        hoveredToolId.reset();
    });
}

void PtsAiScreenState::closeTool()
{
    setState([&] { selectedToolId.reset(); });
}

void PtsAiScreenState::setHovered(const QString& id, bool inside)
{
    // Returns when nothing would change. Example: with "a" hovered, a leave from "b" gives inside
    // false and hoveredToolId == "b" false, so the call returns and a late leave from another card
    // cannot clear a's mark.
    if (inside == (hoveredToolId == id))
        return;
    setState([&] {
        if (inside)
            hoveredToolId = id;
        else
            hoveredToolId.reset();
    });
}

void PtsAiScreenState::sync()
{
    if (selectedToolId) {
        // A workspace already open for the same tool is kept; a workspace for another tool is
        // replaced.
        if (!workspace_ || workspace_->tool.id != *selectedToolId) {
            if (workspace_)
                workspace_->deleteLater();
            // The back callback may outlive this state, so it checks through a QPointer before
            // calling closeTool.
            const QPointer<PtsAiScreenState> self(this);
            workspace_ = new PtsAiWorkspace(*findPtsTool(*selectedToolId), services_, [self] {
                if (self)
                    self->closeTool();
            });
            screen_->layout()->addWidget(workspace_);
        }
        catalogue_->hide();
        workspace_->show();
        return;
    }
    if (workspace_) {
        // The back button that asked for this is still on the call stack.
        workspace_->hide();
        // deleteLater defers the deletion until control returns to the event loop; hide takes the
        // page off the screen at once.
        workspace_->deleteLater();
        workspace_ = nullptr;
    }
    catalogue_->show();

    const QList<const PtsTool*> tools = filteredTools();
    // The count shown is the number of tools in the selected category, not the total.
    subtitle_->setText(QStringLiteral("Chỉnh sửa ảnh chuyên nghiệp · %1 công cụ").arg(tools.size()));
    for (auto it = tabs_.cbegin(); it != tabs_.cend(); ++it)
        it.value()->setSelected(it.key() == selectedCategory);
    QList<PtsToolCard*> shown;
    for (const PtsTool* tool : tools)
        shown.append(cards_.value(tool->id));
    grid_->setCards(shown);
    // Hover and price are set on every card, hidden ones included, so a card is already up to date
    // when a filter change shows it again.
    for (PtsToolCard* card : std::as_const(cards_)) {
        card->setHovered(hoveredToolId == card->tool().id);
        // A card gets price 0 when no ptsPrice service was given.
        card->setPrice(services_.ptsPrice ? services_.ptsPrice(card->tool().id) : 0);
    }
}

} // namespace velantis
