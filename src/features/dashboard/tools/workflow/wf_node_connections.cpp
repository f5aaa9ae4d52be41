/*
 * Builds the connections section for the node whose uid is `uid_`: sync() walks
 * `graph_.persistConns()`, keeps each wire that has the node at either end together with the name
 * of the node at its other end, and hands each kept wire to row(). Rows are rebuilt only when the
 * wire list or the name list differs from what was last shown. A row's close icon asks `gate_`
 * first and only then calls `graph_.removeConnection` for the wire it was built for.
 */
#include "features/dashboard/tools/workflow/wf_node_connections.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "core/theme/app_theme.h"
#include "core/workflow/wf_node.h"
#include "core/workflow/wf_state.h"
#include "features/dashboard/tools/workflow/wf_edit_gate.h"
#include "features/dashboard/tools/workflow/wf_panel_parts.h"
#include "ui/text_styles.h"

namespace velantis {

WfNodeConnections::WfNodeConnections(QString uid, WfState& graph, WfEditGate& gate, QWidget* parent)
    : QWidget(parent), uid_(std::move(uid)), graph_(graph), gate_(gate)
{
    setObjectName(QStringLiteral("wfConnections"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(WfPanelParts::sectionTitle(QStringLiteral("KẾT NỐI"), this));
    rows_ = new QVBoxLayout;
    rows_->setSpacing(6);
    layout->addLayout(rows_);
}

void WfNodeConnections::sync()
{
    QList<WfConnection> wires;
    QStringList names;
    // A wire from the node to itself is still kept once, and row() shows it as outgoing because
    // `from` is tested first.
    for (const WfConnection& connection : graph_.persistConns()) {
        if (connection.from != uid_ && connection.to != uid_)
            continue;
        wires.append(connection);
        const auto other = graph_.node(connection.from == uid_ ? connection.to : connection.from);
        // A missing other end records an empty name, so a node that goes away changes `names` and
        // forces a redraw even when the wires themselves are equal.
        names.append(other ? other->blueprint.name : QString());
    }
    setVisible(!wires.isEmpty());
    // Equal lists mean the current rows are already right. Returning here keeps the existing row
    // widgets, and any hover or press state on them, through repeated syncs.
    if (wires == shown_ && names == shownNames_)
        return;
    shown_ = wires;
    shownNames_ = names;
    // takeAt(0) returns null once the layout is empty, which ends the loop. Hiding first makes the
    // old row vanish at once, while deleteLater waits for the event loop.
    while (QLayoutItem* item = rows_->takeAt(0)) {
        // The close icon that asked for this may be among them: let it finish first.
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    // std::as_const stops the range-for from detaching the implicitly shared `shown_`.
    for (const WfConnection& connection : std::as_const(shown_)) {
        QWidget* line = row(connection);
        rows_->addWidget(line);
        line->show();
    }
}

QWidget* WfNodeConnections::row(const WfConnection& connection)
{
    auto* line = new QWidget(this);
    line->setObjectName(QStringLiteral("wfConnectionRow"));
    const bool outgoing = connection.from == uid_;
    const auto other = graph_.node(outgoing ? connection.to : connection.from);
    // With no node at the other end the row stays an empty widget with no layout and no close
    // icon.
    if (!other)
        return line;
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(10, 4, 4, 4);
    layout->setSpacing(8);
    line->setAttribute(Qt::WA_StyledBackground);
    line->setStyleSheet(QStringLiteral("#wfConnectionRow { background:#F7F5F1; border:1px solid #E8E4DD; "
                                       "border-radius:8px; }"));
    layout->addWidget(
        WfPanelParts::icon(outgoing ? QStringLiteral("arrow_forward") : QStringLiteral("arrow_back"),
                           other->blueprint.color, 14, line));
    auto* name = new QLabel(other->blueprint.name, line);
    name->setObjectName(QStringLiteral("wfConnectionName"));
    TextStyles::apply(name, 12, QFont::Medium, QColor::fromRgba(AppTheme::kText));
    layout->addWidget(name, 1);
    QAbstractButton* remove =
        WfPanelParts::iconButton(QStringLiteral("close"), QColor::fromRgba(WfPanelParts::kRed), 14, line);
    remove->setObjectName(QStringLiteral("wfConnectionRemove"));
    layout->addWidget(remove);
    // `connection` is captured by value, so the click removes the wire this row was built for even
    // after `shown_` has been replaced.
    connect(remove, &QAbstractButton::clicked, this, [this, connection] {
        // A true result means the edit was refused, so nothing is removed.
        if (!gate_.refuseAttempt())
            graph_.removeConnection(connection);
    });
    return line;
}

} // namespace velantis
