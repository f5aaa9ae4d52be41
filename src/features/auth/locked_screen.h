#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

namespace velantis {

// The page AuthGate shows while the signed-in account is locked. It shows nothing of the user: the
// lock notice, the support contacts (a QR code of the support chat link, the phone number and the
// e-mail address, as plain text) and one action, signing out through the authentication client
// (not awaited; a failure leaves the page as it is).
class LockedScreen final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 480;
    static constexpr QRgb kZaloBlue = 0xFF0068FF;
    static constexpr QRgb kEmailRed = 0xFFEA4335;

    explicit LockedScreen(QWidget* parent = nullptr);

    // One contact line: the icon in a small square tinted with `color`, then `label` (small, grey)
    // above `value`.
    static QWidget* contactRow(char16_t icon, const QColor& color, const QString& label,
                               const QString& value);

private:
    QWidget* buildCard();
};

} // namespace velantis
