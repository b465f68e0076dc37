/*
 * Turns watched signals into one refresh signal; disposal sets the flag first, then cuts the
 * incoming connections and the outgoing ones.
 */
#include "core/shell/RouterRefreshNotifier.h"

namespace quorvane {

void RouterRefreshNotifier::notify()
{
    if (!m_disposed)
        emit refreshRequested();
}

void RouterRefreshNotifier::dispose()
{
    m_disposed = true;
    for (const auto& connection : m_connections)
        disconnect(connection);
    m_connections.clear();
    disconnect(this, &RouterRefreshNotifier::refreshRequested, nullptr, nullptr);
}

} // namespace quorvane
