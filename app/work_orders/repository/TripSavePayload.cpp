/*
 * Turns the edited values and stops of a work order into the JSON rows for creating and updating
 * it, and works out the route figures stored with them. Legs and totals follow the same rule
 * through stopLegMetrics, so the figures per stop and their sum agree wherever a route line
 * exists. Both row builders finish with placeSharedGroup. Throughout, a key that is left out
 * differs from a key written as null: on an update the first leaves the column alone and the
 * second empties it.
 */
#include "work_orders/api/TripSavePayload.h"

#include "core/util/PlateNumbers.h"
#include "work_orders/records/TripJson.h"
#include "work_orders/repository/PayloadFields.h"

#include <QRegularExpression>

#include <cmath>

namespace quorvane {

// The base class is built before the members, while `number` still holds its text. The message
// then reads m_number, because `number` has been moved from by that time.
DuplicateTripNumberError::DuplicateTripNumberError(QString number)
    : std::runtime_error(("Work order number \"" + number + "\" already exists").toStdString())
    , m_number(std::move(number))
    , m_message(u"Work order number \""_qs + m_number + u"\" already exists"_qs)
{
}

namespace {

// The result is in seconds, not hours: the driving time at 80 km/h, rounded. 40000 metres give 40
// / 80 * 3600 = 1800.
qint64 hoursAt80(double metres)
{
    return static_cast<qint64>(std::llround(metres / 1000.0 / 80.0 * 3600.0));
}

bool hasText(const std::optional<QString>& value)
{
    return value && !value->isEmpty();
}

// Writes the columns that creating and updating have in common into a row that may already hold
// some of them. Blank truck, driver name, phone and trailer values are skipped, so a null the
// update put there before stays, and a new row simply lacks the key.
void placeSharedGroup(Json& row, const TripSaveValues& v, bool writeSupplierContractorId, bool alwaysWriteCustomerId)
{
    if (hasText(v.truckId))
        row["truck_id"] = payloadFields::text(v.truckId);
    if (v.driverId)
        row["driver_id"] = payloadFields::text(v.driverId);
    if (hasText(v.driverName))
        row["driver_name"] = payloadFields::text(v.driverName);
    if (hasText(v.driverPhone))
        row["driver_phone"] = payloadFields::text(v.driverPhone);
    if (alwaysWriteCustomerId || v.customerId)
        row["customer_id"] = payloadFields::text(v.customerId);
    if (v.customerName)
        row["customer_name"] = payloadFields::text(v.customerName);
    row["is_forwarder"] = v.isForwarder;
    const bool f = v.isForwarder;
    // An order that is not forwarded writes null into the supplier and client columns, so values
    // from a time when it was forwarded do not survive the switch.
    row["supplier_id"] = f ? payloadFields::text(v.supplierId) : Json();
    // The flag holds this column back only for a forwarded order; otherwise it is emptied like its
    // neighbours.
    if (!f || writeSupplierContractorId)
        row["supplier_contractor_id"] = f ? payloadFields::text(v.supplierContractorId) : Json();
    row["supplier_name"] = f ? payloadFields::text(v.supplierName) : Json();
    row["supplier_order_number"] = f ? payloadFields::text(v.supplierOrderNumber) : Json();
    row["supplier_payment_term_days"] = f ? payloadFields::orNull(v.supplierPaymentTermDays) : Json();
    row["supplier_contractor_name"] = f ? payloadFields::text(v.supplierContractorName) : Json();
    row["supplier_contractor_phone"] = f ? payloadFields::text(v.supplierContractorPhone) : Json();
    row["supplier_contractor_email"] = f ? payloadFields::text(v.supplierContractorEmail) : Json();
    row["supplier_price"] = f ? payloadFields::orNull(v.supplierPrice) : Json();
    row["client_price"] = f ? payloadFields::orNull(v.clientPrice) : Json();
    row["client_payment_term_days"] = f ? payloadFields::orNull(v.clientPaymentTermDays) : Json();
    row["forwarder_profit"] = f ? payloadFields::orNull(v.forwarderProfit) : Json();
    row["contractor_id"] = payloadFields::text(v.contractorId);
    row["contractor_name"] = payloadFields::text(v.contractorName);
    row["contractor_phone"] = payloadFields::text(v.contractorPhone);
    row["contractor_email"] = payloadFields::text(v.contractorEmail);
    if (v.pricingConfiguration)
        row["pricing_configuration"] = pricingConfigurationToJson(*v.pricingConfiguration);
    row["additional_comments"] = payloadFields::text(commentTextForSave(v.additionalComments));
    // An empty list writes nothing here. The update builder adds the empty array itself, while a
    // new row goes without the key.
    if (v.goods && !v.goods->isEmpty()) {
        Json lines = Json::array();
        for (const Goods& line : *v.goods)
            lines.push_back(goodsToJson(line));
        row["goods"] = std::move(lines);
    }
    if (hasText(v.trailerId))
        row["trailer_id"] = payloadFields::text(v.trailerId);
    if (hasText(v.trailerPlateNumber))
        row["trailer_plate_number"] = payloadFields::text(v.trailerPlateNumber);
    // A forwarded order writes the term even when it is unset; for other orders an unset term
    // leaves the stored one alone.
    if (v.paymentTermDays || f)
        row["payment_term_days"] = payloadFields::orNull(v.paymentTermDays);
    if (v.arrivalGeofenceSettings)
        row["arrival_geofence_settings"] = arrivalGeofenceSettingsToJson(*v.arrivalGeofenceSettings);
    if (v.predictiveEtaSettings)
        row["predictive_eta_settings"] = predictiveEtaSettingsToJson(*v.predictiveEtaSettings);
}

// No list at all becomes null, an empty list an empty array, so the two remain distinguishable in
// the stored row.
Json formRows(const std::optional<QList<Json>>& rows)
{
    if (!rows)
        return nullptr;
    Json out = Json::array();
    for (const Json& row : *rows)
        out.push_back(row);
    return out;
}

} // namespace

// Great-circle distance on a sphere of 6371000 metres radius, from coordinates in degrees; k is pi
// / 180. dLat and dLng already hold the sines of the half differences. One degree of latitude
// comes to about 111195 metres.
double haversineMetres(double lat1, double lng1, double lat2, double lng2)
{
    constexpr double k = 0.017453292519943295;
    const double dLat = std::sin((lat2 - lat1) * k / 2);
    const double dLng = std::sin((lng2 - lng1) * k / 2);
    const double h = dLat * dLat + std::cos(lat1 * k) * std::cos(lat2 * k) * dLng * dLng;
    return 2 * std::atan2(std::sqrt(h), std::sqrt(1 - h)) * 6371000.0;
}

double polylineLengthMetres(const QList<QList<double>>& points)
{
    double total = 0;
    for (qsizetype i = 1; i < points.size(); ++i) {
        const auto& a = points[i - 1];
        const auto& b = points[i];
        // A point with fewer than two values drops both segments that touch it; the gap is not
        // bridged.
        if (a.size() >= 2 && b.size() >= 2)
            total += haversineMetres(a[0], a[1], b[0], b[1]);
    }
    return total;
}

// The distance and driving time from this stop to the next. Without a route line of at least two
// points the result is a default LegMetrics, whatever figures the stop carries.
LegMetrics stopLegMetrics(const TripActivity& stop)
{
    if (!stop.routePointsToNext || stop.routePointsToNext->size() < 2)
        return {};
    double distance = stop.distanceToNext;
    // A stored distance counts only when it is finite and above zero; otherwise the line is
    // measured.
    if (!std::isfinite(distance) || !(distance > 0))
        distance = polylineLengthMetres(*stop.routePointsToNext);
    qint64 duration = stop.timeToNext;
    // Needs the distance settled above. A stop with 120000 metres and a time of 0 gets 120 / 80 *
    // 3600 = 5400 seconds.
    if (duration < 1)
        duration = hoursAt80(distance);
    return {distance, duration};
}

// Works on a copy and overwrites both figures of each stop, so a stop without a route line loses
// distances left over from an earlier route.
QList<TripActivity> tripActivitiesForSave(const QList<TripActivity>& stops)
{
    QList<TripActivity> out = stops;
    for (TripActivity& stop : out) {
        const LegMetrics leg = stopLegMetrics(stop);
        stop.distanceToNext = leg.distance;
        stop.timeToNext = leg.duration;
    }
    return out;
}

// The totals of the whole route, or default RouteTotals when they cannot be known. A leg with a
// line of 10000 metres and 600 seconds followed by a straight leg of 8000 metres (360 seconds)
// gives 18000 metres and 960 seconds.
RouteTotals sumRouteTotals(const QList<TripActivity>& stops)
{
    if (stops.size() < 2)
        return {};
    double distance = 0;
    qint64 duration = 0;
    // Stops before the last one, since a line or distance kept on the final stop leads nowhere.
    for (qsizetype i = 0; i + 1 < stops.size(); ++i) {
        const TripActivity& a = stops[i];
        const TripActivity& b = stops[i + 1];
        if (a.routePointsToNext && a.routePointsToNext->size() >= 2) {
            const LegMetrics leg = stopLegMetrics(a);
            distance += leg.distance;
            duration += leg.duration;
            continue;
        }
        // One leg without coordinates gives up the total altogether: a partial sum would look like
        // the length of the full route.
        if (!a.lat || !a.lng || !b.lat || !b.lng)
            return {};
        const double d = haversineMetres(*a.lat, *a.lng, *b.lat, *b.lng);
        distance += d;
        duration += hoursAt80(d);
    }
    return {distance, duration};
}

// Joins the legs of the stops, in their order, into one line. Unusable points are skipped and
// further values of a point are dropped. Fewer than two points left give null, as they make no
// line.
Json plannedRoutePolyline(const Json& stopMaps)
{
    Json points = Json::array();
    if (stopMaps.is_array()) {
        for (const Json& stop : stopMaps) {
            if (!stop.is_object())
                continue;
            const auto leg = stop.find("route_points_to_next");
            if (leg == stop.end() || !leg->is_array())
                continue;
            for (const Json& point : *leg) {
                if (point.is_array() && point.size() >= 2 && point[0].is_number() && point[1].is_number())
                    points.push_back(Json::array({point[0].get<double>(), point[1].get<double>()}));
            }
        }
    }
    return points.size() >= 2 ? points : Json();
}

// Keeps what was recorded about arrivals when the stops are rebuilt from a form. A stop finds its
// stored counterpart by id, or by position when the stored one has no id.
QList<TripActivity> carryOverArrivalFacts(const QList<TripActivity>& stored, const QList<TripActivity>& fresh)
{
    // The pointers lead into `stored`, which must stay unchanged while the map is in use. When an
    // id occurs twice, the later stop wins.
    QHash<QString, const TripActivity*> byId;
    for (const TripActivity& stop : stored) {
        if (stop.stopId)
            byId.insert(*stop.stopId, &stop);
    }
    QList<TripActivity> out = fresh;
    for (qsizetype j = 0; j < out.size(); ++j) {
        TripActivity& stop = out[j];
        const TripActivity* candidate = stop.stopId ? byId.value(*stop.stopId) : nullptr;
        // The position is used only against a stored stop without an id; one with an id belongs to
        // that id and is not taken for another stop.
        if (!candidate && j < stored.size() && !stored[j].stopId)
            candidate = &stored[j];
        // A changed kind, place, time or completion makes it a different visit, so the old arrival
        // must not be carried over. The fresh stop then keeps its own values.
        if (!candidate || candidate->type != stop.type || candidate->lat != stop.lat || candidate->lng != stop.lng ||
            candidate->isCompleted != stop.isCompleted || candidate->dateTime != stop.dateTime)
            continue;
        stop.confirmedArrivalAt = candidate->confirmedArrivalAt;
        stop.enteredGeofenceAt = candidate->enteredGeofenceAt;
        stop.gpsCompletionPending = candidate->gpsCompletionPending;
        stop.arrivalConfirmationSource = candidate->arrivalConfirmationSource;
        stop.arrivalConfirmationDistanceMeters = candidate->arrivalConfirmationDistanceMeters;
    }
    return out;
}

// Decides whether a comment holds anything visible, but returns it untouched with its markup.
// "<p>&nbsp;</p>" shrinks to a blank and gives nothing; "<p>Call</p>" comes back whole.
std::optional<QString> commentTextForSave(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    static const QRegularExpression tags(u"<[^>]*>"_qs);
    static const QRegularExpression blanks(u"\\s+"_qs);
    QString visible = *text;
    visible.replace(tags, u" "_qs).replace(u"&nbsp;"_qs, u" "_qs).replace(blanks, u" "_qs);
    return visible.trimmed().isEmpty() ? std::nullopt : text;
}

QString normalizeNotificationEmail(const QString& address)
{
    return address.trimmed().toLower();
}

// The row for a new work order. `activities` is expected as the stops' JSON, because the planned
// line is read out of the same value and so matches the stored stops.
Json buildTripRowPayload(const TripSaveValues& values, const Json& activities, const std::optional<QString>& tripNumber,
    const QString& truckPlateNumber, const RouteTotals& totals)
{
    Json row = Json::object();
    // Without a number the server draws the month's next one.
    if (tripNumber && !tripNumber->trimmed().isEmpty())
        row["trip_number"] = tripNumber->toStdString();
    row["truck_plate_number"] = truckPlateNumber.toStdString();
    row["truck_plate_dashboard_key"] = payloadFields::text(normalizePlateKey(truckPlateNumber));
    row["activities"] = activities;
    row["activity_form_rows"] = formRows(values.activityFormRows);
    row["planned_route_polyline"] = plannedRoutePolyline(activities);
    row["status"] = "active";
    row["total_distance"] = payloadFields::orNull(totals.totalDistance);
    row["total_duration"] = payloadFields::orNull(totals.totalDuration);
    placeSharedGroup(row, values, true, false);
    return row;
}

// The row for an existing work order. Unlike the row for a new one it names the truck, driver and
// trailer columns in any case, with null for blank text, so that a value the user removed is
// removed from the store as well. It leaves the status alone.
Json buildTripUpdatePayload(const TripSaveValues& values, const Json& activities, const QString& tripNumber,
    const QString& truckPlateNumber, const RouteTotals& totals, Instant updatedAt, bool writeSupplierContractorId,
    bool alwaysWriteCustomerId)
{
    Json row = Json::object();
    row["trip_number"] = tripNumber.toStdString();
    row["truck_plate_number"] = truckPlateNumber.toStdString();
    row["truck_plate_dashboard_key"] = payloadFields::text(normalizePlateKey(truckPlateNumber));
    row["activities"] = activities;
    row["activity_form_rows"] = formRows(values.activityFormRows);
    row["truck_id"] = hasText(values.truckId) ? payloadFields::text(values.truckId) : Json();
    row["driver_id"] = payloadFields::text(values.driverId);
    row["driver_name"] = hasText(values.driverName) ? payloadFields::text(values.driverName) : Json();
    row["driver_phone"] = hasText(values.driverPhone) ? payloadFields::text(values.driverPhone) : Json();
    row["trailer_id"] = hasText(values.trailerId) ? payloadFields::text(values.trailerId) : Json();
    row["trailer_plate_number"] = hasText(values.trailerPlateNumber) ? payloadFields::text(values.trailerPlateNumber) : Json();
    row["planned_route_polyline"] = plannedRoutePolyline(activities);
    row["total_distance"] = payloadFields::orNull(totals.totalDistance);
    row["total_duration"] = payloadFields::orNull(totals.totalDuration);
    // Instants go out in UTC: a zone-less local time would be read as UTC by the backend.
    row["updated_at"] = updatedAt.toUtc().toIsoUtc().toStdString();
    // Comes after the nulls above and overwrites them only where there is a value.
    placeSharedGroup(row, values, writeSupplierContractorId, alwaysWriteCustomerId);
    // A goods list or customer the user emptied on a loaded work order is written as emptied:
    // leaving the column alone would bring the old lines back on the next open.
    if (values.goods && values.goods->isEmpty())
        row["goods"] = Json::array();
    // The shared group skips an unset name. Writing it here lets the name follow the customer id
    // when the customer was removed.
    if (alwaysWriteCustomerId)
        row["customer_name"] = payloadFields::text(values.customerName);
    return row;
}

} // namespace quorvane
