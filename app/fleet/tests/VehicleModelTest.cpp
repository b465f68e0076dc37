// The inspector's generated vehicles and built-in catalogue, its texts, and what the catalogue and
// systems panels list: face counts per wheel and vehicle, entries per kind, the filter and search,
// the entry a tap selects, the assembly choices, the system of a selection and its newest records.

#include "fleet/inspector/InspectorCatalog.h"
#include "fleet/inspector/InspectorTexts.h"
#include "fleet/inspector/VehicleMesh.h"

#include <gtest/gtest.h>

#include <QSet>

namespace quorvane {
namespace {

using namespace Qt::StringLiterals;

QSet<QString> allTargets(const VehicleMesh& mesh)
{
    QSet<QString> targets;
    for (const MeshFace& face : mesh.faces)
        targets.unite(*face.targets);
    return targets;
}

// Counts faces, not names. A face that carries several targets is counted under each of them, so
// the counts of different targets overlap and do not add up to faces.size().
int facesWith(const VehicleMesh& mesh, const QString& target)
{
    return int(std::count_if(mesh.faces.begin(), mesh.faces.end(),
        [&](const MeshFace& face) { return face.targets->contains(target); }));
}

TEST(VehicleModelTest, TheGeneratedTruckAndTrailerHaveTheirFacesAndParts)
{
    // A wheel added to an empty mesh puts its own faces at index 0 onwards, which is what the
    // colour checks by index rely on.
    VehicleMesh wheel;
    wheel.addWheel(u"front"_s, u"left"_s, 0, 1.06);
    // ASSERT rather than EXPECT, because the checks below index into the faces and a shorter list
    // would be read past its end.
    ASSERT_EQ(wheel.faces.size(), 484);
    // The first tread quad of a wheel is tread grey, the next three tyre black.
    EXPECT_EQ(wheel.faces[0].rgb, 0x35414Au);
    EXPECT_EQ(wheel.faces[1].rgb, 0x202930u);
    EXPECT_EQ(wheel.faces[3].rgb, 0x202930u);
    // Index 4 is grey again, so the tread repeats every four quads: 0 grey, 1 to 3 black, 4 grey.
    EXPECT_EQ(wheel.faces[4].rgb, 0x35414Au);
    // A wheel face carries the general name and the position name, the latter put together from
    // the axle and side arguments: front and left give wheel_front_left.
    EXPECT_EQ(*wheel.faces[0].targets, (QSet<QString>{u"wheels"_s, u"wheel_front_left"_s}));

    const VehicleMesh truck = VehicleMesh::build(false);
    const VehicleMesh trailer = VehicleMesh::build(true);
    // These totals are exact, so adding or dropping a single quad in the generator changes them,
    // and the new numbers belong in the same change.
    EXPECT_EQ(truck.faces.size(), 4052);
    EXPECT_EQ(trailer.faces.size(), 3642);
    EXPECT_FALSE(truck.isTrailer);
    EXPECT_TRUE(trailer.isTrailer);
    for (const QString& target : {u"cab"_s, u"engine"_s, u"wipers"_s, u"headlights"_s})
        EXPECT_EQ(facesWith(trailer, target), 0) << target.toStdString();
    // Two differentials on the truck's rear axles (beside the tractor's two housings), none on a trailer.
    EXPECT_EQ(facesWith(truck, u"differential"_s), 4 * 18);
    EXPECT_EQ(facesWith(trailer, u"differential"_s), 0);
    // Tyre, rim, hub, studs and nuts name the wheel position; the brake and suspension parts do not.
    EXPECT_EQ(facesWith(truck, u"wheel_middle_right"_s), 410);

    // Every target the built-in catalogue highlights lies on the model of some kind.
    const QSet<QString> drawn = allTargets(truck) + allTargets(trailer);
    // The targets of both models are united first because some parts exist on one kind only. A
    // catalogue name that no face carries would have nothing to light up on the model.
    for (const VehicleComponentCatalogEntry& e : builtInComponentCatalog()) {
        for (const QString& target : e.modelTargets)
            EXPECT_TRUE(drawn.contains(target)) << target.toStdString();
    }
}

TEST(VehicleModelTest, TheBuiltInCatalogueOffersItsEntriesPerKind)
{
    const QList<VehicleComponentCatalogEntry>& all = builtInComponentCatalog();
    // Stops the test on a wrong size, since entries 0 and 5 are read by index below.
    ASSERT_EQ(all.size(), 40);
    // A set drops duplicates, so 40 ids left from 40 entries proves that no id is used twice.
    QSet<QString> ids;
    for (const VehicleComponentCatalogEntry& e : all)
        ids.insert(e.id);
    EXPECT_EQ(ids.size(), 40);
    EXPECT_EQ(std::count_if(all.begin(), all.end(), [](const auto& e) { return e.isService; }), 6);
    // The order of the catalogue counts too: the front left wheel is entry 0 and the rear right
    // wheel entry 5.
    EXPECT_EQ(all[0].id, u"tyre_front_left"_s);
    EXPECT_EQ(all[0].nameEn, u"Front axle · left"_s);
    EXPECT_EQ(all[5].nameBg, u"Задна ос · дясно"_s);
    // 38 and 21 add up to 59, which is 19 more than the 40 entries, so at least 19 of them are
    // offered for both kinds.
    EXPECT_EQ(visibleCatalogEntries(false, {}).size(), 38);
    EXPECT_EQ(visibleCatalogEntries(true, {}).size(), 21);

    // Only forTruck is switched off. The entry still shows up for a trailer through the defaults
    // of the struct.
    VehicleComponentCatalogEntry own;
    own.id = u"custom:7"_s;
    own.nameEn = own.nameBg = u"Tail lift"_s;
    own.group = u"custom"_s;
    own.isCustom = true;
    own.forTruck = false;
    // The truck count stays at 38 because the user's own entry is filtered by kind like the
    // built-in ones. For a trailer it is placed after them, at the end.
    EXPECT_EQ(visibleCatalogEntries(false, {own}).size(), 38);
    EXPECT_EQ(visibleCatalogEntries(true, {own}).last().id, u"custom:7"_s);

    // Inner parts ghost the shell; outer ones do not.
    EXPECT_TRUE(isInnerModelTarget(u"engine"_s));
    EXPECT_TRUE(isInnerModelTarget(u"chassis"_s));
    EXPECT_FALSE(isInnerModelTarget(u"wheel_rear_left"_s));
    EXPECT_FALSE(isInnerModelTarget(u"rear_lights"_s));
}

TEST(VehicleModelTest, InspectorTextsAreKeyedByTheirExactEnglishWording)
{
    // The bulgarian field is the caller's own translation, which is used when the table has no
    // text for the English wording.
    struct Case {
        Language language;
        QString english;
        QString bulgarian;
        QString expected;
    };
    // With "Zoom in" the table wins over the passed "x". The lower-case "zoom in" misses the
    // table, so the passed text comes back. In English the wording itself is returned.
    const Case cases[] = {
        {Language::bulgarian, u"Zoom in"_s, u"x"_s, u"Увеличаване"_s},
        {Language::english, u"Zoom in"_s, u"x"_s, u"Zoom in"_s},
        {Language::bulgarian, u"Engine"_s, u"Двигател"_s, u"Двигател"_s},
        {Language::english, u"Engine"_s, u"Двигател"_s, u"Engine"_s},
        {Language::bulgarian, u"zoom in"_s, u"мое"_s, u"мое"_s},
        {Language::bulgarian, u"Open"_s, u"x"_s, u"Нов"_s},
        {Language::bulgarian, u"Front axle · left"_s, u"x"_s, u"Предна ос · ляво"_s},
    };
    for (const Case& c : cases)
        EXPECT_EQ(inspectorText(c.language, c.english, c.bulgarian), c.expected) << c.english.toStdString();
}

TEST(VehicleModelTest, TheCatalogueFiltersSearchesAndPicksTappedParts)
{
    const QList<VehicleComponentCatalogEntry> truck = visibleCatalogEntries(false, {});
    const QList<VehicleComponentCatalogEntry> trailer = visibleCatalogEntries(true, {});
    // The groups offered follow from the entries in the list: without own entries there is no
    // custom group, and a trailer list yields no engine group.
    EXPECT_FALSE(catalogGroupChoices(truck).contains(u"custom"_s));
    EXPECT_FALSE(catalogGroupChoices(trailer).contains(u"engine"_s));
    EXPECT_EQ(catalogGroupChoices(truck).first(), u"wheels"_s);
    EXPECT_EQ(catalogGroupLabel(Language::bulgarian, u"fluids"_s), u"Гориво и изпускателна система"_s);

    // "tyre" finds the six positions through their ids; case and blanks do not matter.
    const QList<VehicleComponentCatalogEntry> tyres = filterCatalogEntries(truck, u"all"_s, u"  TYRE "_s, Language::english);
    // Services are left out of the count because an id such as tyre_service starts with the same
    // prefix as the six positions.
    EXPECT_EQ(std::count_if(tyres.begin(), tyres.end(), [](const auto& e) { return e.id.startsWith(u"tyre_") && !e.isService; }), 6);
    // An empty search text matches everything, so only the group narrows the list here.
    const QList<VehicleComponentCatalogEntry> engine = filterCatalogEntries(truck, u"engine"_s, QString(), Language::english);
    EXPECT_EQ(engine.size(), 5);

    // This entry has the same two targets as the first tap below, so it competes with the built-in
    // front left tyre.
    VehicleComponentCatalogEntry own;
    own.id = u"custom:9"_s;
    own.nameEn = own.nameBg = u"Wheel chock"_s;
    own.group = u"custom"_s;
    own.isCustom = true;
    own.modelTargets = {u"wheels"_s, u"wheel_front_left"_s};
    const QList<VehicleComponentCatalogEntry> withOwn = visibleCatalogEntries(false, {own});
    struct Tap {
        QSet<QString> targets;
        std::optional<QString> picked;
    };
    // In the first tap the built-in tyre must win over the user's entry with equal targets. A tap
    // on brakes gives the part of that id, not the brake service, and an unknown target picks
    // nothing.
    const Tap taps[] = {
        {{u"wheels"_s, u"wheel_front_left"_s}, u"tyre_front_left"_s},
        {{u"brakes"_s}, u"brakes"_s},
        {{u"oil"_s}, u"oil"_s},
        {{u"nothing"_s}, std::nullopt},
    };
    for (const Tap& tap : taps) {
        const auto picked = entryForTappedTargets(withOwn, tap.targets);
        // Both sides are compared as optional ids, so a tap without a match equals nullopt and
        // picked is read only when it holds an entry.
        EXPECT_EQ(picked ? std::optional(picked->id) : std::nullopt, tap.picked);
    }

    // The assembly choices: one per single-target part of the kind, each target once.
    const QList<ModelAssemblyChoice> both = modelAssemblyChoices(Language::english, u"both"_s);
    // The empty target is itself a choice and comes first; it stands for a part that has no place
    // on the model.
    EXPECT_EQ(both.first().target, QString());
    EXPECT_EQ(both.first().label, u"Not shown on model"_s);
    QSet<QString> targets;
    for (const ModelAssemblyChoice& c : both)
        targets.insert(c.target);
    EXPECT_EQ(targets.size(), both.size());
    EXPECT_TRUE(targets.contains(u"brakes"_s));
    // For "both", a part has to exist on either kind: the truck's engine and the trailer's landing
    // gear drop out, and landing returns when only trailers are asked for.
    EXPECT_FALSE(targets.contains(u"engine"_s));
    EXPECT_FALSE(targets.contains(u"landing"_s));
    const QList<ModelAssemblyChoice> trailerOnly = modelAssemblyChoices(Language::english, u"trailer"_s);
    EXPECT_TRUE(std::any_of(trailerOnly.begin(), trailerOnly.end(), [](const auto& c) { return c.target == u"landing"; }));
}

// The day serves as id and as day of the month, so an expected id also tells which date was
// picked. It must be a valid November day, 1 to 30, since the parse result is dereferenced
// directly.
MaintenanceRecord recordOf(MaintenanceType type, int day)
{
    MaintenanceRecord r;
    r.id = QString::number(day);
    r.maintenanceType = type;
    // The day is padded to two digits for the ISO text, so 5 becomes 05 there while the id stays
    // "5".
    r.serviceDate = *Instant::parseIso(u"2026-11-%1T09:00:00Z"_s.arg(day, 2, 10, QChar(u'0')));
    return r;
}

TEST(VehicleModelTest, TheSystemOfASelectionListsItsFourNewestRecords)
{
    struct Mapping {
        std::optional<QString> group;
        VehicleServiceSystem system;
    };
    // The wheels group maps to the tyres system. Groups without a system of their own, and no
    // selection at all, fall back to all.
    const Mapping mappings[] = {{u"engine"_s, VehicleServiceSystem::engine}, {u"driveline"_s, VehicleServiceSystem::driveline},
        {u"brakes"_s, VehicleServiceSystem::brakes}, {u"wheels"_s, VehicleServiceSystem::tyres},
        {u"suspension"_s, VehicleServiceSystem::all}, {u"services"_s, VehicleServiceSystem::all},
        {u"custom"_s, VehicleServiceSystem::all}, {std::nullopt, VehicleServiceSystem::all}};
    for (const Mapping& m : mappings)
        EXPECT_EQ(serviceSystemOfGroup(m.group), m.system) << m.group.value_or(u"none"_s).toStdString();
    EXPECT_EQ(offeredServiceSystems(true),
        (QList<VehicleServiceSystem>{VehicleServiceSystem::all, VehicleServiceSystem::brakes, VehicleServiceSystem::tyres}));
    EXPECT_EQ(serviceSystemDescription(Language::english, VehicleServiceSystem::all, true),
        u"Chassis · landing gear · air suspension · axles"_s);

    // The records go in oldest first, so the function has to order them itself. Of the oil changes
    // on days 1 to 5 the engine list keeps 5, 4, 3 and 2. The full service on day 9 is newer but
    // does not count as engine work, and appears first only under all.
    QList<MaintenanceRecord> records;
    for (int day = 1; day <= 5; ++day)
        records.append(recordOf(MaintenanceType::oilChange, day));
    records.append(recordOf(MaintenanceType::fullService, 9));
    const QList<MaintenanceRecord> engine = newestRecordsOfSystem(records, VehicleServiceSystem::engine);
    // first() and last() need a list that is not empty, hence the ASSERT.
    ASSERT_EQ(engine.size(), 4);
    EXPECT_EQ(engine.first().id, u"5"_s);
    EXPECT_EQ(engine.last().id, u"2"_s);
    EXPECT_EQ(newestRecordsOfSystem(records, VehicleServiceSystem::all).first().id, u"9"_s);
    for (VehicleServiceSystem system : {VehicleServiceSystem::driveline, VehicleServiceSystem::brakes, VehicleServiceSystem::tyres})
        EXPECT_TRUE(newestRecordsOfSystem({recordOf(MaintenanceType::fullService, 1)}, system).isEmpty());

    EXPECT_EQ(maintenanceTypeOfCatalogEntry(u"full_service"_s), MaintenanceType::fullService);
    EXPECT_EQ(maintenanceTypeOfCatalogEntry(u"tyre_service"_s), MaintenanceType::tireRotation);
    EXPECT_EQ(maintenanceTypeOfCatalogEntry(u"brake_service"_s), MaintenanceType::brakeInspection);
    // An entry that is a part and not a service has no maintenance type of its own and becomes
    // custom.
    EXPECT_EQ(maintenanceTypeOfCatalogEntry(u"engine"_s), MaintenanceType::custom);
}

} // namespace
} // namespace quorvane
