#pragma once

#include <QTemporaryDir>

#include "platform/paths.h"

namespace velantis::test {

// Redirects every folder of Paths into a fresh temporary directory for the life of the object.
class TempRoot {
public:
    TempRoot() { Paths::setRoot(dir_.path()); }
    ~TempRoot() { Paths::reset(); }
    QString path() const { return dir_.path(); }

private:
    QTemporaryDir dir_;
};

} // namespace velantis::test
