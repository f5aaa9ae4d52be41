#pragma once

#include <QWidget>

#include <memory>

class QScrollArea;
class QVBoxLayout;

namespace velantis {

class WfNode;
class WfNodeConfigView;
class WfNodeConnections;
class WfNodePreview;
class WorkflowBuilderScreenState;

// The workflow screen's property panel, 248 wide beside the canvas: for the selected node a header
// (the type's icon, name and description, and a close icon that ends the selection) over a scrolling
// body with the node's configuration section, "XEM TRƯỚC" and "KẾT NỐI". It shows the first node of
// the graph under the screen's selected uid, and nothing while none matches.
//
// The controls are made when the selection turns to another node (another uid, or another node under
// the same uid after the graph was replaced) and only synced afterwards, so editing survives every
// change of the graph and every step of a run. While an open loads, no control changes the graph: the
// screen refuses and says "Đang tải workflow...". UI thread only.
class WfPropertyPanel final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 248;

    WfPropertyPanel(WorkflowBuilderScreenState& state, QWidget* parent = nullptr);
    ~WfPropertyPanel() override;

    void sync();

    // The node shown; nullptr while nothing is.
    const std::shared_ptr<WfNode>& node() const { return node_; }
    WfNodeConfigView* configView() const { return config_; }
    WfNodePreview* preview() const { return preview_; }
    WfNodeConnections* connections() const { return connections_; }
    QScrollArea* body() const { return body_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuild(std::shared_ptr<WfNode> node);
    QWidget* header();

    WorkflowBuilderScreenState& state_;
    QVBoxLayout* layout_;
    std::shared_ptr<WfNode> node_;
    QWidget* content_ = nullptr;
    QScrollArea* body_ = nullptr;
    WfNodeConfigView* config_ = nullptr;
    WfNodePreview* preview_ = nullptr;
    WfNodeConnections* connections_ = nullptr;
    bool syncing_ = false;
};

} // namespace velantis
