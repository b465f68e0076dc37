// The Finance tab's card arrangement without a window: the stored form read back (unknown names,
// missing cards, bad variants), the changes, the storage key, and the store that saves each change
// and loads what was kept.

#include "insights/finance/FinanceDashboardLayout.h"
#include "testing/MemoryPreferenceStore.h"
#include "testing/RunTask.h"

#include <QCoreApplication>
#include "core/runtime/Json.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using testing::runTask;
using Card = FinanceDashboardCardId;
using Variant = FinanceDashboardCardVariant;

// Stands in for text read from storage. The result is empty when the text does not read as a
// layout, so a caller asserts on it before looking inside.
std::optional<FinanceDashboardLayout> parsed(const char* json)
{
    return financeDashboardLayoutOfText(QString::fromUtf8(json));
}

// Gives the event loop five turns, so that a save the store has set going can finish before the
// test reads the preferences. It waits for no signal: a save that needed more turns than these
// would not be seen.
void settle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

TEST(FinanceDashboardLayout, TheStoredFormReadBack)
{
    const FinanceDashboardLayout standard = defaultFinanceDashboardLayout();
    // The sum of changes in the store's test below rests on this count, since hiding each card
    // once must give eight changes.
    EXPECT_EQ(standard.order.size(), 8);
    EXPECT_EQ(standard.variantOf(Card::financeTypes), Variant::list);
    EXPECT_EQ(standard.variantOf(Card::uninvoicedTripAging), Variant::list);
    // The top customers card has no entry among the default variants, as the written standard text
    // below shows. Its chart comes from what variantOf answers for a card without an entry.
    EXPECT_EQ(standard.variantOf(Card::topCustomers), Variant::chart);

    // Without the top customers and fuel cards: both come last, in that order; an unknown name
    // and a repeated one are dropped.
    const auto partial = parsed(R"({"order": ["uninvoicedTripAging", "nonsense", "revenueExpenses", "invoiceStatus",
        "revenueExpenses", "financeTypes", "paymentCalendar", "expenseBreakdown"]})");
    // Stops the test here when nothing was read, since the next lines dereference the optional.
    ASSERT_TRUE(partial);
    // Eight names are stored. Without "nonsense" and the second "revenueExpenses" six remain, and
    // the two missing cards make it eight again. The repeated card keeps the place of its first
    // mention.
    EXPECT_EQ(partial->order, (QList<Card>{Card::uninvoicedTripAging, Card::revenueExpenses, Card::invoiceStatus,
                                  Card::financeTypes, Card::paymentCalendar, Card::expenseBreakdown, Card::topCustomers,
                                  Card::fuelExpenditureByTruck}));
    // Keys that are absent read as their defaults: nothing hidden, and the standard variants.
    EXPECT_TRUE(partial->hidden.isEmpty());
    EXPECT_EQ(partial->variants, standard.variants);

    // A variant other than "chart" or "list" keeps the default; a known one replaces it.
    const auto variants = parsed(R"({"hidden": ["topCustomers", "ghost"],
        "variants": {"financeTypes": "pie", "revenueExpenses": "list", "ghost": "chart", "invoiceStatus": 3}})");
    ASSERT_TRUE(variants);
    EXPECT_EQ(variants->order, standard.order);
    // The unknown "ghost" is dropped from the hidden cards without failing the read, just as in
    // the order.
    EXPECT_EQ(variants->hidden, (QSet<Card>{Card::topCustomers}));
    // "pie" falls back to this card's own default, which is the list, and not to the chart that
    // other cards start with.
    EXPECT_EQ(variants->variantOf(Card::financeTypes), Variant::list);
    EXPECT_EQ(variants->variantOf(Card::revenueExpenses), Variant::list);
    // A number in place of a name counts as an unknown variant: only this entry is passed over,
    // and the rest of the object still reads.
    EXPECT_EQ(variants->variantOf(Card::invoiceStatus), Variant::chart);

    // "variants" that is not an object fails the whole read; "order" that is no array is absent.
    EXPECT_FALSE(parsed(R"({"variants": ["list"]})"));
    // The same kind of mistake weighs differently by key: a wrong "order" is passed over, while a
    // wrong "variants" loses the whole layout.
    const auto noArray = parsed(R"({"order": "revenueExpenses"})");
    ASSERT_TRUE(noArray);
    EXPECT_EQ(noArray->order, standard.order);

    // Written and read back, the same layout.
    FinanceDashboardLayout changed = standard;
    // Exchanges the first and fourth cards, revenueExpenses and paymentCalendar, which is the
    // order the written text below must show.
    changed.order.swapItemsAt(0, 3);
    // A set has no order of its own, and the cards are named here with the fuel card first. The
    // text below still lists invoiceStatus first, because the hidden cards are written in a fixed
    // order.
    changed.hidden = {Card::fuelExpenditureByTruck, Card::invoiceStatus};
    changed.variants.insert(Card::revenueExpenses, Variant::list);
    EXPECT_EQ(records::fromJson<FinanceDashboardLayout>(records::toJson(changed)), changed);
    // Compares the bytes and not just the meaning: object keys come out alphabetically, and the
    // variants hold the three untouched defaults beside the changed one. A change in the writer's
    // ordering or spacing shows up here.
    EXPECT_EQ(dumpJson(records::toJson(changed)),
        QByteArray(R"({"hidden":["invoiceStatus","fuelExpenditureByTruck"],"order":["paymentCalendar","invoiceStatus",)"
                   R"("financeTypes","revenueExpenses","expenseBreakdown","topCustomers","fuelExpenditureByTruck",)"
                   R"("uninvoicedTripAging"],"variants":{"financeTypes":"list","invoiceStatus":"chart",)"
                   R"("revenueExpenses":"list","uninvoicedTripAging":"list"}})"));
}

// The stored text as the store reads it (none when it does not read) and writes it.
std::optional<FinanceDashboardLayout> readStoredText(const QByteArray& text)
{
    return financeDashboardLayoutOfText(QString::fromUtf8(text));
}
QByteArray storedTextOf(const FinanceDashboardLayout& layout)
{
    return dumpJson(records::toJson(layout));
}

// Each stored text read and written again: what a null or missing key, a value of another kind,
// unknown and repeated names read as, and the text the same layout is always written as.
TEST(FinanceDashboardLayout, StoredTextsReadAndAreWrittenAgain)
{
    // What the default layout is written as. Only four cards carry a variant in it; a fifth
    // appears in the text once a stored one names it, as the topCustomers case below shows.
    const QByteArray standard = R"({"hidden":[],"order":["revenueExpenses","invoiceStatus","financeTypes","paymentCalendar",)"
                                R"("expenseBreakdown","topCustomers","fuelExpenditureByTruck","uninvoicedTripAging"],)"
                                R"("variants":{"financeTypes":"list","invoiceStatus":"chart","revenueExpenses":"chart",)"
                                R"("uninvoicedTripAging":"list"}})";
    // For "order" and "hidden", null or a value of another kind reads as if the key were absent.
    // "variants" may be missing, but when present it must be an object, so even null fails the
    // read. Inside it, a bad entry such as null or "List" with a capital is passed over by itself.
    const struct {
        const char* stored;
        QByteArray written; // empty: not read
    } cases[] = {
        {"{}", standard},
        {R"({"order": null, "hidden": null, "extra": 1})", standard},
        {R"({"order": {"a": 1}, "hidden": "topCustomers"})", standard},
        {R"({"order": [1, "topCustomers", null, "topCustomers", "ghost"]})",
            R"({"hidden":[],"order":["topCustomers","revenueExpenses","invoiceStatus","financeTypes","paymentCalendar",)"
            R"("expenseBreakdown","fuelExpenditureByTruck","uninvoicedTripAging"],)"
            R"("variants":{"financeTypes":"list","invoiceStatus":"chart","revenueExpenses":"chart","uninvoicedTripAging":"list"}})"},
        {R"({"hidden": ["uninvoicedTripAging", "topCustomers", "topCustomers", "ghost", 5, null]})",
            R"({"hidden":["topCustomers","uninvoicedTripAging"],"order":["revenueExpenses","invoiceStatus","financeTypes",)"
            R"("paymentCalendar","expenseBreakdown","topCustomers","fuelExpenditureByTruck","uninvoicedTripAging"],)"
            R"("variants":{"financeTypes":"list","invoiceStatus":"chart","revenueExpenses":"chart","uninvoicedTripAging":"list"}})"},
        {R"({"variants": {"topCustomers": "list", "financeTypes": null, "invoiceStatus": "List", "ghost": "chart",
            "paymentCalendar": "chart"}})",
            R"({"hidden":[],"order":["revenueExpenses","invoiceStatus","financeTypes","paymentCalendar",)"
            R"("expenseBreakdown","topCustomers","fuelExpenditureByTruck","uninvoicedTripAging"],)"
            R"("variants":{"financeTypes":"list","invoiceStatus":"chart","paymentCalendar":"chart","revenueExpenses":"chart",)"
            R"("topCustomers":"list","uninvoicedTripAging":"list"}})"},
        {R"({"variants": {}})", standard},
        {R"({"variants": null})", {}},
        {R"({"variants": "list"})", {}},
        {R"({"variants": ["list"]})", {}},
        {R"([{"order": []}])", {}},
        {R"("text")", {}},
        {"not json", {}},
    };
    for (const auto& c : cases) {
        const std::optional<FinanceDashboardLayout> layout = readStoredText(QByteArray(c.stored));
        // A text that does not read becomes an empty byte array, which equals the empty
        // expectation of its row, so one comparison covers both outcomes.
        EXPECT_EQ(layout ? storedTextOf(*layout) : QByteArray(), c.written) << c.stored;
        if (layout) {
            // Writing must lose nothing: the tidied text reads back as the very layout it was
            // written from, whatever the first text left out or repeated.
            EXPECT_EQ(readStoredText(storedTextOf(*layout)), layout) << c.stored;
        }
    }
}

TEST(FinanceDashboardLayout, SwapsAndTheStorageKey)
{
    const FinanceDashboardLayout standard = defaultFinanceDashboardLayout();
    // Swapping a card with itself gives back an equal layout.
    EXPECT_EQ(swapFinanceDashboardCards(standard, Card::topCustomers, Card::topCustomers), standard);
    // When one of the two cards is not in the order, the swap leaves the layout as it is and does
    // not put the card back.
    FinanceDashboardLayout missing = standard;
    missing.order.removeAll(Card::topCustomers);
    EXPECT_EQ(swapFinanceDashboardCards(missing, Card::topCustomers, Card::revenueExpenses), missing);
    const FinanceDashboardLayout swapped =
        swapFinanceDashboardCards(standard, Card::paymentCalendar, Card::revenueExpenses);
    // Only the first and fourth places change hands; the six other cards stay where they were.
    EXPECT_EQ(swapped.order, (QList<Card>{Card::paymentCalendar, Card::invoiceStatus, Card::financeTypes,
                                 Card::revenueExpenses, Card::expenseBreakdown, Card::topCustomers,
                                 Card::fuelExpenditureByTruck, Card::uninvoicedTripAging}));

    // The first id wins when both are given, the second serves when the first is absent, and an
    // empty first id counts as absent. With neither, the key ends in "guest".
    EXPECT_EQ(financeDashboardLayoutKey(u"c-1"_qs, u"u-1"_qs), u"finance_dashboard_layout_c-1"_qs);
    EXPECT_EQ(financeDashboardLayoutKey(std::nullopt, u"u-1"_qs), u"finance_dashboard_layout_u-1"_qs);
    EXPECT_EQ(financeDashboardLayoutKey(u""_qs, std::nullopt), u"finance_dashboard_layout_guest"_qs);
}

TEST(FinanceDashboardLayout, TheStoreSavesEachChangeAndLoadsWhatWasKept)
{
    // Declared outside the inner block because it must outlive the first store: what that store
    // saved is what the second one loads.
    testing::MemoryPreferenceStore preferences;
    const QString key = u"finance_dashboard_layout_c-1"_qs;
    {
        FinanceDashboardLayoutStore store(key, preferences.factory());
        // Nothing is kept under the key yet, so loading leaves the default layout.
        runTask(store.load());
        EXPECT_EQ(store.layout(), defaultFinanceDashboardLayout());
        int changes = 0;
        // Connected after the load, so the count holds only what the calls below cause.
        QObject::connect(&store, &FinanceDashboardLayoutStore::changed, [&] { ++changes; });
        for (Card card : allFinanceDashboardCardIds())
            store.hideCard(card);
        store.hideCard(Card::topCustomers); // already hidden: nothing
        store.swapCards(Card::paymentCalendar, Card::paymentCalendar);
        store.swapCards(Card::paymentCalendar, Card::revenueExpenses);
        store.setVariant(Card::invoiceStatus, Variant::list);
        store.showCard(Card::invoiceStatus);
        store.showCard(Card::invoiceStatus);
        // Eight hides, one swap, one variant and one show. The second hide of topCustomers, the
        // swap of a card with itself and the second show change nothing and must not signal.
        EXPECT_EQ(changes, 8 + 1 + 1 + 1);
        // All eight were hidden and only invoiceStatus was shown again. The swap and the variant
        // were applied to cards that were hidden at the time, so hiding does not freeze a card's
        // place or variant.
        EXPECT_EQ(store.layout().hidden.size(), 7);
        // Lets the saves reach the preferences while the store still exists, since it is destroyed
        // at the end of this block.
        settle();
    }
    // Another store of the same key (the next start) finds it.
    FinanceDashboardLayoutStore again(key, preferences.factory());
    runTask(again.load());
    EXPECT_EQ(again.layout().order.first(), Card::paymentCalendar);
    EXPECT_EQ(again.layout().variantOf(Card::invoiceStatus), Variant::list);
    EXPECT_EQ(again.layout().hidden.size(), 7);
    // Shows every card again but leaves the swapped order and the list variant in place; the reset
    // below takes those back. The second call has nothing left to restore.
    again.restoreAll();
    again.restoreAll();
    again.reset();
    settle();
    // Reads the preferences directly and not through the store, so it proves that the reset was
    // saved and not merely held in memory.
    EXPECT_EQ(financeDashboardLayoutOfText(preferences.values.value(key).toString()), defaultFinanceDashboardLayout());

    // Unreadable or refused: the layout stays the default and nothing fails.
    for (const char* text : {"", "not json", "[1, 2]", R"({"variants": 4})"}) {
        // Puts the text under the key without going through a store, which would only write texts
        // that read back.
        preferences.values.insert(key, QString::fromUtf8(text));
        FinanceDashboardLayoutStore bad(key, preferences.factory());
        runTask(bad.load());
        EXPECT_EQ(bad.layout(), defaultFinanceDashboardLayout()) << text;
    }
    // From here on a write fails, yet the card stays hidden in memory: a refused save does not
    // undo the change.
    preferences.failWrites = true;
    FinanceDashboardLayoutStore refused(key, preferences.factory());
    refused.hideCard(Card::topCustomers);
    settle();
    EXPECT_TRUE(refused.layout().hidden.contains(Card::topCustomers));
    FinanceDashboardLayoutStore without(key, PreferenceStoreFactory{});
    without.hideCard(Card::topCustomers);
    // With an empty factory there is nowhere to load from. The load comes after the hide on
    // purpose: it must finish without error and must not put the default over the change already
    // made.
    runTask(without.load());
    EXPECT_TRUE(without.layout().hidden.contains(Card::topCustomers));
}

} // namespace
} // namespace quorvane
