/*
 * Remembers the session's generation when built and compares it on each check, so an operation can
 * be stopped by an exception between its steps.
 */
#include "work_orders/editor/DocumentSessionCheck.h"

#include "documents/api/DocumentSession.h"

namespace quorvane {

DocumentSessionCheck::DocumentSessionCheck(const DocumentSession& session, std::function<bool()> mounted)
    : m_session(session), m_mounted(std::move(mounted)), m_generation(session.generation())
{
}

void DocumentSessionCheck::ensureDocumentSessionCurrent() const
{
    if (!m_mounted() || m_session.generation() != m_generation)
        throw DocumentStorageSessionChanged();
}

} // namespace quorvane
