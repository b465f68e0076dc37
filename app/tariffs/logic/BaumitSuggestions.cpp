/*
 * Turns the address pairs of work orders into places the tariff could gain. A pair gets its plant
 * from the loading address and is quoted through one matcher built from the catalogue; pairs that
 * come out unmatched or ambiguous are grouped by plant and place. A second pass over the groups
 * sorts their work order numbers and decides with hasSameDestination which can be added, and the
 * list is then sorted by name.
 */
#include "tariffs/logic/BaumitSuggestions.h"

#include "core/enums/EnumSupport.h"
#include "tariffs/logic/BaumitMatcher.h"
#include "tariffs/logic/PlaceNames.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace quorvane {

bool hasSameDestination(const BaumitTariffCatalogue& catalogue, BaumitPlant plant, const QString& name)
{
    const QString key = baumitDestinationKey(name);
    return std::any_of(catalogue.destinations.cbegin(), catalogue.destinations.cend(), [&](const BaumitDestination& destination) {
        return destination.plant == plant && baumitDestinationKey(destination.name) == key;
    });
}

QList<BaumitDestinationSuggestion> buildDestinationSuggestions(const BaumitTariffCatalogue& catalogue,
    const BaumitWorkOrderSet& workOrders)
{
    const BaumitDestinationMatcher matcher = buildBaumitMatcher(catalogue);
    QList<QString> order;
    QHash<QString, BaumitDestinationSuggestion> groups;
    QHash<QString, BaumitQuoteStatus> statuses;
    QHash<QString, QSet<QString>> numbersOf;
    for (const BaumitDestinationUse& use : workOrders.destinationUses) {
        const std::optional<BaumitPlant> plant = plantOfLoadingAddress(use.loadingAddress);
        if (!plant)
            continue;
        const QString& address = use.unloadingAddress;
        if (address.trimmed().isEmpty())
            continue;
        // Plant and address in lower case, so an address that differs just in case or outer spaces
        // is quoted once and its status reused.
        const QString addressKey = enumName(*plant) + u'|' + address.trimmed().toLower();
        // A use has its last unloading stop, so at least one; the count changes no status.
        if (!statuses.contains(addressKey))
            statuses.insert(addressKey, quoteBaumitDestination(matcher, address, std::nullopt, plant, 1).status);
        const BaumitQuoteStatus status = statuses.value(addressKey);
        if (status != BaumitQuoteStatus::unmatched && status != BaumitQuoteStatus::ambiguous)
            continue;
        const QString place = extractPlaceName(address);
        const QString shown = place.isEmpty() ? address : place;
        // A qualifier in brackets is put back into the key, so two places that share a name but
        // differ in qualifier stay separate groups.
        QString groupKey = enumName(*plant) + u'|' + canonicalPlaceName(stripPlaceName(shown));
        if (const std::optional<QString> qualifier = placeQualifier(shown))
            groupKey += QStringLiteral(" (") + *qualifier + u')';
        if (!groups.contains(groupKey)) {
            order.append(groupKey);
            BaumitDestinationSuggestion fresh;
            fresh.plant = *plant;
            // Name and status come from the first address of the group; later addresses add to its
            // lists but change neither.
            fresh.name = place;
            fresh.status = status;
            groups.insert(groupKey, fresh);
        }
        BaumitDestinationSuggestion& group = groups[groupKey];
        if (!group.sourceAddresses.contains(address))
            group.sourceAddresses.append(address);
        QSet<QString>& numbers = numbersOf[groupKey];
        for (const QString& number : use.workOrderNumbers) {
            if (!numbers.contains(number)) {
                numbers.insert(number);
                group.workOrderNumbers.append(number);
            }
        }
        if (use.firstLoadingDate && (!group.firstLoadingDate || *use.firstLoadingDate < *group.firstLoadingDate))
            group.firstLoadingDate = use.firstLoadingDate;
    }
    QList<BaumitDestinationSuggestion> suggestions;
    for (const QString& key : order) {
        BaumitDestinationSuggestion suggestion = groups.value(key);
        // Compared as text, so "10" comes before "9".
        std::sort(suggestion.workOrderNumbers.begin(), suggestion.workOrderNumbers.end());
        const bool named = !suggestion.name.isEmpty() && suggestion.name.size() <= 120;
        // An ambiguous place needs a qualifier in its name to be addable, since the bare name
        // already fits several destinations.
        const bool statusAllows = suggestion.status == BaumitQuoteStatus::unmatched
                                  || (suggestion.status == BaumitQuoteStatus::ambiguous && placeQualifier(suggestion.name));
        suggestion.canAdd = named && statusAllows && !hasSameDestination(catalogue, suggestion.plant, suggestion.name);
        suggestions.append(std::move(suggestion));
    }
    // The stable sort keeps groups with equal names, such as one place under both plants, in the
    // order their first use appeared.
    std::stable_sort(suggestions.begin(), suggestions.end(),
        [](const BaumitDestinationSuggestion& a, const BaumitDestinationSuggestion& b) { return a.name < b.name; });
    return suggestions;
}

} // namespace quorvane
