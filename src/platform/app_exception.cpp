/*
 * Turns a stored exception into log text: the printed form of an AppException, what() of a
 * standard exception, a fixed phrase otherwise.
 */
#include "platform/app_exception.h"

namespace velantis {

QString describeFailure(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const AppException& exception) {
        return exception.printed();
    } catch (const std::exception& exception) {
        return QString::fromUtf8(exception.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

} // namespace velantis
