#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QString>

#include <ctime>

namespace quorvane::testing {

// The application of the window benchmarks: times every event the loop hands out while
// `recording` is set, and keeps the longest with what received it. Besides the wall time it keeps
// the longest in CPU time of the GUI thread, which other processes of a busy machine do not
// lengthen.
class TimedApplication final : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override
    {
        if (!recording || depth > 0)
            return QApplication::notify(receiver, event);
        ++depth;
        // What received the event is read before it is handed out: an event may delete its
        // receiver (a deferred delete does), and the event itself may go with it.
        const char* className = receiver->metaObject()->className();
        const QString name = receiver->objectName();
        const int type = event->type();
        QElapsedTimer timer;
        const double cpuBefore = threadCpuMs();
        timer.start();
        const bool handled = QApplication::notify(receiver, event);
        const double took = double(timer.nsecsElapsed()) / 1e6;
        const double cpu = threadCpuMs() - cpuBefore;
        if (took > longest) {
            longest = took;
            longestWhat = QString::fromLatin1(className) + u' ' + name + QStringLiteral(" event ") + QString::number(type);
        }
        if (cpu > longestCpu) {
            longestCpu = cpu;
            longestCpuWhat = QString::fromLatin1(className) + u' ' + name + QStringLiteral(" event ") + QString::number(type);
        }
        --depth;
        return handled;
    }
    // CPU time of the calling thread so far, in milliseconds.
    static double threadCpuMs()
    {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
    }

    bool recording = false;
    int depth = 0;
    double longest = 0;
    QString longestWhat;
    double longestCpu = 0;
    QString longestCpuWhat;
};

} // namespace quorvane::testing
