#pragma once

#include <memory>

#include "ui/modal_dialog.h"

class QLabel;

namespace velantis {

class WfNode;

// What a node produced: its picture scaled to fit, or for a video node its size in MB, or "Không có
// dữ liệu kết quả"; and what became of the library save of the node's result: "Đã tự động lưu vào thư
// viện" only once it is saved, a failure line when it failed, a waiting line while it runs (the line
// follows the node as the save ends). The picture is decoded on a worker at the size shown, with a
// spinner in its place until it comes; its size is read from the bytes' header when it opens.
class WfResultDialog final : public ModalDialog {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 800;
    static constexpr int kMaxHeight = 750;

    WfResultDialog(QWidget* parent, std::shared_ptr<WfNode> node);

    // "3.0 MB" for 3 × 1024 × 1024 bytes.
    static QString sizeText(qsizetype bytes);
    static QString saveFailedText();

private:
    void showLibrarySave();

    std::shared_ptr<WfNode> node_;
    QWidget* saved_ = nullptr;
    QLabel* saving_ = nullptr;
    QLabel* saveFailed_ = nullptr;
};

} // namespace velantis
