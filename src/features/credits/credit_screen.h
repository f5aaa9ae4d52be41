#pragma once

#include <QWidget>

#include "features/credits/credit_store_services.h"

namespace velantis {

class CreditScreenState;

// The credit store: balance and membership, the monthly plans and the credit history. Embedded as
// the dashboard's credit tab it has no back button; pushed as a page (push()) it has one, which pops
// the page without a result. Every build starts afresh from CreditService.
class CreditScreen final : public QWidget {
    Q_OBJECT
public:
    enum class Mode { Embedded, Page };

    explicit CreditScreen(Mode mode = Mode::Embedded,
                          CreditStoreServices services = CreditStoreServices::product(),
                          QWidget* parent = nullptr);

    // Pushes a store page onto the navigator of `context`; its result is not awaited. Null when
    // `context` has no navigator.
    static CreditScreen* push(QWidget* context,
                              CreditStoreServices services = CreditStoreServices::product());

    Mode mode() const { return mode_; }
    CreditScreenState* state() const { return state_; }

private:
    Mode mode_;
    CreditScreenState* state_;
};

} // namespace velantis
