/*
 * Advances a simulated progress value by a step whose size depends on the elapsed periods, and
 * picks the status text from thresholds at 0.3 and 0.6.
 */
#include "features/dashboard/tools/pts_ai/pts_progress.h"

#include <algorithm>
#include <cmath>

namespace velantis {
namespace {

// The steps add up in binary fractions: 5 × 0.06 lands a hair below 0.3.
constexpr double kSlack = 1e-9;

} // namespace

void PtsProgress::start()
{
    value = 0;
    text = QStringLiteral("Đang phân tích...");
}

void PtsProgress::tick(qint64 periods)
{
    // Ticks after ten periods add 0.015, so climbing from 0.6 to the kCap of 0.92 takes about 22
    // of them. The value never passes kCap.
    value = std::clamp(value + (periods < 10 ? 0.06 : 0.015), 0.0, kCap);
    if (value < 0.3 - kSlack)
        text = QStringLiteral("Đang phân tích ảnh...");
    else if (value < 0.6 - kSlack)
        text = QStringLiteral("AI đang xử lý...");
    else
        text = QStringLiteral("Hoàn thiện kết quả...");
}

qint64 PtsProgress::periodsBetween(qint64 startMs, qint64 nowMs)
{
    // A clock that went backwards gives 0 periods rather than a negative count.
    return std::max<qint64>(0, (nowMs - startMs) / kTick.count());
}

QString PtsProgress::percentText() const
{
    return QString::number(std::lround(value * 100)) + QStringLiteral("%");
}

} // namespace velantis
