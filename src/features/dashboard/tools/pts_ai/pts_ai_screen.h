#pragma once

#include <QWidget>

#include "features/dashboard/tools/one_click_services.h"

namespace velantis {

class PtsAiScreenState;

// The dashboard's photo-tool tab, made anew on every entry: the catalogue, or in its place the
// workspace of the chosen tool. Everything it shows and does is its state's, which goes with it.
class PtsAiScreen final : public QWidget {
    Q_OBJECT
public:
    explicit PtsAiScreen(OneClickServices services, QWidget* parent = nullptr);

    PtsAiScreenState* state() const { return state_; }

private:
    PtsAiScreenState* state_;
};

} // namespace velantis
