/*
 * Holds what modules share and orders their start and stop: started hooks run as registered, then
 * the jobs; stopping runs the other way round. One mutex guards the base URL and the build tags;
 * the hook lists and the connection string are used without it.
 */
#include "core/ServerServices.h"

#include "db/PgConnection.h"

#include <QDebug>

namespace quorvane::backend {

ServerServices::ServerServices(Config config)
    : m_config(std::move(config))
{
}

void ServerServices::setConnInfo(QByteArray app)
{
    m_appConnInfo = std::move(app);
}

CallerTransaction::Settings ServerServices::transactionSettings() const
{
    // Positional, so the order must follow the fields of Settings. The clock is read anew for each
    // call.
    return {m_config.statementTimeoutMs, m_clock.databaseNow(), m_config.anonStatementTimeoutMs, m_config.workMemKb,
            m_config.maxDocumentLines, m_config.maxRecurringSchedules, m_config.maxDiagnosticsPerDay};
}

QString ServerServices::baseUrl() const
{
    std::lock_guard lock(m_mutex);
    return m_baseUrl;
}

void ServerServices::setBaseUrl(QString url)
{
    std::lock_guard lock(m_mutex);
    m_baseUrl = std::move(url);
}

void ServerServices::reloadSchema(PgConnection &connection)
{
    m_schema.reload(connection);
}

void ServerServices::noteClientBuild(const QByteArray &tag)
{
    {
        std::lock_guard lock(m_mutex);
        // Bounds the memory that client-sent tags can take: a 65th distinct tag is neither kept
        // nor logged.
        if (m_clientBuilds.contains(tag) || m_clientBuilds.size() >= 64)
            return;
        m_clientBuilds.insert(tag);
    }
    qInfo().noquote() << "client build" << QString::fromLatin1(tag.left(80));
}

void ServerServices::onStarted(std::function<void()> hook)
{
    m_startedHooks.push_back(std::move(hook));
}

void ServerServices::onStopping(std::function<void()> hook)
{
    m_stoppingHooks.push_back(std::move(hook));
}

void ServerServices::runStartedHooks()
{
    for (auto &hook : m_startedHooks)
        hook();
    m_jobs.start(*this);
}

void ServerServices::runStoppingHooks()
{
    // The jobs first: they read what the modules' own hooks stop.
    m_jobs.stop();
    // In reverse, so that a module stops before those registered ahead of it.
    for (auto it = m_stoppingHooks.rbegin(); it != m_stoppingHooks.rend(); ++it)
        (*it)();
}

} // namespace quorvane::backend
