/*
 * Loads the work order behind an ETA target in one query and answers small questions about it.
 * loadTrip fills a TripRow, isMonitored reads the settings it carries, and isDone looks at a
 * single stop of its activities. targetKey needs no loaded row, as it is built from the target
 * alone.
 */
#include "eta/EtaTrip.h"

#include "db/CallerTransaction.h"
#include "db/PgParams.h"
#include "db/PgResult.h"

#include <QStringList>

namespace quorvane::backend::eta {

namespace {

using Json = nlohmann::json;

} // namespace

std::optional<TripRow> loadTrip(CallerTransaction &tx, const QString &tripId)
{
    PgParams p;
    // The left joins keep a trip that has no truck or no company settings, with empty text or
    // "ptv" in their place. JSON columns default to the text null, so that parsing them gives a
    // JSON null. The column order must match the numbers used in the TripRow below.
    const PgResult row = tx.exec(
        "select t.company_id::text, t.trip_number, coalesce(t.truck_id::text, ''), t.status, coalesce(k.plate_number, ''), "
        "coalesce(s.routing_provider, 'ptv'), t.activities::text, coalesce(t.planned_route_polyline, 'null'::jsonb)::text, "
        "coalesce(t.predictive_eta_settings, 'null'::jsonb)::text, "
        "json_build_object('vehicle_profile', k.vehicle_profile, 'total_permitted_weight_kg', k.total_permitted_weight_kg, "
        "'max_axle_load_kg', k.max_axle_load_kg, 'empty_weight_kg', k.empty_weight_kg, "
        "'technically_permitted_weight_kg', k.technically_permitted_weight_kg, 'axle_count', k.axle_count, "
        "'height_cm', k.height_cm, 'length_cm', k.length_cm, 'width_cm', k.width_cm, "
        "'height_above_front_axle_cm', k.height_above_front_axle_cm, 'emission_class', k.emission_class)::text "
        "from public.trips t left join public.trucks k on k.id = t.truck_id "
        "left join public.company_settings s on s.company_id = t.company_id where t.id = " + p.add(tripId) + "::uuid",
        p);
    if (row.rows() == 0)
        return std::nullopt;
    const auto parse = [&row](int column) {
        const QByteArray text = row.bytes(0, column);
        return Json::parse(text.constBegin(), text.constEnd(), nullptr, false);
    };
    return TripRow{row.text(0, 0), row.text(0, 1), row.text(0, 2), row.text(0, 3), row.text(0, 4), row.text(0, 5),
                   parse(6), parse(7), parse(8), parse(9)};
}

bool isMonitored(const TripRow &trip, const QString &stopType)
{
    if (!trip.settings.is_object() || trip.settings.value("enabled", false) != true)
        return false;
    QStringList types{QStringLiteral("unloading")};
    if (const auto listed = trip.settings.find("monitoredActivityTypes"); listed != trip.settings.end() && listed->is_array()) {
        // A listed array replaces the default even when it is empty, and then no stop type is
        // watched. Entries that are not strings are skipped.
        types.clear();
        for (const Json &type : *listed)
            if (type.is_string())
                types.append(QString::fromStdString(type.get<std::string>()));
    }
    return types.contains(stopType);
}

// Either spelling of the flag is enough; a stop with neither is not done.
bool isDone(const Json &stop)
{
    return stop.is_object() && (stop.value("isCompleted", false) == true || stop.value("is_completed", false) == true);
}

QString targetKey(const EtaTarget &target)
{
    // The separator keeps neighbouring parts apart: "1" and "23" must not give the same key as
    // "12" and "3".
    return target.companyId + u'|' + target.truckId + u'|' + target.tripId + u'|' + QString::number(target.activityIndex);
}

} // namespace quorvane::backend::eta
