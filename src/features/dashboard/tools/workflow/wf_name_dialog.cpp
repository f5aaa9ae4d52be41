/*
 * Asks for a workflow name in a modal dialog with one text field and two buttons. The static ask()
 * builds the dialog, queues focus for the field, and awaits ModalDialog::answer(). Cancel calls
 * reject(); the save button and Enter in the field both call finishWith() with the raw, untrimmed
 * text. A null answer becomes std::nullopt and anything else becomes the string.
 */
#include "features/dashboard/tools/workflow/wf_name_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>

#include "core/theme/app_theme.h"
#include "ui/app_button.h"
#include "ui/text_styles.h"

namespace velantis {

WfNameDialog::WfNameDialog(QWidget* parent, const QString& currentName)
    : ModalDialog(parent), field_(new QLineEdit(currentName, body())),
      cancel_(new AppButton(QStringLiteral("Hủy"), AppButton::Style::Text, body())),
      save_(new AppButton(QStringLiteral("Lưu"), AppButton::Style::Primary, body()))
{
    setObjectName(QStringLiteral("wfNameDialog"));
    // The fixed width keeps the dialog from growing with a long name; the line edit scrolls its
    // text instead.
    body()->setFixedWidth(380);
    auto* title = new QLabel(QStringLiteral("Tên workflow"), body());
    title->setObjectName(QStringLiteral("dialogTitle"));
    TextStyles::apply(title, 18, QFont::Bold, QColor::fromRgba(AppTheme::kText));
    field_->setObjectName(QStringLiteral("wfNameInput"));
    field_->setPlaceholderText(QStringLiteral("VD: Pipeline thời trang cơ bản"));
    cancel_->setObjectName(QStringLiteral("cancelButton"));
    cancel_->setCompact(true);
    save_->setObjectName(QStringLiteral("confirmButton"));
    save_->setCompact(true);
    save_->setCornerRadius(10);

    auto* actions = new QHBoxLayout;
    actions->setSpacing(8);
    actions->addStretch(1);
    actions->addWidget(cancel_);
    actions->addWidget(save_);
    auto* layout = new QVBoxLayout(body());
    layout->setContentsMargins(24, 22, 24, 18);
    layout->setSpacing(0);
    layout->addWidget(title);
    layout->addSpacing(16);
    layout->addWidget(field_);
    layout->addSpacing(20);
    layout->addLayout(actions);

    // reject() answers nothing, which ask() turns into std::nullopt.
    connect(cancel_, &QAbstractButton::clicked, this, [this] { reject(); });
    connect(save_, &QAbstractButton::clicked, this, [this] { finishWith(field_->text()); });
    // Enter saves exactly like the save button, with the same untrimmed text.
    connect(field_, &QLineEdit::returnPressed, this, [this] { finishWith(field_->text()); });
}

QCoro::Task<std::optional<QString>> WfNameDialog::ask(QWidget* parent, QString currentName)
{
    // The dialog's lifetime is left to ModalDialog::answer(); ask() keeps only the field pointer
    // for the focus call.
    auto* dialog = new WfNameDialog(parent, currentName);
    QLineEdit* field = dialog->field_;
    // Focused at once, after the dialog took the focus on opening.
    QTimer::singleShot(0, field, [field] { field->setFocus(Qt::OtherFocusReason); });
    const QVariant answer = co_await ModalDialog::answer(dialog);
    // Only a null answer counts as cancelled; any other answer is returned as its string form.
    if (answer.isNull())
        co_return std::nullopt;
    co_return answer.toString();
}

} // namespace velantis
