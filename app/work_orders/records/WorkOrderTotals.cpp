/*
 * Work orders from three sources, raw JSON rows, parsed trips and table rows, are reduced to one
 * small input each and then added up. The JSON and trip paths meet in inputOf, which applies the
 * same pricing rules to both, while table rows bring their figures ready. summarizeTotalsRecords
 * does all the adding, and mergeWorkOrderListTotals joins two finished sums under the same
 * currency rule.
 */
#include "work_orders/api/WorkOrderTotals.h"

#include "core/util/NumberText.h"
#include "core/models/RecordJson.h"
#include "work_orders/records/TripJson.h"

#include <QSet>

namespace quorvane {

namespace {

// A number, or a text that reads as one; none for anything else.
std::optional<double> numberIn(const Json& row, const char* key)
{
    const auto found = row.find(key);
    if (found == row.end() || found->is_null())
        return std::nullopt;
    // A JSON true or false is not a number here and falls through to nullopt.
    if (found->is_number())
        return found->get<double>();
    if (found->is_string())
        return parseDecimalText(QString::fromStdString(found->get<std::string>()));
    return std::nullopt;
}

double notForwardedRevenue(const std::optional<PricingConfiguration>& pricing)
{
    // Rate-based pricing earns its fixed price; otherwise 800 km at 1.25 gives 1000. The
    // kilometres are the pricing's own, not the measured distance that inputOf adds to the
    // distance total.
    if (!pricing)
        return 0;
    if (pricing->pricingType == PricingType::rateBased)
        return pricing->ratePrice;
    return pricing->totalKilometers * pricing->pricePerKilometer;
}

WorkOrderTotalsInput inputOf(const std::optional<PricingConfiguration>& pricing, bool forwarded,
                             std::optional<double> distanceMeters, std::optional<double> ownSupplierPrice,
                             std::optional<double> ownClientPrice)
{
    WorkOrderTotalsInput input;
    input.distanceKm = distanceMeters.value_or(0) / 1000;
    input.currency = pricing ? pricing->currency : u"EUR"_qs;
    if (forwarded) {
        // A price on the work order itself wins over the pricing block, even when it is 0: an own
        // price of 0 beside a block price of 500 counts as 0. Go by the assignments here: the
        // supplier price feeds revenue and the client price feeds the carrier cost.
        input.revenue = ownSupplierPrice ? *ownSupplierPrice : pricing ? pricing->supplierPrice : 0;
        input.carrierCost = ownClientPrice ? *ownClientPrice : pricing ? pricing->clientPrice : 0;
    } else {
        // The work order's own prices are not looked at in this branch, and the carrier cost stays
        // as the input was constructed.
        input.revenue = notForwardedRevenue(pricing);
    }
    return input;
}

} // namespace

WorkOrderListTotals summarizeTotalsRecords(const std::vector<WorkOrderTotalsInput>& inputs)
{
    WorkOrderListTotals totals;
    QSet<QString> currencies;
    // Most work orders repeat the currency text of the one before: normalise each text once.
    QString lastText;
    bool hasLast = false;
    for (const auto& input : inputs) {
        totals.distanceKm += input.distanceKm;
        totals.revenue += input.revenue;
        totals.carrierCost += input.carrierCost;
        // The first input must get in whatever its text is. An empty first currency equals the
        // untouched lastText, so without hasLast the list "", "USD" would total as USD instead of
        // as mixed EUR and USD.
        if (!hasLast || input.currency != lastText) {
            const QString code = input.currency.trimmed().toUpper();
            currencies.insert(code.isEmpty() ? u"EUR"_qs : code);
            lastText = input.currency;
            hasLast = true;
        }
        ++totals.count;
    }
    // No currency at all means EUR; more than one gives nullopt, which tells the caller that the
    // amounts were added across currencies without conversion.
    if (currencies.isEmpty())
        totals.currency = u"EUR"_qs;
    else if (currencies.size() == 1)
        totals.currency = *currencies.cbegin();
    else
        totals.currency = std::nullopt;
    return totals;
}

WorkOrderListTotals mergeWorkOrderListTotals(const WorkOrderListTotals& first, const WorkOrderListTotals& second)
{
    WorkOrderListTotals merged;
    merged.count = first.count + second.count;
    merged.distanceKm = first.distanceKm + second.distanceKm;
    merged.revenue = first.revenue + second.revenue;
    merged.carrierCost = first.carrierCost + second.carrierCost;
    // A side without work orders has no say in the currency. An empty summary carries EUR, so
    // merging it with three USD orders must give USD, not nullopt. Once a side with orders is
    // mixed, the merged result stays mixed.
    if (first.count == 0)
        merged.currency = second.currency;
    else if (second.count != 0)
        merged.currency = first.currency == second.currency ? first.currency : std::nullopt;
    else
        merged.currency = first.currency;
    return merged;
}

WorkOrderListTotals summarizeListRowTotals(const QList<TripTableRow>& rows)
{
    std::vector<WorkOrderTotalsInput> inputs;
    inputs.reserve(static_cast<std::size_t>(rows.size()));
    // The braces fill the input by position, so reordering its fields would move amounts into the
    // wrong totals.
    for (const TripTableRow& row : rows)
        inputs.push_back({row.carrierPrice, row.currency, row.distanceMeters.value_or(0) / 1000, row.revenue});
    return summarizeTotalsRecords(inputs);
}

WorkOrderTotalsInput totalsInputFromListRow(const Json& row)
{
    std::optional<PricingConfiguration> pricing;
    if (const auto found = row.find("pricing_configuration"); found != row.end() && found->is_object()) {
        try {
            pricing = records::fromJson<PricingConfiguration>(*found);
        } catch (const std::exception&) {
            // A pricing block that cannot be read adds what a work order without pricing adds.
        }
    }
    const auto forwarderFlag = row.find("is_forwarder");
    // Either flag is enough. The row's own flag counts only as a real JSON true; a text or a 1
    // does not.
    const bool forwarded = (forwarderFlag != row.end() && forwarderFlag->is_boolean() && forwarderFlag->get<bool>())
                           || (pricing && pricing->isForwarder);
    return inputOf(pricing, forwarded, numberIn(row, "total_distance").value_or(0), numberIn(row, "supplier_price"),
                   numberIn(row, "client_price"));
}

WorkOrderTotalsInput totalsInputFromTrip(const Trip& trip)
{
    // The same either-flag rule as for list rows, so that both paths treat a work order alike.
    const bool forwarded = trip.isForwarder || (trip.pricingConfiguration && trip.pricingConfiguration->isForwarder);
    return inputOf(trip.pricingConfiguration, forwarded, trip.totalDistance, trip.supplierPrice, trip.clientPrice);
}

WorkOrderListTotals summarizeTripTotals(const QList<Trip>& trips)
{
    std::vector<WorkOrderTotalsInput> inputs;
    inputs.reserve(static_cast<std::size_t>(trips.size()));
    for (const Trip& trip : trips)
        inputs.push_back(totalsInputFromTrip(trip));
    return summarizeTotalsRecords(inputs);
}

} // namespace quorvane
