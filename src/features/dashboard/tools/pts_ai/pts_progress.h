#pragma once

#include <QString>

#include <chrono>

namespace velantis {

// The simulated progress of a photo tool's run: it does not follow the request. Each tick adds one
// step, large while fewer than ten periods have passed since the start and small from then on, up to
// a cap; the text follows the value. `periods` is the whole tick periods elapsed since the start, so
// a late tick counts the periods it missed.
class PtsProgress final {
public:
    static constexpr std::chrono::milliseconds kTick{400};
    static constexpr double kCap = 0.92;

    void start();
    void tick(qint64 periods);
    // The periods of kTick between two moments on the clock.
    static qint64 periodsBetween(qint64 startMs, qint64 nowMs);
    // The value as a whole percentage: "55%".
    QString percentText() const;

    double value = 0;
    QString text;
};

} // namespace velantis
