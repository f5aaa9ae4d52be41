/*
 * Builds the multi-angle tab over a MultiAngleTool. On the left is a fixed-width column with the
 * face and clothing boxes, the run button and the status; next to it is a scrollable column of
 * type cards, photo-booth style cards and an info box, paired with the result view. Each click is
 * wired to a tool method with the tool as context, and the tool's changed signal drives sync(),
 * which rewrites every widget from the tool's fields. Card i in each list matches entry i in the
 * tool's tables, because both are built and read in table order.
 */
#include "features/dashboard/tools/multi_angle/multi_angle_panel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "core/theme/app_theme.h"
#include "features/dashboard/tools/multi_angle/choice_card.h"
#include "features/dashboard/tools/multi_angle/multi_angle_tool.h"
#include "features/dashboard/tools/result_view.h"
#include "features/dashboard/tools/tool_panel_parts.h"
#include "ui/app_button.h"
#include "ui/glyphs.h"
#include "ui/icon_font.h"
#include "ui/page_scroll_area.h"
#include "ui/pair_row.h"
#include "ui/text_styles.h"
#include "ui/upload_tile.h"

namespace velantis {
namespace {

const QString kRunLabel = QStringLiteral("Tạo ảnh");
const QString kBusyLabel = QStringLiteral("Đang tạo...");

// Shared setup for the two upload boxes; the expanding policy lets them share the column's height
// according to their stretch factors.
UploadTile* photoBox(char16_t glyph, const QString& label, const QString& name, QWidget* parent)
{
    auto* box = new UploadTile(glyph, label, parent);
    box->setObjectName(name);
    box->setCaption(QStringLiteral("Nhấn để chọn"));
    box->setMinimumHeight(120);
    box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    return box;
}

} // namespace

MultiAnglePanel::MultiAnglePanel(MultiAngleTool& tool, QWidget* parent)
    : QWidget(parent), tool_(tool), typeChip_(new QLabel(this)),
      face_(photoBox(Glyph::kFace, QStringLiteral("Ảnh khuôn mặt"), QStringLiteral("maFaceTile"), this)),
      clothing_(photoBox(Glyph::kCheckroom, QStringLiteral("Ảnh trang phục"),
                         QStringLiteral("maClothingTile"), this)),
      emptyHalf_(new QWidget(this)), run_(ToolPanelParts::runButton(kRunLabel, Glyph::kAutoAwesome, this)),
      status_(ToolPanelParts::statusLine(this)), result_(new ResultView(this))
{
    setObjectName(QStringLiteral("multiAnglePanel"));
    typeChip_->setObjectName(QStringLiteral("typeChip"));
    typeChip_->setStyleSheet(
        QStringLiteral("background: #FBF5E8; color: %1; border-radius: 10px; padding: 3px 10px;")
            .arg(QColor::fromRgba(AppTheme::kSecondary).name()));
    // The flag tells pickMaImage which slot to fill: true for the face, false for the clothing.
    connect(face_, &UploadTile::clicked, &tool_, [this] { tool_.pickMaImage(true); });
    connect(clothing_, &UploadTile::clicked, &tool_, [this] { tool_.pickMaImage(false); });
    // Takes the clothing box's place when the type needs no clothing, so the face box keeps the
    // same share of the column.
    emptyHalf_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    run_->setObjectName(QStringLiteral("runButton"));
    connect(run_, &AppButton::clicked, &tool_, [this] { tool_.generateMultiAngle(); });
    status_->setObjectName(QStringLiteral("statusLine"));
    result_->setObjectName(QStringLiteral("maResult"));
    result_->setPlaceholder(Glyph::kGridOn, QStringLiteral("Kết quả sẽ hiển thị ở đây"));
    connect(result_, &ResultView::saveRequested, &tool_, [this] { tool_.saveResult(); });

    auto* left = new QWidget(this);
    left->setFixedWidth(220);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->setSpacing(12);
    // Three equal stretches: the face box, the clothing box and the empty half split the height
    // left after the run button and the status. sync() shows only one of the last two at a time.
    leftLayout->addWidget(face_, 1);
    leftLayout->addWidget(clothing_, 1);
    leftLayout->addWidget(emptyHalf_, 1);
    leftLayout->addWidget(run_);
    leftLayout->addWidget(status_);

    auto* row = new QHBoxLayout;
    row->setSpacing(20);
    row->addWidget(left);
    // The choice column scrolls, and the result view takes the rest of the row's width.
    row->addWidget(new PairRow(new PageScrollArea(buildChoices()), result_, 20, this), 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(28, 24, 28, 24);
    layout->setSpacing(20);
    layout->addWidget(
        ToolPanelParts::heading(Glyph::kViewInAr, QStringLiteral("Ảnh Nhiều Góc Độ"),
                                QStringLiteral("Chọn loại → Upload ảnh → AI tạo lưới ảnh chuyên "
                                               "nghiệp"),
                                this, typeChip_));
    layout->addLayout(row, 1);

    connect(&tool_, &MultiAngleTool::changed, this, &MultiAnglePanel::sync);
    sync();
}

QWidget* MultiAnglePanel::buildChoices()
{
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 12, 0);
    layout->setSpacing(10);
    layout->addWidget(ToolPanelParts::sectionLabel(QStringLiteral("Chọn loại"), box));
    for (qsizetype i = 0; i < MultiAngleTool::types().size(); ++i) {
        const MultiAngleTool::SheetType& type = MultiAngleTool::types().at(i);
        // Type cards have no number and no subtitle, use the grid info as the tag and show two
        // description lines.
        auto* card = new ChoiceCard({0, type.label, type.gridInfo, QString(), type.description, 2}, box);
        card->setObjectName(QStringLiteral("typeCard_%1").arg(i));
        // i is captured by value, so each card reports its own index; chooseType also rejects any
        // index outside the table.
        connect(card, &ChoiceCard::clicked, &tool_, [this, i] { tool_.chooseType(int(i)); });
        layout->addWidget(card);
        typeCards_.append(card);
    }
    // Kept as a member so that sync() can hide the heading together with the style cards.
    styleHeading_ = ToolPanelParts::sectionLabel(QStringLiteral("Chọn kiểu Photobox"), box);
    layout->addSpacing(6);
    layout->addWidget(styleHeading_);
    for (qsizetype i = 0; i < MultiAngleTool::photoboxStyles().size(); ++i) {
        const MultiAngleTool::PhotoboxStyle& style = MultiAngleTool::photoboxStyles().at(i);
        auto* card =
            new ChoiceCard({int(i) + 1, style.label, QString(), style.subtitle, style.description, 1}, box);
        card->setObjectName(QStringLiteral("styleCard_%1").arg(i));
        connect(card, &ChoiceCard::clicked, &tool_, [this, i] { tool_.choosePhotoboxStyle(int(i)); });
        layout->addWidget(card);
        styleCards_.append(card);
    }

    auto* infoBox = new QWidget(box);
    infoBox->setObjectName(QStringLiteral("infoBox"));
    infoBox->setAttribute(Qt::WA_StyledBackground);
    infoBox->setStyleSheet(QStringLiteral("#infoBox { background: #FBF5E8; border-radius: 10px; }"));
    auto* icon = new QLabel(QString(QChar(Glyph::kInfoOutline)), infoBox);
    icon->setFont(IconFont::font(18));
    icon->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgba(AppTheme::kSecondary).name()));
    info_ = new QLabel(infoBox);
    info_->setObjectName(QStringLiteral("infoText"));
    info_->setWordWrap(true);
    TextStyles::apply(info_, 12, QFont::Normal, QColor::fromRgba(AppTheme::kText));
    auto* infoLayout = new QHBoxLayout(infoBox);
    infoLayout->setContentsMargins(12, 10, 12, 10);
    infoLayout->addWidget(icon, 0, Qt::AlignTop);
    infoLayout->addWidget(info_, 1);
    layout->addSpacing(6);
    layout->addWidget(infoBox);
    // The stretch keeps the fixed-height cards at the top when the column is taller than its
    // content.
    layout->addStretch(1);
    return box;
}

void MultiAnglePanel::sync()
{
    const bool busy = tool_.isMaGenerating;
    const MultiAngleTool::SheetType& type = tool_.selectedType();
    typeChip_->setText(type.label);
    ToolPanelParts::showPicture(face_, tool_.maFaceImage);
    ToolPanelParts::showPicture(clothing_, tool_.maClothingImage);
    clothing_->setVisible(type.needsClothing);
    emptyHalf_->setVisible(!type.needsClothing);
    // canRun() is false during a run because it checks isMaGenerating, so busy is or-ed in to keep
    // this argument true while busy.
    ToolPanelParts::showRunning(run_, busy, tool_.canRun() || busy, kRunLabel, Glyph::kAutoAwesome,
                                kBusyLabel);
    // These words go to showStatus with the status text; the third one is the opening word of the
    // tool's own missing-photo prompts.
    const QStringList redWords{QStringLiteral("Lỗi"), QStringLiteral("Không"), QStringLiteral("Vui lòng")};
    ToolPanelParts::showStatus(status_, tool_.maStatus, redWords);

    for (qsizetype i = 0; i < typeCards_.size(); ++i)
        typeCards_.at(i)->setSelected(i == tool_.maTypeIndex);
    // Index 2 is the photo-booth entry of MultiAngleTool::types(), and the style heading and cards
    // are shown only for it.
    const bool photobox = tool_.maTypeIndex == 2;
    styleHeading_->setVisible(photobox);
    for (qsizetype i = 0; i < styleCards_.size(); ++i) {
        styleCards_.at(i)->setVisible(photobox);
        // The selection mark is updated even while the cards are hidden, so it is already correct
        // when the type switches back.
        styleCards_.at(i)->setSelected(i == tool_.photoboxStyleIndex);
    }
    info_->setText(tool_.infoText());

    // The busy text uses the type's busy word; for the first type it reads "Đang tạo 6 tư thế...".
    result_->setBusyTexts(QStringLiteral("Đang tạo ") + type.busyWord + QStringLiteral("..."),
                          QStringLiteral("Vui lòng đợi ~30-60s"));
    result_->setBusy(busy);
    result_->setImage(tool_.maResult.value_or(QByteArray()));
}

} // namespace velantis
