/*
 * Draws the status strip under the canvas. showStatus() stores the text, the running flag and the
 * progress, sizes the bar to one line plus a step for each extra line, hides it when the text is
 * empty, and starts or stops a looping animation whose phase drives only the indeterminate look.
 * paintEvent() then draws the text lines. While running, it also draws a circle before the text
 * and a track after the widest line. Each is filled by the progress when that is above 0, and
 * sweeps with the phase otherwise.
 */
#include "features/dashboard/tools/workflow/wf_status_bar.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QStringList>
#include <QVariantAnimation>

#include <algorithm>

#include "core/theme/app_theme.h"

namespace velantis {

namespace {

constexpr QRgb kTrack = AppTheme::kBorder;
constexpr int kOneLineHeight = 38;
constexpr int kLineStep = 16;

} // namespace

// spinner_ loops from 0 to 1 over 1200 ms with no end (a loop count of -1), and each value becomes
// phase_ and repaints.
WfStatusBar::WfStatusBar(QWidget* parent) : QWidget(parent), spinner_(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("wfStatusBar"));
    setFixedHeight(kOneLineHeight);
    hide();
    spinner_->setStartValue(0.0);
    spinner_->setEndValue(1.0);
    spinner_->setDuration(1200);
    spinner_->setLoopCount(-1);
    connect(spinner_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        phase_ = value.toDouble();
        update();
    });
}

void WfStatusBar::showStatus(const QString& text, bool running, double progress)
{
    text_ = text;
    running_ = running;
    progress_ = progress;
    // A status of several lines (a run's error and an unconfirmed charge) shows each of them.
    setFixedHeight(kOneLineHeight + kLineStep * int(text.count(QLatin1Char('\n'))));
    // Two newlines make the bar 38 + 2·16 = 70 px high. An empty text hides the bar, and the spin
    // test below then stops the animation.
    setVisible(!text.isEmpty());
    // The indeterminate look moves only while something runs and nothing is measured yet.
    const bool spin = !text.isEmpty() && running && progress <= 0;
    // The animation is started only when it is not already going, so repeated calls that keep
    // spinning do not reset the phase to 0.
    if (spin && spinner_->state() != QAbstractAnimation::Running)
        spinner_->start();
    else if (!spin)
        spinner_->stop();
    update();
}

void WfStatusBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    painter.fillRect(QRect(0, 0, width(), 1), QColor::fromRgba(kTrack));
    painter.setRenderHint(QPainter::Antialiasing);
    double x = 18;
    const double middle = height() / 2.0;
    const QColor gold = QColor::fromRgba(AppTheme::kPrimary);
    if (running_) {
        const QRectF circle(x + 1, middle - 5.5, 11, 11);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(gold, 2, Qt::SolidLine, Qt::FlatCap));
        // Angles are in sixteenths of a degree. With progress, the arc starts at 12 o'clock and
        // runs clockwise by progress·360, so 0.25 draws a quarter. Otherwise a 100° arc turns with
        // the phase.
        if (progress_ > 0)
            painter.drawArc(circle, 90 * 16, int(-360 * 16 * progress_));
        else
            painter.drawArc(circle, int(-phase_ * 360 * 16), 100 * 16);
        x += 13 + 9;
    }
    QFont font = this->font();
    font.setPixelSize(12);
    painter.setFont(font);
    painter.setPen(QColor::fromRgba(AppTheme::kText));
    const QFontMetricsF metrics(font);
    // Keeps the 18 px right margin and, while running, 14 + 60 px for the gap and the track.
    const double available = width() - 18 - x - (running_ ? 14 + 60 : 0);
    const QStringList lines = text_.split(QLatin1Char('\n'));
    // The lines are centred on the middle. For three lines at a height of 70, the top is 35 − 16 =
    // 19, and the centres are 19, 35 and 51.
    const double top = middle - kLineStep * (lines.size() - 1) / 2.0;
    double widest = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString shown = metrics.elidedText(lines[i], Qt::ElideRight, available);
        const double centre = top + kLineStep * double(i);
        painter.drawText(QRectF(x, centre - kLineStep / 2.0, available, kLineStep),
                         Qt::AlignVCenter | Qt::AlignLeft, shown);
        widest = std::max(widest, metrics.horizontalAdvance(shown));
    }
    if (!running_)
        return;
    x += widest + 14;
    // The track starts 14 px after the widest drawn line, which may be elided, and it reaches the
    // right margin. If no width is left, no track is drawn.
    const QRectF track(x, middle - 1.5, width() - 18 - x, 3);
    if (track.width() <= 0)
        return;
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgba(kTrack));
    painter.drawRoundedRect(track, 3, 3);
    painter.setBrush(gold);
    if (progress_ > 0) {
        painter.drawRoundedRect(QRectF(track.topLeft(), QSizeF(track.width() * std::min(progress_, 1.0), 3)),
                                3, 3);
    } else {
        const double width = track.width() * 0.3;
        // The 30 % segment slides from just left of the track at phase 0 to just past its right
        // end at phase 1, and intersected() clips it to the track. On a track 100 px wide at phase
        // 0.5, left = start + 130·0.5 − 30 = start + 35.
        const double left = track.left() + (track.width() + width) * phase_ - width;
        painter.drawRoundedRect(QRectF(left, track.top(), width, 3).intersected(track), 3, 3);
    }
}

} // namespace velantis
