/*
 * Checks a cargo line from the text typed in its dialog to the stored Goods, and from there to the
 * stops that carry it. The dialog tests fill GoodsDialogFields, let the setters, recalculation and
 * validation change them in place, and turn them back into Goods. A flag in the fields decides
 * whether the volume text follows the calculated volume or keeps what was typed or stored. The
 * list tests cover totals, texts and the goods ids held by each stop row. The last one joins the
 * goods provider to a route draft, where deleting a line must also clean the stops.
 */
#include "work_orders/goods/GoodsLines.h"

#include "testing/ManualClock.h"
#include "work_orders/editor/TripEditorForm.h"
#include "work_orders/goods/GoodsEditing.h"
#include "work_orders/api/RouteDraftController.h"

#include <gtest/gtest.h>

using namespace quorvane;

namespace {

// The weight is that of the whole line, not of one piece, and an absent quantity stays absent,
// which the totals treat differently from 0.
Goods line(const char* id, std::optional<qint64> quantity, double weight, WeightUnit unit = WeightUnit::kg)
{
    Goods g;
    g.id = QString::fromLatin1(id);
    g.quantity = quantity;
    g.weight = weight;
    g.weightUnit = unit;
    return g;
}

// The fields come by non-const reference because validation can also unfold the dimensions in
// them. The order of the errors is kept, so the comparisons below check order as well as content.
QList<GoodsField> faultyFields(GoodsDialogFields& fields)
{
    QList<GoodsField> out;
    for (const GoodsFieldError& e : validateGoodsFields(fields))
        out.append(e.field);
    return out;
}

} // namespace

TEST(GoodsDialogFields, NewLineOpensAsEuroPalletWithNothingCalculated)
{
    // Passing no stored line asks for the defaults of a new one. The height stays blank, so there
    // is no volume yet, and the volume text is blank instead of showing a zero.
    const GoodsDialogFields f = goodsDialogFieldsFor(std::nullopt);
    EXPECT_EQ(f.type, GoodsType::palletized);
    EXPECT_EQ(f.subType, GoodsSubType::euroPallet);
    EXPECT_EQ(f.weightUnit, WeightUnit::kg);
    EXPECT_EQ(f.length, u"120.0"_qs);
    EXPECT_EQ(f.width, u"80.0"_qs);
    EXPECT_TRUE(f.height.isEmpty());
    EXPECT_TRUE(f.volume.isEmpty());
    EXPECT_EQ(f.calculatedVolume, 0.0);
    EXPECT_TRUE(f.volumeFollowsCalculation);
}

TEST(GoodsDialogFields, VolumeFollowsUntilTypedAndAgainWhenEmptied)
{
    GoodsDialogFields f = goodsDialogFieldsFor(std::nullopt);
    f.quantity = u"10"_qs;
    f.height = u"150"_qs;
    // Sizes are in centimetres and the volume in cubic metres: 1.2 × 0.8 × 1.5 × 10 pieces = 14.4,
    // written with three decimals.
    recalculateGoodsVolume(f);
    EXPECT_DOUBLE_EQ(f.calculatedVolume, 14.4);
    EXPECT_EQ(f.volume, u"14.400"_qs);

    // Typing a volume stops the text from following. The calculation still runs underneath, 1.2 ×
    // 0.8 × 1.0 × 10 = 9.6, but the shown and saved value stays 2 and is marked as custom.
    setGoodsVolumeText(f, u"2"_qs);
    f.height = u"100"_qs;
    recalculateGoodsVolume(f);
    EXPECT_DOUBLE_EQ(f.calculatedVolume, 9.6);
    EXPECT_EQ(f.volume, u"2"_qs);
    Goods saved = goodsFromDialogFields(f, std::nullopt, [] { return u"new"_qs; });
    EXPECT_EQ(saved.cbm, 2.0);
    EXPECT_TRUE(saved.isCustomCbm);
    EXPECT_EQ(saved.id, u"new"_qs);

    // Blanks count as empty, which switches following back on. The save then takes the calculated
    // 9.6 and clears the custom mark, without a recalculation in between.
    setGoodsVolumeText(f, u"  "_qs);
    EXPECT_TRUE(f.volumeFollowsCalculation);
    saved = goodsFromDialogFields(f, std::nullopt, [] { return u"new"_qs; });
    EXPECT_DOUBLE_EQ(saved.cbm, 9.6);
    EXPECT_FALSE(saved.isCustomCbm);

    setGoodsVolumeText(f, u"5"_qs);
    // Going back to the calculated volume replaces the typed 5 at once and lets later changes
    // reach the text again.
    useCalculatedGoodsVolume(f);
    EXPECT_EQ(f.volume, u"9.600"_qs);
    EXPECT_TRUE(f.volumeFollowsCalculation);
}

TEST(GoodsDialogFields, StandardSizes)
{
    const struct {
        GoodsSubType subType;
        const char* length;
        const char* width;
    } cases[] = {
        {GoodsSubType::halfPallet, "80.0", "60.0"},
        {GoodsSubType::industrialPallet, "120.0", "100.0"},
        {GoodsSubType::blockPallet, "120.0", "100.0"},
        {GoodsSubType::standardBigBag, "90.0", "90.0"},
        {GoodsSubType::bulkBigBag, "100.0", "100.0"},
        {GoodsSubType::barrels, "200", "77"},
        {GoodsSubType::customPallet, "200", "77"},
    };
    for (const auto& c : cases) {
        GoodsDialogFields f = goodsDialogFieldsFor(std::nullopt);
        // 200 × 77 matches no standard size, so a sub type that sets its own size can be told from
        // one that leaves the typed size alone, as barrels and customPallet do.
        f.length = u"200"_qs;
        f.width = u"77"_qs;
        setGoodsSubType(f, c.subType);
        EXPECT_EQ(f.length, QString::fromLatin1(c.length)) << int(c.subType);
        EXPECT_EQ(f.width, QString::fromLatin1(c.width)) << int(c.subType);
    }
    GoodsDialogFields f = goodsDialogFieldsFor(std::nullopt);
    setGoodsType(f, GoodsType::other);
    f.description = u"Spare parts"_qs;
    // Leaving the type "other" drops its description, and the new type brings its own sub type
    // along with that sub type's size.
    setGoodsType(f, GoodsType::bigBags);
    EXPECT_TRUE(f.description.isEmpty());
    EXPECT_EQ(f.subType, GoodsSubType::standardBigBag);
    EXPECT_EQ(f.length, u"90.0"_qs);
}

TEST(GoodsDialogFields, Validation)
{
    const struct {
        const char* name;
        std::function<void(GoodsDialogFields&)> set;
        QList<GoodsField> faults;
        bool expands;
    } cases[] = {
        {"a new line", [](GoodsDialogFields&) {}, {}, false},
        {"quantity 0", [](GoodsDialogFields& f) { f.quantity = u"0"_qs; }, {GoodsField::quantity}, false},
        {"comma and point", [](GoodsDialogFields& f) { f.weight = u"1,5"_qs; f.height = u"1.5"_qs; }, {}, false},
        {"lone separator", [](GoodsDialogFields& f) { f.weight = u","_qs; }, {GoodsField::weight}, false},
        {"negative", [](GoodsDialogFields& f) { f.loadingMeters = u"-1"_qs; }, {GoodsField::loadingMeters}, false},
        {"custom pallet without size", [](GoodsDialogFields& f) {
             setGoodsSubType(f, GoodsSubType::customPallet);
             // Folded again after the sub type is chosen, so that the true expected below can only
             // come from validation. It unfolds the dimensions when the faults lie there, since
             // the user could not see the marked fields otherwise.
             f.dimensionsExpanded = false;
             f.length.clear();
             f.width = u"0"_qs;
         }, {GoodsField::length, GoodsField::width}, true},
        {"other without description", [](GoodsDialogFields& f) { setGoodsType(f, GoodsType::other); }, {GoodsField::description}, false},
    };
    for (const auto& c : cases) {
        GoodsDialogFields f = goodsDialogFieldsFor(std::nullopt);
        c.set(f);
        // Validation runs inside this check and may change the fields, so the expanded flag has to
        // be read after it.
        EXPECT_EQ(faultyFields(f), c.faults) << c.name;
        EXPECT_EQ(f.dimensionsExpanded, c.expands) << c.name;
    }
}

TEST(GoodsDialogFields, OtherGoodsDescriptionPacksAndUnpacks)
{
    const struct {
        GoodsType type;
        const char* description;
        const char* info;
        std::optional<QString> packed;
    } cases[] = {
        {GoodsType::other, " Spare parts ", "Ref 7", u"Goods: Spare parts\nRef 7"_qs},
        {GoodsType::other, "Spare parts", "", u"Goods: Spare parts"_qs},
        {GoodsType::other, "Spare parts", "Line 1\nLine 2", u"Goods: Spare parts\nLine 1\nLine 2"_qs},
        {GoodsType::palletized, "", "Keep dry", u"Keep dry"_qs},
        {GoodsType::palletized, "", "", std::nullopt},
    };
    for (const auto& c : cases) {
        // The description is trimmed and put behind "Goods: " on the first line, with the note on
        // the lines after it. When there is neither, the result is no value at all, not an empty
        // string.
        const std::optional<QString> packed = packGoodsAdditionalInfo(c.type, QString::fromUtf8(c.description), QString::fromUtf8(c.info));
        EXPECT_EQ(packed, c.packed) << c.description;
        // Unpacking splits at the first line break only, so a note of several lines survives the
        // round trip.
        const auto [description, info] = unpackGoodsAdditionalInfo(c.type, packed);
        EXPECT_EQ(description, QString::fromUtf8(c.description).trimmed());
        EXPECT_EQ(info, QString::fromUtf8(c.info));
    }
    // The prefix has a meaning only for the type "other"; on a pallet line the same text is an
    // ordinary note and must come back whole.
    EXPECT_EQ(unpackGoodsAdditionalInfo(GoodsType::palletized, u"Goods: x"_qs).second, u"Goods: x"_qs);
}

TEST(GoodsDialogFields, EditingALineShowsItsValuesAndWhetherTheVolumeFollows)
{
    Goods g = line("g1", 10, 500);
    g.length = 120;
    g.width = 80;
    g.height = 150;
    // Equal to 1.2 × 0.8 × 1.5 × 10, so the stored volume is recognised as a calculated one.
    g.cbm = 14.4;
    GoodsDialogFields f = goodsDialogFieldsFor(g);
    EXPECT_EQ(f.quantity, u"10"_qs);
    EXPECT_EQ(f.weight, u"500.0"_qs);
    // A stored volume is shown in its shortest form, 14.4, whereas a recalculation would write
    // 14.400.
    EXPECT_EQ(f.volume, u"14.4"_qs);
    EXPECT_TRUE(f.volumeFollowsCalculation);
    EXPECT_TRUE(f.dimensionsExpanded);
    EXPECT_TRUE(f.loadingMeters.isEmpty());
    // The custom mark wins even though the number still equals the calculated one.
    g.isCustomCbm = true;
    EXPECT_FALSE(goodsDialogFieldsFor(g).volumeFollowsCalculation);
    // With an existing line given, its id is kept and the id generator's "other" is not used;
    // stops refer to goods by id, so a new id would break their assignments.
    EXPECT_EQ(goodsFromDialogFields(goodsDialogFieldsFor(g), g, [] { return u"other"_qs; }).id, u"g1"_qs);
    EXPECT_EQ(shortestDecimalText(1.92), u"1.92"_qs);
    EXPECT_EQ(shortestDecimalText(0), u"0.0"_qs);
}

// The line dialog's edge cases: a Euro pallet's volume, what gives no volume, a stored volume
// that is kept, and the description read back from an Other line.
TEST(GoodsDialogFields, LineDialogEdgeCases)
{
    GoodsDialogFields euro = goodsDialogFieldsFor(std::nullopt);
    setGoodsSubType(euro, GoodsSubType::euroPallet);
    EXPECT_EQ(euro.length, u"120.0"_qs);
    EXPECT_EQ(euro.width, u"80.0"_qs);
    euro.height = u"100"_qs;
    euro.quantity = u"33"_qs;
    recalculateGoodsVolume(euro);
    // One pallet is 1.2 × 0.8 × 1.0 = 0.96 m³, and 33 of them make 31.68.
    EXPECT_EQ(euro.volume, u"31.680"_qs);

    struct NoVolume {
        const char* quantity;
        const char* length;
        const char* height;
    };
    for (const NoVolume& c : {NoVolume{"0", "120", "100"}, NoVolume{"", "120", "100"}, NoVolume{"33", "0", "100"},
             NoVolume{"33", "120", "-5"}, NoVolume{"33", "abc", "100"}}) {
        // The copy starts with a volume of 31.680 that follows the calculation, so a blank text
        // afterwards shows that recalculating removed the old value. Zero, blank, negative and
        // non-numeric input are handled alike.
        GoodsDialogFields f = euro;
        f.quantity = QString::fromLatin1(c.quantity);
        f.length = QString::fromLatin1(c.length);
        f.height = QString::fromLatin1(c.height);
        recalculateGoodsVolume(f);
        EXPECT_EQ(f.calculatedVolume, 0.0) << c.quantity << " " << c.length << " " << c.height;
        EXPECT_TRUE(f.volume.isEmpty()) << c.quantity << " " << c.length << " " << c.height;
    }

    // 120 × 80 × 100 × 10 = 9.6 m³: within 0.0005 the volume follows, beyond it the stored one stays.
    struct Stored {
        double cbm;
        bool follows;
    };
    for (const Stored& c : {Stored{9.6, true}, Stored{9.6004, true}, Stored{9.601, false}, Stored{12.0, false}}) {
        Goods g = line("g1", 10, 500);
        g.length = 120;
        g.width = 80;
        g.height = 100;
        g.cbm = c.cbm;
        GoodsDialogFields f = goodsDialogFieldsFor(g);
        EXPECT_EQ(f.volumeFollowsCalculation, c.follows) << c.cbm;
        if (!c.follows) {
            EXPECT_EQ(f.volume, shortestDecimalText(c.cbm)) << "kept, not recomputed";
            // Eleven pieces would calculate to 10.56, which must not replace the stored value.
            f.quantity = u"11"_qs;
            recalculateGoodsVolume(f);
            EXPECT_EQ(f.volume, shortestDecimalText(c.cbm)) << "a new quantity leaves a kept volume alone";
        }
    }

    // Other goods: "Goods: " + description, the note on the lines after it.
    struct Other {
        GoodsType type;
        std::optional<QString> info;
        const char* description;
        const char* additional;
    };
    const Other others[] = {
        {GoodsType::other, u"Goods: Spare parts\nFragile\nTop load only"_qs, "Spare parts", "Fragile\nTop load only"},
        {GoodsType::other, u"Goods: Spare parts"_qs, "Spare parts", ""},
        // A stored note without the prefix stays in the note field, so saving the line keeps it.
        {GoodsType::other, u"Handle with care"_qs, "", "Handle with care"},
        {GoodsType::palletized, u"Goods: not a description"_qs, "", "Goods: not a description"},
        {GoodsType::other, std::nullopt, "", ""},
    };
    for (const Other& c : others) {
        Goods g = line("g2", 1, 10);
        g.type = c.type;
        // Takes the first sub type of the type, so the two fit together; value(0) gives a default
        // value instead of failing if the list is empty.
        g.subType = goodsSubTypesOf(c.type).value(0);
        g.additionalInfo = c.info;
        const GoodsDialogFields f = goodsDialogFieldsFor(g);
        EXPECT_EQ(f.description, QString::fromUtf8(c.description)) << c.info.value_or(u"none"_qs).toStdString();
        EXPECT_EQ(f.additionalInfo, QString::fromUtf8(c.additional)) << c.info.value_or(u"none"_qs).toStdString();
    }
}

TEST(GoodsList, TotalsAndTexts)
{
    const QList<Goods> goods{line("a", 10, 500), line("b", 5, 2, WeightUnit::t), line("c", std::nullopt, 0)};
    const GoodsTotals totals = goodsTotals(goods);
    EXPECT_EQ(totals.items, 3);
    // A line without a quantity counts as one piece: 10 + 5 + 1 = 16.
    EXPECT_EQ(totals.quantity, 16);
    // Weights are converted to kilograms and not multiplied by the quantity: 500 + 2 × 1000 + 0 =
    // 2500.
    EXPECT_DOUBLE_EQ(totals.weightKg, 2500.0);
    EXPECT_EQ(goodsSummaryText(goods, Language::english), QString::fromUtf8("3 items · 2500.0 kg"));
    EXPECT_EQ(goodsSummaryText(goods, Language::bulgarian), QString::fromUtf8("3 артикула · 2500.0 кг"));
    EXPECT_EQ(goodsSummaryText({}, Language::english), u"No cargo added yet"_qs);
    // One line: the noun in the form a count of one takes.
    EXPECT_EQ(goodsSummaryText({line("a", 1, 0)}, Language::bulgarian), QString::fromUtf8("1 артикул"));
    // A total weight of 0 leaves the weight part out of the text.
    EXPECT_EQ(goodsSummaryText({line("a", 1, 0)}, Language::english), u"1 item"_qs);
    EXPECT_EQ(goodsAssignedText(1), u"Assigned to 1 activity"_qs);
    EXPECT_EQ(goodsAssignedText(2), u"Assigned to 2 activities"_qs);

    Goods pallet = line("p", 1, 0);
    pallet.subType = GoodsSubType::customPallet;
    pallet.length = 120.5;
    pallet.width = 80;
    // The size is written out for a custom pallet, without decimals where the number is whole. The
    // Euro pallet below has the same numbers set but gives no text.
    EXPECT_EQ(goodsDimensionText(pallet), QString::fromUtf8("120.5×80"));
    pallet.subType = GoodsSubType::euroPallet;
    EXPECT_TRUE(goodsDimensionText(pallet).isEmpty());
}

TEST(GoodsList, AssignmentAndPruningOnDelete)
{
    const QList<Goods> goods{line("a", 1, 0), line("b", 1, 0)};
    ActivityFormRow loading;
    loading = withGoodsAssigned(loading, u"a"_qs);
    loading = withGoodsAssigned(loading, u"b"_qs);
    // Assigning an id the row already has adds no duplicate and keeps the order.
    loading = withGoodsAssigned(loading, u"a"_qs);
    EXPECT_EQ(*loading.assignedGoodsIds, (QList<QString>{u"a"_qs, u"b"_qs}));
    EXPECT_TRUE(goodsAvailableForStop(loading, goods).isEmpty());
    ActivityFormRow unloading = withGoodsAssigned(ActivityFormRow(), u"a"_qs);
    ActivityFormRow untouched;
    const QList<ActivityFormRow> rows{loading, unloading, untouched};
    EXPECT_EQ(goodsStopCount(rows, u"a"_qs), 2);

    // The deleted line leaves every row at once, not only rows whose panel is shown.
    const QList<ActivityFormRow> pruned = pruneDeletedGoods(rows, u"a"_qs);
    EXPECT_EQ(*pruned[0].assignedGoodsIds, QList<QString>{u"b"_qs});
    // A row that loses its last line keeps an empty list, while a row that never had a list stays
    // without one; the two states must not be merged.
    EXPECT_TRUE(pruned[1].assignedGoodsIds->isEmpty());
    EXPECT_FALSE(pruned[2].assignedGoodsIds);
    EXPECT_EQ(goodsStopCount(pruned, u"a"_qs), 0);
    // Reads the ids through the current goods: the row still holds "a" and "b", but only "b" is in
    // the list passed here. The row itself is not changed.
    EXPECT_EQ(existingAssignedGoodsIds(rows[0], {goods[1]}), QList<QString>{u"b"_qs});
    EXPECT_EQ(*withGoodsUnassigned(loading, u"b"_qs).assignedGoodsIds, QList<QString>{u"a"_qs});
}

TEST(GoodsList, DeletingALineLeavesNoDanglingIdsInOneUpdateWithoutRecalculation)
{
    quorvane::testing::ManualClock clock;
    ProviderContainer app({}, clock);
    ProviderContainer account(app, ProviderScope::account);
    auto keep = account.listen(editorGoodsProvider);
    int runs = 0;
    RouteDraftHooks hooks;
    // Counts the route calculations the draft starts. The counter is not reset later, so the 0
    // expected at the end covers the restore and the assignments as well as the deletion.
    hooks.calculateRoute = [&runs](int) { ++runs; };
    RouteDraftController draft(clock, hooks);
    QList<ActivityFormRow> rows = draft.rows();
    for (ActivityFormRow& r : rows)
        r.location = LatLng{42.0 + rows.indexOf(r), 23.0};
    draft.restoreFromSavedStops(rows, false, {}, {});
    clock.advance(std::chrono::seconds(1));

    addGoodsLine(account, line("a", 1, 0));
    addGoodsLine(account, line("b", 1, 0));
    assignGoodsToStop(draft, 0, u"a"_qs);
    assignGoodsToStop(draft, 0, u"b"_qs);
    assignGoodsToStop(draft, 1, u"a"_qs);
    int updates = 0;
    // Registered after the assignments, so their notifications are not counted and the 1 below
    // belongs to the deletion alone.
    draft.addListener([&updates] { ++updates; });
    const int revision = draft.revision();

    // Index 0 is line "a", which both stops carry. Both rows change in a single notification, and
    // the revision stays the same because goods do not affect the route.
    removeGoodsLine(account, draft, 0);
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(draft.revision(), revision);
    EXPECT_EQ(*draft.rows()[0].assignedGoodsIds, QList<QString>{u"b"_qs});
    EXPECT_TRUE(draft.rows()[1].assignedGoodsIds->isEmpty()) << "a stop whose panel is not shown is pruned too";
    EXPECT_EQ(account.read(editorGoodsProvider).size(), 1);
    // Time moves on before the count is read, so that a delayed calculation would have had its
    // chance to run.
    clock.advance(std::chrono::seconds(1));
    EXPECT_EQ(runs, 0);

    // The panel's pruning has nothing left to do; positions outside the list change nothing.
    pruneStopGoods(account, draft, 0);
    removeGoodsLine(account, draft, 5);
    EXPECT_EQ(updates, 1);
}
