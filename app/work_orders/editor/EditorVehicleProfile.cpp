/*
 * Keeps the vehicle profile used for routing in an account-scoped provider and fills it from named
 * presets or from a truck's own measurements. The setters copy the stored profile, change the copy
 * and pass it to replace(), which writes only a real difference. vehicleProfileWithPreset does the
 * preset work without touching the container, and applyPickedTruck combines it with the truck's
 * axle count. The functions at the end give access to the editor's trailer and goods.
 */
#include "work_orders/api/WorkOrderEditorProviders.h"
#include "work_orders/editor/TripEditorForm.h"

#include "core/util/RoutingCountries.h"

namespace quorvane {

const Provider<TruckVehicleProfile> editorVehicleProfileProvider{"editorVehicleProfileProvider", ProviderScope::account,
    [](Ref&) { return TruckVehicleProfile::standard(); }};

namespace {

// Weights are whole tonnes and the other sizes centimetres, the same units applyCustom converts
// to. The numbers all share one type and are filled by position, so a changed field order would
// shift every row without a compile error.
struct PresetSizes {
    const char* profile;
    qint64 weight, maxAxleWeight, maxHeight, length, width, heightAboveFrontAxle;
};

constexpr PresetSizes kTruck40{"EUR_TRUCK_40T", 40, 11, 400, 1650, 255, 400};

void applySizes(TruckVehicleProfile& p, const PresetSizes& sizes)
{
    p.profile = QString::fromLatin1(sizes.profile);
    p.weight = sizes.weight;
    p.maxAxleWeight = sizes.maxAxleWeight;
    p.maxHeight = sizes.maxHeight;
    p.length = sizes.length;
    p.width = sizes.width;
    p.heightAboveFrontAxle = sizes.heightAboveFrontAxle;
}

// The name is what a caller asks for, while the profile inside the sizes is what gets stored. The
// two can differ: asking for "EUR_TRUCK_11_99T" stores "EUR_TRUCK_LT_12T".
struct NamedPreset {
    const char* name;
    PresetSizes sizes;
};

// Names the fleet stores beside the routing profile each one stands for.
constexpr NamedPreset kPresets[] = {
    {"EUR_TRAILER_TRUCK", {"EUR_TRAILER_TRUCK", 40, 11, 400, 1650, 255, 400}},
    {"EUR_TRUCK_40T", kTruck40},
    {"EUR_TRUCK_11_99T", {"EUR_TRUCK_LT_12T", 12, 7, 350, 1200, 255, 350}},
    {"EUR_TRUCK_7_49T", {"EUR_TRUCK_LT_12T", 12, 7, 350, 1200, 255, 350}},
    {"EUR_TRUCK_LT_12T", {"EUR_TRUCK_LT_12T", 12, 7, 350, 1200, 255, 350}},
    {"EUR_TRUCK_3_5T", {"EUR_TRUCK_3_5T", 4, 2, 300, 700, 230, 230}},
    {"EUR_TRUCK_18T", {"EUR_TRUCK_GT_12T", 40, 11, 400, 1650, 255, 400}},
    {"EUR_TRUCK_GT_12T", {"EUR_TRUCK_GT_12T", 40, 11, 400, 1650, 255, 400}},
    {"EUR_VAN", {"EUR_VAN", 3, 2, 254, 600, 200, 140}},
    {"EUR_CAR", {"EUR_CAR", 2, 1, 150, 450, 180, 120}},
};

// Takes the truck's own measurements, or the 40-tonne preset when they cannot be used.
// Measurements the truck lacks become 0 rather than keeping the value of the vehicle before.
void applyCustom(TruckVehicleProfile& p, const std::optional<Truck>& truck)
{
    if (!truck) {
        applySizes(p, kTruck40);
        return;
    }
    // Read before the weight check, because the truck's emission class is kept even when its sizes
    // are replaced by the preset; a truck without one counts as Euro 6.
    const EmissionClass emission = truck->emissionClass.value_or(EmissionClass::euro6);
    // Below 1000 kg the whole-tonne division further down would give a weight of 0, so such a
    // truck is treated like one without a weight.
    if (!truck->totalPermittedWeightKg || *truck->totalPermittedWeightKg < 1000) {
        applySizes(p, kTruck40);
        p.euroNorm = emission;
        return;
    }
    p.profile = QStringLiteral("custom");
    // Whole tonnes, rounded down: 18500 kg becomes 18, and an axle load of 11500 kg becomes 11.
    // The permitted weight below keeps the full 18500.
    p.weight = *truck->totalPermittedWeightKg / 1000;
    p.maxAxleWeight = truck->maxAxleLoadKg.value_or(0) / 1000;
    p.maxHeight = truck->heightCm.value_or(0);
    p.length = truck->lengthCm.value_or(0);
    p.width = truck->widthCm.value_or(0);
    p.heightAboveFrontAxle = truck->heightAboveFrontAxleCm.value_or(0);
    p.emptyWeight = truck->emptyWeightKg.value_or(0);
    p.totalPermittedWeight = *truck->totalPermittedWeightKg;
    p.totalTechnicallyPermittedWeight = truck->technicallyPermittedWeightKg.value_or(0);
    p.euroNorm = emission;
}

} // namespace

TruckVehicleProfile vehicleProfileWithPreset(const TruckVehicleProfile& current, const QString& preset,
    const std::optional<Truck>& truck)
{
    // Starting from a copy keeps what a preset does not describe, such as the routing mode,
    // excluded countries and tunnel code.
    TruckVehicleProfile next = current;
    const AxleCount noted = current.axles;
    if (preset == u"custom") {
        applyCustom(next, truck);
        // Custom sizes do not decide the axles, so the count set before is kept; applyPickedTruck
        // sets the truck's own count afterwards.
        next.axles = noted;
        return next;
    }
    const NamedPreset* found = nullptr;
    for (const NamedPreset& candidate : kPresets) {
        if (preset == QLatin1String(candidate.name)) {
            found = &candidate;
            break;
        }
    }
    // An unknown name changes nothing at all, not even the emission class.
    if (!found)
        return current;
    applySizes(next, found->sizes);
    next.euroNorm = EmissionClass::euro6;
    const QString name = preset;
    if (name == u"EUR_TRUCK_3_5T") {
        next.emptyWeight = 2200;
        next.totalPermittedWeight = 3500;
        next.totalTechnicallyPermittedWeight = 3500;
    } else if (name == u"EUR_CAR") {
        next.emptyWeight = 1;
        next.totalPermittedWeight = 2;
        next.totalTechnicallyPermittedWeight = 2;
    }
    // Only the car, the van and the 3.5-tonne truck force two axles; every other preset keeps the
    // count already set.
    const bool changesAxles = name == u"EUR_CAR" || name == u"EUR_VAN" || name == u"EUR_TRUCK_3_5T";
    next.axles = changesAxles ? AxleCount::two : noted;
    return next;
}

TruckVehicleProfile EditorVehicleProfileNotifier::state() const
{
    return m_container.read(editorVehicleProfileProvider);
}

void EditorVehicleProfileNotifier::replace(const TruckVehicleProfile& next)
{
    if (next == state())
        return;
    m_container.set(editorVehicleProfileProvider, next);
}

void EditorVehicleProfileNotifier::applyVehicleProfilePreset(const QString& preset, const std::optional<Truck>& truck)
{
    replace(vehicleProfileWithPreset(state(), preset, truck));
}

void EditorVehicleProfileNotifier::setVehicleAxles(AxleCount axles)
{
    TruckVehicleProfile next = state();
    next.axles = axles;
    replace(next);
}

void EditorVehicleProfileNotifier::setRoutingMode(RoutingMode mode)
{
    TruckVehicleProfile next = state();
    next.routingMode = mode;
    replace(next);
}

// Codes are stored in their three-letter form, in the order given. One that cannot be converted is
// dropped, and two that convert to the same country are kept once, so "DE" given twice leaves one
// entry.
void EditorVehicleProfileNotifier::setExcludedCountries(const QList<QString>& countries)
{
    TruckVehicleProfile next = state();
    next.excludeCountries.clear();
    for (const QString& code : countries) {
        const QString iso3 = toIso3CountryCode(code);
        if (!iso3.isEmpty() && !next.excludeCountries.contains(iso3))
            next.excludeCountries.append(iso3);
    }
    replace(next);
}

void EditorVehicleProfileNotifier::setLowEmissionZoneApprovals(const QList<LowEmissionZoneApproval>& approvals)
{
    TruckVehicleProfile next = state();
    next.lowEmissionZoneApprovals.clear();
    // Kept in the table's order, so the same approvals always make the same routing input.
    for (const LowEmissionZoneApproval approval : enumValues<LowEmissionZoneApproval>())
        if (approvals.contains(approval))
            next.lowEmissionZoneApprovals.append(approval);
    replace(next);
}

void EditorVehicleProfileNotifier::setTunnelRestrictionCode(TunnelRestrictionCode code)
{
    TruckVehicleProfile next = state();
    next.tunnelRestrictionCode = code;
    replace(next);
}

void EditorVehicleProfileNotifier::resetVehicleProfile()
{
    replace(TruckVehicleProfile::standard());
}

// Without a truck the profile becomes the 40-tonne preset with five axles. A truck with no stored
// profile name uses "EUR_TRUCK_11_99T", and one stored as "custom" is measured from its own data.
void EditorVehicleProfileNotifier::applyPickedTruck(const std::optional<Truck>& truck)
{
    if (!truck) {
        applyVehicleProfilePreset(QStringLiteral("EUR_TRUCK_40T"));
        setVehicleAxles(AxleCount::five);
        return;
    }
    const QString stored = truck->vehicleProfile && !truck->vehicleProfile->isEmpty() ? *truck->vehicleProfile
                                                                                     : QStringLiteral("EUR_TRUCK_11_99T");
    applyVehicleProfilePreset(stored, truck);
    // Has to follow the preset, which may itself set two axles or keep the previous vehicle's
    // count. Both steps write to the provider, so one pick can change it twice.
    setVehicleAxles(truck->axleCount.value_or(AxleCount::two));
}

std::optional<Truck> editorTrailer(ProviderContainer& container)
{
    return container.read(editorTrailerProvider);
}

QList<Goods> editorGoods(ProviderContainer& container)
{
    return container.read(editorGoodsProvider);
}

// The caller owns both subscriptions. The callback is passed on without a move, because the second
// call needs it as well.
std::vector<std::unique_ptr<ProviderSubscription>> listenEditorTrailerAndGoods(ProviderContainer& container,
    std::function<void()> changed)
{
    std::vector<std::unique_ptr<ProviderSubscription>> subscriptions;
    subscriptions.push_back(container.listen(editorTrailerProvider, changed));
    subscriptions.push_back(container.listen(editorGoodsProvider, changed));
    return subscriptions;
}

} // namespace quorvane
