#pragma once

// How a list row becomes a TripTableRow, whatever holds the row: a parsed and decrypted JSON
// object, or the rows scanned straight out of an answer's bytes. One rule for both, so the two
// reads cannot drift apart. Internal to the list code.

#include "core/runtime/Json.h"
#include "core/util/NumberText.h"
#include "work_orders/records/TripDerivedValues.h"
#include "work_orders/records/TripJson.h"
#include "work_orders/api/TripTableRow.h"

#include <QHash>
#include <QLocale>

#include <array>
#include <cmath>
#include <optional>
#include <string_view>

namespace quorvane {

// The columns of a list row that the table row is made of.
enum class ListColumn : int {
    id,
    tripNumber,
    status,
    customerName,
    supplierName,
    contractorName,
    isForwarder,
    pricingConfiguration,
    clientPrice,
    supplierPrice,
    forwarderProfit,
    truckPlateNumber,
    trailerPlateNumber,
    driverId,
    driverName,
    activities,
    firstLoadingAt,
    lastUnloadingAt,
    activityCount,
    completedActivityCount,
    routeLabel,
    totalDistance,
    totalDuration,
    pdfUrl,
    additionalComments,
    tags,
    activitySearchText,
    createdAt,
    updatedAt,
    sortKey,
    // Set by the search's candidate read: the row matched in a field stored in plain text.
    searchMatch,
};
inline constexpr int kListColumnCount = int(ListColumn::searchMatch) + 1;

// The backend's name of each column, in the order of ListColumn.
inline constexpr std::array<std::string_view, kListColumnCount> kListColumnNames{"id", "trip_number", "status",
    "customer_name", "supplier_name", "contractor_name", "is_forwarder", "pricing_configuration", "client_price",
    "supplier_price", "forwarder_profit", "truck_plate_number", "trailer_plate_number", "driver_id", "driver_name",
    "activities", "first_loading_at", "last_unloading_at", "activity_count", "completed_activity_count", "route_label",
    "total_distance", "total_duration", "pdf_url", "additional_comments", "tags", "activity_search_text", "created_at",
    "updated_at", "sort_key", "search_match"};

// What one batch of rows shares: the company's name for rows without a customer, and the texts of
// the days already shown (a list of thousands of rows spans a few hundred days).
class TripListRowContext {
public:
    explicit TripListRowContext(std::optional<QString> fallbackName);

    const std::optional<QString>& fallbackName() const { return m_fallbackName; }
    // "06 May" in the current locale.
    QString dayMonth(Instant when);

private:
    std::optional<QString> m_fallbackName;
    QLocale m_locale;
    QHash<qint64, QString> m_days;
};

// Instant::parseIso of a row's text (none for none or an empty text), reading the forms the
// backend writes without a regular expression.
std::optional<Instant> parseListInstant(const std::optional<QString>& text);
// recordIsoDateTime(value), built from the calendar fields.
QString listSortText(Instant value);

void setListRowDates(TripTableRow& row, TripListRowContext& context, std::optional<Instant> loading,
    std::optional<Instant> delivery);

// Counts and dates of the stops themselves, for rows that do not bring them worked out.
void setListRowStopsFromJson(TripTableRow& row, TripListRowContext& context, const Json* stops);
QString routeFromStops(const Json* stops);

// The table row of a list row. `Row` answers, for each ListColumn: has() (the key is present),
// text() (none for null or missing, a non-text value as its JSON text), real() (a number, or a
// text read as a decimal), looseInt() (parseLooseInt), and json() (the value, null when missing).
// Encrypted columns come decrypted.
template<typename Row>
TripTableRow buildTripTableRow(const Row& row, TripListRowContext& context)
{
    using C = ListColumn;
    TripTableRow out;
    const bool counted = row.has(C::completedActivityCount) && row.has(C::activityCount);
    std::optional<Json> stops;
    const auto stopsJson = [&]() -> const Json* {
        if (!stops)
            stops = row.json(C::activities);
        return stops->is_array() ? &*stops : nullptr;
    };
    if (counted) {
        out.completedStops = int(row.looseInt(C::completedActivityCount));
        setListRowDates(out, context, parseListInstant(row.text(C::firstLoadingAt)),
            parseListInstant(row.text(C::lastUnloadingAt)));
        out.totalStops = int(row.looseInt(C::activityCount));
    } else {
        setListRowStopsFromJson(out, context, stopsJson());
        out.totalStops = row.has(C::activityCount) ? int(row.looseInt(C::activityCount))
                                                   : (stopsJson() ? int(stopsJson()->size()) : 0);
    }
    std::optional<PricingConfiguration> pricing;
    if (row.has(C::pricingConfiguration)) {
        const Json value = row.json(C::pricingConfiguration);
        if (value.is_object())
            pricing = records::fromJson<PricingConfiguration>(value);
    }
    const Json forwarder = row.json(C::isForwarder);
    out.isForwarder = (forwarder.is_boolean() && forwarder.template get<bool>()) || (pricing && pricing->isForwarder);
    const TripCounterpartyLabels names = buildCounterpartyLabels(row.text(C::customerName), out.isForwarder,
        row.text(C::contractorName), context.fallbackName(), row.text(C::supplierName));
    out.customerName = names.secondaryName;
    out.supplierName = names.primaryName;

    const std::optional<double> supplierPrice = row.real(C::supplierPrice);
    const double clientPrice = row.real(C::clientPrice).value_or(pricing ? pricing->clientPrice : 0.0);
    out.profit = row.real(C::forwarderProfit)
                     .value_or(pricing ? pricing->profit
                                       : supplierPrice.value_or(pricing ? pricing->supplierPrice : 0.0) - clientPrice);
    out.revenue = computeTripRevenue(out.isForwarder, pricing, supplierPrice);
    out.carrierPrice = out.isForwarder ? clientPrice : 0.0;

    const QString label = row.text(C::routeLabel).value_or(QString());
    out.route = !label.trimmed().isEmpty() ? label : routeFromStops(stopsJson());
    out.id = row.text(C::id).value_or(QString());
    out.tripNumber = row.text(C::tripNumber).value_or(QString());
    out.status = row.text(C::status).value_or(u"active"_qs);
    out.truckPlate = row.text(C::truckPlateNumber).value_or(u"-"_qs);
    out.trailerPlate = row.text(C::trailerPlateNumber);
    const double distance = row.real(C::totalDistance).value_or(0.0);
    out.distanceMeters = distance == 0 ? std::nullopt : std::optional(distance);
    if (row.has(C::totalDuration)) {
        const Json duration = row.json(C::totalDuration);
        if (duration.is_number()) {
            out.totalDuration = static_cast<qint64>(std::trunc(duration.template get<double>()));
        } else if (duration.is_string()) {
            if (const auto parsed = parseDecimalText(QString::fromStdString(duration.template get<std::string>())))
                out.totalDuration = static_cast<qint64>(std::trunc(*parsed));
        }
    }
    out.currency = pricing ? pricing->currency : u"EUR"_qs;
    out.hasPdf = !row.text(C::pdfUrl).value_or(QString()).isEmpty();
    out.createdAt = parseListInstant(row.text(C::createdAt)).value_or(Instant());
    out.updatedAt = parseListInstant(row.text(C::updatedAt)).value_or(Instant());
    out.driverId = row.text(C::driverId);
    out.driverName = row.text(C::driverName);
    out.additionalComments = row.text(C::additionalComments);
    if (row.has(C::tags)) {
        const Json tags = row.json(C::tags);
        if (tags.is_array()) {
            for (const Json& tag : tags)
                out.tags.append(tag.is_string() ? QString::fromStdString(tag.template get<std::string>())
                                                : QString::fromStdString(tag.dump()));
        }
    }
    out.stopSearchText = row.text(C::activitySearchText).value_or(out.route);
    return out;
}

} // namespace quorvane
