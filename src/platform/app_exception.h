#pragma once

#include <QString>

#include <exception>
#include <string>

namespace velantis {

// The failure of a generation or account operation: a message for the user. Screens show the
// printed form, "Exception: " + message, as the rest of the program expects.
class AppException : public std::exception {
public:
    explicit AppException(QString message) : message_(std::move(message)), utf8_(message_.toStdString()) {}

    const QString& message() const { return message_; }
    QString printed() const { return QStringLiteral("Exception: ") + message_; }
    const char* what() const noexcept override { return utf8_.c_str(); }

private:
    QString message_;
    std::string utf8_;
};

// A failure as the log prints it: the printed form of an AppException, what() of any other exception.
QString describeFailure(const std::exception_ptr& error);

} // namespace velantis
