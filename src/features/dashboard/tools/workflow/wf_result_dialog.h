#pragma once

#include <memory>

#include "ui/modal_dialog.h"

class QLabel;

namespace velantis {

class WfNode;

// What a node produced: its picture scaled to fit, or for a video node its size in MB, or "Không có
// dữ liệu kết quả"; "Đã tự động lưu vào thư viện" only for the types whose execution stores the result.
// The bytes are read when it opens.
class WfResultDialog final : public ModalDialog {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 800;
    static constexpr int kMaxHeight = 750;

    WfResultDialog(QWidget* parent, std::shared_ptr<WfNode> node);

    // "3.0 MB" for 3 × 1024 × 1024 bytes.
    static QString sizeText(qsizetype bytes);
};

} // namespace velantis
