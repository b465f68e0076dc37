// The table settings holders: what each reads from the stored text (its own form, the form earlier
// versions stored, malformed texts, a store that fails), what it writes back, and that a change
// made while the stored value is still being read is not replaced by it.

#include "core/tests/ui/TableSettingPrinters.h"
#include "core/ui/TableColumnPreferences.h"
#include "core/ui/TableSettings.h"
#include "core/ui/TableSortFilterPreferences.h"
#include "testing/GatedPreferenceStore.h"
#include "testing/MemoryPreferenceStore.h"
#include "testing/RunTask.h"
#include "testing/WaitUntil.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <stdexcept>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using testing::runTask;

// The lambda is a coroutine, so the exception is kept in the task and reaches whoever awaits it,
// not the caller of the factory. The co_return is never reached, but it is what makes the lambda a
// coroutine; without it the throw would leave the call itself.
PreferenceStoreFactory failingStore()
{
    return []() -> QCoro::Task<std::shared_ptr<PreferenceStore>> {
        throw std::runtime_error("store closed");
        co_return std::shared_ptr<PreferenceStore>();
    };
}

const QString kSortKey = u"city_table_sort"_qs;
const QString kHiddenKey = u"city_table_column_visibility"_qs;
const QString kWidthsKey = u"city_table_column_widths"_qs;
const QString kFiltersKey = u"city_table_filters"_qs;

// Each case's stored text under `key` (none: nothing stored) read by the preference that `make`
// builds over the store, and a store that fails to read leaving the preference at `failed`.
template <typename Cases, typename Make, typename Value>
void expectStoredValuesRead(const QString& key, const Cases& cases, Make make, const Value& failed)
{
    // A new store for each case keeps one case's text from being read by the next. A null text
    // writes nothing, while an empty one is written, so "no entry" and "an empty entry" stay
    // separate cases.
    for (const auto& c : cases) {
        testing::MemoryPreferenceStore store;
        if (c.stored)
            store.writeString(key, QString::fromUtf8(c.stored));
        const auto preference = make(store.factory());
        runTask(preference->ensureLoaded());
        EXPECT_EQ(preference->value(), c.expected) << (c.stored ? c.stored : "none");
    }
    // The failure must not escape from ensureLoaded: the load ends normally and the preference
    // stays usable with its fallback value.
    const auto failing = make(failingStore());
    runTask(failing->ensureLoaded());
    EXPECT_EQ(failing->value(), failed);
}

TEST(TableSettingsTest, TheSortReadsItsOwnFormAndTheEarlierOneAndKeepsTheInitialSortOtherwise)
{
    // The plain form needs exactly one colon: "country" and "loadingDate:asc:x" both fall back to
    // the initial sort. The direction ignores case, and a word other than "asc", such as "up",
    // means descending. In the JSON form a missing direction means ascending, but a missing column
    // makes the whole entry unusable.
    const struct {
        const char* stored; // none: nothing stored
        TableSort expected;
    } cases[] = {
        {nullptr, {u"name"_qs, true}},
        {"country:asc", {u"country"_qs, true}},
        {"country:desc", {u"country"_qs, false}},
        {"country:ASC", {u"country"_qs, true}},
        {"country:up", {u"country"_qs, false}},
        {"country", {u"name"_qs, true}},
        {"", {u"name"_qs, true}},
        {"loadingDate:asc:x", {u"name"_qs, true}},
        {R"({"column":"country","ascending":false})", {u"country"_qs, false}},
        {R"({"column":"country"})", {u"country"_qs, true}},
        {R"({"ascending":false})", {u"name"_qs, true}},
    };
    for (const auto& c : cases) {
        testing::MemoryPreferenceStore store;
        if (c.stored)
            store.writeString(kSortKey, QString::fromUtf8(c.stored));
        TableSortPreference sort(u"name"_qs, true, kSortKey, store.factory());
        // Construction alone does not load the sort; the value is the initial one until
        // ensureLoaded has run.
        EXPECT_FALSE(sort.loaded());
        EXPECT_EQ(sort.value(), (TableSort{u"name"_qs, true})) << "the initial sort until the table asks";
        runTask(sort.ensureLoaded());
        EXPECT_TRUE(sort.loaded());
        EXPECT_EQ(sort.value(), c.expected) << (c.stored ? c.stored : "none");
    }

    // The initial sort is descending here, unlike in the cases above, so the result shows that the
    // constructor's direction is kept and not replaced by ascending.
    TableSortPreference failing(u"name"_qs, false, kSortKey, failingStore());
    runTask(failing.ensureLoaded());
    EXPECT_EQ(failing.value(), (TableSort{u"name"_qs, false}));
}

TEST(TableSettingsTest, TheSortIsWrittenInItsOwnFormAndOnlyWhenItPersists)
{
    testing::MemoryPreferenceStore store;
    // The store starts with the JSON form, so the wait below also shows that an update replaces it
    // with the "column:direction" text.
    store.writeString(kSortKey, uR"({"column":"country","ascending":true})"_qs);
    {
        TableSortPreference sort(u"name"_qs, true, kSortKey, store.factory());
        runTask(sort.ensureLoaded());
        // The spy is attached after the load, so it counts only the signal of the update.
        QSignalSpy changed(&sort, &TableSortPreference::changed);
        sort.update(u"loadingDate"_qs, false);
        EXPECT_EQ(changed.count(), 1);
        // The write finishes after update has returned, so the store is polled through the event
        // loop. The preference stays alive until the text has arrived, and the scope then ends, so
        // that the next one can know the new sort only from the store.
        ASSERT_TRUE(QTest::qWaitFor([&] { return store.readString(kSortKey) == u"loadingDate:desc"_qs; }));
    }
    TableSortPreference again(u"name"_qs, true, kSortKey, store.factory());
    runTask(again.ensureLoaded());
    EXPECT_EQ(again.value(), (TableSort{u"loadingDate"_qs, false}));

    const int writes = store.writes;
    // The last argument turns persistence off. The store holds "loadingDate:desc" at this point,
    // so a read would show up as a value other than name ascending.
    TableSortPreference kept(u"name"_qs, true, kSortKey, store.factory(), false);
    runTask(kept.ensureLoaded());
    EXPECT_EQ(kept.value(), (TableSort{u"name"_qs, true})) << "a sort that does not persist reads nothing";
    kept.update(u"country"_qs, true);
    // Gives a queued write the chance to run; comparing the counter straight away could miss one
    // that was still pending.
    QCoreApplication::processEvents();
    EXPECT_EQ(store.writes, writes);
}

// The user sorts (or resizes) before the stored value has been read: the read does not undo it.
TEST(TableSettingsTest, AChangeMadeWhileTheStoredValueIsReadStays)
{
    testing::MemoryPreferenceStore store;
    store.writeString(kSortKey, u"country:desc"_qs);
    store.writeString(kWidthsKey, uR"(["name:300.0"])"_qs);
    testing::GatedPreferenceStore gated(store);
    TableSortPreference sort(u"name"_qs, true, kSortKey, gated.factory());
    ColumnWidthsPreference widths({{u"name"_qs, 200}}, kWidthsKey, gated.factory());
    // The load starts here and cannot finish while the gate is closed, so the update on the next
    // line falls in the middle of it. The widths are changed before their ensureLoaded is called,
    // which covers the other order.
    auto loading = sort.ensureLoaded();
    sort.update(u"name"_qs, false);
    widths.setWidth(u"name"_qs, 250);
    gated.open();
    runTask(std::move(loading));
    runTask(widths.ensureLoaded());
    EXPECT_EQ(sort.value(), (TableSort{u"name"_qs, false}));
    EXPECT_EQ(widths.value().value(u"name"_qs), 250);
    // The user's width must also reach the store and replace the 300.0 there, or the next start
    // would bring the old width back.
    ASSERT_TRUE(QTest::qWaitFor([&] { return store.readString(kWidthsKey) == uR"(["name:250.0"])"_qs; }));
}

// Only the first ":" ends the column: a date range keeps its own colons. The stored form is the one
// the work-order list writes under the same key.
TEST(TableSettingsTest, FiltersReadEachColumnsValuesAndWriteTheWholeMap)
{
    using Filters = TableFilterPreference::Filters;
    // In the last case "broken" has no colon and is dropped, "note:" gives a set holding one empty
    // value, and the second "status" entry replaces the first, leaving only "done". A bare
    // "status:open" is not a JSON array, so it gives no filters.
    const struct {
        const char* stored;
        Filters expected;
    } cases[] = {
        {nullptr, {}},
        {R"([])", {}},
        {"status:open", {}},
        {R"(["status:open|late","broken","note:","loadingDate:range:2026-03-01:2026-03-31","status:done"])",
            {{u"status"_qs, {u"done"_qs}}, {u"note"_qs, {u""_qs}}, {u"loadingDate"_qs, {u"range:2026-03-01:2026-03-31"_qs}}}},
    };
    expectStoredValuesRead(kFiltersKey, cases,
        [](PreferenceStoreFactory store) { return std::make_unique<TableFilterPreference>(kFiltersKey, std::move(store)); },
        Filters{});

    testing::MemoryPreferenceStore store;
    TableFilterPreference filters(kFiltersKey, store.factory());
    runTask(filters.ensureLoaded());
    const auto stored = [&](const QString& text) {
        // Waits for the exact text. Columns and their values are written sorted ("country" before
        // "status", "late" before "open"), because the order of a hash or a set would make the
        // text differ between runs.
        return QTest::qWaitFor([&] { return store.readString(kFiltersKey) == text; });
    };
    filters.setColumnFilter(u"status"_qs, {u"open"_qs, u"late"_qs});
    filters.setColumnFilter(u"country"_qs, {u"BG"_qs});
    EXPECT_TRUE(stored(uR"(["country:BG","status:late|open"])"_qs));
    filters.setColumnFilter(u"status"_qs, {});
    EXPECT_TRUE(stored(uR"(["country:BG"])"_qs)) << "an empty set removes the column";
    const int writes = store.writes;
    filters.removeColumnFilter(u"status"_qs);
    QCoreApplication::processEvents();
    EXPECT_EQ(store.writes, writes) << "removing a column without a filter writes nothing";
    filters.clearAll();
    EXPECT_TRUE(stored(uR"([])"_qs));

    // Built on the same store, which holds the empty list after clearAll, so a write by this
    // preference would change that text.
    TableFilterPreference kept(kFiltersKey, store.factory(), false);
    kept.setColumnFilter(u"status"_qs, {u"open"_qs});
    QCoreApplication::processEvents();
    EXPECT_EQ(store.readString(kFiltersKey), uR"([])"_qs) << "filters that do not persist are not written";
}

TEST(TableSettingsTest, HiddenColumnsAreTheStoredListElseTheDefaults)
{
    const QSet<QString> defaults{u"country"_qs};
    // A stored empty list is a choice to hide nothing and is kept as such. The defaults apply only
    // when there is no entry or the text is not a JSON array, as with the object in the last case.
    const struct {
        const char* stored;
        QSet<QString> expected;
    } cases[] = {
        {nullptr, defaults},
        {R"([])", {}},
        {R"(["name","emission"])", {u"name"_qs, u"emission"_qs}},
        {"name", defaults},
        {R"({"name":true})", defaults},
    };
    expectStoredValuesRead(kHiddenKey, cases, [&](PreferenceStoreFactory store) {
        return std::make_unique<HiddenColumnsPreference>(defaults, kHiddenKey, std::move(store));
    }, defaults);

    testing::MemoryPreferenceStore store;
    HiddenColumnsPreference hidden(defaults, kHiddenKey, store.factory());
    // The update is made without a load before it; the whole set is still written, sorted by name.
    hidden.update({u"name"_qs, u"country"_qs});
    ASSERT_TRUE(QTest::qWaitFor([&] { return store.readString(kHiddenKey) == uR"(["country","name"])"_qs; }));
}

TEST(TableSettingsTest, WidthsTakeWellFormedEntriesAndTheDefaultsFillTheRest)
{
    const ColumnWidthsPreference::Widths defaults{{u"name"_qs, 200}, {u"country"_qs, 100}};
    const struct {
        const char* stored;
        ColumnWidthsPreference::Widths expected;
    } cases[] = {
        {nullptr, defaults},
        {R"([])", defaults},
        {"oops", defaults},
        {R"(["name:130.0","country:wide","city:90","plain","status:1:2"])",
            {{u"name"_qs, 130}, {u"country"_qs, 100}, {u"city"_qs, 90}}},
        {R"(["name:130.0","name:140.5"])", {{u"name"_qs, 140.5}, {u"country"_qs, 100}}},
        {R"(["name:nan","country:inf"])", defaults},
        // What earlier versions stored: an object of whole pixels.
        {R"({"name":300,"plate":90,"country":"x"})", {{u"name"_qs, 300}, {u"plate"_qs, 90}, {u"country"_qs, 100}}},
    };
    expectStoredValuesRead(kWidthsKey, cases, [&](PreferenceStoreFactory store) {
        return std::make_unique<ColumnWidthsPreference>(defaults, kWidthsKey, std::move(store));
    }, defaults);

    testing::MemoryPreferenceStore store;
    {
        ColumnWidthsPreference widths(defaults, kWidthsKey, store.factory());
        runTask(widths.ensureLoaded());
        widths.setWidth(u"name"_qs, 96.25);
        // The full map is written, including the untouched default for country. A whole number
        // keeps one decimal (100.0), and 96.25 keeps both of its digits, so reading it back gives
        // the same width.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return store.readString(kWidthsKey) == uR"(["country:100.0","name:96.25"])"_qs; }))
            << store.readString(kWidthsKey).value_or(QString()).toStdString();
    }
    ColumnWidthsPreference again(defaults, kWidthsKey, store.factory());
    runTask(again.ensureLoaded());
    EXPECT_EQ(again.value().value(u"name"_qs), 96.25);
}

// A failed comparison of texts and table settings reads as text.
TEST(TableSettingsTest, FailuresPrintTextsAndSettingsAsText)
{
    EXPECT_EQ(::testing::PrintToString(u"Обновено"_qs), "\"Обновено\"");
    EXPECT_EQ(::testing::PrintToString(QStringList{u"a"_qs, u"б"_qs}), "{ \"a\", \"б\" }");
    EXPECT_EQ(::testing::PrintToString(std::optional<QString>(u"x"_qs)), "(\"x\")");
    EXPECT_EQ(::testing::PrintToString(TableSort{u"country"_qs, false}), "{country descending}");
    // The sets and hashes are filled out of order on purpose: their own iteration order is not
    // fixed, and the printers sort so that a failure message reads the same on each run.
    EXPECT_EQ(::testing::PrintToString(QSet<QString>{u"b"_qs, u"a"_qs}), "{a, b}");
    EXPECT_EQ(::testing::PrintToString(QHash<QString, QSet<QString>>{{u"city"_qs, {u"Sofia"_qs}}, {u"area"_qs, {}}}),
        "{area: {}; city: {Sofia}}");
    EXPECT_EQ(::testing::PrintToString(QHash<QString, double>{{u"name"_qs, 120.5}, {u"city"_qs, 80}}), "{city: 80, name: 120.5}");
}


TEST(TableSettingsTest, FilterValuesHoldingBarsAndBackslashesComeBackWhole)
{
    // The bar separates values and the backslash escapes it, so these are the characters that
    // could split or merge values. In the third case a value that is a lone backslash sits beside
    // others: its backslash and the joining bar must not be read together as an escaped bar. In
    // the last case the empty value must survive beside a filled one.
    const struct {
        QSet<QString> values;
    } cases[] = {
        {{u"A|B Ltd"_qs}},
        {{u"back\\slash"_qs, u"a"_qs}},
        {{u"\\|"_qs, u"|"_qs, u"\\"_qs}},
        {{u"range:2025-01-01:"_qs}},
        {{u""_qs, u"CA1234AB"_qs}},
    };
    for (const auto& c : cases) {
        const TableFilterPreference::Filters filters{{u"clientName"_qs, c.values}};
        const QStringList texts = TableFilterPreference::encode(filters);
        // encode gives the list of entries while decode takes the stored JSON text, so the list is
        // turned into JSON here to close the round trip.
        const QString stored = QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(texts)).toJson());
        EXPECT_EQ(TableFilterPreference::decode(stored), filters) << texts.join(u" ").toStdString();
    }
    // A value written before bars were escaped reads as it always did.
    EXPECT_EQ(TableFilterPreference::decode(uR"(["status:paid|sent"])"_qs),
        (TableFilterPreference::Filters{{u"status"_qs, {u"paid"_qs, u"sent"_qs}}}));
    // Pins the escaped text itself, since a round trip alone would also pass if both directions
    // changed together and could no longer read what is already stored.
    EXPECT_EQ(TableFilterPreference::encode({{u"clientName"_qs, {u"A|B"_qs}}}), QStringList{uR"(clientName:A\|B)"_qs});
}

TEST(TableSettingsTest, ALegacyKeyIsTakenOverOnceAndOnlyWhereGiven)
{
    testing::MemoryPreferenceStore store;
    store.writeString(u"invoice_table_sort"_qs, u"dueDate:asc"_qs);
    store.writeString(u"invoice_column_widths"_qs, uR"(["status:140.0"])"_qs);
    store.writeString(u"invoice_table_filters"_qs, uR"(["clientName:Other Company"])"_qs);

    TableSortPreference sort(u"createdAt"_qs, false, u"invoice_table_sort.scope-a"_qs, store.factory());
    // Set before ensureLoaded, because it is the load that turns to the old key when the scoped
    // one has no entry.
    sort.setLegacyKey(u"invoice_table_sort"_qs);
    runTask(sort.ensureLoaded());
    EXPECT_EQ(sort.value(), (TableSort{u"dueDate"_qs, true}));
    EXPECT_EQ(store.readString(u"invoice_table_sort.scope-a"_qs), u"dueDate:asc"_qs) << "copied to the scoped key";
    EXPECT_EQ(store.readString(u"invoice_table_sort"_qs), u"dueDate:asc"_qs) << "the old key stays";

    // Filters hold client names, so the old entry is left unread here, although the store has one
    // under the unscoped key.
    TableFilterPreference filters(u"invoice_table_filters.scope-a"_qs, store.factory());
    runTask(filters.ensureLoaded());
    EXPECT_TRUE(filters.value().isEmpty()) << "no legacy key: another company's names stay where they are";

    ColumnWidthsPreference widths({{u"status"_qs, 150.0}}, u"invoice_column_widths.scope-a"_qs, store.factory(), nullptr,
        u"invoice_column_widths"_qs);
    // The test never calls ensureLoaded on these widths; they load by themselves, and the test
    // waits for that. The 140 below then comes from the old key and not from the default of 150.
    EXPECT_TRUE(testing::waitUntil([&] { return widths.loaded(); }));
    EXPECT_EQ(widths.value().value(u"status"_qs), 140.0);
    // A scoped value wins over the legacy one; later changes go to the scoped key only.
    widths.setWidth(u"status"_qs, 160.0);
    EXPECT_TRUE(testing::waitUntil([&] { return store.readString(u"invoice_column_widths.scope-a"_qs)->contains(u"160"_qs); }));
    EXPECT_EQ(store.readString(u"invoice_column_widths"_qs), uR"(["status:140.0"])"_qs);
}

TEST(TableSettingsTest, StoredWidthsAreRaisedToTheirColumnsMinimum)
{
    testing::MemoryPreferenceStore store;
    ColumnWidthsPreference widths({}, kWidthsKey, store.factory());
    // The map gives minimums for single columns and the second argument is the one for the rest.
    // Status at 100 is raised to 129 and at 200 is left alone; clientName has no minimum of its
    // own, so 20 becomes 59. A width equal to the minimum stays as it is.
    widths.setMinimumWidths({{u"status"_qs, 129.0}, {u"paymentType"_qs, 99.0}}, 59.0);
    const struct {
        const char* column;
        double width;
        double stored;
    } cases[] = {{"status", 100, 129}, {"status", 200, 200}, {"paymentType", 89, 99}, {"clientName", 20, 59}, {"vat", 59, 59}};
    for (const auto& c : cases) {
        widths.setWidth(QString::fromLatin1(c.column), c.width);
        EXPECT_EQ(widths.value().value(QString::fromLatin1(c.column)), c.stored) << c.column << " " << c.width;
    }
}

// A table that writes its zoom with fixed decimals keeps that text; a caller can wait for the
// read, which ends also when the store is not there.
TEST(TableSettingsTest, ZoomWithFixedDecimalsAndAWaitForTheRead)
{
    testing::MemoryPreferenceStore store;
    store.writeString(u"t_zoom.c"_qs, u"0.70"_qs);
    testing::GatedPreferenceStore gated(store);
    TableZoomController zoom(u"t_zoom.c"_qs, gated.factory());
    zoom.setStoredDecimals(2);
    bool waited = false;
    // The lambda reads zoom and waited by reference after it has been suspended, so both must
    // outlive the task. The lambda is kept in a variable for the same reason: its captures live in
    // the lambda object, not in the coroutine's frame.
    auto wait = [&]() -> QCoro::Task<void> {
        co_await zoom.waitLoaded();
        waited = true;
    };
    auto task = wait();
    EXPECT_FALSE(zoom.loaded());
    EXPECT_FALSE(waited);
    gated.open();
    EXPECT_TRUE(testing::waitUntil([&] { return waited; }));
    EXPECT_DOUBLE_EQ(zoom.zoom(), 0.7);
    zoom.setZoom(0.6);
    EXPECT_TRUE(testing::waitUntil([&] { return zoom.saved(); }));
    // With two stored decimals 0.6 is written as "0.60", in the same form as the "0.70" read at
    // the start.
    EXPECT_EQ(store.readString(u"t_zoom.c"_qs), u"0.60"_qs);

    // An empty factory means there is no store to wait for, so the controller counts as loaded
    // from the start and as saved after a change. Otherwise a caller awaiting either would never
    // go on.
    TableZoomController unstored(u"t_zoom.d"_qs, PreferenceStoreFactory());
    EXPECT_TRUE(unstored.loaded());
    unstored.setZoom(0.9);
    EXPECT_DOUBLE_EQ(unstored.zoom(), 0.9) << "shown, with nowhere to store it";
    EXPECT_TRUE(unstored.saved());
}

TEST(TableSettingsTest, ZoomIsNormalisedChainedInOrderAndLosesNothingToALateRead)
{
    // A zoom is held within 0.6 to 1.2 and rounded to two decimals: 2.0 and 0.333 end at the
    // limits, 0.876 becomes 0.88 and 0.604 becomes 0.6.
    const struct {
        double set;
        double shown;
    } cases[] = {{2.0, 1.2}, {0.333, 0.6}, {0.876, 0.88}, {0.604, 0.6}, {1.0, 1.0}};
    for (const auto& c : cases) {
        testing::MemoryPreferenceStore store;
        TableZoomController zoom(u"invoice_table_zoom.scope-a"_qs, store.factory());
        zoom.setZoom(c.set);
        EXPECT_DOUBLE_EQ(zoom.zoom(), c.shown) << c.set;
        EXPECT_TRUE(testing::waitUntil([&] { return zoom.saved(); }));
        EXPECT_DOUBLE_EQ(store.readString(u"invoice_table_zoom.scope-a"_qs)->toDouble(), c.shown);
    }

    // The stored factor arrives after the user zoomed: the user's stays. Saves wait for the store
    // and then run in the order they were made.
    testing::MemoryPreferenceStore store;
    store.writeString(u"t_zoom.a"_qs, u"0.7"_qs);
    testing::GatedPreferenceStore gated(store);
    TableZoomController zoom(u"t_zoom.a"_qs, gated.factory());
    // Attached before the first change, so the count at the end covers the whole sequence and
    // would also show a signal sent by the late read.
    QSignalSpy changed(&zoom, &TableZoomController::changed);
    zoom.setZoom(1.2);
    zoom.zoomIn(); // still 1.2, and stored once more
    // One step down from 1.2 gives 1.1. The preview after it changes what is shown and signals,
    // but saves nothing, whereas zoomIn at the limit saves without a signal; so both counts come
    // to 4 from different calls.
    zoom.zoomOut();
    zoom.previewZoom(0.9);
    zoom.setZoom(1.0);
    EXPECT_DOUBLE_EQ(zoom.zoom(), 1.0);
    // Taken while the gate is still closed and no save has got through. The seeding write above is
    // already in the counter, which is why the check compares a difference.
    const int writesBefore = store.writes;
    gated.open();
    EXPECT_TRUE(testing::waitUntil([&] { return zoom.saved(); }));
    EXPECT_DOUBLE_EQ(zoom.zoom(), 1.0) << "the late read does not undo the user's zoom";
    EXPECT_EQ(store.writes - writesBefore, 4) << "setZoom, zoomIn, zoomOut and setZoom again; the preview is not stored";
    EXPECT_EQ(store.readString(u"t_zoom.a"_qs), u"1"_qs) << "the last one chosen is stored last";
    EXPECT_EQ(changed.count(), 4) << "1.2, 1.1, 0.9, 1.0";

    // Without a user change the stored factor is shown; two accounts keep their own.
    store.writeString(u"t_zoom.b"_qs, u"0.8"_qs);
    TableZoomController other(u"t_zoom.b"_qs, store.factory());
    EXPECT_TRUE(testing::waitUntil([&] { return other.zoom() == 0.8; }));
    // Reads back what the sequence above stored last under its own key, unaffected by the 0.8
    // stored under the other one.
    TableZoomController first(u"t_zoom.a"_qs, store.factory());
    EXPECT_TRUE(testing::waitUntil([&] { return first.zoom() == 1.0; }));
}

} // namespace
} // namespace quorvane
