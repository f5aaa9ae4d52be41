/*
 * Builds the two-button question dialog on ModalDialog's body and turns its answer into a
 * coroutine result. The constructor lays out the title, the message and a right-aligned action
 * row, and each button's click calls finishWith with false or true. ask() awaits
 * ModalDialog::answer and maps anything other than a bool true to false.
 */
#include "ui/confirm_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "core/theme/app_theme.h"
#include "ui/app_button.h"
#include "ui/text_styles.h"

namespace velantis {
namespace {

constexpr int kWidth = 400;
constexpr int kConfirmRadius = 10;

} // namespace

ConfirmDialog::ConfirmDialog(QWidget* parent, const Texts& texts)
    : ModalDialog(parent), title_(new QLabel(texts.title, body())),
      message_(new QLabel(texts.message, body())),
      cancel_(new AppButton(texts.cancelLabel, AppButton::Style::Text, body())),
      confirm_(new AppButton(texts.confirmLabel, AppButton::Style::Primary, body()))
{
    // The fixed width makes the word-wrapped title and message wrap at 400 pixels, so the dialog's
    // height follows from their text.
    body()->setFixedWidth(kWidth);
    title_->setObjectName(QStringLiteral("dialogTitle"));
    TextStyles::apply(title_, 20, QFont::Bold, QColor::fromRgba(AppTheme::kText));
    title_->setWordWrap(true);
    message_->setObjectName(QStringLiteral("dialogMessage"));
    TextStyles::apply(message_, 14, QFont::Normal, TextStyles::kGrey);
    message_->setWordWrap(true);
    cancel_->setObjectName(QStringLiteral("cancelButton"));
    confirm_->setObjectName(QStringLiteral("confirmButton"));
    confirm_->setCornerRadius(kConfirmRadius);
    confirm_->setLabelWeight(QFont::Bold);
    confirm_->setCompact(true);
    cancel_->setCompact(true);

    auto* actions = new QHBoxLayout;
    actions->setSpacing(8);
    // The stretch before the buttons pushes both to the right edge, with cancel before confirm.
    actions->addStretch(1);
    actions->addWidget(cancel_);
    actions->addWidget(confirm_);

    auto* layout = new QVBoxLayout(body());
    layout->setContentsMargins(24, 24, 24, 20);
    layout->setSpacing(0);
    layout->addWidget(title_);
    layout->addSpacing(12);
    layout->addWidget(message_);
    layout->addSpacing(24);
    layout->addLayout(actions);

    connect(cancel_, &AppButton::clicked, this, [this] { finishWith(false); });
    connect(confirm_, &AppButton::clicked, this, [this] { finishWith(true); });
}

QCoro::Task<bool> ConfirmDialog::ask(QWidget* parent, Texts texts, QString objectName)
{
    auto* dialog = new ConfirmDialog(parent, texts);
    if (!objectName.isEmpty())
        dialog->setObjectName(objectName);
    const QVariant answer = co_await ModalDialog::answer(dialog);
    // An empty or non-bool answer completes with false, as does a bool false.
    co_return answer.typeId() == QMetaType::Bool&& answer.toBool();
}

} // namespace velantis
