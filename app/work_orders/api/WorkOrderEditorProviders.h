#pragma once

// The work-order editor's price and routing vehicle, as the route calculation, the tariff price and
// the document import reach them: two account values, each changed only through its notifier, so
// that every change of an amount ends with the same recalculation and every vehicle change starts
// from one preset table.

#include "core/runtime/ProviderContainer.h"
#include "domain/catalogue/FleetRecords.h"
#include "domain/catalogue/TruckVehicleProfile.h"
#include "domain/catalogue/WorkOrderRecords.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace quorvane {

// The price of the work order being edited; the default pricing (rate based, 0, "EUR") until the
// editor fills it. Kept until the editor resets it.
extern const Provider<PricingConfiguration> editorPricingProvider;
// The truck every route of the editor is calculated for; the standard 40 t profile until a truck
// is picked. Kept until the editor resets it.
extern const Provider<TruckVehicleProfile> editorVehicleProfileProvider;

// Every write of the editor's price. A setter that touches an amount recalculates (pricingRecalculated);
// a call that changes nothing leaves the value (and its listeners) alone.
class EditorPricingNotifier {
public:
    explicit EditorPricingNotifier(ProviderContainer& container) : m_container(container) {}

    PricingConfiguration state() const;

    void setPricingCurrency(const QString& currency);
    void setPricingRatePrice(double value);
    void setPricingSupplierPrice(double value);
    void setPricingClientPrice(double value);
    void setPricingPricePerKilometer(double value);
    void setPricingType(PricingType type);
    // Kilometres of a route: taken only by kilometre pricing (a fixed price ignores them).
    void setPricingTotalKilometers(double kilometers);
    // The kilometre total whatever the pricing type (the pricing section's own field).
    void setPricingDistance(double kilometers);
    void setPricingSupplierOrderNumber(std::optional<QString> number);
    // Own <-> forwarded order: the old price moves to the other side, the carrier cost is cleared.
    void setPricingForwarderMode(bool forwarder);
    void recalculatePricing();
    void resetPricing();
    // The signed-in user's default currency, when the profile has one.
    void applyProfileCurrency();

private:
    void replace(PricingConfiguration next, bool recalculate);
    // The current price with one field set, then replaced as replace() does.
    template <typename Field, typename Value>
    void replaceField(Field PricingConfiguration::*field, Value value, bool recalculate);
    ProviderContainer& m_container;
};

// The trailer picked in the editor, and the editor's goods lines: two more inputs of the route.
std::optional<Truck> editorTrailer(ProviderContainer& container);
QList<Goods> editorGoods(ProviderContainer& container);
// Calls back on every change of the picked trailer or of the goods lines, for as long as the
// returned subscriptions live.
std::vector<std::unique_ptr<ProviderSubscription>> listenEditorTrailerAndGoods(ProviderContainer& container,
    std::function<void()> changed);

// The signed-in user's default currency (none without a profile or a currency).
std::optional<QString> profileDefaultCurrency(ProviderContainer& container);

// The editor's vehicle profile from a preset name ("EUR_TRUCK_40T", "EUR_VAN", "custom" with the
// picked truck, ...); an unknown name leaves it unchanged. Only the car, van and 3.5 t presets change
// the axle count.
TruckVehicleProfile vehicleProfileWithPreset(const TruckVehicleProfile& current, const QString& preset,
    const std::optional<Truck>& truck = std::nullopt);

class EditorVehicleProfileNotifier {
public:
    explicit EditorVehicleProfileNotifier(ProviderContainer& container) : m_container(container) {}

    TruckVehicleProfile state() const;
    void applyVehicleProfilePreset(const QString& preset, const std::optional<Truck>& truck = std::nullopt);
    void setVehicleAxles(AxleCount axles);
    // The route options of the route card; each is a routing input, so a change recalculates.
    void setRoutingMode(RoutingMode mode);
    // Alpha-3 codes, in the order they were chosen; repeats and blanks are dropped.
    void setExcludedCountries(const QList<QString>& countries);
    void setLowEmissionZoneApprovals(const QList<LowEmissionZoneApproval>& approvals);
    void setTunnelRestrictionCode(TunnelRestrictionCode code);
    void resetVehicleProfile();
    // What the truck picker and the document import do with a picked vehicle: its stored profile
    // ("EUR_TRUCK_11_99T" when none) and axles (two when none); without a record the 40 t truck
    // with five axles.
    void applyPickedTruck(const std::optional<Truck>& truck);

private:
    void replace(const TruckVehicleProfile& next);
    ProviderContainer& m_container;
};

} // namespace quorvane
