#pragma once

#include <QComboBox>

#include <memory>

#include "core/workflow/wf_node_config.h"

namespace velantis {

class WfEditGate;
class WfNode;
class WfState;

// A list of the property panel bound to one choice setting of a node (WfNodeConfig): made for that node
// and key (object name uid + "_" + key), it offers the choice's labels and stores the chosen entry's
// value, then tells the graph. sync() shows the stored entry, or the first for an absent or unknown
// value; an absent key receives the first value there (the caller tells the graph once its sync is
// over), an unknown one is kept as stored. The wheel is left to the panel, so scrolling over a list
// never changes it. While `gate` refuses edits, a pick writes nothing, the list goes back to the stored
// entry and the gate says why. UI thread only.
class WfBoundDropdown final : public QComboBox {
    Q_OBJECT
public:
    WfBoundDropdown(std::shared_ptr<WfNode> node, const WfNodeConfig::Choice& choice, WfState& graph,
                    WfEditGate& gate, QWidget* parent = nullptr);

    const WfNodeConfig::Choice& choice() const { return choice_; }
    // True when it wrote the first value for an absent key.
    bool sync();
    // What a user's pick of entry `index` does.
    void choose(int index);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    std::shared_ptr<WfNode> node_;
    WfNodeConfig::Choice choice_;
    WfState& graph_;
    WfEditGate& gate_;
};

} // namespace velantis
