/*
 * Builds the stock-photo tab's widgets and keeps them in step with PhotoLibraryTool. Each changed
 * signal runs sync(), which copies the search text, rebuilds or reselects the chips, sets the
 * count line, picks the spinner, empty or grid page, and grows or resets the grid. The user's
 * typing, search presses, chip clicks, card choices and scrolling go back to the tool's fields and
 * methods. The scroll position lives in the tool, so a new panel restores it on its first show,
 * and scrolling near the end asks for the next page.
 */
#include "features/dashboard/tools/photo_library/photo_library_panel.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "core/theme/app_theme.h"
#include "features/dashboard/tools/photo_library/photo_library_tool.h"
#include "features/dashboard/tools/photo_library/stock_photo_card.h"
#include "ui/busy_spinner.h"
#include "ui/chip.h"
#include "ui/chip_row_scroll.h"
#include "ui/glyphs.h"
#include "ui/icon_font.h"
#include "ui/text_styles.h"
#include "ui/virtual_grid.h"

namespace velantis {
namespace {

// These values are the insertWidget indices below, and sync() chooses the page by them.
enum Page { SpinnerPage, EmptyPage, GridPage };

// The stretches above and below centre the content vertically. The host has no parent until the
// stacked widget takes it.
QWidget* centred(QWidget* content)
{
    auto* host = new QWidget;
    auto* layout = new QVBoxLayout(host);
    layout->addStretch(1);
    layout->addWidget(content, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    return host;
}

} // namespace

// grid_ has no parent until it is inserted into results_. chipRow_ stays null until the chip host
// is built.
PhotoLibraryPanel::PhotoLibraryPanel(PhotoLibraryTool& tool, QWidget* parent)
    : QWidget(parent), tool_(tool), search_(new QLineEdit(this)), chipRow_(nullptr), count_(new QLabel(this)),
      results_(new QStackedWidget(this)), grid_(new VirtualGrid)
{
    setObjectName(QStringLiteral("photoLibraryPanel"));
    auto* title = new QLabel(QStringLiteral("Thư Viện Ảnh Thời Trang"), this);
    TextStyles::apply(title, 22, QFont::Bold, QColor::fromRgba(AppTheme::kText));
    auto* subtitle = new QLabel(QStringLiteral("Tìm kiếm và chọn ảnh quần áo để tạo video"), this);
    TextStyles::apply(subtitle, 13, QFont::Normal, QColor::fromRgba(TextStyles::kGrey));

    search_->setObjectName(QStringLiteral("gallerySearchField"));
    search_->setPlaceholderText(QStringLiteral("Tìm kiếm: áo dài, quần jeans, váy..."));
    search_->setMinimumHeight(44);
    search_->addAction(IconFont::icon(Glyph::kSearch, QColor::fromRgba(TextStyles::kLightGrey), 20),
                       QLineEdit::LeadingPosition);
    QAction* go =
        search_->addAction(IconFont::icon(Glyph::kArrowForward, QColor::fromRgba(AppTheme::kPrimary), 22),
                           QLineEdit::TrailingPosition);
    go->setObjectName(QStringLiteral("gallerySearchButton"));
    go->setToolTip(QStringLiteral("Tìm kiếm"));
    // textEdited fires only for the user's edits, not for setText, so sync() writing the field
    // does not echo back into the tool.
    connect(search_, &QLineEdit::textEdited, &tool_,
            [this](const QString& text) { tool_.gallerySearchController = text; });
    // Both the return key and the arrow action go through search(), which ignores blank text.
    connect(search_, &QLineEdit::returnPressed, &tool_, [this] { tool_.search(search_->text()); });
    connect(go, &QAction::triggered, &tool_, [this] { tool_.search(search_->text()); });

    auto* chipHost = new QWidget;
    chipRow_ = new QHBoxLayout(chipHost);
    chipRow_->setContentsMargins(0, 0, 0, 0);
    chipRow_->setSpacing(8);
    // The trailing stretch keeps the chips packed to the left; chips are inserted before it.
    chipRow_->addStretch(1);
    auto* chipScroll = new ChipRowScroll(this);
    chipScroll->setObjectName(QStringLiteral("galleryChipRow"));
    chipScroll->setRow(chipHost);

    count_->setObjectName(QStringLiteral("galleryCount"));
    TextStyles::apply(count_, 12, QFont::Normal, QColor::fromRgba(TextStyles::kGrey));

    results_->setObjectName(QStringLiteral("galleryResults"));
    auto* spinner = new BusySpinner(36, QColor::fromRgba(AppTheme::kPrimary));
    spinner->setObjectName(QStringLiteral("gallerySpinner"));
    results_->insertWidget(SpinnerPage, centred(spinner));
    auto* empty = new QWidget;
    auto* emptyLayout = new QVBoxLayout(empty);
    auto* emptyIcon = new QLabel;
    emptyIcon->setPixmap(
        IconFont::icon(Glyph::kImageNotSupported, QColor::fromRgba(TextStyles::kLightGrey), 48)
            .pixmap(48, 48));
    auto* emptyText = new QLabel(QStringLiteral("Không tìm thấy ảnh"));
    emptyText->setObjectName(QStringLiteral("galleryEmptyText"));
    TextStyles::apply(emptyText, 14, QFont::Normal, QColor::fromRgba(TextStyles::kGrey));
    emptyLayout->addWidget(emptyIcon, 0, Qt::AlignHCenter);
    emptyLayout->addWidget(emptyText, 0, Qt::AlignHCenter);
    results_->insertWidget(EmptyPage, centred(empty));
    grid_->setObjectName(QStringLiteral("galleryGrid"));
    grid_->setShape(4, 12, 0.65);
    // The pictures of a query stay loaded while it is shown: every card is kept.
    grid_->setExtraRows(1 << 20);
    // The grid calls the factory for each cell it creates, by index.
    grid_->setFactory([this](int index, QWidget* host) { return makeCell(index, host); });
    results_->insertWidget(GridPage, grid_);
    // Each scroll stores the position in the tool and then checks whether to ask for more.
    connect(grid_, &VirtualGrid::scrolled, this, [this] {
        tool_.galleryScrollController = grid_->verticalScrollBar()->value();
        checkNearEnd();
    });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(28, 28, 28, 28);
    layout->setSpacing(0);
    layout->addWidget(title);
    layout->addSpacing(4);
    layout->addWidget(subtitle);
    layout->addSpacing(20);
    layout->addWidget(search_);
    layout->addSpacing(14);
    layout->addWidget(chipScroll);
    layout->addSpacing(10);
    layout->addWidget(count_);
    layout->addSpacing(10);
    layout->addWidget(results_, 1);

    connect(&tool_, &PhotoLibraryTool::changed, this, &PhotoLibraryPanel::sync);
    // An initial sync shows whatever the tool already holds, since a new panel is made on each
    // entry of the tab.
    sync();
    // Deferred to the event loop with the tool as context. autoLoad does nothing once photos are
    // loaded or loading, so re-entering the tab does not reload.
    QTimer::singleShot(0, &tool_, [tool = &tool_] { tool->autoLoad(); });
}

void PhotoLibraryPanel::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The restore runs only on the first show; a later hide and show keeps the current scroll.
    if (restored_)
        return;
    restored_ = true;
    // The grid knows its height once laid out.
    QTimer::singleShot(0, grid_,
                       [this] { grid_->verticalScrollBar()->setValue(tool_.galleryScrollController); });
}

void PhotoLibraryPanel::checkNearEnd()
{
    // loadNextPage itself refuses while loading or once every result is in, so a burst of scroll
    // events sends at most one request.
    if (grid_->remainingExtent() < PhotoLibraryTool::kNextPageExtent)
        tool_.loadNextPage();
}

void PhotoLibraryPanel::sync()
{
    // The compare avoids setText while the user types, because textEdited has already made the two
    // equal.
    if (search_->text() != tool_.gallerySearchController)
        search_->setText(tool_.gallerySearchController);
    syncChips();
    // The count text is updated even while hidden, so it is ready when a load completes.
    count_->setVisible(tool_.isGalleryLoaded);
    count_->setText(QString::number(tool_.galleryTotalResults) + QStringLiteral(" kết quả"));
    // The spinner page shows only while the first page loads with no photos. Once photos exist, a
    // running load appears as a spinner cell inside the grid. A fresh tool that is neither loading
    // nor loaded shows an empty grid.
    if (tool_.isGalleryLoading && tool_.galleryPhotos.isEmpty())
        results_->setCurrentIndex(SpinnerPage);
    else if (tool_.isGalleryLoaded && tool_.galleryPhotos.isEmpty())
        results_->setCurrentIndex(EmptyPage);
    else
        results_->setCurrentIndex(GridPage);
    syncGrid();
}

void PhotoLibraryPanel::syncChips()
{
    // The chips are rebuilt only when the category count differs; otherwise only the selection is
    // refreshed below.
    if (chips_.size() != tool_.galleryCategories.size()) {
        // Deleting a chip also removes it from chipRow_.
        for (Chip* chip : std::as_const(chips_))
            delete chip;
        chips_.clear();
        for (const QVariantMap& category : std::as_const(tool_.galleryCategories)) {
            const QString id = category.value(QStringLiteral("id")).toString();
            auto* chip = new Chip(category.value(QStringLiteral("name")).toString());
            chip->setObjectName(QStringLiteral("galleryChip_") + id);
            connect(chip, &Chip::clicked, &tool_, [this, id] { tool_.selectCategory(id); });
            // Inserting at the current chip count keeps the chips in category order, ahead of the
            // stretch.
            chipRow_->insertWidget(int(chips_.size()), chip);
            chips_.append(chip);
        }
    }
    // This relies on chips_ and galleryCategories lining up by index, which the rebuild above
    // ensures.
    for (int i = 0; i < chips_.size(); ++i)
        chips_[i]->setSelected(tool_.galleryCategories[i].value(QStringLiteral("id")).toString() ==
                               tool_.galleryCategoryId);
}

void PhotoLibraryPanel::syncGrid()
{
    const int photos = int(tool_.galleryPhotos.size());
    const QString firstId =
        photos > 0 ? tool_.galleryPhotos.constFirst().value(QStringLiteral("id")).toString() : QString();
    // Say 20 photos were shown with first id "a", and now there are 40 with first id "a": the list
    // is treated as appended. A new first id, or fewer photos, means a new list. With nothing
    // shown yet, any list counts as appended.
    const bool appended = photos >= shownPhotos_ && (shownPhotos_ == 0 || firstId == shownFirstId_);
    // While loading, one extra cell at the end holds the spinner.
    const int count = photos + (tool_.isGalleryLoading ? 1 : 0);
    if (appended) {
        // The old spinner index now holds a photo, so that cell must be rebuilt.
        grid_->invalidate(shownPhotos_); // the spinner cell, if one showed
        grid_->setCount(count);
    } else {
        grid_->reset(count);
        // A new list starts at the top rather than at the old scroll depth.
        grid_->verticalScrollBar()->setValue(0);
    }
    shownPhotos_ = photos;
    shownFirstId_ = firstId;
}

QWidget* PhotoLibraryPanel::makeCell(int index, QWidget* parent)
{
    // An index past the photos can only be the trailing loading cell.
    if (index >= tool_.galleryPhotos.size()) {
        auto* cell = new QWidget(parent);
        cell->setObjectName(QStringLiteral("gallerySpinnerCell"));
        auto* layout = new QVBoxLayout(cell);
        layout->addWidget(new BusySpinner(28, QColor::fromRgba(AppTheme::kPrimary), cell), 0,
                          Qt::AlignCenter);
        return cell;
    }
    auto* card = new StockPhotoCard(tool_.galleryPhotos[index], parent);
    connect(card, &StockPhotoCard::chosen, &tool_,
            [tool = &tool_](const QVariantMap& photo) { tool->selectGalleryImage(photo); });
    return card;
}

} // namespace velantis
