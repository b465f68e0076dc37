/*
 * Writes a work order's route, stops and goods as a JSON snapshot and tells whether the editor's
 * plan differs from the saved one. For the comparison the editor's rows and goods are put into a
 * copy of the saved work order, and both versions go through the same builder. Only what the
 * snapshot contains can therefore count as a difference.
 */
#include "work_orders/editor/DriverRouteSnapshot.h"

#include "core/enums/EnumSupport.h"
#include "core/models/RecordJson.h"
#include "core/util/DateHelpers.h"
#include "work_orders/editor/TripEditorForm.h"
#include "work_orders/records/TripJson.h"
#include "work_orders/api/RouteDraftController.h"

namespace quorvane {

namespace {

Json text(const QString& value)
{
    return Json(value.toStdString());
}

// An absent value is written as null, not left out, so the keys are the same for each stop. A
// present but empty text becomes "" and so differs from an absent one.
Json textOrNull(const std::optional<QString>& value)
{
    return value ? text(*value) : Json();
}

Json numberOrNull(const std::optional<double>& value)
{
    return value ? Json(*value) : Json();
}

// The document follows the stop's kind alone, whatever the stop itself asks.
const char* documentFor(TripActivityType type)
{
    switch (type) {
    case TripActivityType::loading:
        return "cmr";
    case TripActivityType::unloading:
        return "pod";
    default:
        return "none";
    }
}

Json stopJson(const TripActivity& stop, qsizetype index)
{
    Json out = Json::object();
    out["stop_id"] = textOrNull(stop.stopId);
    // The position is part of the stop, counted from 0, so moving a stop changes the snapshot.
    out["activity_index"] = qint64(index);
    out["type"] = text(enumName(stop.type));
    out["date_time"] = text(formatLocalIsoDateTime(stop.dateTime));
    out["time_type"] = text(enumName(stop.timeType));
    out["slot_end_time"] = stop.slotEndTime ? text(formatLocalIsoDateTime(*stop.slotEndTime)) : Json();
    out["time_zone"] = textOrNull(stop.timeZone);
    out["address"] = text(stop.address);
    out["company_name"] = textOrNull(stop.companyName);
    out["reference"] = textOrNull(stop.reference);
    out["comment"] = textOrNull(stop.comment);
    out["lat"] = numberOrNull(stop.lat);
    out["lng"] = numberOrNull(stop.lng);
    Json goods = Json::array();
    // A missing list and an empty one both come out as [], so they never count as a difference.
    for (const QString& id : stop.assignedGoodsIds.value_or(QList<QString>()))
        goods.push_back(text(id));
    out["assigned_goods_ids"] = std::move(goods);
    out["driver_document_requirement"] = documentFor(stop.type);
    out["is_completed"] = stop.isCompleted;
    return out;
}

Json goodsJson(const Goods& goods)
{
    // The type and sub-type are taken from the stored form, so the snapshot spells them just as
    // the saved record does. Note the change of key from "subType" to "sub_type".
    const Json stored = goodsToJson(goods);
    Json out = Json::object();
    out["id"] = text(goods.id);
    out["quantity"] = goods.quantity ? Json(*goods.quantity) : Json();
    // `stored` is const, so looking up an absent key cannot add it; `contains` has to be asked
    // first.
    out["type"] = stored.contains("type") ? stored["type"] : Json();
    out["sub_type"] = stored.contains("subType") ? stored["subType"] : Json();
    out["weight"] = goods.weight;
    out["weight_unit"] = text(enumName(goods.weightUnit));
    out["length"] = goods.length;
    out["width"] = goods.width;
    out["height"] = goods.height;
    out["cbm"] = goods.cbm;
    out["loading_meters"] = goods.loadingMeters;
    // For goods the reference is the additional info, whereas a stop has a reference field of its
    // own.
    out["reference"] = textOrNull(goods.additionalInfo);
    return out;
}

} // namespace

Json buildDriverRouteSnapshot(const Trip& trip)
{
    Json out = Json::object();
    out["schema_version"] = kDriverRouteSnapshotVersion;
    out["trip_number"] = text(trip.tripNumber);
    out["truck_plate_number"] = text(trip.truckPlateNumber);
    out["trailer_plate_number"] = textOrNull(trip.trailerPlateNumber);
    Json stops = Json::array();
    for (qsizetype i = 0; i < trip.activities.size(); ++i)
        stops.push_back(stopJson(trip.activities[i], i));
    out["stops"] = std::move(stops);
    Json goods = Json::array();
    // A work order without a goods list gives [], the same as an editor with no goods lines.
    for (const Goods& line : trip.goods.value_or(QList<Goods>()))
        goods.push_back(goodsJson(line));
    out["goods"] = std::move(goods);
    return out;
}

// Works on its own copy, so the caller's row keeps its geometry. The route points, manipulation
// points and violations are emptied before the conversion; the snapshot has no field for them.
TripActivity rowToStopWithoutGeometry(ActivityFormRow row)
{
    row.routePointsToNext.reset();
    row.routeManipulationPointsToNext = QList<RouteManipulationPoint>();
    row.routeViolationsToNext.reset();
    return activityFormRowToTripActivity(row);
}

// Only stops and goods are replaced. The work order number and the plates stay the saved ones, so
// editing just those does not make the driver's plan differ.
Trip tripWithEditorPlan(Trip saved, const QList<ActivityFormRow>& rows, const QList<Goods>& goods)
{
    saved.activities.clear();
    for (const ActivityFormRow& row : rows)
        saved.activities.append(rowToStopWithoutGeometry(row));
    saved.goods = goods;
    return saved;
}

bool driverPlanDiffers(const Trip& saved, const QList<ActivityFormRow>& rows, const QList<Goods>& goods)
{
    // Comparing the texts works because one builder writes both sides in the same way. A new
    // address or a swapped pair of stops gives true; a change to the route points alone gives
    // false.
    return buildDriverRouteSnapshot(tripWithEditorPlan(saved, rows, goods)).dump() != buildDriverRouteSnapshot(saved).dump();
}

bool editorDriverPlanDiffers(ProviderContainer& account, const Trip& saved)
{
    // Reads the draft's rows and the goods as they stand at the moment of the call.
    return driverPlanDiffers(saved, account.read(routeDraftProvider).rows(), account.read(editorGoodsProvider));
}

} // namespace quorvane
