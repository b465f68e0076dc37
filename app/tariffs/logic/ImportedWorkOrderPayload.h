#pragma once

// What the work order of an imported customer order is made of whoever the customer: the ids of
// its stops and goods, its stops in Bulgaria on Sofia's clock, the loading stop at the customer's
// site, an unloading stop's address check, the rate-based pricing and the truck and driver.

#include "domain/catalogue/AddressRecords.h"
#include "core/util/TextHelpers.h"
#include "partners/api/StopAddressValidator.h"
#include "work_orders/api/ActivityFormRow.h"
#include "work_orders/api/ImportedOrderVehiclePanel.h"
#include "work_orders/api/TripSavePayload.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

namespace quorvane {

// The id of a stop or goods line of the order with key `orderKey`: the same on every import.
QString importedOrderPartId(const QString& orderKey, const QString& name);
// `hour`:00 of `day` on the stops' wall clock.
Instant importedStopTime(const QDate& day, int hour);
// Whether a comment's HTML shows any text.
bool importedCommentShowsText(const QString& html);
double eurosOfCents(qint64 cents);

// The loading stop at the customer's `site` (its position when it has one), for every goods line.
ActivityFormRow importedLoadingRow(const QString& stopId, Instant at, ActivityTimeType timeType, const QString& companyName,
    const Address& site, std::optional<QString> comment, QList<QString> goodsIds);
// An unloading stop in Bulgaria at `address`; placed where `resolution` (an accepted one) is, else
// left for review.
ActivityFormRow importedUnloadingRow(const QString& stopId, const QString& address, const AddressResolution* resolution);
// The stop a row with a position and a time becomes; a loading stop keeps `loadingTimeType`.
TripActivity importedStopOf(const ActivityFormRow& row, TimeType loadingTimeType);

// The rate of the customer's price; when forwarding, the carrier's price and the profit between.
PricingConfiguration importedOrderPricing(qint64 customerCents, bool forwarding, std::optional<qint64> carrierCents);
// The truck, trailer and driver the order names or picked, and whether it is forwarded.
void applyImportedCrew(TripSaveValues& values, const ImportedOrderBase& order, bool forwarding);

} // namespace quorvane
