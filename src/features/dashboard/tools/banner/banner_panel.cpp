/*
 * Builds the AI Banner form and keeps it a view of BannerTool's state. Inputs write straight into
 * the tool: text fields into its controller strings, while tiles, chips and the run button call
 * its pick, choose and generate methods. The tool's changed signal calls sync(), which copies the
 * tool's state back into every widget. Chip lists are built in the order of the tool's static
 * tables, and sync() matches them back by index, so both must keep that order.
 */
#include "features/dashboard/tools/banner/banner_panel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/theme/app_theme.h"
#include "features/dashboard/tools/banner/banner_tool.h"
#include "features/dashboard/tools/remove_badge.h"
#include "features/dashboard/tools/result_view.h"
#include "features/dashboard/tools/tool_panel_parts.h"
#include "ui/app_button.h"
#include "ui/chip.h"
#include "ui/glyphs.h"
#include "ui/scroll_bar_style.h"
#include "ui/text_styles.h"
#include "ui/upload_tile.h"
#include "ui/wrap_row.h"

namespace velantis {
namespace {

// Used both when the button is built and when sync() restores it after a run.
const QString kRunLabel = QStringLiteral("Tạo Banner");
const QString kBusyLabel = QStringLiteral("Đang tạo...");

QLabel* fieldLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    TextStyles::apply(label, 13, QFont::DemiBold, QColor::fromRgba(AppTheme::kText));
    return label;
}

} // namespace

BannerPanel::BannerPanel(BannerTool& tool, QWidget* parent) : QWidget(parent), tool_(tool)
{
    setObjectName(QStringLiteral("bannerPanel"));
    result_ = new ResultView(this);
    result_->setObjectName(QStringLiteral("bannerResult"));
    result_->setPlaceholder(Glyph::kImageSearch, QStringLiteral("Banner sẽ hiển thị đây"));
    result_->setBusyTexts(QStringLiteral("Đang tạo banner..."));
    // Tying the connection to the tool's lifetime drops it along with the tool.
    connect(result_, &ResultView::saveRequested, &tool_, [this] { tool_.saveBanner(); });

    ToolPanelParts::layOutFormAndResult(
        this,
        ToolPanelParts::heading(Glyph::kImageSearch, QStringLiteral("AI Banner"),
                                QStringLiteral("Tạo banner quảng cáo thời trang sẵn sàng đăng "
                                               "mạng xã hội"),
                                this),
        buildForm(), result_);

    // sync() runs once here and again on every change, so the form starts from the tool's current
    // state.
    connect(&tool_, &BannerTool::changed, this, &BannerPanel::sync);
    sync();
}

QWidget* BannerPanel::buildForm()
{
    auto* form = new QWidget;
    auto* layout = new QVBoxLayout(form);
    layout->setContentsMargins(0, 0, 12, 0);
    layout->setSpacing(12);

    modelTile_ = new UploadTile(Glyph::kPerson, QStringLiteral("Nhân vật *"), form);
    modelTile_->setObjectName(QStringLiteral("bannerModelTile"));
    modelTile_->setCaption(QStringLiteral("Full body"));
    clothingTile_ = new UploadTile(Glyph::kCheckroom, QStringLiteral("Quần áo"), form);
    clothingTile_->setObjectName(QStringLiteral("bannerClothingTile"));
    clothingTile_->setCaption(QStringLiteral("Tuỳ chọn"));
    logoTile_ = new UploadTile(Glyph::kImage, QStringLiteral("Logo shop"), form);
    logoTile_->setObjectName(QStringLiteral("bannerLogoTile"));
    logoTile_->setCaption(QStringLiteral("Tuỳ chọn"));
    logoTile_->setFit(UploadTile::Fit::Whole);
    // A child of the logo tile; sync() shows it only while a logo is set.
    removeLogo_ = new RemoveBadge(logoTile_);
    connect(modelTile_, &UploadTile::clicked, &tool_, [this] { tool_.pickBannerModel(); });
    connect(clothingTile_, &UploadTile::clicked, &tool_, [this] { tool_.pickBannerClothing(); });
    connect(logoTile_, &UploadTile::clicked, &tool_, [this] { tool_.pickBannerLogo(); });
    connect(removeLogo_, &RemoveBadge::clicked, &tool_, [this] { tool_.removeLogo(); });
    auto* tiles = new QHBoxLayout;
    tiles->setSpacing(12);
    // The three tiles share the width equally at a fixed 150 px height.
    for (UploadTile* tile : {modelTile_, clothingTile_, logoTile_}) {
        tile->setFixedHeight(150);
        tile->setMinimumWidth(90);
        tiles->addWidget(tile, 1);
    }
    layout->addLayout(tiles);

    shopName_ = new QLineEdit(form);
    shopName_->setObjectName(QStringLiteral("shopNameInput"));
    shopName_->setPlaceholderText(QStringLiteral("Ví dụ: FASHION STORE"));
    promo_ = new QLineEdit(form);
    promo_->setObjectName(QStringLiteral("promoInput"));
    promo_->setPlaceholderText(QStringLiteral("Ví dụ: SALE 50% - Chỉ hôm nay"));
    note_ = new QPlainTextEdit(form);
    note_->setObjectName(QStringLiteral("bannerNoteInput"));
    note_->setPlaceholderText(QStringLiteral("Ví dụ: ảnh chụp ngoài trời, tone màu pastel..."));
    ScrollBarStyle::apply(note_);
    // Two text lines plus 28 px; a line spacing of 18 gives 64 px.
    note_->setFixedHeight(2 * note_->fontMetrics().lineSpacing() + 28);
    // Each keystroke writes into the tool's field.
    connect(shopName_, &QLineEdit::textChanged, &tool_,
            [this](const QString& text) { tool_.shopNameController = text; });
    connect(promo_, &QLineEdit::textChanged, &tool_,
            [this](const QString& text) { tool_.promoController = text; });
    connect(note_, &QPlainTextEdit::textChanged, &tool_,
            [this] { tool_.bannerNoteController = note_->toPlainText(); });
    layout->addWidget(fieldLabel(QStringLiteral("Tên shop *"), form));
    layout->addWidget(shopName_);
    layout->addWidget(fieldLabel(QStringLiteral("Nội dung khuyến mãi (tuỳ chọn)"), form));
    layout->addWidget(promo_);
    layout->addWidget(fieldLabel(QStringLiteral("Mô tả thêm (tuỳ chọn)"), form));
    layout->addWidget(note_);

    layout->addWidget(ToolPanelParts::sectionLabel(QStringLiteral("Phong cách"), form));
    auto* styles = new QWidget(form);
    auto* styleRow = new WrapRow(styles);
    for (const BannerTool::Style& style : BannerTool::styles()) {
        auto* chip = new Chip(style.label, styles);
        chip->setObjectName(QStringLiteral("styleChip_") + style.id);
        // The id is captured by value per chip, so each chip chooses its own style.
        connect(chip, &Chip::clicked, &tool_, [this, id = style.id] { tool_.chooseStyle(id); });
        styleRow->addWidget(chip);
        styleChips_.append(chip);
    }
    layout->addWidget(styles);
    styleDescription_ = new QLabel(form);
    styleDescription_->setObjectName(QStringLiteral("styleDescription"));
    styleDescription_->setWordWrap(true);
    TextStyles::apply(styleDescription_, 12, QFont::Normal, QColor::fromRgba(TextStyles::kGrey));
    QFont italic = styleDescription_->font();
    italic.setItalic(true);
    styleDescription_->setFont(italic);
    layout->addWidget(styleDescription_);

    layout->addWidget(ToolPanelParts::sectionLabel(QStringLiteral("Kích thước"), form));
    auto* sizes = new QHBoxLayout;
    sizes->setSpacing(10);
    for (const BannerTool::Size& size : BannerTool::sizes()) {
        // Size chips are checkable buttons holding a rich-text label.
        auto* chip = new QPushButton(form);
        chip->setObjectName(QStringLiteral("sizeChip_") + size.key);
        chip->setCheckable(true);
        chip->setFixedHeight(54);
        chip->setCursor(Qt::PointingHandCursor);
        auto* text = new QLabel(QStringLiteral("<b>%1</b><br><span style='font-size:11px;'>%2</span>")
                                    .arg(size.key, size.caption),
                                chip);
        text->setAlignment(Qt::AlignCenter);
        // The label passes mouse events through, so clicks reach the button beneath.
        text->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto* inner = new QVBoxLayout(chip);
        inner->setContentsMargins(4, 4, 4, 4);
        inner->addWidget(text);
        // A click toggles the button's own check state, but sync() resets it from the tool's
        // bannerSize.
        connect(chip, &QPushButton::clicked, &tool_, [this, key = size.key] { tool_.chooseSize(key); });
        sizes->addWidget(chip, 1);
        sizeChips_.append(chip);
    }
    layout->addLayout(sizes);

    layout->addWidget(ToolPanelParts::sectionLabel(QStringLiteral("Tư thế (tuỳ chọn)"), form));
    auto* poses = new QWidget(form);
    auto* poseRow = new WrapRow(poses);
    // Loops by index because a pose's object name is its position, such as "poseChip_0".
    for (qsizetype i = 0; i < BannerTool::poses().size(); ++i) {
        const BannerTool::Pose& pose = BannerTool::poses().at(i);
        auto* chip = new Chip(pose.label, poses);
        chip->setObjectName(QStringLiteral("poseChip_%1").arg(i));
        // A pose is chosen by its prompt text, and sync() marks chips by comparing prompts.
        connect(chip, &Chip::clicked, &tool_, [this, prompt = pose.prompt] { tool_.choosePose(prompt); });
        poseRow->addWidget(chip);
        poseChips_.append(chip);
    }
    layout->addWidget(poses);

    run_ = ToolPanelParts::runButton(kRunLabel, Glyph::kAutoAwesome, form);
    connect(run_, &AppButton::clicked, &tool_, [this] { tool_.generateBanner(); });
    status_ = ToolPanelParts::statusLine(form);
    ToolPanelParts::endForm(layout, run_, status_);
    return form;
}

void BannerPanel::sync()
{
    // While generating, the three text fields are disabled.
    const bool busy = tool_.isBannerGenerating;
    ToolPanelParts::showPicture(modelTile_, tool_.bannerModelImage);
    ToolPanelParts::showPicture(clothingTile_, tool_.bannerClothingImage);
    ToolPanelParts::showPicture(logoTile_, tool_.bannerLogoImage);
    removeLogo_->setVisible(tool_.bannerLogoImage.has_value());

    for (QLineEdit* edit : {shopName_, promo_})
        edit->setEnabled(!busy);
    note_->setEnabled(!busy);
    // Text is set only when it differs, so a field already showing the value keeps its cursor and
    // emits no textChanged.
    if (shopName_->text() != tool_.shopNameController)
        shopName_->setText(tool_.shopNameController);
    if (promo_->text() != tool_.promoController)
        promo_->setText(tool_.promoController);
    if (note_->toPlainText() != tool_.bannerNoteController)
        note_->setPlainText(tool_.bannerNoteController);

    // Chip i is matched to styles().at(i), so both follow the same table order.
    for (qsizetype i = 0; i < styleChips_.size(); ++i)
        styleChips_.at(i)->setSelected(BannerTool::styles().at(i).id == tool_.bannerStyleId);
    styleDescription_->setText(QStringLiteral("→ ") + BannerTool::styleDescription(tool_.bannerStyleId));
    const QString gold = QColor::fromRgba(AppTheme::kPrimary).name();
    for (qsizetype i = 0; i < sizeChips_.size(); ++i) {
        const bool selected = BannerTool::sizes().at(i).key == tool_.bannerSize;
        sizeChips_.at(i)->setChecked(selected);
        // Selected: cream background with a 2 px gold border. Otherwise: white with a 1 px border
        // colour.
        sizeChips_.at(i)->setStyleSheet(
            QStringLiteral("QPushButton { background: %1; border: %2px solid %3; border-radius: 10px; }")
                .arg(selected ? QStringLiteral("#FBF5E8") : QStringLiteral("white"),
                     selected ? QStringLiteral("2") : QStringLiteral("1"),
                     selected ? gold : QColor::fromRgba(AppTheme::kBorder).name()));
    }
    for (qsizetype i = 0; i < poseChips_.size(); ++i)
        poseChips_.at(i)->setSelected(BannerTool::poses().at(i).prompt == tool_.bannerPose);

    // Passes whether the model image, the one required tile, is set.
    ToolPanelParts::showRunning(run_, busy, tool_.bannerModelImage.has_value(), kRunLabel,
                                Glyph::kAutoAwesome, kBusyLabel);
    // Handed to showStatus together with the tool's status text.
    const QStringList redWords{QStringLiteral("Lỗi"), QStringLiteral("Không"), QStringLiteral("Nhập")};
    ToolPanelParts::showStatus(status_, tool_.bannerStatus, redWords);
    result_->setBusy(busy);
    // Without a result, an empty byte array is passed.
    result_->setImage(tool_.bannerResult.value_or(QByteArray()));
}

} // namespace velantis
