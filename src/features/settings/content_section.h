#pragma once

#include <QString>

namespace velantis {

// One titled section of an information dialog; the body keeps its line breaks.
struct ContentSection {
    QString title;
    QString body;

    bool operator==(const ContentSection&) const = default;
};

} // namespace velantis
