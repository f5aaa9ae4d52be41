#pragma once

#include <QString>

class QLabel;
class QWidget;

namespace velantis {

class AppButton;

// Pieces the sign-in and registration forms share, built alike on both.
class AccountFormParts final {
public:
    AccountFormParts() = delete;

    static QLabel* title(const QString& text, QWidget* parent);
    static QLabel* subtitle(const QString& text, QWidget* parent);
    // The full-width outlined "Tiếp tục với Google" button with the Google logo (20 x 20).
    static AppButton* googleButton(QWidget* parent);
    // A full-width gold primary button.
    static AppButton* primaryButton(const QString& text, QWidget* parent);
    // A thin line with `text` in its middle.
    static QWidget* divider(const QString& text, QWidget* parent);
    // A centred line: `prefix` followed by the gold tappable `linkText`; *link receives the button.
    static QWidget* linkLine(const QString& prefix, const QString& linkText, AppButton** link,
                             QWidget* parent);
};

} // namespace velantis
