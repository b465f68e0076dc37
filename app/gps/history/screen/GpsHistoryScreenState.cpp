/*
 * Turns what the user picks on the GPS history screen into a stored selection and, when needed, a
 * load through the controller. A new vehicle or period goes into m_selection, is copied to the
 * account's memory, announced through onChanged and then passed to reload, which decides by itself
 * whether there is anything to fetch. Newly chosen periods pass the day cap before anything is
 * stored, so a refused one leaves the old selection as it was. The controller and the memory are
 * held by reference and must outlive the state.
 */
#include "gps/history/screen/GpsHistoryScreenState.h"

#include "core/shell/CommonTexts.h"
#include "domain/gps/GpsAccountRegistry.h"
#include "domain/gps/GpsProviderClient.h"
#include "gps/accounts/GpsAccountRegistryImpl.h"
#include "gps/history/screen/GpsHistoryController.h"
#include "gps/history/screen/GpsHistoryRules.h"

namespace quorvane {

const Provider<GpsHistorySelectionMemory> gpsHistorySelectionProvider{"gpsHistorySelection", ProviderScope::account,
    [](Ref&) { return GpsHistorySelectionMemory{}; }};

namespace {

class RegistryHistoryClients final : public GpsHistoryClients {
public:
    explicit RegistryHistoryClients(ScopedGpsAccountRegistry* registry) : m_registry(registry) {}
    GpsProviderClient* clientFor(const GpsVehicle& vehicle) override
    {
        if (!m_registry)
            return nullptr;
        // An empty account id counts as none. An account for which the registry has no client
        // falls through to the provider lookup below.
        if (vehicle.accountId && !vehicle.accountId->isEmpty())
            if (GpsProviderClient* client = m_registry->clientForAccount(*vehicle.accountId))
                return client;
        return m_registry->clientForProvider(vehicle.provider).get();
    }

private:
    ScopedGpsAccountRegistry* m_registry;
};

} // namespace

// The cast gives null when the registry is of another type; clientFor then answers null for every
// vehicle.
const Provider<GpsHistoryClients> gpsHistoryClientsProvider{"gpsHistoryClients", ProviderScope::account, [](Ref& ref) {
    return std::make_unique<RegistryHistoryClients>(
        dynamic_cast<ScopedGpsAccountRegistry*>(&ref.watch(gpsAccountRegistryProvider)));
}};

GpsHistoryScreenState::GpsHistoryScreenState(GpsHistoryController& controller, GpsHistorySelectionMemory& memory,
    Now now)
    : m_controller(controller), m_memory(memory), m_now(std::move(now)), m_selection(memory.selection)
{
}

void GpsHistoryScreenState::setVehicles(QList<GpsVehicle> vehicles, QList<GpsProvider> historyProviders)
{
    m_vehicles = std::move(vehicles);
    m_providers = std::move(historyProviders);
    changed();
}

QList<GpsVehicle> GpsHistoryScreenState::historyVehicles() const
{
    QList<GpsVehicle> out;
    for (const GpsVehicle& v : m_vehicles)
        if (m_providers.contains(v.provider))
            out.append(v);
    return out;
}

// A remembered key is not enough: its vehicle must still be listed and its provider signed in,
// otherwise nothing counts as selected, although m_selection keeps the key.
std::optional<GpsVehicle> GpsHistoryScreenState::selectedVehicle() const
{
    if (!m_selection.vehicleKey)
        return std::nullopt;
    for (const GpsVehicle& v : m_vehicles)
        if (v.key() == *m_selection.vehicleKey && m_providers.contains(v.provider))
            return v;
    return std::nullopt;
}

QString GpsHistoryScreenState::vehicleLabel(Language language) const
{
    const std::optional<GpsVehicle> vehicle = selectedVehicle();
    return vehicle ? vehicle->name : commonTexts::vehicle.pick(language);
}

// With no candidates the remembered selection stays untouched, so it survives until the vehicles
// arrive. Once there are some, a remembered key that matches none of them is replaced and its
// period goes with it.
bool GpsHistoryScreenState::autoSelectVehicle(const std::optional<QString>& preferredKey)
{
    const QList<GpsVehicle> candidates = historyVehicles();
    if (candidates.isEmpty() || selectedVehicle())
        return false;
    QString key = candidates.constFirst().key();
    if (preferredKey)
        for (const GpsVehicle& v : candidates)
            if (v.key() == *preferredKey)
                key = v.key();
    m_selection = GpsHistorySelection{key, std::nullopt, std::nullopt, std::nullopt};
    remember();
    changed();
    return true;
}

void GpsHistoryScreenState::remember()
{
    m_memory.selection = m_selection;
}

bool GpsHistoryScreenState::allows(Instant from, Instant to)
{
    const int days = gpsHistoryCalendarDays(from, to);
    if (days <= kGpsHistoryMaxDays)
        return true;
    if (onRefused)
        onRefused(gpsHistoryRangeRefusal(days));
    return false;
}

void GpsHistoryScreenState::selectVehicleKey(const std::optional<QString>& key)
{
    // None is ignored here and does not clear the vehicle.
    if (!key || key == m_selection.vehicleKey)
        return;
    m_selection.vehicleKey = key;
    remember();
    changed();
    reload();
}

// False means only that the range sheet is needed; a refused preset still returns true, because
// onRefused has already answered it.
bool GpsHistoryScreenState::selectPreset(std::optional<DateRange> preset)
{
    if (!preset) {
        m_selection.preset.reset();
        m_selection.from.reset();
        m_selection.to.reset();
        remember();
        changed();
        return true;
    }
    if (*preset == DateRange::rangeFromCalendar)
        return false;
    const GpsHistoryPeriod period = resolveDateRange(*preset, m_now(), m_selection.from, m_selection.to);
    // Tested before m_selection is touched: 32 days pass, 33 are refused and the former preset and
    // period stay.
    if (!allows(period.from, period.to))
        return true;
    m_selection.preset = preset;
    m_selection.from = period.from;
    m_selection.to = period.to;
    remember();
    changed();
    reload();
    return true;
}

void GpsHistoryScreenState::applyRange(const RangeChoice& choice)
{
    if (!allows(choice.from, choice.to))
        return;
    m_selection = GpsHistorySelection{choice.vehicleKey, choice.preset, choice.from, choice.to};
    remember();
    changed();
    reload();
}

void GpsHistoryScreenState::reload(bool force)
{
    const std::optional<GpsVehicle> vehicle = selectedVehicle();
    if (!vehicle || !m_selection.from || !m_selection.to)
        return;
    const auto& loaded = m_controller.state();
    // Compared with what the controller holds, not with the last request made here, so picking the
    // same vehicle and period again starts nothing unless forced.
    if (!force && loaded.vehicleKey == vehicle->key() && loaded.from == m_selection.from && loaded.to == m_selection.to)
        return;
    tollsReset();
    // The picked driving range belongs to the points being replaced, so it is dropped before the
    // new load starts.
    m_viewingRange.reset();
    m_controller.load(*vehicle, *m_selection.from, *m_selection.to);
    changed();
}

std::optional<int> GpsHistoryScreenState::rangeTooLargeDays() const
{
    // A selection restored from the memory has not passed allows in this object, hence the count
    // is taken again here.
    if (!m_selection.vehicleKey || !m_selection.from || !m_selection.to)
        return std::nullopt;
    const int days = gpsHistoryCalendarDays(*m_selection.from, *m_selection.to);
    return days > kGpsHistoryMaxDays ? std::optional<int>(days) : std::nullopt;
}

void GpsHistoryScreenState::selectRange(const std::optional<GpsDrivingRange>& range)
{
    tollsReset();
    m_viewingRange = range;
    changed();
}

} // namespace quorvane
