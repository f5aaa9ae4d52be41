/*
 * Builds the create-video form as a column of cards and ties each control to a field of the shared
 * CreateVideoTool. Each build step creates its widgets and keeps pointers to them in members. A
 * click or edit writes its choice into the tool, mostly inside tool_.update. The tool's changed
 * signal runs sync, which reads every field back into the widgets, so selection marks, texts and
 * visibility are set in one place. sync skips redrawing pictures whose byte array is still the one
 * shown, decodes the own-scene and own-model pictures on a worker, and animates the advanced card
 * open or shut.
 */
#include "features/dashboard/tools/create_video/create_video_panel.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>

#include "core/theme/app_theme.h"
#include "features/dashboard/tools/create_video/choice_tile.h"
#include "features/dashboard/tools/create_video/create_video_tool.h"
#include "features/dashboard/tools/create_video/switch_row.h"
#include "platform/app_exception.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "ui/app_button.h"
#include "ui/chip.h"
#include "ui/colors.h"
#include "ui/glyphs.h"
#include "ui/icon_font.h"
#include "ui/save_copy.h"
#include "ui/scaled_picture.h"
#include "ui/scroll_bar_style.h"
#include "ui/snack_bar.h"
#include "ui/text_styles.h"
#include "ui/upload_tile.h"
#include "ui/wrap_row.h"

namespace velantis {
namespace {

// The upload and preview cards both take this fixed height, so the two halves of the top row line
// up.
constexpr int kTopRowHeight = 340;
// Bounds of the duration slider, which sync also clamps to; the "3s" and "15s" labels under the
// slider are literal text and are not built from these constants.
constexpr int kMinSeconds = 3;
constexpr int kMaxSeconds = 15;
// Fill of the count chips that are not selected.
constexpr QRgb kLightFill = 0xFFF5F5F5;

// The theme's primary colour as a QColor, used for title icons and the selected count chip.
QColor gold()
{
    return QColor::fromRgba(AppTheme::kPrimary);
}

QLabel* label(QWidget* parent, const QString& text, int size, int weight, QRgb colour)
{
    // The label is parented to `parent`, so it is freed when its parent is freed.
    auto* l = new QLabel(text, parent);
    TextStyles::apply(l, size, weight, QColor::fromRgba(colour));
    return l;
}

// A white rounded card with a light border.
QFrame* card(QWidget* parent, const QString& name)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(name);
    // The `#name` selector limits the rule to this frame, so child labels and buttons do not take
    // on its background, border or radius.
    frame->setStyleSheet(QStringLiteral("#%1 { background: white; border: 1px solid #E8E4DD; "
                                        "border-radius: 16px; }")
                             .arg(name));
    return frame;
}

QFrame* line(QWidget* parent, bool vertical)
{
    auto* divider = new QFrame(parent);
    divider->setStyleSheet(QStringLiteral("background: #E8E4DD; border: none;"));
    // Only one dimension is fixed, which makes the divider a 1px line; the layout stretches the
    // other dimension.
    if (vertical)
        divider->setFixedWidth(1);
    else
        divider->setFixedHeight(1);
    return divider;
}

QHBoxLayout* titleRow(QWidget* parent, char16_t glyph, const QString& text)
{
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    // A glyph of 0 means no icon; the preview card passes 0.
    if (glyph) {
        auto* icon = new QLabel(parent);
        icon->setPixmap(IconFont::icon(glyph, gold(), 20).pixmap(20, 20));
        row->addWidget(icon);
    }
    // Stretch 1 lets the title take all the width left beside the icon.
    row->addWidget(label(parent, text, 15, QFont::Bold, AppTheme::kText), 1);
    return row;
}

QImage readImage(const QString& path, QSize bound)
{
    QImageReader reader(path);
    // Applies the orientation stored in the file's metadata before scaling.
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    // Scales while decoding to the smallest size that covers `bound` at the image's own ratio. For
    // example, a 1000×2000 file with bound {128, 160} decodes at 128×256. If the header gives no
    // size, the image is read at full size; a failed read returns a null QImage.
    if (size.isValid())
        reader.setScaledSize(size.scaled(bound, Qt::KeepAspectRatioByExpanding));
    return reader.read();
}

// Shows the picture in `bytes` on `tile`, decoded on a worker; the latest call for a tile wins.
QCoro::Task<void> showPicture(QPointer<ChoiceTile> tile, QByteArray bytes)
{
    // Each call stamps the tile with a turn number held as a dynamic property. After the decode,
    // the picture is applied only if no later call has raised that number. If call A takes turn 1
    // and call B takes turn 2, and A's decode finishes after B's call, A sees 2 ≠ 1 and drops its
    // picture.
    static constexpr const char* kTurn = "velantisPictureTurn";
    const qulonglong turn = tile->property(kTurn).toULongLong() + 1;
    tile->setProperty(kTurn, turn);
    // An empty array clears the tile at once, and it still raises the turn, so any decode still in
    // flight for this tile is discarded.
    if (bytes.isEmpty()) {
        tile->setPicture(QImage());
        co_return;
    }
    const QImage picture = co_await ScaledPicture::decodeOnWorker(bytes, {400, 400}, Qt::KeepAspectRatio);
    // The QPointer becomes null if the tile is destroyed during the await, so the tile is not
    // touched after it is gone.
    if (tile && tile->property(kTurn).toULongLong() == turn)
        tile->setPicture(picture);
}

// True when `bytes` is another array than the one shown (cheap: no comparison of contents).
bool changed(const QByteArray& bytes, QByteArray& shown)
{
    // Compares data pointers, not contents. A copy of the same QByteArray shares its data, so
    // re-reading an unchanged optional in sync reports no change. An array with equal bytes from a
    // new read has its own data and counts as changed.
    if (bytes.constData() == shown.constData() && bytes.size() == shown.size())
        return false;
    // Keeping a shared reference keeps the shown data alive. Its memory therefore cannot be reused
    // by another array and match the pointer by chance.
    shown = bytes;
    return true;
}

QCoro::Task<void> saveComposite(QPointer<QWidget> context, QByteArray bytes)
{
    // The proposed name comes from the clock's milliseconds; nowMs 12345 gives
    // "velantis_12345.jpg".
    const QString proposed =
        QStringLiteral("velantis_") + QString::number(Clock::instance().nowMs()) + QStringLiteral(".jpg");
    const FileDialogs::Filter filter{QStringLiteral("JPG"), {QStringLiteral("jpg")}};
    // `context` is a QPointer because the panel can be destroyed while the save dialog is open;
    // each snack bar checks it first.
    try {
        const std::optional<QString> path = co_await SaveCopy::fromBytes(
            context.data(), QStringLiteral("Lưu ảnh đã xử lý"), proposed, filter, bytes);
        // A snack bar appears only when a path comes back; an empty optional shows nothing.
        if (path && context)
            SnackBar::open(context.data(), QStringLiteral("Đã lưu ảnh!"), SnackBar::Kind::Green);
    } catch (const AppException& error) {
        // Only AppException is caught and shown, with its message, in a red snack bar; other
        // exceptions leave the coroutine.
        if (context)
            SnackBar::open(context.data(), error.message(), SnackBar::Kind::Red);
    }
}

} // namespace

CreateVideoPanel::CreateVideoPanel(CreateVideoTool& tool, QWidget* parent) : QWidget(parent), tool_(tool)
{
    setObjectName(QStringLiteral("createVideoPanel"));
    // The build steps fill the member pointers and lists that sync reads, so they must all run
    // before the first sync below.
    auto* top = new QHBoxLayout;
    top->setSpacing(20);
    top->addWidget(buildUploadCard(), 1);
    top->addWidget(buildPreviewCard(), 1);

    audio_ = new SwitchRow(QStringLiteral("Âm thanh video"), this);
    audio_->setObjectName(QStringLiteral("audioSwitch"));
    // The switch only flips the tool's flag; its look and caption are set by sync from that flag.
    connect(audio_, &SwitchRow::clicked, &tool_,
            [this] { tool_.update([this] { tool_.generateAudio = !tool_.generateAudio; }); });
    bust_ = new SwitchRow(QStringLiteral("Tăng vòng 1"), this);
    bust_->setObjectName(QStringLiteral("bustSwitch"));
    connect(bust_, &SwitchRow::clicked, &tool_,
            [this] { tool_.update([this] { tool_.enhanceBust = !tool_.enhanceBust; }); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    layout->addLayout(top);
    layout->addWidget(buildSettingsCard());
    layout->addWidget(audio_);
    layout->addWidget(bust_);
    layout->addWidget(buildCustomInputs());
    layout->addWidget(buildResolutionPicker());
    layout->addWidget(buildGenerateButton());
    layout->addStretch(1);

    // Connected before the first sync, so the form starts from the tool's current values and then
    // follows every later change.
    connect(&tool_, &CreateVideoTool::changed, this, &CreateVideoPanel::sync);
    sync();
}

QWidget* CreateVideoPanel::buildUploadCard()
{
    QFrame* box = card(this, QStringLiteral("uploadCard"));
    box->setFixedHeight(kTopRowHeight);
    upload_ = new UploadTile(Glyph::kCloudUpload, QStringLiteral("Nhấn để chọn ảnh quần áo"), box);
    upload_->setObjectName(QStringLiteral("garmentUploadCard"));
    upload_->setCaption(QStringLiteral("JPG, PNG — Tối đa 10MB"));
    upload_->setFit(UploadTile::Fit::Whole);
    upload_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // The tile's busy state is not set here; sync reads it from the tool's isPickingImage.
    connect(upload_, &UploadTile::clicked, &tool_, [this] { tool_.pickImage(); });

    auto* clear = new QPushButton(QStringLiteral("×"), box);
    clear->setObjectName(QStringLiteral("clearGarment"));
    clear->setFixedSize(28, 28);
    clear->setCursor(Qt::PointingHandCursor);
    clear->setStyleSheet(QStringLiteral("QPushButton { background: rgba(0, 0, 0, 160); color: white; "
                                        "border: none; border-radius: 14px; font-size: 18px; "
                                        "font-weight: bold; padding: 0 0 2px 0; }"));
    // Both the image and its file name are reset in one update. sync then sees no image, hides
    // this button and blanks the name.
    connect(clear, &QPushButton::clicked, &tool_, [this] {
        tool_.update([this] {
            tool_.clothingImage.reset();
            tool_.clothingFileName.reset();
        });
    });
    clear_ = clear;

    auto* area = new QGridLayout;
    area->setContentsMargins(0, 0, 0, 0);
    // The tile and the clear button share cell 0,0, so the button overlays the tile's top-right
    // corner.
    area->addWidget(upload_, 0, 0);
    area->addWidget(clear_, 0, 0, Qt::AlignTop | Qt::AlignRight);

    fileName_ = label(box, QString(), 12, QFont::Normal, TextStyles::kGrey);
    fileName_->setObjectName(QStringLiteral("garmentFileName"));
    // The Ignored horizontal policy keeps a long name from widening the card. The label is
    // re-elided on each resize through eventFilter.
    fileName_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    fileName_->installEventFilter(this);

    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(18, 16, 18, 14);
    layout->setSpacing(10);
    layout->addLayout(titleRow(box, Glyph::kStyle, QStringLiteral("Tải Ảnh Quần Áo")));
    layout->addLayout(area, 1);
    layout->addWidget(fileName_);
    return box;
}

QWidget* CreateVideoPanel::buildPreviewCard()
{
    QFrame* box = card(this, QStringLiteral("previewCard"));
    box->setFixedHeight(kTopRowHeight);
    preview_ = new UploadTile(Glyph::kImage, QStringLiteral("Chưa có ảnh"), box);
    preview_->setObjectName(QStringLiteral("previewArea"));
    preview_->setFit(UploadTile::Fit::Whole);
    preview_->setFocusPolicy(Qt::NoFocus);
    // The preview is for display only: mouse events pass through, and it takes no focus.
    preview_->setAttribute(Qt::WA_TransparentForMouseEvents);
    preview_->setCursor(Qt::ArrowCursor);
    preview_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    savePreview_ = new AppButton(QStringLiteral("Tải ảnh"), AppButton::Style::Primary, box);
    savePreview_->setObjectName(QStringLiteral("savePreview"));
    savePreview_->setCompact(true);
    savePreview_->setHorizontalPadding(12);
    savePreview_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    savePreview_->setIconPainter(
        [](QPainter& painter, const QRectF& area) {
            IconFont::paint(painter, Glyph::kFileDownload, area, Qt::white);
        },
        16);
    connect(savePreview_, &AppButton::clicked, this, &CreateVideoPanel::savePreview);

    auto* area = new QGridLayout;
    area->setContentsMargins(0, 0, 0, 0);
    area->addWidget(preview_, 0, 0);
    auto* corner = new QHBoxLayout;
    corner->setContentsMargins(0, 0, 8, 8);
    corner->addWidget(savePreview_);
    // The corner layout puts the save button over the preview's bottom-right corner, 8px in from
    // the edges.
    area->addLayout(corner, 0, 0, Qt::AlignBottom | Qt::AlignRight);

    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(18, 16, 18, 12);
    layout->setSpacing(8);
    layout->addLayout(titleRow(box, 0, QStringLiteral("Xem trước")));
    layout->addLayout(area, 1);
    const QStringList names{QStringLiteral("Kịch bản"), QStringLiteral("Người mẫu"),
                            QStringLiteral("Định dạng"), QStringLiteral("Thời lượng")};
    // Dividers go only between rows. infoValues_ is filled in the order of `names`, and sync
    // writes to indexes 0 to 3 by that order.
    for (int i = 0; i < names.size(); ++i) {
        if (i > 0)
            layout->addWidget(line(box, false));
        auto* row = new QHBoxLayout;
        row->addWidget(label(box, names[i], 12, QFont::Normal, TextStyles::kGrey));
        row->addStretch(1);
        QLabel* value = label(box, QString(), 13, QFont::Bold, AppTheme::kText);
        value->setObjectName(QStringLiteral("infoValue%1").arg(i));
        row->addWidget(value);
        infoValues_.append(value);
        layout->addLayout(row);
    }
    return box;
}

QWidget* CreateVideoPanel::buildSettingsCard()
{
    QFrame* box = card(this, QStringLiteral("settingsCard"));
    const QString assets = Paths::assetsDir();

    auto* scenes = new QWidget(box);
    auto* sceneRow = new WrapRow(scenes, 10, 10);
    // sync pairs tile i with tool_.scenarios[i], so the list must keep this order and length while
    // the panel exists.
    for (const CreateVideoTool::ScenarioTile& scenario : std::as_const(tool_.scenarios)) {
        auto* tile = new ChoiceTile(scenario.name, scenario.icon, scenes);
        tile->setObjectName(QStringLiteral("scenario_") + scenario.id);
        // Built-in scenario pictures are decoded here on the GUI thread, at a cover size of
        // 128×160; only the own-picture tiles decode on a worker.
        tile->setPicture(readImage(assets + QStringLiteral("/backgrounds/") + scenario.image, {128, 160}));
        tile->setTopAnchored(true);
        connect(tile, &ChoiceTile::clicked, &tool_,
                [this, id = scenario.id] { tool_.update([&] { tool_.backgroundId = id; }); });
        sceneRow->addWidget(tile);
        scenarioTiles_.append(tile);
    }
    ownScene_ = new ChoiceTile(QStringLiteral("Của tôi"), Glyph::kAddPhotoAlternate, scenes);
    ownScene_->setObjectName(QStringLiteral("ownSceneTile"));
    ownScene_->setOwnPicture(true);
    // The own-scene tile hands its click to the tool and does not change backgroundId here.
    connect(ownScene_, &ChoiceTile::clicked, &tool_, [this] { tool_.tapOwnScene(); });
    sceneRow->addWidget(ownScene_);

    auto* people = new QWidget(box);
    auto* modelRow = new WrapRow(people, 10, 10);
    // Each model is a map read by its "id", "name" and "image" keys; a missing key gives an empty
    // string. sync pairs tile i with tool_.models[i].
    for (const QVariantMap& model : std::as_const(tool_.models)) {
        const QString id = model.value(QStringLiteral("id")).toString();
        auto* tile =
            new ChoiceTile(model.value(QStringLiteral("name")).toString(), Glyph::kPersonOutline, people);
        tile->setObjectName(QStringLiteral("model_") + id);
        tile->setPicture(
            readImage(assets + QStringLiteral("/models/") + model.value(QStringLiteral("image")).toString(),
                      {128, 160}));
        tile->setTopAnchored(true);
        connect(tile, &ChoiceTile::clicked, &tool_,
                [this, id] { tool_.update([&] { tool_.modelId = id; }); });
        modelRow->addWidget(tile);
        modelTiles_.append(tile);
    }
    ownModel_ = new ChoiceTile(QStringLiteral("Của tôi"), Glyph::kPersonAdd, people);
    ownModel_->setObjectName(QStringLiteral("ownModelTile"));
    ownModel_->setOwnPicture(true);
    ownModel_->setTopAnchored(true);
    connect(ownModel_, &ChoiceTile::clicked, &tool_, [this] { tool_.tapOwnModel(); });
    modelRow->addWidget(ownModel_);

    // Each half is a heading over its tile row, with a stretch under them so the two halves stay
    // top-aligned when their heights differ.
    auto half = [box](const QString& heading, QWidget* tiles) {
        auto* column = new QVBoxLayout;
        column->setSpacing(12);
        QLabel* title = label(box, heading, 12, QFont::Bold, TextStyles::kGrey);
        column->addWidget(title);
        column->addWidget(tiles);
        column->addStretch(1);
        return column;
    };
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(20, 16, 20, 16);
    layout->setSpacing(20);
    layout->addLayout(half(QStringLiteral("KỊCH BẢN"), scenes), 1);
    layout->addWidget(line(box, true));
    layout->addLayout(half(QStringLiteral("NGƯỜI MẪU"), people), 1);
    return box;
}

QWidget* CreateVideoPanel::buildCustomInputs()
{
    QFrame* box = card(this, QStringLiteral("advancedCard"));
    // Kept so showAdvanced can animate this card's height.
    advanced_ = box;
    auto* heading = new QHBoxLayout;
    heading->setSpacing(8);
    heading->addWidget(label(box, QStringLiteral("Tùy chỉnh nâng cao"), 15, QFont::Bold, AppTheme::kText));
    QLabel* badge = label(box, QStringLiteral("Tùy chỉnh"), 11, QFont::DemiBold, AppTheme::kSecondary);
    badge->setStyleSheet(QStringLiteral("background: %1; border-radius: 8px; padding: 2px 8px;")
                             .arg(Colors::styleColor(AppTheme::kPrimary, 40)));
    heading->addWidget(badge);
    heading->addStretch(1);

    // The editor is handed back through the `edit` reference, so the caller's member points at it.
    auto block = [box](const QString& title, const QString& help, const QString& example, const QString& hint,
                       int lines, QPlainTextEdit*& edit) {
        auto* widget = new QWidget(box);
        auto* column = new QVBoxLayout(widget);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(6);
        column->addWidget(label(widget, title, 13, QFont::DemiBold, AppTheme::kText));
        QLabel* helpLine = label(widget, help, 12, QFont::Normal, TextStyles::kGrey);
        helpLine->setWordWrap(true);
        column->addWidget(helpLine);
        QLabel* tip = label(widget, QStringLiteral("💡 Gợi ý: \"") + example + QStringLiteral("\""), 12,
                            QFont::Normal, AppTheme::kSecondary);
        tip->setWordWrap(true);
        tip->setStyleSheet(
            QStringLiteral("background: %1; border: 1px solid %2; border-radius: 8px; padding: 8px;")
                .arg(Colors::styleColor(AppTheme::kPrimary, 20), Colors::styleColor(AppTheme::kPrimary, 70)));
        column->addWidget(tip);
        edit = new QPlainTextEdit(widget);
        edit->setPlaceholderText(hint);
        ScrollBarStyle::apply(edit);
        const int lineHeight = edit->fontMetrics().lineSpacing();
        // Height is the line count times the font's line spacing, plus 20; a spacing of 17 with 4
        // lines gives 88px.
        edit->setFixedHeight(lines * lineHeight + 20);
        column->addWidget(edit);
        return widget;
    };
    sceneBlock_ =
        block(QStringLiteral("Kịch bản video"),
              QStringLiteral("Mô tả chuyển động, góc quay, hành động của người mẫu trong video."),
              QStringLiteral("Model bước vào khung hình từ trái, xoay 360 độ để show outfit, rồi nhìn "
                             "thẳng vào camera và mỉm cười. Camera zoom dần vào chi tiết vải."),
              QStringLiteral("Nhập kịch bản video của bạn..."), 4, sceneText_);
    sceneBlock_->setObjectName(QStringLiteral("sceneBlock"));
    characterBlock_ =
        block(QStringLiteral("Mô tả nhân vật"),
              QStringLiteral("Mô tả ngoại hình, phong cách, cảm xúc của người mẫu bạn muốn AI tạo ra."),
              QStringLiteral("Phụ nữ Việt Nam 22 tuổi, dáng cao, da sáng, tóc thẳng đen, phong cách "
                             "hiện đại tự tin, nụ cười rạng rỡ, năng lượng trẻ trung."),
              QStringLiteral("Nhập mô tả nhân vật..."), 3, characterText_);
    characterBlock_->setObjectName(QStringLiteral("characterBlock"));
    // The texts are filled before the textChanged connections are made, so filling them does not
    // write back into the tool.
    sceneText_->setPlainText(tool_.customSceneController);
    characterText_->setPlainText(tool_.customCharacterController);
    // The texts are read when a run starts; typing needs no redraw of the form.
    connect(sceneText_, &QPlainTextEdit::textChanged, &tool_,
            [this] { tool_.customSceneController = sceneText_->toPlainText(); });
    connect(characterText_, &QPlainTextEdit::textChanged, &tool_,
            [this] { tool_.customCharacterController = characterText_->toPlainText(); });

    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(20, 16, 20, 16);
    layout->setSpacing(14);
    layout->addLayout(heading);
    layout->addWidget(sceneBlock_);
    layout->addWidget(characterBlock_);

    // The animation moves the card's maximum height, so the card grows and shrinks in the layout.
    advancedAnimation_ = new QVariantAnimation(this);
    advancedAnimation_->setDuration(kAdvancedAnimationMs);
    advancedAnimation_->setEasingCurve(QEasingCurve::InOutCubic);
    connect(advancedAnimation_, &QVariantAnimation::valueChanged, box,
            [box](const QVariant& value) { box->setMaximumHeight(value.toInt()); });
    // When opening ends, the height cap is lifted so the card can fit later content. When closing
    // ends, the card is hidden.
    connect(advancedAnimation_, &QVariantAnimation::finished, box, [this, box] {
        if (advancedShown_)
            box->setMaximumHeight(QWIDGETSIZE_MAX);
        else
            box->hide();
    });
    // The card starts collapsed and hidden, which matches advancedShown_ being false.
    box->setMaximumHeight(0);
    box->hide();
    return box;
}

void CreateVideoPanel::showAdvanced(bool shown)
{
    // sync calls this every time, so an unchanged state must not restart the animation.
    if (shown == advancedShown_)
        return;
    advancedShown_ = shown;
    // A running animation is reversed from the card's current height. For example, closing while
    // 120px tall animates from 120 to 0; a hidden card starts from 0.
    const int from = advanced_->isVisible() ? advanced_->height() : 0;
    advanced_->setMaximumHeight(from);
    advanced_->show();
    advancedAnimation_->stop();
    advancedAnimation_->setStartValue(from);
    // The target uses sizeHint after sync has set which text blocks are visible, so it fits only
    // the blocks shown.
    advancedAnimation_->setEndValue(shown ? advanced_->sizeHint().height() : 0);
    advancedAnimation_->start();
}

QWidget* CreateVideoPanel::buildResolutionPicker()
{
    QFrame* box = card(this, QStringLiteral("resolutionCard"));
    auto* quality = new QHBoxLayout;
    quality->setSpacing(10);
    quality->addWidget(label(box, QStringLiteral("Chất lượng video"), 14, QFont::DemiBold, AppTheme::kText));
    quality->addStretch(1);
    const QList<QPair<QString, QString>> chips{{QStringLiteral("720p"), QStringLiteral("HD")},
                                               {QStringLiteral("1080p"), QStringLiteral("FHD")}};
    for (const auto& [value, name] : chips) {
        auto* chip = new QPushButton(box);
        chip->setObjectName(QStringLiteral("quality_") + value);
        // The "value" property is what sync compares with tool_.resolution to style the chip as
        // selected.
        chip->setProperty("value", value);
        chip->setFixedSize(84, 48);
        chip->setCursor(Qt::PointingHandCursor);
        // The two labels are stacked inside the button. sync finds them by their object names to
        // recolour them.
        auto* column = new QVBoxLayout(chip);
        column->setContentsMargins(0, 4, 0, 4);
        column->setSpacing(0);
        auto* big = new QLabel(name, chip);
        big->setObjectName(QStringLiteral("qualityName"));
        big->setAlignment(Qt::AlignCenter);
        auto* small = new QLabel(value, chip);
        small->setObjectName(QStringLiteral("qualityValue"));
        small->setAlignment(Qt::AlignCenter);
        column->addWidget(big);
        column->addWidget(small);
        connect(chip, &QPushButton::clicked, &tool_,
                [this, value] { tool_.update([&] { tool_.resolution = value; }); });
        quality->addWidget(chip);
        qualityChips_.append(chip);
    }

    auto* length = new QHBoxLayout;
    length->setSpacing(8);
    length->addWidget(label(box, QStringLiteral("Thời lượng"), 14, QFont::DemiBold, AppTheme::kText));
    length->addStretch(1);
    surcharge_ = label(box, QString(), 12, QFont::Bold, AppTheme::kSecondary);
    surcharge_->setObjectName(QStringLiteral("surchargeBadge"));
    surcharge_->setStyleSheet(QStringLiteral("background: %1; border-radius: 8px; padding: 2px 8px;")
                                  .arg(Colors::styleColor(AppTheme::kPrimary, 40)));
    length->addWidget(surcharge_);
    durationValue_ = label(box, QString(), 14, QFont::Bold, AppTheme::kText);
    durationValue_->setObjectName(QStringLiteral("durationValue"));
    length->addWidget(durationValue_);

    slider_ = new QSlider(Qt::Horizontal, box);
    slider_->setObjectName(QStringLiteral("durationSlider"));
    slider_->setRange(kMinSeconds, kMaxSeconds);
    slider_->setSingleStep(1);
    // A page step of 1 makes a click on the groove move one second, like the arrow keys.
    slider_->setPageStep(1);
    slider_->setTickInterval(1);
    slider_->setStyleSheet(
        QStringLiteral(
            "QSlider::groove:horizontal { height: 4px; background: #E8E4DD; border-radius: 2px; }"
            "QSlider::sub-page:horizontal { background: %1; border-radius: 2px; }"
            "QSlider::handle:horizontal { background: %1; width: 18px; height: 18px; margin: -7px 0; "
            "border-radius: 9px; }")
            .arg(Colors::styleColor(AppTheme::kPrimary)));
    // Every move of the slider writes the duration. sync sets the slider under a signal blocker,
    // so its own updates do not write back.
    connect(slider_, &QSlider::valueChanged, &tool_,
            [this](int value) { tool_.update([&] { tool_.durationSeconds = value; }); });
    auto* ends = new QHBoxLayout;
    ends->addWidget(label(box, QStringLiteral("3s"), 11, QFont::Normal, TextStyles::kGrey));
    ends->addStretch(1);
    ends->addWidget(label(box, QStringLiteral("15s"), 11, QFont::Normal, TextStyles::kGrey));

    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(20, 16, 20, 16);
    layout->setSpacing(10);
    layout->addLayout(quality);
    layout->addWidget(line(box, false));
    layout->addLayout(length);
    layout->addWidget(slider_);
    layout->addLayout(ends);
    return box;
}

QWidget* CreateVideoPanel::buildGenerateButton()
{
    auto* section = new QWidget(this);
    section->setObjectName(QStringLiteral("generateSection"));
    auto* counts = new QHBoxLayout;
    counts->setSpacing(8);
    counts->addWidget(
        label(section, QStringLiteral("Số lượng video:"), 14, QFont::DemiBold, AppTheme::kText));
    QColor faded = QColor::fromRgba(AppTheme::kText);
    faded.setAlphaF(0.4);
    const Chip::Look selected{gold(), gold(), Qt::white, 2, QFont::Bold};
    const Chip::Look unselected{QColor::fromRgba(kLightFill), QColor::fromRgba(AppTheme::kBorder), faded, 1,
                                QFont::Bold};
    // Four count chips; count 1 is always marked selected and never changes.
    for (int count = 1; count <= 4; ++count) {
        auto* chip = new Chip(QString::number(count), section);
        chip->setObjectName(QStringLiteral("countChip%1").arg(count));
        chip->setLooks(selected, unselected);
        chip->setCornerRadius(10);
        chip->setFixedSize(40, 40);
        chip->setSelected(count == 1);
        // Every run makes one video: the chips show it and take no tap.
        chip->setFocusPolicy(Qt::NoFocus);
        chip->setCursor(Qt::ArrowCursor);
        counts->addWidget(chip);
        countChips_.append(chip);
    }
    counts->addStretch(1);

    generate_ = new AppButton(QStringLiteral("TẠO VIDEO"), AppButton::Style::Primary, section);
    generate_->setObjectName(QStringLiteral("generateVideoButton"));
    generate_->setFixedHeight(48);
    generate_->setLabelWeight(QFont::Bold);
    generate_->setIconPainter(
        [](QPainter& painter, const QRectF& area) {
            IconFont::paint(painter, Glyph::kPlayArrow, area, Qt::white);
        },
        20);
    // sync disables this button while the tool's isGenerating is set.
    connect(generate_, &AppButton::clicked, &tool_, [this] { tool_.generateVideo(); });

    auto* layout = new QVBoxLayout(section);
    layout->setContentsMargins(0, 4, 0, 0);
    layout->setSpacing(14);
    layout->addLayout(counts);
    layout->addWidget(generate_);
    return section;
}

void CreateVideoPanel::savePreview()
{
    // The save button is visible only when a composite exists, and this check is made again here.
    // The save runs as a detached coroutine.
    if (tool_.cachedComposite)
        saveComposite(this, *tool_.cachedComposite);
}

bool CreateVideoPanel::eventFilter(QObject* watched, QEvent* event)
{
    // Elision depends on the label's width, so the name is cut again on each resize of the label.
    if (watched == fileName_ && event->type() == QEvent::Resize)
        showFileName();
    return QWidget::eventFilter(watched, event);
}

void CreateVideoPanel::showFileName()
{
    // One line, cut with an ellipsis to the width the card gives it.
    const QString name = tool_.clothingFileName.value_or(QString());
    // With no file name the label is empty, and so is its tooltip.
    fileName_->setText(fileName_->fontMetrics().elidedText(name, Qt::ElideRight, fileName_->width()));
    fileName_->setToolTip(name);
}

void CreateVideoPanel::sync()
{
    // Copying from the optional shares the tool's data, which lets changed() match it against
    // shownGarment_ by pointer.
    const QByteArray garment = tool_.clothingImage.value_or(QByteArray());
    if (changed(garment, shownGarment_))
        upload_->setImage(garment);
    upload_->setBusy(tool_.isPickingImage);
    clear_->setVisible(tool_.clothingImage.has_value());
    showFileName();

    // The preview shows the composite if there is one, otherwise the garment itself. With neither,
    // it gets an empty array.
    const QByteArray shown = tool_.cachedComposite.value_or(garment);
    if (changed(shown, shownPreview_))
        preview_->setImage(shown);
    savePreview_->setVisible(tool_.cachedComposite.has_value());
    // The info row, the duration label, the slider and its tooltip all use this one value.
    const qint64 seconds = tool_.effectiveDuration();
    infoValues_[0]->setText(tool_.scenarioName(tool_.backgroundId));
    infoValues_[1]->setText(tool_.modelName(tool_.modelId));
    // Only "1080p" reads as Full HD; any other resolution shows HD.
    infoValues_[2]->setText(QStringLiteral("9:16 — ") + (tool_.resolution == QLatin1String("1080p")
                                                             ? QStringLiteral("Full HD")
                                                             : QStringLiteral("HD")));
    infoValues_[3]->setText(QString::number(seconds) + QStringLiteral(" giây"));

    // Indexing relies on the tile lists being built in the same order as the tool's lists.
    for (int i = 0; i < scenarioTiles_.size(); ++i)
        scenarioTiles_[i]->setSelected(tool_.scenarios[i].id == tool_.backgroundId);
    for (int i = 0; i < modelTiles_.size(); ++i)
        modelTiles_[i]->setSelected(tool_.models[i].value(QStringLiteral("id")).toString() == tool_.modelId);
    // The id "custom" marks the user's own scene or model.
    const bool ownScene = tool_.backgroundId == QLatin1String("custom");
    const bool ownModel = tool_.modelId == QLatin1String("custom");
    ownScene_->setSelected(ownScene);
    ownModel_->setSelected(ownModel);
    // When the own tile is not chosen, it gets an empty array, which clears its picture and
    // cancels any pending decode.
    const QByteArray scenePicture =
        ownScene ? tool_.customBackgroundImage.value_or(QByteArray()) : QByteArray();
    if (changed(scenePicture, shownOwnScene_))
        showPicture(ownScene_, scenePicture);
    const QByteArray modelPicture = ownModel ? tool_.customModelImage.value_or(QByteArray()) : QByteArray();
    if (changed(modelPicture, shownOwnModel_))
        showPicture(ownModel_, modelPicture);

    audio_->setOn(tool_.generateAudio, tool_.generateAudio ? Glyph::kVolumeUp : Glyph::kVolumeOff,
                  tool_.generateAudio ? QStringLiteral("Video sẽ có nhạc nền")
                                      : QStringLiteral("Video không có âm thanh"));
    bust_->setOn(tool_.enhanceBust, tool_.enhanceBust ? Glyph::kAccessibility : Glyph::kPersonOutline,
                 tool_.enhanceBust ? QStringLiteral("Model sẽ có vòng 1 đầy đặn hơn")
                                   : QStringLiteral("Giữ nguyên thân hình model"));

    // Block visibility is set before showAdvanced, because its target height comes from the card's
    // sizeHint.
    sceneBlock_->setVisible(ownScene);
    characterBlock_->setVisible(ownModel);
    // The card is open while either own picture is chosen.
    showAdvanced(ownScene || ownModel);

    for (QPushButton* chip : std::as_const(qualityChips_)) {
        const bool selected = chip->property("value").toString() == tool_.resolution;
        // Each chip's stylesheet is replaced on every sync, so the selected look follows the
        // tool's resolution.
        chip->setStyleSheet(
            selected ? QStringLiteral(
                           "QPushButton { background: %1; border: 1.5px solid %1; border-radius: 12px; } "
                           "QLabel { color: white; }")
                           .arg(Colors::styleColor(AppTheme::kPrimary))
                     : QStringLiteral("QPushButton { background: #F5F5F5; border: 1px solid "
                                      "#E8E4DD; border-radius: 12px; } QLabel { color: #1A1A1A; }"));
        QLabel* name = chip->findChild<QLabel*>(QStringLiteral("qualityName"));
        TextStyles::apply(name, 15, QFont::Bold, selected ? Qt::white : QColor::fromRgba(AppTheme::kText));
        QLabel* value = chip->findChild<QLabel*>(QStringLiteral("qualityValue"));
        TextStyles::apply(value, 10, QFont::Normal,
                          selected ? Qt::white : QColor::fromRgba(TextStyles::kGrey));
    }

    durationValue_->setText(QString::number(seconds) + QStringLiteral(" giây"));
    const std::optional<qint64> extra = tool_.surcharge();
    // With no surcharge the badge is hidden and its text cleared; a surcharge of 5 shows "+5 xu".
    surcharge_->setVisible(extra.has_value());
    surcharge_->setText(extra ? QStringLiteral("+") + QString::number(*extra) + QStringLiteral(" xu")
                              : QString());
    {
        // Blocks valueChanged, so setting the slider does not write the duration back into the
        // tool.
        const QSignalBlocker blocker(slider_);
        // A duration outside 3 to 15 puts the slider at the nearer end. For example, 20 puts it at
        // 15 while the labels still read 20.
        slider_->setValue(int(std::clamp<qint64>(seconds, kMinSeconds, kMaxSeconds)));
    }
    slider_->setToolTip(QString::number(seconds) + QStringLiteral(" giây"));

    generate_->setEnabled(!tool_.isGenerating);
}

} // namespace velantis
