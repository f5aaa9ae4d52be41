#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <exception>

#include "features/auth/account_actions.h"
#include "ui/async_result.h"

namespace velantis::test {

// Account operations whose calls are recorded and whose outcomes the test decides, one by one and
// in any order: succeed(i) or fail(i, error). Outcomes still pending when it goes succeed, so that
// no screen's operation is left waiting forever; keep it alive longer than the screens.
class FakeAccount {
public:
    struct Call {
        // "signInWithEmail", "registerWithEmail", "signInWithGoogle", "cancelGoogleSignIn", "resetPassword"
        QString operation;
        QStringList arguments;
        AsyncResult<std::exception_ptr> outcome;
    };

    FakeAccount() = default;
    ~FakeAccount();
    FakeAccount(const FakeAccount&) = delete;
    FakeAccount& operator=(const FakeAccount&) = delete;

    AccountActions actions();

    const QList<Call>& calls() const { return calls_; }
    // Operations of calls so far, in order.
    QStringList operations() const;
    void succeed(int index);
    template <class E> void fail(int index, E error)
    {
        calls_[index].outcome.resolve(std::make_exception_ptr(error));
    }

private:
    AsyncResult<std::exception_ptr> record(const QString& operation, QStringList arguments);

    QList<Call> calls_;
};

} // namespace velantis::test
