/*
 * Implements what the sign-in and registration states share: the page frame, a Google button that
 * cancels while busy, the error box, the password eye and validation. buildPage() must run before
 * fadeAnim() or slideAnim(), and makeGoogleButton() and makeErrorBox() before sync(), because
 * those calls set the pointers these read. sync() shows the error text every time, but changes the
 * Google button only when its busy flag and its spinner disagree.
 */
#include "features/auth/account_form_state.h"

#include <QAction>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "core/theme/app_theme.h"
#include "features/auth/account_form_parts.h"
#include "features/auth/account_page.h"
#include "features/auth/error_box.h"
#include "ui/app_button.h"
#include "ui/busy_spinner.h"
#include "ui/glyphs.h"
#include "ui/icon_font.h"
#include "ui/labeled_text_field.h"

namespace velantis {

AccountFormState::AccountFormState(QWidget* screen, AccountActions actions)
    : ScreenState(screen), screen_(screen), actions_(std::move(actions))
{
}

qreal AccountFormState::fadeAnim() const
{
    return page_->fade();
}

QPointF AccountFormState::slideAnim() const
{
    return {0, page_->slide()};
}

void AccountFormState::buildPage(QWidget* brandPane, QWidget* form)
{
    page_ = new AccountPage(brandPane, form, screen_);
    auto* layout = new QVBoxLayout(screen_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page_);
    animController = page_->entryAnimation();
}

AppButton* AccountFormState::makeGoogleButton(QWidget* form)
{
    googleButton_ = AccountFormParts::googleButton(form);
    googleTurn_ = BusySpinner::makeTurn(this);
    connect(googleTurn_, &QVariantAnimation::valueChanged, googleButton_,
            [this] { googleButton_->update(); });
    connect(googleButton_, &AppButton::clicked, this, [this] {
        if (isGoogleLoading)
            cancelGoogleSignIn();
        else
            startGoogleSignIn();
    });
    return googleButton_;
}

void AccountFormState::cancelGoogleSignIn()
{
    // Cancelling twice, or with nothing running, does nothing. The flag lets runGoogleSignIn()
    // drop the message that the cancelled sign-in's failure would show.
    if (!isGoogleLoading || googleCancelled_)
        return;
    googleCancelled_ = true;
    if (actions_.cancelGoogleSignIn)
        actions_.cancelGoogleSignIn();
}

ErrorBox* AccountFormState::makeErrorBox(QWidget* form)
{
    errorBox_ = new ErrorBox(form);
    return errorBox_;
}

void AccountFormState::addPasswordEye(LabeledTextField* field, bool& obscure)
{
    // The lambda holds `obscure` by reference, so it must be a field of this state or otherwise
    // outlive it; the flip runs inside setState().
    connect(field->setTrailingAction(Glyph::kVisibilityOff, QString()), &QAction::triggered, this,
            [this, &obscure] { setState([&obscure] { obscure = !obscure; }); });
}

void AccountFormState::showObscured(LabeledTextField* field, bool obscure)
{
    field->setObscured(obscure);
    field->setTrailingAction(obscure ? Glyph::kVisibilityOff : Glyph::kVisibility, QString());
}

bool AccountFormState::validateAll(std::initializer_list<LabeledTextField*> fields)
{
    bool valid = true;
    // The validator is called before the && so that fields after an invalid one are still
    // validated. For example, if the first field fails, the second still shows its message.
    for (LabeledTextField* field : fields)
        valid = field->validate() && valid;
    return valid;
}

void AccountFormState::sync()
{
    errorBox_->setMessage(errorMessage);
    // A running spinner means the busy look is already shown; while that matches isGoogleLoading,
    // the button is left as it is.
    if (isGoogleLoading == (googleTurn_->state() == QAbstractAnimation::Running))
        return;
    if (isGoogleLoading) {
        googleButton_->setText(QStringLiteral("Hủy"));
        googleButton_->setIconPainter(
            [turn = googleTurn_](QPainter& painter, const QRectF& area) {
                BusySpinner::paint(painter, area, QColor::fromRgba(AppTheme::kPrimary),
                                   turn->currentValue().toReal());
            },
            20);
        googleTurn_->start();
    } else {
        googleTurn_->stop();
        AccountFormParts::showGoogleLabel(googleButton_);
    }
}

} // namespace velantis
