/*
 * Turns a failed account operation's stored exception into an AccountFailure. Authentication
 * errors keep their code and printed form, application errors keep their printed form, and any
 * other error gets a printed form built from its message.
 */
#include "features/auth/account_failure.h"

#include "platform/app_exception.h"
#include "platform/auth_exception.h"

namespace velantis {

const QString AccountFailure::kLockedMessage =
    QStringLiteral("🔒 Tài khoản của bạn đã bị khóa bởi quản trị viên. Vui lòng liên hệ hỗ trợ.");
const QString AccountFailure::kGenericMessage = QStringLiteral("Đã xảy ra lỗi. Vui lòng thử lại.");

AccountFailure AccountFailure::from(std::exception_ptr error)
{
    AccountFailure failure;
    try {
        // Rethrowing lets the catch clauses sort the error by its type.
        std::rethrow_exception(error);
    } catch (const AuthException& authError) {
        failure.code = authError.code();
        failure.printed = authError.printed();
    } catch (const AppException& appError) {
        failure.printed = appError.printed();
    } catch (const std::exception& other) {
        failure.printed = QStringLiteral("Exception: ") + QString::fromUtf8(other.what());
    } catch (...) {
        // An error that is no std::exception carries no message, so fixed text is used instead.
        failure.printed = QStringLiteral("Exception: unknown error");
    }
    return failure;
}

bool AccountFailure::isAccountLocked() const
{
    // A locked account is recognised only by this text in the printed form, whatever the code
    // holds.
    return printed.contains(QLatin1String("ACCOUNT_LOCKED"));
}

} // namespace velantis
