/*
 * Tests one customer against search text, first literally on name and email, then on the
 * normalized company name.
 */
#include "partners/api/CustomerQueryMatch.h"

#include "partners/api/MatchingNormalForms.h"

namespace quorvane {

bool customerMatchesQuery(const Customer& customer, QStringView query)
{
    if (query.isEmpty())
        return true;
    if (customer.name.contains(query, Qt::CaseInsensitive) || customer.email.contains(query, Qt::CaseInsensitive))
        return true;
    const QString normalizedQuery = normalizeCompanyName(query);
    // Every text contains the empty one, so a query that normalizes to nothing must not reach
    // contains().
    return !normalizedQuery.isEmpty() && normalizeCompanyName(customer.name).contains(normalizedQuery);
}

} // namespace quorvane
