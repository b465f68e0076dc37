/*
 * Compares company ids as exact text, and refuses a missing id on either side before the role
 * counts.
 */
#include "core/data/AdvancesGate.h"

namespace quorvane {

bool advancesMenuVisible(const std::optional<QString>& memberCompanyId, const QString& memberRole,
                         const QString& advancesCompanyId)
{
    if (!memberCompanyId || advancesCompanyId.isEmpty() || *memberCompanyId != advancesCompanyId)
        return false;
    return memberRole != QLatin1String("driver");
}

} // namespace quorvane
