/*
 * Builds the vehicle profiles that routing works with and turns them into JSON. Figures of a fleet
 * vehicle become a profile first, the trailer's profile is then merged into the truck's, and the
 * weight of the goods is added last, because the choice of the routing profile id must not depend
 * on the load. JSON leaves in two shapes: the stored record, read and written through the forms at
 * the end, and the routing settings map. Weight and axle load are whole tonnes throughout, while
 * the empty and permitted weights are kilograms. The functions keep no state between calls.
 */
#include "routing/api/TruckProfileForms.h"

#include "core/models/RecordJson.h"

#include <cmath>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

namespace truck_profile_forms {

Json textList(const QList<QString>& list)
{
    Json out = Json::array();
    for (const QString& entry : list)
        out.push_back(entry);
    return out;
}

// Rounds up for a positive divisor: 11500 by 1000 gives 12, and 12000 stays 12. Integer division
// already cuts towards zero, which is upwards for a negative value, so -1500 gives -1 without the
// correction.
qint64 ceilDiv(qint64 value, qint64 by)
{
    return value >= 0 ? (value + by - 1) / by : value / by;
}

} // namespace truck_profile_forms

Json truckVehicleProfileToJson(const TruckVehicleProfile& profile)
{
    return records::toJson(profile);
}

// Profile id, trailer count and toll avoidance do not enter the map, so two profiles that differ
// only in those give the same settings. Renaming a key or changing a constant changes every text
// or fingerprint made from the map.
Json truckVehicleRoutingRequest(const TruckVehicleProfile& p)
{
    using truck_profile_forms::textList;
    Json settings = Json::object();
    settings["axles"] = axleCountNumber(p.axles);
    settings["weight"] = p.weight;
    settings["time"] = "day";
    settings["euronorm"] = emissionClassCode(p.euroNorm);
    settings["co2EmissionClass"] = p.co2Class;
    settings["fuelType"] = enumName(p.fuelType);
    settings["fuelConsumption"] = p.fuelConsumption;
    settings["length"] = p.length;
    settings["width"] = p.width;
    settings["height"] = p.maxHeight;
    settings["heightAboveFrontAxle"] = p.heightAboveFrontAxle;
    settings["emptyWeight"] = p.emptyWeight;
    settings["totalPermittedWeight"] = p.totalPermittedWeight;
    settings["totalTechnicallyPermittedWeight"] = p.totalTechnicallyPermittedWeight;
    Json request = Json::object();
    request["mapEngine"] = "HERE_MAP";
    request["settings"] = settings;
    request["costsPerDistance"] = 0.63;
    request["costsPerTime"] = 30.63;
    request["shippedHazardousGoods"] = textList(p.shippedHazardousGoods);
    request["maxAxle"] = p.maxAxleWeight;
    request["routingMode"] = routingModeCode(p.routingMode);
    request["considerTraffic"] = p.considerTraffic;
    // An unset category is written as null rather than left out, so the map has the same keys for
    // every vehicle.
    request["tunnelCategory"] = p.tunnelCategory ? Json(*p.tunnelCategory) : Json(nullptr);
    request["excludeCountries"] = textList(p.excludeCountries);
    Json approvals = Json::array();
    for (const LowEmissionZoneApproval approval : p.lowEmissionZoneApprovals)
        approvals.push_back(lowEmissionZoneApprovalCode(approval));
    request["lowEmissionZoneApprovals"] = approvals;
    request["tunnelRestrictionCode"] = tunnelRestrictionCodeText(p.tunnelRestrictionCode);
    return request;
}

TruckVehicleProfile truckVehicleProfileFromVehicleData(AxleCount axles, qint64 emptyWeightKg, qint64 heightCm,
    qint64 lengthCm, qint64 maxAxleLoadKg, const QString& profileId, qint64 totalWeightKg, qint64 widthCm)
{
    TruckVehicleProfile p;
    p.axles = axles;
    // The total weight is cut to whole tonnes while the axle load is rounded up: 11990 kg becomes
    // 11, an axle load of 11500 kg becomes 12. The exact kilograms survive in the permitted
    // weights below.
    p.weight = totalWeightKg / 1000;
    p.maxAxleWeight = truck_profile_forms::ceilDiv(maxAxleLoadKg, 1000);
    p.maxHeight = heightCm;
    p.euroNorm = EmissionClass::euro6;
    p.co2Class = u"1"_s;
    p.routingMode = RoutingMode::fastest;
    p.considerTraffic = false;
    p.avoidTolls = false;
    p.fuelType = FuelType::diesel;
    p.fuelConsumption = 0;
    p.length = lengthCm;
    p.width = widthCm;
    p.heightAboveFrontAxle = 0;
    p.emptyWeight = emptyWeightKg;
    p.totalPermittedWeight = totalWeightKg;
    p.totalTechnicallyPermittedWeight = totalWeightKg;
    p.profile = profileId;
    p.trailerCount = 0;
    p.tunnelRestrictionCode = TunnelRestrictionCode::none;
    return p;
}

TruckVehicleProfile trailerVehicleProfile(const Truck& t)
{
    // Zero stands for an unknown figure and suits the later merge: it adds nothing to a sum, loses
    // against the truck's value in a maximum, and a permitted weight of 0 falls back to the weight
    // in tonnes.
    return truckVehicleProfileFromVehicleData(t.axleCount.value_or(AxleCount::three), t.emptyWeightKg.value_or(0), t.heightCm.value_or(0),
        t.lengthCm.value_or(0), t.maxAxleLoadKg.value_or(0), t.vehicleProfile.value_or(u"custom"_s), t.totalPermittedWeightKg.value_or(0),
        t.widthCm.value_or(0));
}

AxleCount axleCountFromNumber(qint64 axles)
{
    // Sums of truck and trailer axles arrive here too, so 3 + 3 = 6 is a normal input and ends as
    // five.
    if (axles > 4)
        return AxleCount::five;
    switch (axles) {
    case 3:
        return AxleCount::three;
    case 4:
        return AxleCount::four;
    default:
        return AxleCount::two;
    }
}

const QList<QString>& lightTruckProfiles()
{
    static const QList<QString> ids{u"EUR_TRUCK_7_49T"_s, u"EUR_TRUCK_11_99T"_s, u"EUR_TRUCK_LT_12T"_s, u"EUR_TRUCK_3_5T"_s};
    return ids;
}

TruckVehicleProfile combineTruckAndTrailerProfiles(const std::optional<TruckVehicleProfile>& trailer,
    const TruckVehicleProfile& truck)
{
    // A truck alone keeps its approvals, tunnel code and profile id; only the trailer count is
    // reset, in case the given profile still carries one.
    if (!trailer) {
        TruckVehicleProfile alone = truck;
        alone.trailerCount = 0;
        return alone;
    }
    const TruckVehicleProfile& r = *trailer;
    // A permitted weight below 1 kg counts as missing and is derived from the tonnes: 0 with a
    // weight of 18 gives 18000 kg.
    const qint64 d = truck.totalPermittedWeight >= 1 ? truck.totalPermittedWeight : truck.weight * 1000;
    const qint64 e = r.totalPermittedWeight >= 1 ? r.totalPermittedWeight : r.weight * 1000;
    // A missing technical weight falls back to the permitted weight just worked out, separately
    // for truck and trailer, so one known figure is still used when the other is absent.
    const qint64 f = (truck.totalTechnicallyPermittedWeight >= 1 ? truck.totalTechnicallyPermittedWeight : d)
        + (r.totalTechnicallyPermittedWeight > 0 ? r.totalTechnicallyPermittedWeight : e);
    // Both the kilogram limit and the tonne limit must hold. A 7490 kg truck with a 3500 kg
    // trailer has 10990 kg and 7 + 3 = 10 tonnes, so it stays light; with a 10000 kg trailer it
    // reaches 17490 kg and does not.
    const bool light = std::max(d + e, f) <= 12000 && truck.weight + r.weight < 13;
    // Only a light truck's id is ever replaced, since it no longer fits the heavier combination.
    // Any other id is kept whatever the weight.
    const bool keepProfile = light || !lightTruckProfiles().contains(truck.profile);

    // Starting from a copy lets the truck decide whatever is not set below, such as emission
    // class, fuel, routing mode and excluded countries.
    TruckVehicleProfile c = truck;
    c.axles = axleCountFromNumber(axleCountNumber(truck.axles) + axleCountNumber(r.axles));
    c.weight = truck.weight + r.weight;
    c.maxAxleWeight = std::max(truck.maxAxleWeight, r.maxAxleWeight);
    c.maxHeight = std::max(truck.maxHeight, r.maxHeight);
    c.width = std::max(truck.width, r.width);
    c.length = truck.length + r.length;
    c.emptyWeight = truck.emptyWeight + r.emptyWeight;
    c.totalPermittedWeight = d + e;
    c.totalTechnicallyPermittedWeight = f;
    c.profile = keepProfile ? truck.profile : u"EUR_TRUCK_40T"_s;
    c.trailerCount = 1;
    c.lowEmissionZoneApprovals = {};
    c.tunnelRestrictionCode = TunnelRestrictionCode::none;
    return c;
}

double totalGoodsWeightKg(const QList<Goods>& goods)
{
    // Any unit other than tonnes is taken as kilograms: 2 t and 500 kg give 2500.
    double total = 0;
    for (const Goods& line : goods)
        total += line.weightUnit == WeightUnit::t ? line.weight * 1000 : line.weight;
    return total;
}

TruckVehicleProfile effectiveVehicleProfile(const TruckVehicleProfile& editorProfile,
    const std::optional<TruckVehicleProfile>& trailer, const QList<Goods>& goods)
{
    TruckVehicleProfile c = combineTruckAndTrailerProfiles(trailer, editorProfile);
    // The merge clears these two when there is a trailer, so they are put back from the editor's
    // profile.
    c.lowEmissionZoneApprovals = editorProfile.lowEmissionZoneApprovals;
    c.tunnelRestrictionCode = editorProfile.tunnelRestrictionCode;
    const double goodsKg = totalGoodsWeightKg(goods);
    // A started tonne counts in full: 2500 kg adds 3. The permitted weights stay as they are, and
    // an empty goods list adds nothing.
    if (goodsKg > 0)
        c.weight += qint64(std::ceil(goodsKg / 1000));
    return c;
}

} // namespace quorvane

namespace quorvane::records {

// The whole part of a number within the 64-bit range (an integer as it is); anything else is not
// read, so the member stays the standard's.
template <typename Dependent>
struct JsonForm<TruckVehicleProfile::WholeNumberForm, Dependent> {
    static Json write(const qint64& value) { return value; }
    static void read(const Json& value, qint64& out)
    {
        if (value.is_number_integer()) {
            out = value.get<qint64>();
            return;
        }
        // NAN sends a value that is no number into the same rejection as an infinite one. The
        // bound lies just under 2^63, about 9.22e18, beyond which the cast to qint64 would be
        // undefined. 12.9 is read as 12 and -12.9 as -12.
        const double real = value.is_number_float() ? value.get<double>() : NAN;
        if (!std::isfinite(real) || std::abs(real) >= 9.2e18)
            detail::throwJsonType(value, "a number");
        out = qint64(std::trunc(real));
    }
};

// A list's texts; elements of another kind are left out.
template <typename Dependent>
struct JsonForm<TruckVehicleProfile::TextsForm, Dependent> {
    static Json write(const QList<QString>& list) { return truck_profile_forms::textList(list); }
    static void read(const Json& value, QList<QString>& out)
    {
        if (!value.is_array())
            detail::throwJsonType(value, "a list");
        out.clear();
        for (const Json& entry : value) {
            if (entry.is_string())
                out.append(entry.get<QString>());
        }
    }
};

// The approvals named in the list, in declaration order; names that are no member are ignored.
template <typename Dependent>
struct JsonForm<TruckVehicleProfile::ApprovalsForm, Dependent> {
    static Json write(const QList<LowEmissionZoneApproval>& approvals)
    {
        Json list = Json::array();
        // Stored by member name, unlike the routing settings map, which holds the approval codes;
        // the reader below matches names only.
        for (const LowEmissionZoneApproval approval : approvals)
            list.push_back(enumName(approval));
        return list;
    }
    static void read(const Json& value, QList<LowEmissionZoneApproval>& out)
    {
        QList<QString> names;
        // Reading the texts first rejects a value that is no list. Walking the members instead of
        // the names then fixes the order and drops duplicates.
        JsonForm<TruckVehicleProfile::TextsForm, Dependent>::read(value, names);
        out.clear();
        for (const auto& member : EnumSpec<LowEmissionZoneApproval>::members) {
            const QString name = QString::fromUtf8(member.name.data(), qsizetype(member.name.size()));
            if (names.contains(name))
                out.append(*enumFromName<LowEmissionZoneApproval>(name));
        }
    }
};

} // namespace quorvane::records

// Has to follow the specializations above, which must be declared before anything instantiates
// them.
QUORVANE_RECORD_JSON_INSTANTIATE(quorvane::TruckVehicleProfile)
