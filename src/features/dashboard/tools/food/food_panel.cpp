/*
 * Builds the food tab and keeps it in step with a FoodTool. The constructor makes the result view
 * and the form, lays them out side by side, then connects the tool's changed signal to sync() and
 * calls it once. Every tap goes straight to a tool method. The panel holds no state of its own
 * beyond its widget pointers, and sync() rewrites every widget from the tool's fields each time.
 */
#include "features/dashboard/tools/food/food_panel.h"

#include <QLabel>
#include <QVBoxLayout>

#include "features/dashboard/tools/food/food_tool.h"
#include "features/dashboard/tools/remove_badge.h"
#include "features/dashboard/tools/result_view.h"
#include "features/dashboard/tools/tool_panel_parts.h"
#include "ui/app_button.h"
#include "ui/chip.h"
#include "ui/glyphs.h"
#include "ui/upload_tile.h"
#include "ui/wrap_row.h"

namespace velantis {
namespace {

// The run button's idle and busy labels; sync() hands both to showRunning on every change.
const QString kRunLabel = QStringLiteral("Nâng cấp ảnh");
const QString kBusyLabel = QStringLiteral("Đang nâng cấp...");

} // namespace

FoodPanel::FoodPanel(FoodTool& tool, QWidget* parent) : QWidget(parent), tool_(tool)
{
    setObjectName(QStringLiteral("foodPanel"));
    result_ = new ResultView(this);
    result_->setObjectName(QStringLiteral("foodResult"));
    // The progress shows only in the button and the status line.
    result_->setPlaceholder(Glyph::kRestaurantMenu, QStringLiteral("Ảnh món ăn sẽ hiện ở đây"), QString(),
                            true);
    result_->setSaveButton(ResultView::Corner::TopRight, true);
    // Using the tool as the connection's context drops the connection if the tool is destroyed
    // first; every tap below is wired the same way.
    connect(result_, &ResultView::saveRequested, &tool_, [this] { tool_.saveFood(); });

    ToolPanelParts::layOutFormAndResult(
        this,
        ToolPanelParts::heading(Glyph::kRestaurant, QStringLiteral("AI Food"),
                                QStringLiteral("Nâng cấp ảnh đồ ăn trở nên chuyên nghiệp, xu "
                                               "hướng 2026"),
                                this),
        buildForm(), result_);

    connect(&tool_, &FoodTool::changed, this, &FoodPanel::sync);
    // The first sync makes the widgets match a tool that already holds a photo, a style or a
    // result.
    sync();
}

QWidget* FoodPanel::buildForm()
{
    auto* form = new QWidget;
    auto* layout = new QVBoxLayout(form);
    layout->setContentsMargins(0, 0, 12, 0);
    layout->setSpacing(12);

    layout->addWidget(ToolPanelParts::sectionLabel(QStringLiteral("Ảnh món ăn *"), form));
    photo_ = new UploadTile(Glyph::kAddPhotoAlternate, QStringLiteral("Tải ảnh món ăn lên"), form);
    photo_->setObjectName(QStringLiteral("foodPhotoTile"));
    photo_->setCaption(QStringLiteral("AI sẽ nâng cấp thành ảnh chuyên nghiệp"));
    photo_->setFixedHeight(220);
    // The badge is parented to the upload tile, so it sits on top of it; sync() shows it only
    // while a photo is loaded.
    removePhoto_ = new RemoveBadge(photo_);
    connect(photo_, &UploadTile::clicked, &tool_, [this] { tool_.pickFoodRef(); });
    connect(removePhoto_, &RemoveBadge::clicked, &tool_, [this] { tool_.removeFoodRef(); });
    layout->addWidget(photo_);

    layout->addWidget(ToolPanelParts::sectionLabel(QStringLiteral("Phong cách nâng cấp"), form));
    auto* styles = new QWidget(form);
    auto* styleRow = new WrapRow(styles);
    // Chips are appended in the order of FoodTool::styles(), and sync() relies on that by matching
    // chip i to style i.
    for (const FoodTool::Style& style : FoodTool::styles()) {
        auto* chip = new Chip(style.label, styles);
        chip->setObjectName(QStringLiteral("styleChip_") + style.id);
        // The id is captured by value, so each chip reports its own style after the loop has
        // ended.
        connect(chip, &Chip::clicked, &tool_, [this, id = style.id] { tool_.chooseStyle(id); });
        styleRow->addWidget(chip);
        styleChips_.append(chip);
    }
    layout->addWidget(styles);

    run_ = ToolPanelParts::runButton(kRunLabel, Glyph::kAutoAwesome, form);
    connect(run_, &AppButton::clicked, &tool_, [this] { tool_.generateFood(); });
    status_ = ToolPanelParts::statusLine(form);
    ToolPanelParts::endForm(layout, run_, status_);
    return form;
}

void FoodPanel::sync()
{
    const bool busy = tool_.isFoodGenerating;
    ToolPanelParts::showPicture(photo_, tool_.foodRefImage);
    removePhoto_->setVisible(tool_.foodRefImage.has_value());
    // Exactly one chip is selected when foodStyleId matches an id in the table; an id not in the
    // table selects none.
    for (qsizetype i = 0; i < styleChips_.size(); ++i)
        styleChips_.at(i)->setSelected(FoodTool::styles().at(i).id == tool_.foodStyleId);
    // Usable without a photo: the run then asks for one.
    ToolPanelParts::showRunning(run_, busy, true, kRunLabel, Glyph::kAutoAwesome, kBusyLabel);
    // These words go to showStatus along with the status text, and it uses them to choose how the
    // status is coloured.
    const QStringList redWords{QStringLiteral("Lỗi"), QStringLiteral("Không")};
    ToolPanelParts::showStatus(status_, tool_.foodStatus, redWords);
    // With no result, an empty byte array is passed, so the view is cleared, for example right
    // after a new photo is picked.
    result_->setImage(tool_.foodResult.value_or(QByteArray()));
}

} // namespace velantis
