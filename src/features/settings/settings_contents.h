#pragma once

#include <QList>
#include <QString>

#include "features/settings/content_section.h"

namespace velantis {

// The fixed texts of the four information dialogs of the settings screen, each list made anew on
// every call. The support dialog's version and date are fixed texts, not the installed version.
class SettingsContents final {
public:
    SettingsContents() = delete;

    static QList<ContentSection> help();
    static QList<ContentSection> support();
    static QList<ContentSection> terms();
    static QList<ContentSection> privacy();

    // The support phone number as four, three and three digits separated by blanks.
    static QString groupedPhone();
};

} // namespace velantis
