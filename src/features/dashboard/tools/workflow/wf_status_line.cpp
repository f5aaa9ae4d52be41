/*
 * Keeps one text per source, each stamped from a shared rising counter. set() restamps only a
 * changed text, and raise() restamps only a non-empty one. text() returns the non-empty entry with
 * the highest stamp, or an empty string when none has text.
 */
#include "features/dashboard/tools/workflow/wf_status_line.h"

namespace velantis {

void WfStatusLine::set(Source source, const QString& text)
{
    Entry& entry = entries_[static_cast<size_t>(source)];
    if (entry.text == text)
        return;
    entry.text = text;
    entry.setAt = ++counter_;
}

void WfStatusLine::raise(Source source)
{
    Entry& entry = entries_[static_cast<size_t>(source)];
    if (!entry.text.isEmpty())
        entry.setAt = ++counter_;
}

QString WfStatusLine::text() const
{
    const Entry* latest = nullptr;
    for (const Entry& entry : entries_) {
        if (!entry.text.isEmpty() && (!latest || entry.setAt > latest->setAt))
            latest = &entry;
    }
    return latest ? latest->text : QString();
}

} // namespace velantis
