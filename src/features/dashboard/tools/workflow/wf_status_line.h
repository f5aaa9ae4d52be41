#pragma once

#include <QString>

#include <array>

namespace velantis {

// The one status line under the canvas, fed by three writers (the run, a save, an open) that each keep
// their own text: it shows the most recently set non-empty text, and when that one empties, the
// latest other non-empty one, so a save that ends during a run leaves the run's text in place.
class WfStatusLine final {
public:
    enum class Source { run, save, open };

    void set(Source source, const QString& text);
    // Shows that writer's text again as if just set, when it has one.
    void raise(Source source);
    QString text() const;

private:
    struct Entry {
        QString text;
        quint64 setAt = 0;
    };

    std::array<Entry, 3> entries_;
    quint64 counter_ = 0;
};

} // namespace velantis
