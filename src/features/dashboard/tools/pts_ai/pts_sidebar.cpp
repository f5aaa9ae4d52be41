/*
 * Builds the tool workspace sidebar from the state's tool and keeps it in step with that state.
 * The constructor lays out a fixed header, a scrolling list and a footer with the action button.
 * The list holds the brush tools for brush tools, one element per control, an optional description
 * field and the credit line. Each widget writes user input straight into PtsAiWorkspaceState
 * through its setters, and sync() reads the state back into every widget. The maps keyed by
 * control key link the two directions: the add* methods fill them and sync() walks them, blocking
 * slider and switch signals so that showing the state never writes it back.
 */
#include "features/dashboard/tools/pts_ai/pts_sidebar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>

#include "core/theme/app_theme.h"
#include "features/dashboard/tools/pts_ai/pts_action_button.h"
#include "features/dashboard/tools/pts_ai/pts_ai_workspace_state.h"
#include "features/dashboard/tools/pts_ai/pts_bar_button.h"
#include "features/dashboard/tools/pts_ai/pts_catalogue.h"
#include "features/dashboard/tools/pts_ai/pts_glyph_tile.h"
#include "features/dashboard/tools/pts_ai/pts_prompt.h"
#include "features/dashboard/tools/pts_ai/pts_switch.h"
#include "ui/app_button.h"
#include "ui/chip.h"
#include "ui/colors.h"
#include "ui/elided_label.h"
#include "ui/glyphs.h"
#include "ui/icon_font.h"
#include "ui/scroll_bar_style.h"
#include "ui/text_styles.h"
#include "ui/wrap_row.h"

namespace velantis {
namespace {

// Draws the text upper-cased at 10 px, bold and grey with 1.2 px letter spacing, the caption style
// used for every section heading.
QLabel* sectionLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text.toUpper(), parent);
    QFont font = label->font();
    font.setPixelSize(10);
    font.setWeight(QFont::Bold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor(0xFF9E9E9E));
    label->setPalette(palette);
    return label;
}

// A right-aligned bold readout whose text stays empty until sync() fills it.
QLabel* valueLabel(const QColor& color, QWidget* parent)
{
    auto* label = new QLabel(parent);
    TextStyles::apply(label, 13, QFont::Bold, color);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

// The stretch pushes the label left and the trailing widget right, and zero margins keep the row
// flush with the rest of the column.
QWidget* labelRow(QLabel* label, QWidget* trailing, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(label);
    layout->addStretch(1);
    layout->addWidget(trailing);
    return row;
}

} // namespace

// The state is held by reference, so it must outlive the sidebar; color_ is the tool's first
// gradient colour and tints the chips, sliders, switches and action button.
PtsSidebar::PtsSidebar(PtsAiWorkspaceState& state, QWidget* parent)
    : QFrame(parent), state_(state), color_(state.tool().gradientFirst)
{
    setObjectName(QStringLiteral("ptsSidebar"));
    setFixedWidth(300);
    const PtsTool& tool = state.tool();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(1, 0, 0, 0);
    column->setSpacing(0);
    // The header sits outside the scroll area, so it stays put while the list scrolls.
    column->addWidget(buildHeader());

    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ScrollBarStyle::apply(scroll);
    auto* content = new QWidget(scroll);
    // With auto fill off, the white that paintEvent lays down shows behind the list.
    scroll->viewport()->setAutoFillBackground(false);
    auto* list = new QVBoxLayout(content);
    list->setContentsMargins(20, 8, 20, 16);
    list->setSpacing(8);
    // brushTools_ stays null for other tools, and sync() tests it before touching any brush
    // widget.
    if (tool.isBrushTool()) {
        brushTools_ = buildBrushTools();
        list->addWidget(brushTools_);
    }
    // Controls appear in the tool's order, each followed by 16 px of space, the last one included.
    for (const ToolControl& control : tool.controls) {
        switch (control.type) {
        case ToolControl::Type::Presets:
            addPresets(list, control);
            break;
        case ToolControl::Type::Slider:
            addSlider(list, control);
            break;
        case ToolControl::Type::Toggle:
            addToggle(list, control);
            break;
        }
        list->addSpacing(16);
    }
    // When no prompt is needed description_ stays null, which sync() checks before using it.
    if (tool.needsPrompt)
        addDescription(list);

    // The text is rich text built in sync(), which also hides the line when the state has no
    // credit info.
    credit_ = new QLabel(content);
    credit_->setObjectName(QStringLiteral("creditLine"));
    credit_->setTextFormat(Qt::RichText);
    credit_->setStyleSheet(
        QStringLiteral("QLabel { background: %1; border: 1px solid %2; border-radius: 10px; "
                       "padding: 10px 12px; color: %3; font-size: 12px; font-weight: 600; }")
            .arg(Colors::styleColor(AppTheme::kPrimary, 20), Colors::styleColor(AppTheme::kPrimary, 51),
                 Colors::styleColor(AppTheme::kPrimary)));
    list->addWidget(credit_);
    // The trailing stretch keeps the items at the top when the content is shorter than the
    // viewport.
    list->addStretch(1);
    scroll->setWidget(content);
    // setWidget() turns the background on again: the sidebar's white shows through.
    content->setAutoFillBackground(false);
    // Stretch factor 1 gives the scroll area all the spare height, so the header and footer keep
    // their natural sizes.
    column->addWidget(scroll, 1);

    auto* footer = new QWidget(this);
    auto* footerLayout = new QVBoxLayout(footer);
    footerLayout->setContentsMargins(20, 12, 20, 12);
    action_ = new PtsActionButton(color_, QColor(tool.gradientSecond), footer);
    action_->setObjectName(QStringLiteral("actionButton"));
    footerLayout->addWidget(action_);
    column->addWidget(footer);
    // A click only asks the state to process; the button's busy look, active state and label
    // change in sync().
    connect(action_, &QAbstractButton::clicked, this, [this] { state_.process(); });
}

// A 40 px gradient glyph tile next to the tool's name and its description, which is drawn elided
// in 12 px grey.
QWidget* PtsSidebar::buildHeader()
{
    const PtsTool& tool = state_.tool();
    auto* header = new QWidget(this);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(20, 20, 20, 12);
    row->setSpacing(12);
    row->addWidget(new PtsGlyphTile(tool.icon, QColor(tool.gradientFirst), QColor(tool.gradientSecond), 40,
                                    20, 12, header));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* name = new QLabel(tool.name, header);
    TextStyles::apply(name, 15, QFont::Bold, QColor(AppTheme::kText));
    auto* desc = new ElidedLabel(1, header);
    desc->setObjectName(QStringLiteral("toolDescription"));
    QFont small = desc->font();
    small.setPixelSize(12);
    desc->setFont(small);
    desc->setColor(QColor(0xFF9E9E9E));
    desc->setText(tool.desc);
    texts->addWidget(name);
    texts->addWidget(desc);
    row->addLayout(texts, 1);
    return header;
}

// A mode pair, a size slider with its px readout, a clear-all button and a divider; the member
// pointers set here are used by sync() only when brushTools_ is set.
QWidget* PtsSidebar::buildBrushTools()
{
    auto* box = new QWidget(this);
    box->setObjectName(QStringLiteral("brushTools"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(sectionLabel(QStringLiteral("Công cụ vẽ"), box));

    auto* modes = new QHBoxLayout;
    modes->setSpacing(8);
    drawMode_ = new PtsBarButton(Glyph::kBrush, QStringLiteral("Vẽ mask"), PtsBarButton::Look::Toggle, box);
    drawMode_->setObjectName(QStringLiteral("drawModeButton"));
    eraseMode_ =
        new PtsBarButton(Glyph::kAutoFixOff, QStringLiteral("Xóa mask"), PtsBarButton::Look::Toggle, box);
    eraseMode_->setObjectName(QStringLiteral("eraseModeButton"));
    // Both buttons expand with equal stretch, so they split the row evenly.
    for (PtsBarButton* button : {drawMode_, eraseMode_}) {
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        modes->addWidget(button, 1);
    }
    column->addLayout(modes);
    // Clicks only set the state's erase mode; sync() then checks one button or the other from
    // state_.eraseMode.
    connect(drawMode_, &QAbstractButton::clicked, this, [this] { state_.setEraseMode(false); });
    connect(eraseMode_, &QAbstractButton::clicked, this, [this] { state_.setEraseMode(true); });

    brushValue_ = valueLabel(QColor(AppTheme::kPrimary), box);
    brushValue_->setObjectName(QStringLiteral("brushSizeValue"));
    column->addWidget(labelRow(sectionLabel(QStringLiteral("Kích thước cọ"), box), brushValue_, box));
    // makeSlider creates the slider without a parent, hence the setParent on the next line.
    brushSlider_ = makeSlider(QColor(AppTheme::kPrimary), PtsAiWorkspaceState::kMinBrush,
                              PtsAiWorkspaceState::kMaxBrush);
    brushSlider_->setParent(box);
    brushSlider_->setObjectName(QStringLiteral("brushSizeSlider"));
    column->addWidget(brushSlider_);
    // The integer position is divided by kSliderScale: position 1250 becomes a 12.5 px brush.
    connect(brushSlider_, &QSlider::valueChanged, this,
            [this](int value) { state_.setBrushSize(double(value) / kSliderScale); });

    auto* clear = new AppButton(QStringLiteral("Xóa tất cả"), AppButton::Style::Text, box);
    clear->setObjectName(QStringLiteral("clearStrokesButton"));
    clear->setCompact(true);
    clear->setLabelColor(QColor(0xFFE53935));
    clear->setIconPainter(
        [](QPainter& painter, const QRectF& area) {
            IconFont::paint(painter, Glyph::kClearAll, area, QColor(0xFFE53935));
        },
        16);
    // Kept so that sync() can hide the button while there are no strokes.
    clearAll_ = clear;
    column->addWidget(clear);
    connect(clear, &QAbstractButton::clicked, this, [this] { state_.clearStrokes(); });

    column->addSpacing(8);
    auto* divider = new QFrame(box);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: #E8E4DD;"));
    column->addWidget(divider);
    column->addSpacing(8);
    return box;
}

// One chip per option, wrapped with 6 px gaps. A click sends the option text to the state, and
// which chip looks selected is decided only in sync(), by comparing each chip's text with the
// state's value.
void PtsSidebar::addPresets(QVBoxLayout* list, const ToolControl& control)
{
    auto* box = new QWidget(list->parentWidget());
    box->setObjectName(QStringLiteral("control_") + control.key);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(sectionLabel(control.label, box));
    auto* chipsBox = new QWidget(box);
    auto* wrap = new WrapRow(chipsBox, 6, 6);
    // The selected look fills with the tool colour at 10 % opacity and uses the full colour for
    // border and text.
    QColor tint = color_;
    tint.setAlphaF(0.10);
    const Chip::Look selected{tint, color_, color_, 1, QFont::DemiBold};
    const Chip::Look unselected{QColor(0xFFFAFAFA), QColor(AppTheme::kBorder), QColor(0xFF6B6B6B), 1,
                                QFont::Normal};
    QList<Chip*> chips;
    for (const QString& option : control.options) {
        auto* chip = new Chip(option, chipsBox);
        chip->setLooks(selected, unselected);
        chip->setTextSize(12);
        chip->setCornerRadius(8);
        wrap->addWidget(chip);
        chips.append(chip);
        connect(chip, &QAbstractButton::clicked, this,
                [this, key = control.key, option] { state_.setControl(key, option); });
    }
    column->addWidget(chipsBox);
    // insert replaces, so a second control with the same key takes over the first one's entry.
    chips_.insert(control.key, chips);
    list->addWidget(box);
}

// Scales the real range to integers: min -12.4 and max 50 give -1240 to 5000, one arrow step moves
// a whole unit and one page step moves ten. The pressed handle gets a ring in the slider colour at
// alpha 51 of 255.
QSlider* PtsSidebar::makeSlider(const QColor& color, double min, double max)
{
    auto* slider = new QSlider(Qt::Horizontal);
    // lround maps each end to its nearest hundredth.
    slider->setRange(int(std::lround(min * kSliderScale)), int(std::lround(max * kSliderScale)));
    slider->setSingleStep(kSliderScale);
    slider->setPageStep(10 * kSliderScale);
    slider->setCursor(Qt::PointingHandCursor);
    const QString hex = color.name();
    slider->setStyleSheet(
        QStringLiteral(
            "QSlider { min-height: 22px; }"
            "QSlider::groove:horizontal { height: 3px; background: #EEEEEE; border-radius: 1px; }"
            "QSlider::sub-page:horizontal { background: %1; border-radius: 1px; }"
            "QSlider::handle:horizontal { background: %1; width: 14px; height: 14px; margin: -6px 0;"
            " border-radius: 7px; }"
            "QSlider::handle:horizontal:pressed { border: 4px solid rgba(%2,%3,%4,51); margin: -10px -4px;"
            " }")
            .arg(hex)
            .arg(color.red())
            .arg(color.green())
            .arg(color.blue()));
    return slider;
}

// The readout and the slider are stored under the same key, because sync() sets both of them
// together.
void PtsSidebar::addSlider(QVBoxLayout* list, const ToolControl& control)
{
    auto* box = new QWidget(list->parentWidget());
    box->setObjectName(QStringLiteral("control_") + control.key);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    QLabel* value = valueLabel(color_, box);
    value->setObjectName(QStringLiteral("value_") + control.key);
    column->addWidget(labelRow(sectionLabel(control.label, box), value, box));
    QSlider* slider = makeSlider(color_, control.min, control.max);
    slider->setParent(box);
    slider->setObjectName(QStringLiteral("slider_") + control.key);
    column->addWidget(slider);
    sliders_.insert(control.key, slider);
    sliderValues_.insert(control.key, value);
    // The readout is not touched here; it follows the state in sync().
    connect(slider, &QSlider::valueChanged, this, [this, key = control.key](int raw) {
        const double current = state_.ctrl.value(key).toDouble();
        // The slider shows a value it cannot hold (a real between two hundredths) as the nearest.
        if (std::lround(current * kSliderScale) != raw)
            state_.setControl(key, double(raw) / kSliderScale);
    });
    list->addWidget(box);
}

// Listens to toggled rather than clicked, so sync() blocks the switch's signals while it sets the
// checked state.
void PtsSidebar::addToggle(QVBoxLayout* list, const ToolControl& control)
{
    auto* box = new QWidget(list->parentWidget());
    box->setObjectName(QStringLiteral("control_") + control.key);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel(control.label, box);
    TextStyles::apply(label, 13, QFont::Medium, QColor(AppTheme::kText));
    auto* toggle = new PtsSwitch(color_, box);
    toggle->setObjectName(QStringLiteral("toggle_") + control.key);
    row->addWidget(label);
    row->addStretch(1);
    row->addWidget(toggle);
    toggles_.insert(control.key, toggle);
    connect(toggle, &QAbstractButton::toggled, this,
            [this, key = control.key](bool on) { state_.setControl(key, on); });
    list->addWidget(box);
}

// The field's height is four text lines plus 24 px for padding and border, and its placeholder
// depends on whether the tool id is text_to_image.
void PtsSidebar::addDescription(QVBoxLayout* list)
{
    list->addWidget(sectionLabel(QStringLiteral("Mô tả"), list->parentWidget()));
    description_ = new QPlainTextEdit(list->parentWidget());
    description_->setObjectName(QStringLiteral("descriptionField"));
    description_->setPlaceholderText(state_.tool().id == QLatin1String("text_to_image")
                                         ? QStringLiteral("Mô tả hình ảnh muốn tạo...")
                                         : QStringLiteral("Nhập nội dung cần xử lý..."));
    description_->setToolTip(state_.tool().promptHint);
    const int line = description_->fontMetrics().lineSpacing();
    description_->setFixedHeight(line * 4 + 24);
    description_->setStyleSheet(
        QStringLiteral("QPlainTextEdit { background: #FAFAFA; border: 1px solid #E8E4DD;"
                       " border-radius: 12px; padding: 6px; font-size: 13px; }"));
    ScrollBarStyle::apply(description_);
    list->addWidget(description_);
    list->addSpacing(8);
    // Every edit is copied into the state at once, and sync() writes back only text that differs
    // from the field's.
    connect(description_, &QPlainTextEdit::textChanged, this,
            [this] { state_.setDescription(description_->toPlainText()); });
}

// Writes every widget from the state and never writes the state.
void PtsSidebar::sync()
{
    for (auto it = chips_.cbegin(); it != chips_.cend(); ++it) {
        const QString chosen = state_.ctrl.value(it.key()).toString();
        for (Chip* chip : it.value())
            chip->setSelected(chip->text() == chosen);
    }
    for (auto it = sliders_.cbegin(); it != sliders_.cend(); ++it) {
        // Finds the control's own range; if two controls share the key, the last one wins.
        const ToolControl* control = nullptr;
        for (const ToolControl& candidate : state_.tool().controls)
            if (candidate.key == it.key())
                control = &candidate;
        // Clamping keeps the slider and readout inside the range: a stored 120 with a max of 100
        // puts the slider at 10000 and shows 100.
        const double value = std::clamp(state_.ctrl.value(it.key()).toDouble(), control->min, control->max);
        // Without the blocker, setValue would emit valueChanged and the handler would write the
        // rounded value back over the exact one.
        const QSignalBlocker blocker(it.value());
        it.value()->setValue(int(std::lround(value * kSliderScale)));
        sliderValues_.value(it.key())->setText(PtsPrompt::rounded(value));
    }
    for (auto it = toggles_.cbegin(); it != toggles_.cend(); ++it) {
        const QSignalBlocker blocker(it.value());
        it.value()->setChecked(state_.ctrl.value(it.key()).toBool());
    }
    // The whole brush box is shown only while state_.showsBrush() holds.
    if (brushTools_) {
        brushTools_->setVisible(state_.showsBrush());
        drawMode_->setChecked(!state_.eraseMode);
        eraseMode_->setChecked(state_.eraseMode);
        const QSignalBlocker blocker(brushSlider_);
        brushSlider_->setValue(int(std::lround(state_.brushSize * kSliderScale)));
        brushValue_->setText(PtsPrompt::rounded(state_.brushSize) + QStringLiteral("px"));
        clearAll_->setVisible(!state_.strokes.isEmpty());
    }
    // The comparison skips setPlainText when the text already matches, so typing does not reset
    // the cursor or re-emit textChanged.
    if (description_ && description_->toPlainText() != state_.description())
        description_->setPlainText(state_.description());
    // Puts the coin glyph in the icon font, two non-breaking spaces, then the credit text
    // HTML-escaped so that any markup in it shows as plain text.
    const QString credit = state_.creditInfo();
    credit_->setVisible(!credit.isEmpty());
    credit_->setText(
        QStringLiteral("<span style=\"font-family:'%1'; font-size:14px;\">%2</span>&nbsp;&nbsp;%3")
            .arg(QLatin1String(IconFont::kFamily), QString(QChar(Glyph::kMonetizationOn)),
                 credit.toHtmlEscaped()));
    action_->setActive(state_.canProcess());
    action_->setBusy(state_.processing);
    // While processing wins over a result being present, which wins over the default label.
    action_->setText(state_.processing    ? QStringLiteral("Đang xử lý...")
                     : state_.resultBytes ? QStringLiteral("Tạo lại")
                                          : QStringLiteral("Áp dụng AI"));
}

// Paints the white background and a one-pixel border line down the left edge; the constructor's 1
// px left margin keeps the children off that line.
void PtsSidebar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    painter.fillRect(QRect(0, 0, 1, height()), QColor(AppTheme::kBorder));
}

} // namespace velantis
