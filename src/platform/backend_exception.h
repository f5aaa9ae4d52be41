#pragma once

#include "platform/app_exception.h"

namespace velantis {

// A failure of the cloud back end's set-up, carrying the back end's error code ("duplicate-app").
// The message never holds an option value.
class BackendException final : public AppException {
public:
    BackendException(QString code, QString message) : AppException(std::move(message)), code_(std::move(code))
    {
    }

    const QString& code() const { return code_; }

private:
    QString code_;
};

} // namespace velantis
