/*
 * Builds the outlined Google sign-in button, and puts back its label and logo after the busy look
 * has replaced them.
 */
#include "features/auth/account_form_parts.h"

#include <QPainter>

#include "features/auth/google_logo_painter.h"
#include "ui/app_button.h"

namespace velantis {

AppButton* AccountFormParts::googleButton(QWidget* parent)
{
    auto* button = new AppButton(QString(), AppButton::Style::Outlined, parent);
    button->setObjectName(QStringLiteral("googleButton"));
    showGoogleLabel(button);
    return button;
}

void AccountFormParts::showGoogleLabel(AppButton* button)
{
    button->setText(QStringLiteral("Tiếp tục với Google"));
    button->setIconPainter(
        [](QPainter& painter, const QRectF& area) {
            // The logo painter draws from the origin, so the painter is first moved to the corner
            // of the icon area; 20 is the icon's size.
            painter.translate(area.topLeft());
            GoogleLogoPainter::paint(painter, area.size());
        },
        20);
}

} // namespace velantis
