/*
 * Builds and runs the combo box bound to one choice setting of a node. The constructor fills it
 * from the choice's options and shows the stored entry. sync() writes a default for an absent key
 * and reselects without emitting signals. choose() is the only path by which a user's pick reaches
 * the node's config and the graph. The box paints its own rounded frame, chevron and elided text,
 * and passes wheel events on to its parent.
 */
#include "features/dashboard/tools/workflow/wf_bound_dropdown.h"

#include <QAbstractItemView>
#include <QListView>
#include <QPainter>
#include <QSignalBlocker>
#include <QWheelEvent>

#include "core/theme/app_theme.h"
#include "core/workflow/wf_node.h"
#include "core/workflow/wf_state.h"
#include "features/dashboard/tools/workflow/wf_edit_gate.h"
#include "features/dashboard/tools/workflow/wf_icons.h"
#include "features/dashboard/tools/workflow/wf_panel_parts.h"
#include "ui/text_styles.h"

namespace velantis {

namespace {

constexpr int kHeight = 36;

} // namespace

WfBoundDropdown::WfBoundDropdown(std::shared_ptr<WfNode> node, const WfNodeConfig::Choice& choice,
                                 WfState& graph, WfEditGate& gate, QWidget* parent)
    : QComboBox(parent), node_(std::move(node)), choice_(choice), graph_(graph), gate_(gate)
{
    setObjectName(node_->uid + QLatin1Char('_') + choice_.key);
    TextStyles::apply(this, 12, QFont::Medium, QColor::fromRgba(AppTheme::kText));
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(kHeight);
    // A list view of its own gives the popup the stylesheet below and the box's font; setView
    // installs it as the combo box's popup list.
    auto* list = new QListView(this);
    list->setObjectName(QStringLiteral("wfDropdownList"));
    list->setStyleSheet(QStringLiteral(
        "#wfDropdownList { background:white; border:1px solid #E8E4DD; outline:0; padding:4px; }"
        "#wfDropdownList::item { padding:6px 8px; color:#1A1A1A; border-radius:6px; }"
        "#wfDropdownList::item:selected { background:#FBF3E2; color:#1A1A1A; }"));
    list->setFont(font());
    setView(list);
    for (const WfNodeConfig::Option& option : choice_.options)
        addItem(option.label, option.value);
    // QComboBox emits activated only for user picks, never for setCurrentIndex, so selections set
    // by code here and in sync() never reach choose().
    setCurrentIndex(WfNodeConfig::shownIndex(*node_, choice_));
    connect(this, &QComboBox::activated, this, [this](int index) { choose(index); });
}

bool WfBoundDropdown::sync()
{
    // fillAbsent runs first so that shownIndex below sees the value it may just have written.
    const bool wrote = WfNodeConfig::fillAbsent(*node_, choice_);
    // Reselecting without signals keeps listeners of currentIndexChanged from taking a sync for an
    // edit.
    const QSignalBlocker quiet(this);
    setCurrentIndex(WfNodeConfig::shownIndex(*node_, choice_));
    return wrote;
}

void WfBoundDropdown::choose(int index)
{
    // Guards against -1 (nothing picked) and against an index beyond the choice's options.
    if (index < 0 || index >= choice_.options.size())
        return;
    if (gate_.refusesEdits()) {
        {
            // The popup already shows the refused pick; this puts the stored entry back without
            // signals, and the node still holds the old value.
            const QSignalBlocker quiet(this);
            setCurrentIndex(WfNodeConfig::shownIndex(*node_, choice_));
        }
        gate_.sayEditsRefused();
        return;
    }
    // The value is written before the graph is notified, so anything reacting to the notification
    // reads the new value.
    node_->config.insert(choice_.key, choice_.options[index].value);
    setCurrentIndex(index);
    graph_.notifyNodeChanged();
}

QSize WfBoundDropdown::sizeHint() const
{
    return {120, kHeight};
}

QSize WfBoundDropdown::minimumSizeHint() const
{
    return {60, kHeight};
}

void WfBoundDropdown::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // An open popup keeps the border in the primary colour even after focus has moved into the
    // list.
    const bool focused = hasFocus() || view()->isVisible();
    painter.setPen(QPen(QColor::fromRgba(focused ? AppTheme::kPrimary : AppTheme::kBorder), 1));
    painter.setBrush(Qt::white);
    // A half-pixel inset puts the 1-pixel antialiased pen on whole pixels, so the border stays
    // sharp.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    constexpr int kChevron = 18;
    const QRectF chevron(width() - kChevron - 8, (height() - kChevron) / 2.0, kChevron, kChevron);
    WfIcons::paint(painter, QStringLiteral("expand_more"), chevron, QColor::fromRgba(WfPanelParts::kGrey));
    painter.setPen(QColor::fromRgba(AppTheme::kText));
    painter.setFont(font());
    // The text starts 12 px in and ends 4 px before the chevron, which sits 8 px from the right
    // edge.
    const QRectF textArea(12, 0, chevron.left() - 16, height());
    painter.drawText(textArea, Qt::AlignVCenter | Qt::AlignLeft,
                     fontMetrics().elidedText(currentText(), Qt::ElideRight, int(textArea.width())));
}

void WfBoundDropdown::wheelEvent(QWheelEvent* event)
{
    // An ignored wheel event travels to the parent, so the panel scrolls and the selection stays
    // put.
    event->ignore();
}

} // namespace velantis
