#pragma once

#include <QApplication>
#include <QTimer>

#include <cstdio>
#include <ctime>

// Once the event loop has gone round once (the window shown and painted), prints the
// moment on the monotonic clock, which bench/startup.py compares with the moment it started
// the process, and quits. Leaves the tear-down out of the measurement.
inline void report_shown_then_quit()
{
    QTimer::singleShot(0, qApp, [] {
        timespec now {};
        clock_gettime(CLOCK_MONOTONIC, &now);
        std::printf("shown_ns=%lld\n",
                    static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
        std::fflush(stdout);
        QApplication::quit();
    });
}
