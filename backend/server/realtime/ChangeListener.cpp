/*
 * Keeps a PostgreSQL connection listening on realtime_changes and emits changesPending when there
 * may be something new. connectNow opens the connection and onReadable watches it; when either
 * fails, m_retry calls connectNow again after a second. The signal carries no details of the
 * change.
 */
#include "realtime/ChangeListener.h"

#include "db/PgConnection.h"
#include "db/PgError.h"

#include <QDebug>
#include <QSocketNotifier>

#include <libpq-fe.h>

namespace quorvane::backend::realtime {

namespace {
constexpr int retryMs = 1000;
}

ChangeListener::ChangeListener(QByteArray conninfo, QObject *parent)
    : QObject(parent), m_conninfo(std::move(conninfo)), m_retry(this)
{
    m_retry.setSingleShot(true);
    m_retry.setInterval(retryMs);
    connect(&m_retry, &QTimer::timeout, this, &ChangeListener::connectNow);
}

ChangeListener::~ChangeListener()
{
    stop();
}

void ChangeListener::start()
{
    connectNow();
}

void ChangeListener::stop()
{
    // Stopped so that a pending retry cannot reconnect after the stop.
    m_retry.stop();
    drop();
}

void ChangeListener::connectNow()
{
    drop();
    try {
        m_connection = std::make_unique<PgConnection>(m_conninfo);
        m_connection->exec("LISTEN realtime_changes");
    } catch (const PgError &error) {
        qWarning().noquote() << "realtime: cannot listen for changes:" << error.message();
        m_connection.reset();
        m_retry.start();
        return;
    }
    m_notifier = new QSocketNotifier(PQsocket(m_connection->raw()), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &ChangeListener::onReadable);
    // Emitted without any notification: PostgreSQL does not keep those sent while nobody listened,
    // so changes may have been missed before this connection.
    emit changesPending();
}

void ChangeListener::onReadable()
{
    pg_conn *conn = m_connection ? m_connection->raw() : nullptr;
    if (!conn)
        return;
    if (PQconsumeInput(conn) == 0 || PQstatus(conn) != CONNECTION_OK) {
        qWarning().noquote() << "realtime: the change listener lost its connection; reconnecting";
        drop();
        m_retry.start();
        return;
    }
    bool woken = false;
    // Empties the queue, so a burst of notifications leads to one signal. libpq allocates each
    // one, hence PQfreemem.
    while (PGnotify *notification = PQnotifies(conn)) {
        PQfreemem(notification);
        woken = true;
    }
    if (woken)
        emit changesPending();
}

void ChangeListener::drop()
{
    if (m_notifier) {
        // Silenced before the connection it watches goes away. Deletion is deferred because
        // onReadable, run from this notifier's own signal, can lead here.
        m_notifier->setEnabled(false);
        m_notifier->deleteLater();
        m_notifier = nullptr;
    }
    m_connection.reset();
}

} // namespace quorvane::backend::realtime
