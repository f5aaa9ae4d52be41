#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>

#include "ui/modal_dialog.h"

class QLineEdit;

namespace velantis {

class AppButton;

// "Tên workflow": one field starting with the current name, focused at once, and "Hủy" / "Lưu".
// "Lưu" answers the field's text as typed (the save trims it and keeps the name when blank); "Hủy",
// Escape or a tap outside answer nothing.
class WfNameDialog final : public ModalDialog {
    Q_OBJECT
public:
    WfNameDialog(QWidget* parent, const QString& currentName);

    static QCoro::Task<std::optional<QString>> ask(QWidget* parent, QString currentName);

    QLineEdit* field() const { return field_; }
    AppButton* saveButton() const { return save_; }
    AppButton* cancelButton() const { return cancel_; }

private:
    QLineEdit* field_;
    AppButton* cancel_;
    AppButton* save_;
};

} // namespace velantis
