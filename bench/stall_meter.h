#pragma once

#include <QElapsedTimer>
#include <QTimer>

#include <ctime>
#include <vector>

namespace velantis::bench {

// Measures every gap between two turns of the UI thread's event loop while it runs: a zero-interval
// timer ticks once a turn, so the longest gap is the longest stall of the window. Each gap is taken
// twice: on the wall clock (what a user waits) and as the UI thread's own processor time (the work it
// did in that turn); a gap long on the wall but short in processor time is the thread waiting or not
// scheduled (other processes on the machine), not work of ours. Gaps over `traceMs` are kept to print.
//
// The processor time is not believed alone either. On a virtual machine under load the thread's clock
// now and then jumps by about 100 ms while the thread does nothing (a loop that only reads the thread
// and wall clocks sees several such jumps in 20 s), and the guest sees no steal time (`/proc/stat`'s
// steal column stays 0), so no meter inside it can tell such a jump from work. A bench therefore judges
// the median over its rounds (each round's longest turn) and prints the worst beside it; a lone worst
// of about 100 ms with a low median is that jump, not the program, unless a profile shows the work.
class StallMeter final {
public:
    struct Gap {
        double wallMs = 0;
        double cpuMs = 0;
        int mark = 0;
        // When the gap ended, in milliseconds since start().
        double endMs = 0;
    };

    explicit StallMeter(double traceMs = 16.0) : traceMs_(traceMs)
    {
        timer_.setInterval(0);
        QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
    }

    void start()
    {
        longestWall_ = {};
        longestCpu_ = {};
        over_.clear();
        wall_.start();
        sinceStart_.start();
        cpuAtTick_ = threadCpuMs();
        timer_.start();
    }
    void stop()
    {
        tick();
        timer_.stop();
    }

    // A number the caller attaches to the gaps that follow (a frame, a step).
    void setMark(int mark) { mark_ = mark; }

    Gap longestWall() const { return longestWall_; }
    Gap longestCpu() const { return longestCpu_; }
    const std::vector<Gap>& gapsOverTrace() const { return over_; }

    static double threadCpuMs()
    {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
    }

private:
    void tick()
    {
        const double cpu = threadCpuMs();
        const Gap gap{double(wall_.nsecsElapsed()) / 1e6, cpu - cpuAtTick_, mark_,
                      double(sinceStart_.nsecsElapsed()) / 1e6};
        wall_.restart();
        cpuAtTick_ = cpu;
        if (gap.wallMs > longestWall_.wallMs)
            longestWall_ = gap;
        if (gap.cpuMs > longestCpu_.cpuMs)
            longestCpu_ = gap;
        if (gap.wallMs > traceMs_)
            over_.push_back(gap);
    }

    QTimer timer_;
    QElapsedTimer wall_;
    QElapsedTimer sinceStart_;
    double cpuAtTick_ = 0;
    double traceMs_;
    int mark_ = 0;
    Gap longestWall_;
    Gap longestCpu_;
    std::vector<Gap> over_;
};

} // namespace velantis::bench
