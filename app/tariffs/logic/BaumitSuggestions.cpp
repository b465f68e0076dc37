#include "tariffs/logic/BaumitSuggestions.h"

#include "core/enums/EnumSupport.h"
#include "tariffs/logic/AustrotermTariffs.h"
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
    QSet<QString> seen;
    for (const Trip& workOrder : workOrders.workOrders) {
        if (seen.contains(workOrder.id))
            continue;
        seen.insert(workOrder.id);
        if (workOrder.customerId != workOrders.customerId && workOrder.supplierId != workOrders.customerId)
            continue;
        const QList<TariffRouteStop> stops = collectTariffRouteStops(workOrder);
        std::optional<TariffRouteStop> loading;
        QList<TariffRouteStop> unloading;
        for (const TariffRouteStop& stop : stops) {
            if (stop.type == TripActivityType::loading && !loading)
                loading = stop;
            if (stop.type == TripActivityType::unloading)
                unloading.append(stop);
        }
        const std::optional<BaumitPlant> plant = plantOfLoadingAddress(loading ? loading->address : QString());
        if (!plant)
            continue;
        const QString address = unloading.isEmpty() ? QString() : unloading.last().address;
        if (address.trimmed().isEmpty())
            continue;
        const QString addressKey = enumName(*plant) + u'|' + address.trimmed().toLower();
        if (!statuses.contains(addressKey)) {
            statuses.insert(addressKey,
                quoteBaumitDestination(matcher, address, std::nullopt, plant, int(unloading.size())).status);
        }
        const BaumitQuoteStatus status = statuses.value(addressKey);
        if (status != BaumitQuoteStatus::unmatched && status != BaumitQuoteStatus::ambiguous)
            continue;
        const QString place = extractPlaceName(address);
        const QString shown = place.isEmpty() ? address : place;
        QString groupKey = enumName(*plant) + u'|' + canonicalPlaceName(stripPlaceName(shown));
        if (const std::optional<QString> qualifier = placeQualifier(shown))
            groupKey += QStringLiteral(" (") + *qualifier + u')';
        if (!groups.contains(groupKey)) {
            order.append(groupKey);
            BaumitDestinationSuggestion fresh;
            fresh.plant = *plant;
            fresh.name = place;
            fresh.status = status;
            groups.insert(groupKey, fresh);
        }
        BaumitDestinationSuggestion& group = groups[groupKey];
        if (!group.sourceAddresses.contains(address))
            group.sourceAddresses.append(address);
        if (!group.workOrderNumbers.contains(workOrder.tripNumber))
            group.workOrderNumbers.append(workOrder.tripNumber);
        if (loading && loading->dateTime) {
            const QDate day = loading->dateTime->toLocalTime().date();
            if (!group.firstLoadingDate || day < *group.firstLoadingDate)
                group.firstLoadingDate = day;
        }
    }
    QList<BaumitDestinationSuggestion> suggestions;
    for (const QString& key : order) {
        BaumitDestinationSuggestion suggestion = groups.value(key);
        std::sort(suggestion.workOrderNumbers.begin(), suggestion.workOrderNumbers.end());
        const bool named = !suggestion.name.isEmpty() && suggestion.name.size() <= 120;
        const bool statusAllows = suggestion.status == BaumitQuoteStatus::unmatched
                                  || (suggestion.status == BaumitQuoteStatus::ambiguous && placeQualifier(suggestion.name));
        suggestion.canAdd = named && statusAllows && !hasSameDestination(catalogue, suggestion.plant, suggestion.name);
        suggestions.append(std::move(suggestion));
    }
    std::stable_sort(suggestions.begin(), suggestions.end(),
        [](const BaumitDestinationSuggestion& a, const BaumitDestinationSuggestion& b) { return a.name < b.name; });
    return suggestions;
}

} // namespace quorvane
