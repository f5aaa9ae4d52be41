/*
 * Builds a fixed-width modal card for account forms. It has a heading row (a hidden icon plus the
 * title), a message, a content column that callers fill with fields or widgets, and a
 * right-aligned row with cancel and confirm. Cancel rejects the dialog. Confirm only emits
 * confirmed, and only while not busy, so the caller runs the action and calls setBusy around it.
 * Enter in any added field clicks confirm and goes through the same busy check.
 */
#include "features/settings/account_form_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "core/theme/app_theme.h"
#include "ui/app_button.h"
#include "ui/glyph_badge.h"
#include "ui/labeled_text_field.h"
#include "ui/text_styles.h"

namespace velantis {
namespace {

constexpr int kWidth = 420;

} // namespace

AccountFormDialog::AccountFormDialog(QWidget* parent, const Texts& texts)
    : ModalDialog(parent), titleIcon_(new GlyphBadge(0, Qt::transparent, Qt::transparent, 26, 26, 0, body())),
      title_(new QLabel(texts.title, body())), message_(new QLabel(texts.message, body())),
      content_(new QVBoxLayout), cancel_(new AppButton(texts.cancelLabel, AppButton::Style::Text, body())),
      confirm_(new AppButton(texts.confirmLabel, AppButton::Style::Primary, body()))
{
    body()->setFixedWidth(kWidth);
    titleIcon_->hide();
    title_->setObjectName(QStringLiteral("dialogTitle"));
    title_->setWordWrap(true);
    TextStyles::apply(title_, 20, QFont::Bold, QColor::fromRgba(AppTheme::kText));
    message_->setObjectName(QStringLiteral("dialogMessage"));
    message_->setWordWrap(true);
    TextStyles::apply(message_, 14, QFont::Normal, TextStyles::kGrey);
    cancel_->setObjectName(QStringLiteral("cancelButton"));
    cancel_->setCompact(true);
    cancel_->setLabelColor(QColor::fromRgba(TextStyles::kGrey));
    confirm_->setObjectName(QStringLiteral("confirmButton"));
    confirm_->setCompact(true);
    confirm_->setCornerRadius(10);
    confirm_->setLabelWeight(QFont::Bold);
    confirm_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    auto* heading = new QHBoxLayout;
    heading->setSpacing(10);
    heading->addWidget(titleIcon_);
    heading->addWidget(title_, 1);

    // content_ has no parent yet; the addLayout call below makes it part of the body's layout.
    content_->setSpacing(12);

    auto* actions = new QHBoxLayout;
    actions->setSpacing(8);
    actions->addStretch(1);
    actions->addWidget(cancel_);
    actions->addWidget(confirm_);

    auto* layout = new QVBoxLayout(body());
    layout->setContentsMargins(24, 24, 24, 20);
    layout->setSpacing(0);
    layout->addLayout(heading);
    layout->addSpacing(10);
    layout->addWidget(message_);
    layout->addSpacing(16);
    layout->addLayout(content_);
    layout->addSpacing(22);
    layout->addLayout(actions);

    connect(cancel_, &AppButton::clicked, this, &AccountFormDialog::reject);
    // Clicks made while the spinner shows are dropped, so a second confirm cannot start a second
    // request.
    connect(confirm_, &AppButton::clicked, this, [this] {
        if (!confirm_->isBusy())
            emit confirmed();
    });
}

void AccountFormDialog::setTitleLook(char16_t icon, const QColor& color)
{
    titleIcon_->setGlyph(icon);
    titleIcon_->setColors(color, Qt::transparent);
    // A zero glyph hides the icon again, and the title takes the same colour either way.
    titleIcon_->setVisible(icon != 0);
    TextStyles::apply(title_, 20, QFont::Bold, color);
}

void AccountFormDialog::setConfirmColor(const QColor& color)
{
    confirm_->setFillColor(color);
}

LabeledTextField* AccountFormDialog::addField(const QString& name, const QString& hint, char16_t icon,
                                              bool obscured)
{
    auto* field = new LabeledTextField(name, QString(), hint, icon, {}, body());
    // The hint says what goes in; a label above would only repeat it.
    if (auto* label = field->findChild<QLabel*>(name + QStringLiteral("Label")))
        label->hide();
    field->setObscured(obscured);
    content_->addWidget(field);
    // Enter goes through the confirm button, so it obeys the busy check just like a click.
    connect(field->lineEdit(), &QLineEdit::returnPressed, confirm_, &AppButton::click);
    return field;
}

void AccountFormDialog::addContent(QWidget* widget)
{
    // Reparenting to the body keeps the widget inside the card and makes the card its owner.
    widget->setParent(body());
    content_->addWidget(widget);
}

void AccountFormDialog::setBusy(bool busy)
{
    // Busy state lives only on the confirm button, so isBusy and the click guard read the same
    // flag.
    confirm_->setBusy(busy);
}

bool AccountFormDialog::isBusy() const
{
    return confirm_->isBusy();
}

} // namespace velantis
