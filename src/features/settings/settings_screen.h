#pragma once

#include <QWidget>

#include "features/settings/settings_services.h"

namespace velantis {

class SettingsScreenState;

// The dashboard's settings tab, made anew on every entry. Creating it starts its state's loads;
// everything it shows and does is its state's (SettingsScreenState), which goes with it.
class SettingsScreen final : public QWidget {
    Q_OBJECT
public:
    explicit SettingsScreen(SettingsServices services = SettingsServices::product(),
                            QWidget* parent = nullptr);

    SettingsScreenState* state() const { return state_; }

private:
    SettingsScreenState* state_;
};

} // namespace velantis
