#include "documents/api/DocumentSession.h"

namespace quorvane {

void DocumentSession::begin(const QString& userId, const QString& companyId)
{
    if (isCurrent(userId, companyId))
        return;
    end();
    m_current.emplace(userId, companyId);
}

void DocumentSession::end()
{
    if (!m_current)
        return;
    m_current.reset();
    ++m_generation;
}

} // namespace quorvane
