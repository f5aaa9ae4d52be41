/*
 * Builds the property panel's editing controls for one workflow node and keeps them matched to the
 * node's stored config. The constructor picks a layout from the node's blueprint id, checking for
 * an upload node first. It creates bound text areas and dropdowns that are given the graph and the
 * edit gate, plus hand-made tabs, tiles, a check row and result parts that write through write().
 * The hand-made parts show stored values only once sync() runs; sync() returns true when any
 * dropdown's own sync() returned true. Every edit here first asks the edit gate and, when allowed,
 * changes the node and notifies the graph.
 */
#include "features/dashboard/tools/workflow/wf_node_config_view.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <cmath>

#include "core/generation/api_service.h"
#include "core/theme/app_theme.h"
#include "core/workflow/wf_node.h"
#include "core/workflow/wf_node_config.h"
#include "core/workflow/wf_state.h"
#include "features/dashboard/tools/workflow/upload_gallery_grid.h"
#include "features/dashboard/tools/workflow/wf_bound_dropdown.h"
#include "features/dashboard/tools/workflow/wf_bound_text_area.h"
#include "features/dashboard/tools/workflow/wf_card_text.h"
#include "features/dashboard/tools/workflow/wf_icons.h"
#include "features/dashboard/tools/workflow/wf_panel_actions.h"
#include "features/dashboard/tools/workflow/wf_panel_parts.h"
#include "features/dashboard/tools/workflow/wf_preset_tile.h"
#include "features/dashboard/tools/workflow/wf_upload_area.h"
#include "features/dashboard/tools/workflow/workflow_builder_screen_state.h"
#include "platform/paths.h"
#include "ui/app_button.h"
#include "ui/chip.h"
#include "ui/colors.h"
#include "ui/elided_label.h"
#include "ui/glyphs.h"
#include "ui/icon_font.h"
#include "ui/text_styles.h"

namespace velantis {

namespace {

// This config key holds the upload node's tab: 0 for upload and 1 for gallery, read back by
// uploadTab().
const QString kUploadTab = QStringLiteral("_uploadTab");

// A stored number as the panel compares it with a tab or a tile: int or double alike; text, booleans
// and anything else are no number.
std::optional<double> numberOf(const QVariant& value)
{
    // Switches on the stored type instead of converting, so an int 2 and a double 2.0 both give
    // 2.0. Config loaded as doubles therefore still selects tile 2.
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return value.toDouble();
    default:
        return std::nullopt;
    }
}

// Compares the blueprint id exactly with each listed name. An empty list never matches.
bool isIn(const WfNode& node, std::initializer_list<const char*> types)
{
    for (const char* type : types) {
        if (node.blueprint.id == QLatin1String(type))
            return true;
    }
    return false;
}

// Returns a margin-free sub-widget and hands back its layout through the out-parameter. Callers
// fill the layout and show or hide the whole part with one setVisible call.
QWidget* column(QWidget* parent, QVBoxLayout** layout)
{
    auto* part = new QWidget(parent);
    *layout = new QVBoxLayout(part);
    (*layout)->setContentsMargins(0, 0, 0, 0);
    (*layout)->setSpacing(8);
    return part;
}

QLabel* greyText(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    TextStyles::apply(label, 11, QFont::Normal, QColor::fromRgba(WfPanelParts::kGrey));
    return label;
}

} // namespace

// Exactly one branch runs. A blueprint id not listed falls through to a box showing its
// description. Upload is tested through isUploadNode() rather than an id, before any id match.
WfNodeConfigView::WfNodeConfigView(std::shared_ptr<WfNode> node, WorkflowBuilderScreenState& state,
                                   QWidget* parent)
    : QWidget(parent), node_(std::move(node)), state_(state)
{
    setObjectName(QStringLiteral("wfNodeConfig"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    const WfNode& shown = *node_;
    if (shown.isUploadNode()) {
        buildUpload(layout);
    } else if (isIn(shown, {"note"})) {
        layout->addWidget(WfPanelParts::sectionTitle(QStringLiteral("GHI CHÚ"), this));
        textArea(layout, QStringLiteral("note"), QStringLiteral("Nhập ghi chú tự do..."));
    } else if (isIn(shown, {"text_prompt"})) {
        layout->addWidget(WfPanelParts::sectionTitle(QStringLiteral("NỘI DUNG PROMPT"), this));
        textArea(layout, QStringLiteral("prompt"),
                 QStringLiteral("VD: A fashion model wearing the outfit, walking in slow motion, cinematic "
                                "lighting, shallow depth of field..."));
    } else if (isIn(shown, {"select_model"})) {
        layout->addWidget(WfPanelParts::sectionTitle(QStringLiteral("CHỌN NGƯỜI MẪU"), this));
        buildTiles(layout, true);
    } else if (isIn(shown, {"select_background"})) {
        layout->addWidget(WfPanelParts::sectionTitle(QStringLiteral("CHỌN KỊCH BẢN NỀN"), this));
        buildTiles(layout, false);
    } else if (isIn(shown, {"auto_pose"})) {
        buildAutoPose(layout);
    } else if (isIn(shown, {"gen_video"})) {
        buildGenVideo(layout);
    } else if (isIn(shown, {"gen_image"})) {
        buildGenImage(layout);
    } else if (isIn(shown, {"enhance"})) {
        layout->addWidget(WfPanelParts::sectionTitle(QStringLiteral("UPSCALE"), this));
        dropdown(layout, QStringLiteral("scale"));
    } else if (isIn(shown, {"multi_angle"})) {
        buildMultiAngle(layout);
    } else {
        layout->addWidget(WfPanelParts::sectionTitle(QStringLiteral("THÔNG TIN"), this));
        layout->addWidget(WfPanelParts::infoBox(shown.blueprint.description, this));
    }
}

WfNodeConfigView::~WfNodeConfigView() = default;

// Every field joins textAreas_ so that sync() refreshes it. Only the prompt and videoPrompt keys
// also get an expand button below the field. A click checks the edit gate, starts the AI expansion
// for that key, then resyncs the buttons so this one disables while its key is expanding.
WfBoundTextArea* WfNodeConfigView::textArea(QVBoxLayout* layout, const QString& key, const QString& hint)
{
    auto* field = new WfBoundTextArea(node_, key, hint, state_.graph(), state_.editGate(), this);
    layout->addWidget(field);
    textAreas_.append(field);
    if (key == QLatin1String("prompt") || key == QLatin1String("videoPrompt")) {
        QAbstractButton* expand = WfPanelParts::expandButton(this);
        expand->setObjectName(field->objectName() + QStringLiteral("_expand"));
        layout->addWidget(expand);
        expandButtons_.append({expand, field});
        // Handed to the action as a QPointer rather than a reference, so the action can see when
        // the screen state has been destroyed.
        const QPointer<WorkflowBuilderScreenState> screen(&state_);
        connect(expand, &QAbstractButton::clicked, this, [this, screen, key] {
            if (state_.editGate().refuseAttempt())
                return;
            WfPanelActions::aiExpandPrompt(screen, node_, key);
            syncExpandButtons();
        });
    }
    return field;
}

WfBoundDropdown* WfNodeConfigView::dropdown(QVBoxLayout* layout, const QString& key)
{
    // The key must have a declared choice for this blueprint id; the assert checks that in debug
    // builds.
    const WfNodeConfig::Choice* choice = WfNodeConfig::choice(node_->blueprint.id, key);
    Q_ASSERT(choice);
    auto* list = new WfBoundDropdown(node_, *choice, state_.graph(), state_.editGate(), this);
    layout->addWidget(list);
    return list;
}

// Stores the value under the key and notifies the graph. The widgets of this view change only on
// the next sync().
void WfNodeConfigView::write(const QString& key, const QVariant& value)
{
    // Saying why shows the screen again: a check box or list the click changed shows the stored value.
    if (state_.editGate().refuseAttempt())
        return;
    node_->config.insert(key, value);
    state_.graph().notifyNodeChanged();
}

void WfNodeConfigView::buildUpload(QVBoxLayout* layout)
{
    // Both tabs share a selected look (kPrimary tint and border, 1 wide, demibold) and an
    // unselected look (transparent, grey text). Which tab looks selected is set by syncUpload()
    // from the stored tab.
    auto tab = [this](const QString& text, const char* icon) {
        auto* chip = new Chip(text, this);
        chip->setGlyph(WfIcons::glyph(QString::fromLatin1(icon)));
        const QColor gold = QColor::fromRgba(AppTheme::kPrimary);
        chip->setLooks(
            {Colors::tint(gold, 0.12), Colors::tint(gold, 0.4), QColor::fromRgba(AppTheme::kSecondary), 1,
             QFont::DemiBold},
            {Qt::transparent, Qt::transparent, QColor::fromRgba(WfPanelParts::kGrey), 0, QFont::Medium});
        chip->setTextSize(12);
        chip->setCornerRadius(8);
        chip->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        return chip;
    };
    uploadTab_ = tab(QStringLiteral("Tải lên"), "upload");
    uploadTab_->setObjectName(node_->uid + QStringLiteral("_uploadTab0"));
    galleryTab_ = tab(QStringLiteral("Thư viện"), "photo_library");
    galleryTab_->setObjectName(node_->uid + QStringLiteral("_uploadTab1"));
    auto* tabs = new QHBoxLayout;
    tabs->setSpacing(6);
    tabs->addWidget(uploadTab_, 1);
    tabs->addWidget(galleryTab_, 1);
    layout->addLayout(tabs);
    // Clicks only store the tab index; syncUpload() shows the matching part when it next runs.
    connect(uploadTab_, &QAbstractButton::clicked, this, [this] { write(kUploadTab, 0); });
    connect(galleryTab_, &QAbstractButton::clicked, this, [this] { write(kUploadTab, 1); });

    QVBoxLayout* upload = nullptr;
    uploadPart_ = column(this, &upload);
    upload->addWidget(WfPanelParts::sectionTitle(QStringLiteral("TẢI ẢNH LÊN"), uploadPart_));
    uploadArea_ = new WfUploadArea(node_->blueprint.color, uploadPart_);
    uploadArea_->setObjectName(node_->uid + QStringLiteral("_uploadArea"));
    upload->addWidget(uploadArea_);
    const QPointer<WorkflowBuilderScreenState> screen(&state_);
    // Captures the node's shared pointer and a QPointer to the screen rather than this, so the
    // picker may run on after this view is gone.
    connect(uploadArea_, &QAbstractButton::clicked, this,
            [screen, node = node_] { WfPanelActions::pickImageForNode(screen, node); });

    fileLine_ = new QWidget(uploadPart_);
    auto* line = new QHBoxLayout(fileLine_);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(6);
    const QColor green = QColor::fromRgba(WfPanelParts::kGreen);
    line->addWidget(WfPanelParts::icon(QStringLiteral("check_circle"), green, 14, fileLine_));
    auto* name = new ElidedLabel(1, fileLine_);
    name->setObjectName(node_->uid + QStringLiteral("_fileName"));
    TextStyles::apply(name, 11, QFont::Medium, green);
    name->setColor(green);
    fileName_ = name;
    line->addWidget(name, 1);
    QAbstractButton* remove = WfPanelParts::iconButton(QStringLiteral("close"),
                                                       QColor::fromRgba(WfPanelParts::kRed), 14, fileLine_);
    remove->setObjectName(node_->uid + QStringLiteral("_removeImage"));
    line->addWidget(remove);
    // Clears both the bytes and the file path, so the upload area empties and the file line hides
    // on the next sync.
    connect(remove, &QAbstractButton::clicked, this, [this] {
        if (state_.editGate().refuseAttempt())
            return;
        node_->outputBytes.reset();
        node_->filePath.reset();
        state_.graph().notifyNodeChanged();
    });
    upload->addWidget(fileLine_);
    layout->addWidget(uploadPart_);

    // The gallery part starts with only its title; syncUpload() adds and drops the grid.
    galleryPart_ = column(this, &galleryLayout_);
    galleryLayout_->addWidget(WfPanelParts::sectionTitle(QStringLiteral("THƯ VIỆN ẢNH"), galleryPart_));
    layout->addWidget(galleryPart_);
}

void WfNodeConfigView::buildTiles(QVBoxLayout* layout, bool models)
{
    // The tile key is kept in tileKey_ for sync() and for the click lambdas, which read it when
    // clicked.
    tileKey_ = models ? QStringLiteral("modelIndex") : QStringLiteral("bgIndex");
    const QList<QVariantMap>& presets = models ? ApiService::models() : ApiService::backgrounds();
    // The folders and tables node execution loads its presets from.
    const QString folder =
        Paths::assetsDir() + (models ? QStringLiteral("/models/") : QStringLiteral("/backgrounds/"));
    // Tile i stands for presets[i], so a stored index depends on the order of the preset list.
    for (int i = 0; i < presets.size(); ++i) {
        const QVariantMap& preset = presets[i];
        auto* tile = new WfPresetTile(
            preset.value(QStringLiteral("name")).toString(),
            folder + preset.value(QStringLiteral("image")).toString(), models ? QSize(40, 50) : QSize(60, 40),
            models ? QStringLiteral("person") : QStringLiteral("landscape"), node_->blueprint.color, this);
        // For example, uid "n3" with models gives the names n3_modelIndex_0, n3_modelIndex_1 and
        // so on.
        tile->setObjectName(node_->uid + QLatin1Char('_') + tileKey_ + QLatin1Char('_') + QString::number(i));
        connect(tile, &QAbstractButton::clicked, this, [this, i] { write(tileKey_, i); });
        layout->addWidget(tile);
        tiles_.append(tile);
    }
}

// Shows a waiting line until a run stores pose_prompt. The result part, with its category chip and
// prompt box, is left empty here and filled by syncAutoPose().
void WfNodeConfigView::buildAutoPose(QVBoxLayout* layout)
{
    layout->addWidget(WfPanelParts::sectionTitle(QStringLiteral("POSE TỰ ĐỘNG"), this));
    layout->addWidget(
        greyText(QStringLiteral("Nối node Phân Tích Quần Áo → Pose Tự Động → Tạo Video AI."), this));
    layout->addWidget(greyText(
        QStringLiteral("Khi chạy, node sẽ tự nhận loại quần áo và chọn tư thế phù hợp cho video."), this));
    auto* waiting = greyText(QStringLiteral("Chưa chạy — ấn Chạy Workflow để tự động chọn pose."), this);
    waiting->setObjectName(node_->uid + QStringLiteral("_poseWaiting"));
    QFont italic = waiting->font();
    italic.setItalic(true);
    waiting->setFont(italic);
    poseWaiting_ = waiting;
    layout->addWidget(poseWaiting_);

    QVBoxLayout* result = nullptr;
    poseResult_ = column(this, &result);
    poseCategory_ = new Chip(QString(), poseResult_);
    poseCategory_->setObjectName(node_->uid + QStringLiteral("_category"));
    poseCategory_->setGlyph(WfIcons::glyph(QStringLiteral("category")));
    const QColor color = node_->blueprint.color;
    const Chip::Look look{Colors::tint(color, 0.1), Colors::tint(color, 0.3), color, 1, QFont::DemiBold};
    poseCategory_->setLooks(look, look);
    poseCategory_->setTextSize(11);
    poseCategory_->setFocusPolicy(Qt::NoFocus);
    // The chip is for display only: it takes no focus and lets mouse events pass through.
    poseCategory_->setAttribute(Qt::WA_TransparentForMouseEvents);
    result->addWidget(poseCategory_, 0, Qt::AlignLeft);
    result->addWidget(WfPanelParts::sectionTitle(QStringLiteral("KẾT QUẢ TƯ THẾ"), poseResult_));
    posePrompt_ = WfPanelParts::infoBox(QString(), poseResult_);
    posePrompt_->setObjectName(node_->uid + QStringLiteral("_posePrompt"));
    result->addWidget(posePrompt_);
    layout->addWidget(poseResult_);
}

// The three dropdowns join dropdowns_ so that sync() refreshes them. The prompt and URL fields
// join textAreas_ through textArea().
void WfNodeConfigView::buildGenVideo(QVBoxLayout* layout)
{
    layout->addWidget(WfPanelParts::sectionTitle(QStringLiteral("CÀI ĐẶT VIDEO"), this));
    layout->addWidget(WfPanelParts::label(QStringLiteral("Prompt mô tả video (tùy chọn)"), this));
    textArea(layout, QStringLiteral("videoPrompt"),
             QStringLiteral("VD: Người mẫu bước đi trên sàn catwalk, quay người thể hiện trang phục..."));
    layout->addWidget(WfPanelParts::label(QStringLiteral("Thời lượng"), this));
    dropdowns_.append(dropdown(layout, QStringLiteral("duration")));
    layout->addWidget(WfPanelParts::label(QStringLiteral("Tỷ lệ khung hình"), this));
    dropdowns_.append(dropdown(layout, QStringLiteral("aspectRatio")));
    layout->addWidget(WfPanelParts::label(QStringLiteral("Chất lượng"), this));
    dropdowns_.append(dropdown(layout, QStringLiteral("quality")));
    layout->addWidget(WfPanelParts::label(QStringLiteral("End Frame URL (tùy chọn)"), this));
    textArea(layout, QStringLiteral("endImageUrl"), QStringLiteral("https://..."));

    audio_ = WfPanelParts::checkRow(QStringLiteral("Tạo nhạc nền AI"), this);
    audio_->setObjectName(node_->uid + QStringLiteral("_generateAudio"));
    // The clicked signal's checked value is stored as generateAudio.
    connect(audio_, &QAbstractButton::clicked, this,
            [this](bool checked) { write(QStringLiteral("generateAudio"), checked); });
    layout->addWidget(audio_);

    QVBoxLayout* result = nullptr;
    videoResult_ = column(this, &result);
    result->setContentsMargins(0, 6, 0, 0);
    result->addWidget(WfPanelParts::sectionTitle(QStringLiteral("KẾT QUẢ VIDEO"), videoResult_));
    auto* play = new AppButton(QStringLiteral("Xem Video"), AppButton::Style::Primary, videoResult_);
    play->setObjectName(node_->uid + QStringLiteral("_showVideo"));
    play->setCompact(true);
    play->setFillColor(QColor::fromRgba(WfPanelParts::kRed));
    play->setCornerRadius(8);
    play->setIconPainter(
        [](QPainter& painter, const QRectF& area) {
            IconFont::paint(painter, Glyph::kPlayArrow, area, Qt::white);
        },
        18);
    result->addWidget(play);
    // Does nothing when the node has no output bytes.
    connect(play, &QAbstractButton::clicked, this, [this] {
        if (node_->outputBytes)
            state_.showVideoFullscreen(*node_->outputBytes);
    });
    layout->addWidget(videoResult_);
}

void WfNodeConfigView::buildGenImage(QVBoxLayout* layout)
{
    layout->addWidget(WfPanelParts::sectionTitle(QStringLiteral("TẠO ẢNH AI"), this));
    layout->addWidget(WfPanelParts::label(QStringLiteral("Model"), this));
    dropdowns_.append(dropdown(layout, QStringLiteral("model")));
    layout->addWidget(WfPanelParts::label(QStringLiteral("Tỷ lệ"), this));
    dropdowns_.append(dropdown(layout, QStringLiteral("aspectRatio")));
    layout->addWidget(WfPanelParts::label(QStringLiteral("Prompt thêm"), this));
    textArea(layout, QStringLiteral("promptExtra"), QStringLiteral("Mô tả thêm..."));
}

void WfNodeConfigView::buildMultiAngle(QVBoxLayout* layout)
{
    layout->addWidget(WfPanelParts::sectionTitle(QStringLiteral("NHIỀU GÓC ĐỘ"), this));
    layout->addWidget(WfPanelParts::label(QStringLiteral("Chế độ"), this));
    dropdowns_.append(dropdown(layout, QStringLiteral("angleMode")));
    QVBoxLayout* pose = nullptr;
    posePart_ = column(this, &pose);
    pose->addWidget(WfPanelParts::label(QStringLiteral("Tư thế"), posePart_));
    // Kept out of dropdowns_ because sync() refreshes the pose list only in single mode.
    pose_ = new WfBoundDropdown(node_, *WfNodeConfig::choice(node_->blueprint.id, QStringLiteral("pose")),
                                state_.graph(), state_.editGate(), posePart_);
    pose->addWidget(pose_);
    layout->addWidget(posePart_);
    angleExplanation_ = WfPanelParts::infoBox(QString(), this);
    angleExplanation_->setObjectName(node_->uid + QStringLiteral("_angleExplanation"));
    layout->addWidget(angleExplanation_);
}

// Uses the same gate and notify as the other edits, plus an auto-save. The gallery bytes replace
// any file path, so uploadLine() shows a size instead of a file name.
void WfNodeConfigView::chooseGalleryImage(const QByteArray& bytes)
{
    if (state_.editGate().refuseAttempt())
        return;
    node_->outputBytes = bytes;
    node_->filePath.reset();
    state_.graph().notifyNodeChanged();
    state_.scheduleAutoSave();
}

// A missing key gives tab 0, and a stored 0 or 1 (int or double) gives that tab. Anything else
// gives -1, which selects neither tab and hides both parts: a string "1" gives -1, for example. An
// empty optional compares unequal to both numbers.
int WfNodeConfigView::uploadTab(const WfNode& node)
{
    const QVariant stored = node.config.value(kUploadTab);
    if (stored.isNull())
        return 0;
    const std::optional<double> number = numberOf(stored);
    if (number == 0.0)
        return 0;
    if (number == 1.0)
        return 1;
    return -1;
}

int WfNodeConfigView::selectedTile(const WfNode& node, const QString& key, int count)
{
    const QVariant stored = node.config.value(key);
    if (stored.isNull())
        return 0;
    const std::optional<double> number = numberOf(stored);
    if (!number || *number != std::floor(*number) || *number < 0 || *number >= count)
        return -1;
    return int(*number);
}

// Prefers the stored file's name. Otherwise it shows the byte size rounded to whole KB: 1536 bytes
// is 1.5 KB, which rounds to 2 and shows "(2 KB)". With no bytes it shows 0 KB.
QString WfNodeConfigView::uploadLine(const WfNode& node)
{
    if (node.filePath)
        return WfCardText::fileName(*node.filePath);
    const qsizetype size = node.outputBytes ? node.outputBytes->size() : 0;
    return QStringLiteral("Ảnh đã tải (") + QString::number(std::llround(double(size) / 1024.0)) +
           QStringLiteral(" KB)");
}

// Refreshes every part of this node's layout from node_. Each block below runs only for the parts
// the constructor built.
bool WfNodeConfigView::sync()
{
    bool wrote = false;
    for (WfBoundTextArea* field : std::as_const(textAreas_))
        field->sync();
    syncExpandButtons();
    if (uploadArea_)
        syncUpload();
    if (!tiles_.isEmpty()) {
        const int selected = selectedTile(*node_, tileKey_, int(tiles_.size()));
        for (int i = 0; i < tiles_.size(); ++i)
            tiles_[i]->setSelected(i == selected);
    }
    if (poseResult_)
        syncAutoPose();
    // The mode comes first: the multi-angle lists then show what it decided.
    bool single = false;
    // single is true only when angleMode is set and is not "grid"; a missing mode counts as grid.
    if (pose_) {
        const QVariant mode = node_->config.value(QStringLiteral("angleMode"));
        single = !mode.isNull() && mode.toString() != QLatin1String("grid");
    }
    for (WfBoundDropdown* list : std::as_const(dropdowns_))
        wrote = list->sync() || wrote;
    if (pose_) {
        // The pose list is hidden and left unsynced in grid mode.
        posePart_->setVisible(single);
        if (single)
            wrote = pose_->sync() || wrote;
        angleExplanation_->setText(QStringLiteral("Đầu vào: Ảnh người mẫu + Ảnh quần áo\n") +
                                   (single
                                        ? QStringLiteral("Kết quả: 1 ảnh chụp full body theo tư thế chọn")
                                        : QStringLiteral("Kết quả: 1 ảnh grid 3x2 chứa 6 tư thế khác nhau")));
    }
    if (audio_) {
        const QVariant audio = node_->config.value(QStringLiteral("generateAudio"));
        // A missing generateAudio shows as checked.
        audio_->setChecked(audio.isNull() ? true : audio.toBool());
        // The video result needs a finished node with non-empty output bytes.
        videoResult_->setVisible(node_->done && node_->outputBytes && !node_->outputBytes->isEmpty());
    }
    return wrote;
}

void WfNodeConfigView::syncExpandButtons()
{
    for (const auto& [button, field] : std::as_const(expandButtons_)) {
        // Asked per field key, so the prompt and videoPrompt buttons disable independently.
        const bool busy = WfPanelActions::isExpanding(*node_, field->key());
        // Disabling a focused button would hand the focus to the next control and scroll the panel
        // there: the field the button expands takes it instead.
        if (busy && button->hasFocus())
            field->setFocus(Qt::OtherFocusReason);
        button->setEnabled(!busy);
    }
}

void WfNodeConfigView::syncUpload()
{
    // A tab of -1 matches neither comparison, leaving both tabs unselected and both parts hidden.
    const int tab = uploadTab(*node_);
    uploadTab_->setSelected(tab == 0);
    galleryTab_->setSelected(tab == 1);
    uploadPart_->setVisible(tab == 0);
    galleryPart_->setVisible(tab == 1);
    // The grid lists the gallery once per showing: leaving the tab drops it, so coming back shows
    // what tools saved meanwhile.
    if (tab != 1 && galleryGrid_) {
        galleryGrid_->hide();
        // Hidden at once, deleted through the event loop, and the pointer cleared so the next
        // showing of the gallery builds a fresh grid.
        galleryGrid_->deleteLater();
        galleryGrid_ = nullptr;
    }
    if (tab == 1 && !galleryGrid_) {
        const QPointer<WfNodeConfigView> self(this);
        const QPointer<WorkflowBuilderScreenState> screen(&state_);
        // The pick callback holds a QPointer to this view, so a pick that arrives after the view
        // is gone does nothing. Refusals go to the screen through refusePick().
        galleryGrid_ = new UploadGalleryGrid(
            [self](const QByteArray& bytes) {
                if (self)
                    self->chooseGalleryImage(bytes);
            },
            galleryPart_, [screen](const QString& text) { WfPanelActions::refusePick(screen, text); });
        galleryGrid_->setObjectName(node_->uid + QStringLiteral("_gallery"));
        galleryLayout_->addWidget(galleryGrid_);
        galleryGrid_->show();
    }
    // The area gets the bytes whichever tab is shown, so switching back to the upload tab needs no
    // extra step.
    uploadArea_->setBytes(node_->outputBytes);
    // Empty bytes count as no image and hide the file line.
    const bool has = node_->outputBytes && !node_->outputBytes->isEmpty();
    fileLine_->setVisible(has);
    if (has)
        fileName_->setText(uploadLine(*node_));
}

void WfNodeConfigView::syncAutoPose()
{
    // A set pose_prompt means the node has run; until then only the waiting line shows.
    const QVariant prompt = node_->config.value(QStringLiteral("pose_prompt"));
    poseWaiting_->setVisible(prompt.isNull());
    poseResult_->setVisible(!prompt.isNull());
    if (prompt.isNull())
        return;
    const QVariant category = node_->config.value(QStringLiteral("category"));
    // The category falls back to "dress" when none is stored.
    poseCategory_->setText(QStringLiteral("Loại: ") +
                           (category.isNull() ? QStringLiteral("dress") : category.toString()));
    posePrompt_->setText(prompt.toString());
}

} // namespace velantis
