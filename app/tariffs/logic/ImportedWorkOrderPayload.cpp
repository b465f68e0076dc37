/*
 * Builds the parts of a work order that come from an imported order: stop ids and times, form
 * rows, stops, pricing and crew. A form row is made first, and importedStopOf then turns it into a
 * stop, which requires a date and a location on the row. Amounts arrive as whole cents and become
 * euros only when stored in the pricing.
 */
#include "tariffs/logic/ImportedWorkOrderPayload.h"
#include "core/util/TextHelpers.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QUuid>

namespace quorvane {

namespace {

// importedStopOf sets the same three values itself, so a change here has to be made there too.
void placeInBulgaria(ActivityFormRow& row)
{
    row.countryCode = QStringLiteral("BG");
    row.timeZone = QStringLiteral("Europe/Sofia");
    row.timeZoneSource = TripActivityTimeZoneSource::automatic;
}

} // namespace

// A version 5 UUID is a hash of namespace and name, so building the same order again gives its
// stops the same ids. `orderKey` must be UUID text: anything else reads as the null UUID, and
// equal part names would then share an id across orders.
QString importedOrderPartId(const QString& orderKey, const QString& name)
{
    return QUuid::createUuidV5(QUuid::fromString(orderKey), name).toString(QUuid::WithoutBraces);
}

Instant importedStopTime(const QDate& day, int hour)
{
    // UTC merely carries the clock reading, so no offset or daylight saving shifts it: 15 on 2
    // January 1970 is 39 hours, or 140400000000 microseconds. `hour` must be 0 to 23.
    return Instant::fromLocalMicros(QDateTime(day, QTime(hour, 0), Qt::UTC).toMSecsSinceEpoch() * 1000);
}

bool importedCommentShowsText(const QString& html)
{
    static const QRegularExpression tags(QStringLiteral("<[^>]*>"));
    QString text = html;
    // Tags and "&nbsp;" become spaces, which simplified() then removes: "<p>&nbsp;</p>" shows
    // nothing, "<p>ok</p>" does. Any other entity counts as text.
    text.replace(tags, QStringLiteral(" ")).replace(QStringLiteral("&nbsp;"), QStringLiteral(" "));
    return !text.simplified().isEmpty();
}

// Callers add and subtract in cents first, since a double cannot hold most cent fractions exactly.
double eurosOfCents(qint64 cents)
{
    return double(cents) / 100.0;
}

ActivityFormRow importedLoadingRow(const QString& stopId, Instant at, ActivityTimeType timeType, const QString& companyName,
    const Address& site, std::optional<QString> comment, QList<QString> goodsIds)
{
    ActivityFormRow loading;
    loading.stopId = stopId;
    loading.activity = ActivityType::loading;
    loading.dateTime = at;
    loading.timeType = timeType;
    loading.companyName = companyName;
    loading.address = site.address;
    loading.placeId = site.placeId;
    // A site lacking either coordinate gives a row without a location, which importedStopOf cannot
    // take.
    if (site.lat && site.lng)
        loading.location = LatLng{*site.lat, *site.lng};
    loading.comment = std::move(comment);
    placeInBulgaria(loading);
    loading.assignedGoodsIds = std::move(goodsIds);
    loading.driverDocumentRequirement = DriverDocumentRequirement::cmr;
    loading.addressResolutionState = ActivityAddressResolutionState::resolved;
    return loading;
}

// The date and company name are left for the caller to set. A null `resolution` marks the row for
// review; one that is given must hold both coordinates, for they are dereferenced unchecked.
ActivityFormRow importedUnloadingRow(const QString& stopId, const QString& address, const AddressResolution* resolution)
{
    ActivityFormRow unloading;
    unloading.stopId = stopId;
    unloading.activity = ActivityType::unloading;
    unloading.timeType = ActivityTimeType::none;
    unloading.address = address;
    placeInBulgaria(unloading);
    unloading.driverDocumentRequirement = DriverDocumentRequirement::pod;
    if (resolution) {
        unloading.placeId = resolution->placeId;
        unloading.location = LatLng{*resolution->lat, *resolution->lng};
        unloading.addressResolutionState = ActivityAddressResolutionState::resolved;
    } else {
        unloading.addressResolutionState = ActivityAddressResolutionState::reviewRequired;
        unloading.addressResolutionIssue = QStringLiteral("address-not-validated");
    }
    return unloading;
}

// The row must have its date and location set, as both are dereferenced. The row's own time type
// is not read: a loading stop takes `loadingTimeType`, and whatever is not loading becomes an
// unloading stop without one.
TripActivity importedStopOf(const ActivityFormRow& row, TimeType loadingTimeType)
{
    TripActivity stop;
    stop.stopId = row.stopId;
    const bool loading = row.activity == ActivityType::loading;
    stop.type = loading ? TripActivityType::loading : TripActivityType::unloading;
    stop.dateTime = *row.dateTime;
    stop.timeType = loading ? loadingTimeType : TimeType::none;
    stop.address = row.address;
    stop.comment = row.comment;
    stop.companyName = row.companyName;
    stop.lat = row.location->latitude;
    stop.lng = row.location->longitude;
    stop.countryCode = QStringLiteral("BG");
    stop.timeZone = QStringLiteral("Europe/Sofia");
    stop.timeZoneSource = TripActivityTimeZoneSource::automatic;
    stop.assignedGoodsIds = row.assignedGoodsIds;
    stop.driverDocumentRequirement = loading ? DriverDocumentRequirement::cmr : DriverDocumentRequirement::pod;
    return stop;
}

// `carrierCents` must be set when forwarding. 150000 and 140000 then give a rate, supplier price
// and total of 1500, a client price of 1400 and a profit of 100. Without forwarding the client
// price and profit are 0 and the total is the rate.
PricingConfiguration importedOrderPricing(qint64 customerCents, bool forwarding, std::optional<qint64> carrierCents)
{
    PricingConfiguration pricing;
    pricing.pricingType = PricingType::rateBased;
    pricing.ratePrice = eurosOfCents(customerCents);
    pricing.currency = QStringLiteral("EUR");
    pricing.isForwarder = forwarding;
    pricing.supplierPrice = eurosOfCents(customerCents);
    pricing.clientPrice = forwarding ? eurosOfCents(*carrierCents) : 0;
    pricing.calculatedTotal = forwarding ? pricing.supplierPrice : pricing.ratePrice;
    pricing.profit = forwarding ? eurosOfCents(customerCents - *carrierCents) : 0;
    return pricing;
}

// Picked ids and typed texts are carried side by side; neither is checked against or derived from
// the other.
void applyImportedCrew(TripSaveValues& values, const ImportedOrderBase& order, bool forwarding)
{
    values.typedTruckPlate = order.truckPlate.trimmed();
    values.truckId = order.pickedTruckId;
    values.trailerId = order.pickedTrailerId;
    values.trailerPlateNumber = trimToNull(order.trailerPlate);
    values.driverId = order.pickedDriverId;
    values.driverName = trimToNull(order.driverName);
    values.driverPhone = trimToNull(order.driverPhone);
    values.isForwarder = forwarding;
}

} // namespace quorvane
