/*
 * Filters customers for the party search and derives the badge and subtitle of a suggestion; the
 * results are positions in the given list, so they hold only while that list is unchanged.
 */
#include "fleet/logic/PartySearch.h"

namespace quorvane {

QList<int> partySuggestions(const QList<Customer>& customers, const QString& text)
{
    const QString query = text.trimmed().toLower();
    // An absent VAT or phone number never matches.
    const auto holds = [&query](const std::optional<QString>& value) { return value && value->toLower().contains(query); };
    QList<int> found;
    // Stops at the limit, so later matches are not even looked at.
    for (int i = 0; i < customers.size() && found.size() < partySuggestionLimit; ++i) {
        const Customer& customer = customers[i];
        if (query.isEmpty() || customer.name.toLower().contains(query) || customer.email.toLower().contains(query)
            || holds(customer.vatNumber) || holds(customer.phoneNumber))
            found.append(i);
    }
    return found;
}

QString partyBadgeLetter(const Customer& customer)
{
    return customer.name.isEmpty() ? QStringLiteral("?") : customer.name.left(1).toUpper();
}

QString partySubtitle(const Customer& customer)
{
    if (customer.vatNumber && !customer.vatNumber->isEmpty())
        return *customer.vatNumber;
    return customer.email;
}

} // namespace quorvane
