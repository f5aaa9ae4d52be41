/*
 * Keeps a count of running operations and derives a busy text from it, signalling only when that
 * text changes.
 */
#include "core/pending_status.h"

namespace velantis {

PendingStatus::PendingStatus(QString busyText, QObject* parent)
    : QObject(parent), busyText_(std::move(busyText))
{
}

void PendingStatus::begin()
{
    setPending(pending_ + 1);
}

void PendingStatus::end()
{
    setPending(pending_ - 1);
}

void PendingStatus::reset()
{
    setPending(0);
}

void PendingStatus::setPending(int pending)
{
    pending_ = pending;
    // A count of zero or below gives empty text; going from 2 to 1 keeps busyText and emits
    // nothing.
    const QString text = pending_ > 0 ? busyText_ : QString();
    if (text == text_)
        return;
    text_ = text;
    emit textChanged(text_);
}

} // namespace velantis
