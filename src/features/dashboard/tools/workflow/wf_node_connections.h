#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include "core/workflow/wf_connection.h"

class QVBoxLayout;

namespace velantis {

class WfEditGate;
class WfState;

// "KẾT NỐI" of the property panel: one row per wire of the graph that starts or ends at the node, in
// the graph's order: an arrow to the right for a wire out and to the left for a wire in, the type name
// of the node at the other end and a red close icon that removes that wire. A wire whose other node is
// gone gets an empty row. Hidden while the node has no wire. The rows are made again only when the
// wires they show change. While `gate` refuses edits, a close icon removes nothing and the gate says
// why. UI thread only.
class WfNodeConnections final : public QWidget {
    Q_OBJECT
public:
    WfNodeConnections(QString uid, WfState& graph, WfEditGate& gate, QWidget* parent = nullptr);

    void sync();
    // The wires shown, in row order.
    const QList<WfConnection>& shown() const { return shown_; }

private:
    QWidget* row(const WfConnection& connection);

    QString uid_;
    WfState& graph_;
    WfEditGate& gate_;
    QVBoxLayout* rows_;
    QList<WfConnection> shown_;
    // What each row showed of its other end, so that a node going away redraws its row.
    QStringList shownNames_;
};

} // namespace velantis
