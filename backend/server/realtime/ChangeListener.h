#pragma once

#include <QByteArray>
#include <QObject>
#include <QTimer>

#include <memory>

class QSocketNotifier;

namespace quorvane::backend {
class PgConnection;
}

namespace quorvane::backend::realtime {

// LISTENs for the capture trigger's wake-up call on a connection of its own, driven by the event
// loop (no thread blocks on it). Reconnects after the link breaks.
class ChangeListener : public QObject
{
    Q_OBJECT

public:
    explicit ChangeListener(QByteArray conninfo, QObject *parent = nullptr);
    ~ChangeListener() override;

    void start();
    void stop();

signals:
    // Changes may be waiting. Also emitted right after (re)connecting, for changes queued
    // while nobody listened.
    void changesPending();

private:
    void connectNow();
    void onReadable();
    void drop();

    QByteArray m_conninfo;
    std::unique_ptr<PgConnection> m_connection;
    QSocketNotifier *m_notifier = nullptr;
    QTimer m_retry;
};

} // namespace quorvane::backend::realtime
