#pragma once

#include <QList>
#include <QPair>
#include <QString>

#include "ui/modal_dialog.h"

class QLabel;

namespace velantis {

class AppButton;

// Picks one of a list of options (id, name): one full-width entry per option, in order, the current
// one highlighted. A tap on an entry answers its id; "Huỷ", Escape and a tap outside answer nothing.
// Entries are named "pickerEntry_" + id.
class OptionPickerDialog final : public ModalDialog {
    Q_OBJECT
public:
    using Option = QPair<QString, QString>;

    OptionPickerDialog(QWidget* parent, const QString& title, const QList<Option>& options,
                       const QString& currentId);

    QLabel* titleLabel() const { return title_; }
    AppButton* cancelButton() const { return cancel_; }

private:
    QLabel* title_;
    AppButton* cancel_;
};

} // namespace velantis
