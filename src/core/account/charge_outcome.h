#pragma once

#include <QString>

namespace velantis {

// How a deduction ended, for the tool that asked for it.
enum class ChargeOutcome {
    Paid,    // charged, with its history entry in the same commit (or free, for a workflow node)
    Refused, // nothing written: locked, a short balance, or the account could not be read or written
    // The back end could not be reached to learn whether the charge was written. Balance and
    // history entry are one commit, so the record is whole either way; the next balance read
    // publishes what it finds. The tool keeps its result and tells the user notConfirmedText().
    NotConfirmed,
};

// What the user is told about a balance change whose outcome could not be learnt.
inline QString notConfirmedText()
{
    return QStringLiteral("Chưa xác nhận được giao dịch do mất kết nối. Số dư sẽ được cập nhật khi có mạng.");
}

} // namespace velantis
