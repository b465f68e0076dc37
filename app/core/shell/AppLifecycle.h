#pragma once

#include <QObject>

namespace quorvane {

// Whether the application is in the foreground: its window shown and not minimised. The root
// keeps it; views that work only while seen (periodic reloads) read it.
class AppLifecycle : public QObject {
    Q_OBJECT
public:
    explicit AppLifecycle(QObject* parent = nullptr) : QObject(parent) {}

    bool inForeground() const { return m_foreground; }
    void setInForeground(bool foreground)
    {
        if (foreground == m_foreground)
            return;
        m_foreground = foreground;
        emit changed(foreground);
    }

    // The window is active again (also after a pause in which it stayed in the foreground).
    void noteResumed()
    {
        if (m_foreground)
            emit resumed();
    }

signals:
    void changed(bool inForeground);
    void resumed();

private:
    bool m_foreground = true;
};

} // namespace quorvane
