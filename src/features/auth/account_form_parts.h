#pragma once

class QWidget;

namespace velantis {

class AppButton;

// Pieces of the account forms that only they have; the generic ones are FormParts.
class AccountFormParts final {
public:
    AccountFormParts() = delete;

    // The full-width outlined "Tiếp tục với Google" button with the Google logo (20 x 20).
    static AppButton* googleButton(QWidget* parent);
    // Puts that button's label and logo back.
    static void showGoogleLabel(AppButton* button);
};

} // namespace velantis
