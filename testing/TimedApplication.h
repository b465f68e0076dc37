#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QString>

namespace quorvane::testing {

// The application of the window benchmarks: times every event the loop hands out while
// `recording` is set, and keeps the longest with what received it.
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
        timer.start();
        const bool handled = QApplication::notify(receiver, event);
        const double took = double(timer.nsecsElapsed()) / 1e6;
        if (took > longest) {
            longest = took;
            longestWhat = QString::fromLatin1(className) + u' ' + name + QStringLiteral(" event ") + QString::number(type);
        }
        --depth;
        return handled;
    }
    bool recording = false;
    int depth = 0;
    double longest = 0;
    QString longestWhat;
};

} // namespace quorvane::testing
