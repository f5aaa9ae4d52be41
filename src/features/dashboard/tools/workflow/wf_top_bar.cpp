/*
 * Builds the workflow builder's top bar from painted widgets: square command buttons, the run pill
 * and an eliding name chip. WfTopBar lays them out in one row and connects each click to a
 * WorkflowBuilderScreenState command. sync() copies the graph's name, counts and unsaved flag, the
 * selection and the run state into the widgets. fit() runs on construction, on each sync() and on
 * each resize. It tries the bar's forms from fullest to narrowest and keeps the first whose layout
 * minimum fits, while minimumSizeHint() reports only the narrowest form's width.
 */
#include "features/dashboard/tools/workflow/wf_top_bar.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

#include "core/theme/app_theme.h"
#include "core/workflow/wf_state.h"
#include "features/dashboard/tools/workflow/wf_icons.h"
#include "features/dashboard/tools/workflow/workflow_builder_screen_state.h"
#include "ui/text_styles.h"

namespace velantis {

namespace {

constexpr QRgb kLightGold = 0xFFE8C97A;
constexpr QRgb kUnsavedOrange = 0xFFE65100;
constexpr int kPadding = 8;

QColor mix(const QColor& a, const QColor& b, double t)
{
    return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
                            a.blueF() + (b.blueF() - a.blueF()) * t,
                            a.alphaF() + (b.alphaF() - a.alphaF()) * t);
}

} // namespace

WfTopButton::WfTopButton(const QString& icon, const QColor& color, QWidget* parent)
    : QAbstractButton(parent), icon_(icon), color_(color)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(32, 32);
}

void WfTopButton::setColor(const QColor& color)
{
    // An equal colour returns early, so the sync() call made on each change does not repaint the
    // button needlessly.
    if (color_ == color)
        return;
    color_ = color;
    update();
}

void WfTopButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = color_;
    // The hover state is read at paint time and doubles the tint from 0.07 to 0.14 alpha.
    fill.setAlphaF(underMouse() ? 0.14 : 0.07);
    QColor border = color_;
    border.setAlphaF(0.18);
    painter.setBrush(fill);
    painter.setPen(QPen(border, 1));
    // The half-pixel inset puts the 1 px border on pixel centres, inside the widget.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    // The 15 px icon at 8.5 leaves 8.5 px on each side of the 32 px button, so it sits centred.
    WfIcons::paint(painter, icon_, QRectF(QPointF(8.5, 8.5), QSizeF(15, 15)), color_);
}

// change_ blends look_ between the idle and running looks over 200 ms. spinner_ turns spin_ from 0
// to 360 every 900 ms with no end.
WfRunPill::WfRunPill(QWidget* parent)
    : QAbstractButton(parent), change_(new QVariantAnimation(this)), spinner_(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("wfRunButton"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setFixedHeight(34);
    change_->setDuration(200);
    connect(change_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        look_ = value.toDouble();
        update();
    });
    spinner_->setStartValue(0.0);
    spinner_->setEndValue(360.0);
    spinner_->setDuration(900);
    spinner_->setLoopCount(-1);
    connect(spinner_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        spin_ = value.toDouble();
        update();
    });
}

QString WfRunPill::label() const
{
    if (compact_)
        return running_ ? QStringLiteral("Đang chạy") : QStringLiteral("Chạy");
    return running_ ? QStringLiteral("Đang chạy...") : QStringLiteral("Chạy Workflow");
}

void WfRunPill::setCompact(bool compact)
{
    if (compact_ == compact)
        return;
    compact_ = compact;
    // sizeHint() depends on compact_, so the layout must be told the hint changed.
    updateGeometry();
    update();
}

QSize WfRunPill::sizeHint() const
{
    QFont bold = font();
    bold.setPixelSize(12);
    bold.setWeight(QFont::Bold);
    const QFontMetrics metrics(bold);
    // As wide as the longer of its two labels, so that a run starting or ending moves nothing.
    const int label = compact_ ? std::max(metrics.horizontalAdvance(QStringLiteral("Chạy")),
                                          metrics.horizontalAdvance(QStringLiteral("Đang chạy")))
                               : std::max(metrics.horizontalAdvance(QStringLiteral("Chạy Workflow")),
                                          metrics.horizontalAdvance(QStringLiteral("Đang chạy...")));
    // The width adds a 2 px inset on each side, 14 px of left padding, the 16 px icon, a 6 px gap,
    // the label and 14 or 20 px of right padding.
    return {2 + 14 + 16 + 6 + label + (compact_ ? 14 : 20) + 2, 34};
}

void WfRunPill::setRunning(bool running, bool animated)
{
    // An unchanged state returns here, so repeated sync() calls neither restart the blend nor
    // restart the spinner.
    if (running_ == running)
        return;
    running_ = running;
    // The blend restarts from the current look_, so a change reversed halfway, say at 0.6, goes
    // back from 0.6 rather than jumping.
    change_->stop();
    if (animated) {
        change_->setStartValue(look_);
        change_->setEndValue(running ? 1.0 : 0.0);
        change_->start();
    } else {
        look_ = running ? 1.0 : 0.0;
        update();
    }
    if (running)
        spinner_->start();
    else
        spinner_->stop();
}

void WfRunPill::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The bottom inset of 6 px leaves room for the glow, which is shifted 3 px down. At the fixed
    // height of 34 the pill is 26 px high, with a radius of 13.
    const QRectF pill = QRectF(rect()).adjusted(2, 2, -2, -6);
    const double radius = pill.height() / 2;
    // The gold glow fades with the idle look.
    if (look_ < 1) {
        for (int i = 3; i >= 1; --i) {
            QColor glow = QColor::fromRgba(AppTheme::kPrimary);
            // Three rings grow outward and fade: at idle, ring 1 has an alpha of 0.4/3 ≈ 0.13 and
            // ring 3 has 0.4/9 ≈ 0.04. The overlaps stack, so the glow is strongest near the pill.
            glow.setAlphaF(0.4 * (1 - look_) / (i * 3.0));
            painter.setPen(Qt::NoPen);
            painter.setBrush(glow);
            painter.drawRoundedRect(pill.translated(0, 3).adjusted(-i, -i + 1, i, i), radius + i, radius + i);
        }
    }
    QLinearGradient fill(pill.topLeft(), pill.topRight());
    // While idle the gradient runs from gold to light gold, and it moves toward two greys as look_
    // reaches 1.
    fill.setColorAt(0, mix(QColor::fromRgba(AppTheme::kPrimary), QColor::fromRgba(0xFFAAAAAA), look_));
    fill.setColorAt(1, mix(QColor::fromRgba(kLightGold), QColor::fromRgba(0xFF888888), look_));
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(pill, radius, radius);

    const QString label = this->label();
    QFont font = this->font();
    font.setPixelSize(12);
    font.setWeight(QFont::Bold);
    painter.setFont(font);
    const QRectF iconBox(pill.left() + 14, pill.center().y() - 8, 16, 16);
    // The spinner and play icon follow running_, not look_, so the icon switches at once while the
    // colours still blend. The 270° arc turns by spin_, and the negative angle makes it turn
    // clockwise.
    if (running_) {
        painter.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
        painter.setBrush(Qt::NoBrush);
        painter.drawArc(iconBox.adjusted(2, 2, -2, -2), int(-spin_ * 16), 270 * 16);
    } else {
        WfIcons::paint(painter, QStringLiteral("play_arrow"), iconBox, Qt::white);
    }
    painter.setPen(Qt::white);
    painter.drawText(
        QRectF(iconBox.right() + 6, pill.top(), pill.right() - iconBox.right() - 6, pill.height()),
        Qt::AlignVCenter | Qt::AlignLeft, label);
}

WfNameChip::WfNameChip(QWidget* parent) : QWidget(parent)
{
    TextStyles::apply(this, 10, QFont::DemiBold, QColor::fromRgba(0xFF2E7D32));
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void WfNameChip::setText(const QString& text)
{
    // The tooltip keeps the whole name. updateGeometry() is needed because sizeHint() follows the
    // text's width.
    if (text_ == text)
        return;
    text_ = text;
    setToolTip(text);
    updateGeometry();
    update();
}

QString WfNameChip::shownText() const
{
    // Elides to the width less the padding on both sides, and never to a negative width.
    return fontMetrics().elidedText(text_, Qt::ElideRight, std::max(0, width() - 2 * kPadding));
}

QSize WfNameChip::sizeHint() const
{
    return {fontMetrics().horizontalAdvance(text_) + 2 * kPadding + 1, kHeight};
}

QSize WfNameChip::minimumSizeHint() const
{
    // A name that needs 90 px has a minimum of 90, while one that needs 300 px has 140. So the
    // layout can squeeze a long chip down to 140 before fit() must change form, and it cuts the
    // chip only below that.
    return {std::min(sizeHint().width(), kComfortWidth), kHeight};
}

void WfNameChip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgba(0xFFE8F5E9));
    painter.drawRoundedRect(QRectF(rect()), 6, 6);
    painter.setPen(QColor::fromRgba(0xFF2E7D32));
    // The padded rectangle matches the width that shownText() elides to.
    painter.drawText(rect().adjusted(kPadding, 0, -kPadding, 0), Qt::AlignVCenter | Qt::AlignLeft,
                     shownText());
}

WfTopBar::WfTopBar(WorkflowBuilderScreenState& state, QWidget* parent)
    : QWidget(parent), state_(state), title_(new QLabel(this)), chip_(new WfNameChip(this)),
      counts_(new QLabel(this)),
      save_(new WfTopButton(QStringLiteral("save"), QColor::fromRgba(AppTheme::kSecondary), this)),
      deleteNode_(new WfTopButton(QStringLiteral("delete"), QColor::fromRgba(0xFFC62828), this)),
      run_(new WfRunPill(this))
{
    setObjectName(QStringLiteral("wfTopBar"));
    setFixedHeight(52);

    title_->setObjectName(QStringLiteral("wfTitle"));
    TextStyles::apply(title_, 14, QFont::Bold, QColor::fromRgba(AppTheme::kText));
    chip_->setObjectName(QStringLiteral("wfWorkflowChip"));
    counts_->setObjectName(QStringLiteral("wfCounts"));
    TextStyles::apply(counts_, 11, QFont::Normal, QColor::fromRgba(0xFF7A7A7A));

    auto* folder = new WfTopButton(QStringLiteral("folder_open"), QColor::fromRgba(0xFF0277BD), this);
    folder->setObjectName(QStringLiteral("wfMyWorkflowsButton"));
    folder->setToolTip(QStringLiteral("Bộ chế tác của tôi"));
    save_->setObjectName(QStringLiteral("wfSaveButton"));
    auto* clear = new WfTopButton(QStringLiteral("delete_sweep"), QColor::fromRgba(0xFF7A7A7A), this);
    clear->setObjectName(QStringLiteral("wfClearButton"));
    clear->setToolTip(QStringLiteral("Xóa tất cả"));
    deleteNode_->setObjectName(QStringLiteral("wfDeleteNodeButton"));
    deleteNode_->setToolTip(QStringLiteral("Xóa node"));
    auto* guide = new WfTopButton(QStringLiteral("menu_book"), QColor::fromRgba(0xFF5C6BC0), this);
    guide->setObjectName(QStringLiteral("wfGuideButton"));
    guide->setToolTip(QStringLiteral("Hướng dẫn"));

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 0, 16, 1);
    layout->setSpacing(8);
    layout->addSpacing(30 + 10); // the gold tile is painted
    layout->addWidget(title_);
    layout->addSpacing(4);
    layout->addWidget(chip_, 0, Qt::AlignVCenter);
    layout->addStretch(1);
    layout->addWidget(counts_);
    layout->addSpacing(6);
    // The five commands follow the stretch in this order, with the run pill after them.
    for (QWidget* button :
         {static_cast<QWidget*>(folder), static_cast<QWidget*>(save_), static_cast<QWidget*>(clear),
          static_cast<QWidget*>(deleteNode_), static_cast<QWidget*>(guide)})
        layout->addWidget(button);
    layout->addSpacing(4);
    layout->addWidget(run_);

    // state_ is each connection's context object, so the clicks stop reaching it once it is
    // destroyed. The pill always calls showRunOptions(), whether a run is going or not.
    connect(folder, &QAbstractButton::clicked, &state_, [this] { state_.showMyWorkflows(); });
    connect(save_, &QAbstractButton::clicked, &state_, [this] { state_.saveWorkflow(); });
    connect(clear, &QAbstractButton::clicked, &state_, [this] { state_.clearAll(); });
    connect(deleteNode_, &QAbstractButton::clicked, &state_, [this] { state_.deleteSelected(); });
    connect(guide, &QAbstractButton::clicked, &state_, [this] { state_.showGuide(); });
    connect(run_, &QAbstractButton::clicked, &state_, [this] { state_.showRunOptions(); });
    // Fitting once here sets the form and narrowestWidth_ before the bar is first laid out.
    fit();
}

void WfTopBar::sync()
{
    const WfState& graph = state_.graph();
    // The chip shows only while the graph has a saved workflow's id.
    chip_->setVisible(graph.currentWorkflowId().has_value());
    chip_->setText(graph.currentWorkflowName());
    counts_->setText(QString::number(graph.persistNodes().size()) + QStringLiteral(" nodes · ") +
                     QString::number(graph.persistConns().size()) + QStringLiteral(" kết nối"));
    const bool unsaved = graph.hasUnsavedChanges();
    save_->setColor(QColor::fromRgba(unsaved ? kUnsavedOrange : AppTheme::kSecondary));
    save_->setToolTip(unsaved ? QStringLiteral("Lưu workflow ●") : QStringLiteral("Lưu workflow"));
    // The delete button shows only while a node is selected.
    deleteNode_->setVisible(state_.selectedUid.has_value());
    // A stopped run is over at once: nothing on the pill may suggest it still goes.
    run_->setRunning(state_.isRunning(), !state_.isRunStopping());
    // The chip's text and the pill's running state change the widths, so the form is chosen again.
    fit();
}

void WfTopBar::resizeEvent(QResizeEvent* event)
{
    // The base class handles the event first, and then the form is chosen for the new width.
    QWidget::resizeEvent(event);
    fit();
}

void WfTopBar::fit()
{
    // A form sets whether the counts show, the title text (nullptr hides the title) and whether
    // the pill is compact.
    struct Form {
        bool counts;
        const char16_t* title;
        bool compactRun;
    };
    // The forms run from fullest to narrowest, and each drops or shortens one more part than the
    // one before.
    static constexpr Form kForms[] = {
        {true, u"Visual Workflow Builder", false},
        {false, u"Visual Workflow Builder", false},
        {false, u"Workflow Builder", false},
        {false, u"Workflow Builder", true},
        {false, nullptr, true},
    };
    const auto apply = [this](const Form& form) {
        counts_->setVisible(form.counts);
        title_->setVisible(form.title != nullptr);
        if (form.title)
            title_->setText(QString::fromUtf16(form.title));
        run_->setCompact(form.compactRun);
        // Each part's minimum is its whole text; the chip's is what it keeps before the others give way.
        return layout()->minimumSize().width();
    };
    // The bar asks its parent only for the narrowest form's width: asking for the shown form's would
    // hold the screen at the width of the form it has, so it could never reach a shorter one.
    const int narrowest = apply(std::cend(kForms)[-1]);
    // updateGeometry() runs only when the narrowest width changes, so the fit() calls made on each
    // resize do not keep asking the parent to lay out again.
    if (narrowest != narrowestWidth_) {
        narrowestWidth_ = narrowest;
        updateGeometry();
    }
    // The first form whose minimum fits is kept. At a width of 500, with minimums of 620, 540 and
    // 480, the third form wins. If none fits, the loop's last apply leaves the narrowest form in
    // place.
    for (const Form& form : kForms)
        if (apply(form) <= width())
            return;
}

QSize WfTopBar::minimumSizeHint() const
{
    return {narrowestWidth_, height()};
}

void WfTopBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    painter.fillRect(QRect(0, height() - 1, width(), 1), QColor::fromRgba(AppTheme::kBorder));
    painter.setRenderHint(QPainter::Antialiasing);
    // The 30 px gold tile sits at the 16 px left margin and is centred in the 52 px height at y =
    // 11. The layout keeps 30 + 10 px free for it.
    const QRectF tile(16, (height() - 30) / 2.0, 30, 30);
    QLinearGradient gold(tile.topLeft(), tile.bottomRight());
    gold.setColorAt(0, QColor::fromRgba(AppTheme::kPrimary));
    gold.setColorAt(1, QColor::fromRgba(kLightGold));
    painter.setPen(Qt::NoPen);
    painter.setBrush(gold);
    painter.drawRoundedRect(tile, 8, 8);
    WfIcons::paint(painter, QStringLiteral("account_tree"), tile.adjusted(7, 7, -7, -7), Qt::white);
}

} // namespace velantis
