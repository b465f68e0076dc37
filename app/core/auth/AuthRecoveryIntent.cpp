/*
 * Writes the status and its user id together before signalling, so a listener of changed() reads a
 * matching pair.
 */
#include "core/auth/AuthRecoveryIntent.h"

namespace quorvane {

void AuthRecoveryIntent::set(AuthRecoveryIntentStatus status, std::optional<QString> userId, bool alwaysNotify)
{
    // Compared before the members are overwritten; afterwards the two sides would be equal every
    // time.
    const bool same = status == m_status && userId == m_userId;
    m_status = status;
    m_userId = std::move(userId);
    if (alwaysNotify || !same)
        emit changed();
}

} // namespace quorvane
