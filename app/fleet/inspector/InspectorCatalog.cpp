/*
 * Works out what the inspector's panels list and which entry, system or maintenance type a choice
 * leads to. The functions keep no state: each takes the visible entries or the records and returns
 * a fresh result, or reads fixed tables such as kGroups. A tap or a list choice gives an entry,
 * its group gives the service system, and the system gives the maintenance types by which records
 * are picked. Labels go through inspectorText, except for company entries, group codes without a
 * label and the system descriptions.
 */
#include "fleet/inspector/InspectorCatalog.h"

#include "core/enums/EnumSupport.h"
#include "fleet/inspector/InspectorTexts.h"
#include "fleet/inspector/VehicleMesh.h"

#include <algorithm>

namespace quorvane {

using namespace Qt::StringLiterals;

namespace {

struct Group {
    const char16_t* code;
    const char16_t* english;
};
// The order here is the order of the "System" choices. A group code missing from this table is
// never offered as a choice and is shown as the bare code.
constexpr Group kGroups[] = {{u"wheels", u"Tyres & wheels"}, {u"brakes", u"Brakes & air"},
    {u"engine", u"Engine & cooling"}, {u"driveline", u"Driveline"}, {u"suspension", u"Suspension & steering"},
    {u"electrical", u"Electrical & lights"}, {u"body", u"Body & coupling"}, {u"fluids", u"Fuel & exhaust"},
    {u"services", u"Common services"}, {u"custom", u"Company catalog"}};

} // namespace

QString catalogEntryLabel(Language language, const VehicleComponentCatalogEntry& entry)
{
    // A company entry named "Driveline" must keep that name in Bulgarian too; inspectorText would
    // find the word in its table and replace it.
    if (entry.isCustom)
        return entry.nameEn;
    return inspectorText(language, entry.nameEn, entry.nameBg);
}

QString catalogGroupLabel(Language language, const QString& group)
{
    for (const Group& g : kGroups) {
        if (group == g.code)
            return inspectorText(language, QString::fromUtf16(g.english));
    }
    return group;
}

QStringList catalogGroupChoices(const QList<VehicleComponentCatalogEntry>& visible)
{
    // The codes are collected first and kGroups is walked afterwards, so the order of `visible`
    // has no influence on the choices.
    QSet<QString> present;
    for (const VehicleComponentCatalogEntry& e : visible)
        present.insert(e.group);
    QStringList choices;
    for (const Group& g : kGroups) {
        if (present.contains(QString::fromUtf16(g.code)))
            choices.append(QString::fromUtf16(g.code));
    }
    return choices;
}

QList<VehicleComponentCatalogEntry> filterCatalogEntries(const QList<VehicleComponentCatalogEntry>& visible,
    const QString& group, const QString& search, Language language)
{
    const QString needle = search.trimmed().toLower();
    QList<VehicleComponentCatalogEntry> listed;
    for (const VehicleComponentCatalogEntry& e : visible) {
        // An empty group filters nothing, just as "all" does.
        if (group != u"all" && !group.isEmpty() && e.group != group)
            continue;
        // An empty search keeps every entry of the group, as any text contains the empty one. The
        // id makes "tyre_" find the tyre positions in either language, and the blank keeps the
        // label's end from running into the id.
        if ((catalogEntryLabel(language, e) + u' ' + e.id).toLower().contains(needle))
            listed.append(e);
    }
    return listed;
}

std::optional<VehicleComponentCatalogEntry> entryForTappedTargets(const QList<VehicleComponentCatalogEntry>& visible,
    const QSet<QString>& targets)
{
    std::optional<VehicleComponentCatalogEntry> first;
    for (const VehicleComponentCatalogEntry& e : visible) {
        // An entry without model targets shares none, so it cannot be selected by a tap.
        if (e.isService || e.isCustom || !e.modelTargets.intersects(targets))
            continue;
        if (e.id.startsWith(u"tyre_"))
            return e;
        // The first match is only remembered, since a tyre position further down the catalogue
        // still goes before it.
        if (!first)
            first = e;
    }
    return first;
}

QList<ModelAssemblyChoice> modelAssemblyChoices(Language language, const QString& vehicleKind)
{
    QList<ModelAssemblyChoice> choices{{inspectorText(language, u"Not shown on model"_s), QString()}};
    QSet<QString> offered;
    for (const VehicleComponentCatalogEntry& e : builtInComponentCatalog()) {
        if (e.isService || e.modelTargets.size() != 1 || e.id.startsWith(u"tyre_"))
            continue;
        // Any kind other than "truck" and "trailer" counts as both, and then the part has to exist
        // on both vehicles.
        const bool applies = vehicleKind == u"truck" ? e.forTruck
            : vehicleKind == u"trailer"              ? e.forTrailer
                                                     : e.forTruck && e.forTrailer;
        const QString target = *e.modelTargets.begin();
        // A target is marked as offered only by a part that applies. Otherwise a truck-only part
        // could use up a target that a later trailer part should offer. Among parts with the same
        // target, the first in the catalogue gives the label.
        if (!applies || offered.contains(target))
            continue;
        offered.insert(target);
        choices.append({catalogEntryLabel(language, e), target});
    }
    return choices;
}

VehicleServiceSystem serviceSystemOfGroup(const std::optional<QString>& group)
{
    // An optional without a value equals none of these texts, so no selection ends at `all`, as do
    // groups such as "body" or "fluids".
    if (group == u"engine")
        return VehicleServiceSystem::engine;
    if (group == u"driveline")
        return VehicleServiceSystem::driveline;
    if (group == u"brakes")
        return VehicleServiceSystem::brakes;
    if (group == u"wheels")
        return VehicleServiceSystem::tyres;
    return VehicleServiceSystem::all;
}

QList<VehicleServiceSystem> offeredServiceSystems(bool isTrailer)
{
    // Trailers are offered neither engine nor driveline; the rest keeps the same order for both
    // vehicles.
    if (isTrailer)
        return {VehicleServiceSystem::all, VehicleServiceSystem::brakes, VehicleServiceSystem::tyres};
    return {VehicleServiceSystem::all, VehicleServiceSystem::engine, VehicleServiceSystem::driveline,
        VehicleServiceSystem::brakes, VehicleServiceSystem::tyres};
}

QString serviceSystemDescription(Language language, VehicleServiceSystem system, bool isTrailer)
{
    TextPair text;
    switch (system) {
    case VehicleServiceSystem::all:
        text = isTrailer ? TextPair{"Chassis · landing gear · air suspension · axles",
                               "Шаси · опорни крака · въздушно окачване · мостове"}
                         : TextPair{"Cab · chassis · engine · running gear", "Кабина · шаси · двигател · ходова част"};
        break;
    case VehicleServiceSystem::engine:
        text = {"Engine block · turbocharger · radiator · filters", "Двигател · турбокомпресор · радиатор · филтри"};
        break;
    case VehicleServiceSystem::driveline:
        text = {"Gearbox · prop shaft · differential", "Скоростна кутия · кардан · диференциал"};
        break;
    case VehicleServiceSystem::brakes:
        text = {"Brake discs · calipers · air circuit", "Спирачни дискове · апарати · пневматична система"};
        break;
    case VehicleServiceSystem::tyres:
        text = {"Tyres · wheel rims · hubs", "Гуми · джанти · главини"};
        break;
    }
    return text.pick(language);
}

QList<MaintenanceType> maintenanceTypesOfSystem(VehicleServiceSystem system)
{
    switch (system) {
    case VehicleServiceSystem::all:
        // Empty stands for no restriction here, not for no types; newestRecordsOfSystem relies on
        // that reading.
        return {};
    case VehicleServiceSystem::engine:
        return {MaintenanceType::oilChange, MaintenanceType::airFilter, MaintenanceType::fuelFilter, MaintenanceType::coolantFlush};
    case VehicleServiceSystem::driveline:
        return {MaintenanceType::transmissionService};
    case VehicleServiceSystem::brakes:
        return {MaintenanceType::brakeInspection};
    case VehicleServiceSystem::tyres:
        return {MaintenanceType::tireRotation};
    }
    return {};
}

QList<MaintenanceRecord> newestRecordsOfSystem(const QList<MaintenanceRecord>& records, VehicleServiceSystem system)
{
    const QList<MaintenanceType> types = maintenanceTypesOfSystem(system);
    QList<MaintenanceRecord> kept;
    for (const MaintenanceRecord& r : records) {
        // Types that belong to no system, such as `custom`, are kept only when `all` is asked for.
        if (types.isEmpty() || types.contains(r.maintenanceType))
            kept.append(r);
    }
    // Sorting has to come before the cut, or the first four in input order would stay instead of
    // the newest. Being stable, the sort leaves records with the same date in their input order.
    std::stable_sort(kept.begin(), kept.end(),
        [](const MaintenanceRecord& a, const MaintenanceRecord& b) { return b.serviceDate < a.serviceDate; });
    if (kept.size() > kNewestRecordsOfSystem)
        kept.resize(kNewestRecordsOfSystem);
    return kept;
}

MaintenanceType maintenanceTypeOfCatalogEntry(const QString& entryId)
{
    if (entryId == u"full_service")
        return MaintenanceType::fullService;
    if (entryId == u"oil_change")
        return MaintenanceType::oilChange;
    if (entryId == u"brake_service")
        return MaintenanceType::brakeInspection;
    if (entryId == u"tyre_service")
        return MaintenanceType::tireRotation;
    // Ids must match exactly. Single parts and company entries, whose ids start with "custom:",
    // end up here.
    return MaintenanceType::custom;
}

} // namespace quorvane
