#pragma once

#include <QMetaObject>
#include <QObject>

#include <vector>

namespace quorvane {

// Tells the router to re-run its redirects: after every change of the sign-in state (the
// application root calls notify) and whenever the password-recovery intent changes (it listens to
// the intent from its creation). After dispose() nothing reaches the router any more.
class RouterRefreshNotifier : public QObject {
    Q_OBJECT
public:
    explicit RouterRefreshNotifier(QObject* parent = nullptr) : QObject(parent) {}

    // Listens to `signal` of `source` (the recovery intent's change signal) until disposal.
    template<typename Source, typename Signal>
    void listenTo(Source* source, Signal signal)
    {
        if (!m_disposed)
            m_connections.push_back(connect(source, signal, this, &RouterRefreshNotifier::notify));
    }

    void notify();
    void dispose();

    bool isDisposed() const { return m_disposed; }

signals:
    void refreshRequested();

private:
    std::vector<QMetaObject::Connection> m_connections;
    bool m_disposed = false;
};

} // namespace quorvane
