#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <optional>

#include "platform/document_path.h"
#include "platform/transport_exception.h"

// Small helpers shared by CreditService and its parts: diagnostics, the UI-thread queue, and the
// value kinds of the account document as the document database decodes them.
namespace velantis::credit {

// The id CreditService::uid() gives when nobody is signed in.
inline constexpr QLatin1StringView kAnonymous{"anonymous"};

void printLine(const QString& line);
// Runs the task from the UI thread's event loop, after the current callback has returned.
void onMainThread(QObject* context, std::function<void()> task);

bool signedIn(const QString& uid);
// users/{uid} as one path segment per id.
DocumentPath userDocument(const QString& uid);

bool isInteger(const QVariant& value);
// An integer, or a real number without fraction that a double holds exactly (another writer, such as
// a console, may store 3000 as 3000.0); none for anything else.
std::optional<qint64> wholeNumber(const QVariant& value);
bool isTrue(const QVariant& value);
// Absent, or the database's null.
bool isAbsent(const QVariant& value);
// A balance the published type can hold.
bool fitsBalance(qint64 value);
// A malformed value of the account document: `detail` goes to the diagnostic line, the user reads
// the general failure text.
TransportException malformedAccount(const QString& detail);
// The account document's credits: 0 when absent or null; a whole-number real counts as that
// integer (another writer may store one); throws malformedAccount for anything else or a value
// outside the balance range.
int balanceOf(const QVariantMap& fields);

// Price arithmetic on remote values: the result clamped to the qint64 range, never wrapped.
qint64 saturatedAdd(qint64 a, qint64 b);
qint64 saturatedSub(qint64 a, qint64 b);
qint64 saturatedMul(qint64 a, qint64 b);
// Balance arithmetic: none when the exact result is outside the qint64 range.
std::optional<qint64> checkedAdd(qint64 a, qint64 b);
std::optional<qint64> checkedSub(qint64 a, qint64 b);
std::optional<qint64> checkedMul(qint64 a, qint64 b);

} // namespace velantis::credit
