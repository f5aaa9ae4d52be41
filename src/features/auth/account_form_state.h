#pragma once

#include <QPointF>
#include <QPointer>
#include <QString>

#include <initializer_list>
#include <optional>

#include "features/auth/account_actions.h"
#include "ui/screen_state.h"

class QVariantAnimation;

namespace velantis {

class AccountPage;
class AppButton;
class ErrorBox;
class LabeledTextField;

// What the sign-in and registration states share: the page frame with its entry animation, the
// Google button and the error box, the busy flags of the two sign-ins, the password eye, and the
// validation on submit. A subclass builds its brand pane and form, hands them to buildPage(), and
// shows its own fields in sync() after calling this one's.
//
// While a Google sign-in waits (for the browser, for the user there), the Google button shows a
// progress circle and "Hủy"; pressing it then cancels the sign-in, which ends without a message.
class AccountFormState : public ScreenState {
    Q_OBJECT
public:
    bool isLoading = false;
    bool isGoogleLoading = false;
    bool obscurePassword = true;
    std::optional<QString> errorMessage;
    QVariantAnimation* animController = nullptr;

    // The entry animation's opacity (0 to 1) and slide offset, from (0, 0.15) to (0, 0).
    qreal fadeAnim() const;
    QPointF slideAnim() const;

    AccountPage* page() const { return page_; }
    AppButton* googleButton() const { return googleButton_; }
    ErrorBox* errorBox() const { return errorBox_; }

protected:
    AccountFormState(QWidget* screen, AccountActions actions);

    // Lays the page frame around the two panes into the screen; the entry animation starts.
    void buildPage(QWidget* brandPane, QWidget* form);
    // The Google button and the error box of `form`, made once. The button starts startGoogleSignIn(),
    // or cancels the running Google sign-in.
    AppButton* makeGoogleButton(QWidget* form);
    virtual void startGoogleSignIn() = 0;
    void cancelGoogleSignIn();
    // runAction() for the Google sign-in: a failure that follows a cancel shows no message.
    template <class Call> QCoro::Task<bool> runGoogleSignIn(Call&& call, FailureText describe)
    {
        if (isGoogleLoading)
            co_return false;
        googleCancelled_ = false;
        const QPointer<AccountFormState> self(this);
        const bool succeeded = co_await runAction(isGoogleLoading, errorMessage, call, describe);
        if (self && !succeeded && googleCancelled_)
            setState([this] { errorMessage.reset(); });
        co_return succeeded;
    }
    ErrorBox* makeErrorBox(QWidget* form);
    // Gives `field` an eye that flips `obscure` (a field of this state).
    void addPasswordEye(LabeledTextField* field, bool& obscure);
    // Hides or shows the field's text and shows the matching eye: struck out while hidden.
    static void showObscured(LabeledTextField* field, bool obscure);
    // Runs every validator (so that every message shows) and tells whether all passed.
    static bool validateAll(std::initializer_list<LabeledTextField*> fields);

    void sync() override;

    QWidget* screen_;
    AccountActions actions_;

private:
    AccountPage* page_ = nullptr;
    AppButton* googleButton_ = nullptr;
    QVariantAnimation* googleTurn_ = nullptr;
    bool googleCancelled_ = false;
    ErrorBox* errorBox_ = nullptr;
};

} // namespace velantis
