#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <ostream>
#include <vector>

#include "core/account/credit_service.h"
#include "support/debug_console.h"
#include "support/sandbox_fixture.h"
#include "support/virtual_clock.h"
#include "tools/sandbox/fault.h"

namespace velantis {

inline void PrintTo(ChargeOutcome outcome, std::ostream* out)
{
    *out << (outcome == ChargeOutcome::Paid      ? "Paid"
             : outcome == ChargeOutcome::Refused ? "Refused"
                                                 : "NotConfirmed");
}

} // namespace velantis

namespace velantis::test {

// CreditService against the sandbox with one signed-in user, on a virtual clock. Records every
// balance published and every configuration event, and resets the shared service around each test.
class CreditServiceTest : public SandboxFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    static CreditService& service() { return CreditService::instance(); }

    // Runs what the event loop has queued: the deliveries of creditsStream and configChanges.
    static void flush();
    // Writes the user document as the operator would (typed fields as JSON text).
    void putUser(const QString& typedFields);
    void putCredits(qint64 credits);
    // The stored balance; none when the document or its credits field is missing.
    std::optional<qint64> storedCredits() const;
    QVariantMap userFields() const;
    // The user's history entries, in id order (random ids: compare as a set).
    QList<QVariantMap> history() const;
    void clearHistory();
    // Answers the next request for the document (or anything below it) with `status`.
    void failNext(const QString& documentPath, int status = 500, int count = 1);
    // Refuses the next transaction commit (403), so that the transaction fails and nothing is written.
    void refuseNextCommit();
    // Holds the next commit back for a while, so that another writer can act before it lands.
    void delayNextCommit(int milliseconds);
    // Lets the next request for the document through unchanged; faults given later hit the ones after.
    void passNext(const QString& documentPath);
    // An operator's write of a whole document; gives its fields as the clients decode them.
    QVariantMap put(const QString& documentPath, const QString& typedFields);
    // Waits until the listener of `documentPath` has handled a snapshot holding exactly `fields`
    // (decoded), then runs what it queued.
    void awaitSnapshot(const QString& documentPath, const QVariantMap& fields);
    // Moves the clock one poll interval on, so that every listener reads its document again.
    void nextPoll();
    // From the first settling wait on (half a second of the clock), every document request meets
    // `fault`, until the faults are cleared. Nothing happens once the handle is gone.
    std::unique_ptr<ClockTimer> faultEveryRequestFromTheFirstWait(sandbox::Fault fault);

    VirtualClock clock;
    ScopedClock scopedClock{clock};
    DebugConsole console;
    QString uid;
    std::vector<int> published;
    int configEvents = 0;

private:
    std::unique_ptr<QObject> listener_;
};

} // namespace velantis::test
