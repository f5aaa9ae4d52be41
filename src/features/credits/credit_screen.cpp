/*
 * Creates the store widget, whose state object builds and runs all of its content, and opens the
 * store as a page with a back button on the navigator found from a context widget.
 */
#include "features/credits/credit_screen.h"

#include "features/credits/credit_screen_state.h"
#include "ui/navigator.h"

namespace velantis {

CreditScreen::CreditScreen(Mode mode, CreditStoreServices services, QWidget* parent)
    : QWidget(parent), mode_(mode), state_(new CreditScreenState(this, std::move(services)))
{
    setObjectName(QStringLiteral("creditScreen"));
}

CreditScreen* CreditScreen::push(QWidget* context, CreditStoreServices services)
{
    Navigator* navigator = Navigator::of(context);
    if (!navigator) {
        qWarning("CreditScreen: no navigator to open the store in");
        return nullptr;
    }
    // Built in Page mode so that its top bar gets a back button.
    auto* page = new CreditScreen(Mode::Page, std::move(services));
    navigator->push(page);
    return page;
}

} // namespace velantis
