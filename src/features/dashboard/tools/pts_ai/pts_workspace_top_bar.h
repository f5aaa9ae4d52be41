#pragma once

#include <QFrame>

namespace velantis {

class PtsAiWorkspaceState;
class PtsBarButton;

// The workspace's top bar: back, the tool's tile and name, then "So sánh" and "Làm lại" and
// "Tải xuống" while there is a result and "Tải ảnh" for a tool that takes a photo (inert during a
// run). Shows its state's fields in sync().
class PtsWorkspaceTopBar final : public QFrame {
    Q_OBJECT
public:
    PtsWorkspaceTopBar(PtsAiWorkspaceState& state, QWidget* parent);

    void sync();

    PtsBarButton* back() const { return back_; }
    PtsBarButton* compare() const { return compare_; }
    PtsBarButton* upload() const { return upload_; }
    PtsBarButton* redo() const { return redo_; }
    PtsBarButton* download() const { return download_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    PtsAiWorkspaceState& state_;
    PtsBarButton* back_;
    PtsBarButton* compare_;
    PtsBarButton* upload_;
    PtsBarButton* redo_;
    PtsBarButton* download_;
};

} // namespace velantis
