// The invoice table's stored settings per account: two accounts of one installation keep their
// own sort, filters, widths, hidden columns and zoom; the old shared sort is taken over, the old
// shared filters are not.

#include "finance/ui/InvoiceTableSettings.h"
#include "testing/Latch.h"
#include "testing/MemoryPreferenceStore.h"
#include "testing/TestSupport.h"
#include "testing/WaitUntil.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace quorvane {
namespace {

using namespace Qt::StringLiterals;

// Hands out `store` once `handing` is open. A coroutine of its own rather than a coroutine lambda:
// the factory that starts it is a copy held by each setting, which may go before the store is
// handed out.
QCoro::Task<std::shared_ptr<PreferenceStore>> handOutWhenOpen(std::shared_ptr<PreferenceStore> store,
    std::shared_ptr<testing::Latch> handing)
{
    co_await testing::passLatch(*handing);
    co_return store;
}

bool settled(InvoiceTableSettings& s)
{
    return s.sort().loaded() && s.filters().loaded() && s.widths().loaded() && s.hiddenColumns().loaded();
}

TEST(InvoiceTableSettingsTest, TwoAccountsKeepTheirOwnSettings)
{
    testing::MemoryPreferenceStore store;
    store.writeString(u"invoice_table_sort"_s, u"issueDate:asc"_s);
    store.writeString(u"invoice_table_filters"_s, uR"(["clientName:Other Company"])"_s);
    store.writeString(u"invoice_column_visibility"_s, uR"(["vehicles"])"_s);

    InvoiceTableSettings a(u"company_a.user_1"_s, store.factory());
    ASSERT_TRUE(testing::waitUntil([&] { return settled(a); }));
    EXPECT_EQ(a.sort().value(), (TableSort{u"issueDate"_s, true})) << "the old shared sort is taken over";
    EXPECT_TRUE(a.filters().value().isEmpty()) << "the old shared filters may name another company's clients";
    EXPECT_EQ(a.hiddenColumns().value(), QSet<QString>{u"vehicles"_s});
    EXPECT_EQ(a.widths().value().value(u"clientName"_s), 200);

    a.sort().update(u"dueDate"_s, false);
    a.filters().setColumnFilter(u"clientName"_s, {u"A|B Ltd"_s});
    a.widths().setWidth(u"status"_s, 100);
    a.hiddenColumns().update({u"vat"_s});
    a.zoom().setZoom(0.8);
    ASSERT_TRUE(testing::waitUntil([&] { return a.zoom().saved() && store.readString(u"invoice_column_visibility.company_a.user_1"_s); }));
    EXPECT_EQ(a.widths().value().value(u"status"_s), 129) << "stored widths keep the status column's minimum";

    InvoiceTableSettings b(u"company_b.user_2"_s, store.factory());
    ASSERT_TRUE(testing::waitUntil([&] { return settled(b); }));
    EXPECT_EQ(b.sort().value(), (TableSort{u"issueDate"_s, true}));
    EXPECT_TRUE(b.filters().value().isEmpty());
    EXPECT_EQ(b.widths().value().value(u"status"_s), 150);
    EXPECT_EQ(b.hiddenColumns().value(), QSet<QString>{u"vehicles"_s});
    EXPECT_DOUBLE_EQ(b.zoom().zoom(), 1.0);

    InvoiceTableSettings again(u"company_a.user_1"_s, store.factory());
    ASSERT_TRUE(testing::waitUntil([&] { return settled(again) && again.zoom().zoom() != 1.0; }));
    EXPECT_EQ(again.sort().value(), (TableSort{u"dueDate"_s, false}));
    EXPECT_EQ(again.filters().value().value(u"clientName"_s), QSet<QString>{u"A|B Ltd"_s});
    EXPECT_EQ(again.widths().value().value(u"status"_s), 129);
    EXPECT_EQ(again.hiddenColumns().value(), QSet<QString>{u"vat"_s});
    EXPECT_DOUBLE_EQ(again.zoom().zoom(), 0.8);
    EXPECT_EQ(store.readString(u"invoice_table_sort"_s), u"issueDate:asc"_s) << "the shared keys are left as they were";

    EXPECT_EQ(invoiceDraggedMinimumWidth(u"status"_s), 84);
    EXPECT_EQ(invoiceDraggedMinimumWidth(u"paymentType"_s), 89);
    EXPECT_EQ(invoiceDraggedMinimumWidth(u"clientName"_s), 59);
}

// The hidden columns of a new account's table: none until its stored list has been read, and
// none when nothing usable is stored or the store cannot be opened; a table gone before its read
// ends is left alone.
TEST(InvoiceTableSettingsTest, HiddenColumnsStartEmptyAndOnlyAStoredListHidesAny)
{
    const QString scoped = u"invoice_column_visibility.company_a.user_1"_s;
    struct Case {
        const char* name;
        std::optional<QString> stored;
        std::optional<QString> legacy;
        QSet<QString> hidden;
    };
    const Case cases[] = {
        {"nothing stored", std::nullopt, std::nullopt, {}},
        {"an empty list", u"[]"_s, uR"(["vat"])"_s, {}},
        {"not a list", uR"({"vat": true})"_s, std::nullopt, {}},
        {"not JSON", u"vat,status"_s, std::nullopt, {}},
        {"only the older shared list", std::nullopt, uR"(["vat"])"_s, {u"vat"_s}},
        {"the account's list", uR"(["status", "dueDate"])"_s, uR"(["vat"])"_s, {u"status"_s, u"dueDate"_s}},
    };
    for (const Case& c : cases) {
        const auto store = std::make_shared<testing::MemoryPreferenceStore>();
        if (c.stored)
            store->writeString(scoped, *c.stored);
        if (c.legacy)
            store->writeString(u"invoice_column_visibility"_s, *c.legacy);
        // The store answers only after the settings were handed out.
        const auto handing = std::make_shared<testing::Latch>();
        const PreferenceStoreFactory later = [store, handing] { return handOutWhenOpen(store, handing); };
        InvoiceTableSettings settings(u"company_a.user_1"_s, later);
        EXPECT_FALSE(settings.hiddenColumns().loaded()) << c.name;
        EXPECT_TRUE(settings.hiddenColumns().value().isEmpty()) << c.name << ": every column shows before the read";
        handing->open();
        ASSERT_TRUE(testing::waitUntil([&] { return settings.hiddenColumns().loaded(); })) << c.name;
        EXPECT_EQ(settings.hiddenColumns().value(), c.hidden) << c.name;
    }

    // A store that cannot be opened: every column shows.
    const PreferenceStoreFactory broken = []() -> QCoro::Task<std::shared_ptr<PreferenceStore>> {
        throw std::runtime_error("the preference file is locked");
        co_return std::shared_ptr<PreferenceStore>();
    };
    InvoiceTableSettings failing(u"company_a.user_1"_s, broken);
    ASSERT_TRUE(testing::waitUntil([&] { return failing.hiddenColumns().loaded(); }));
    EXPECT_TRUE(failing.hiddenColumns().value().isEmpty());

    // Another account's settings start empty too, whatever the first account hid; settings gone
    // before their read ends change nothing and raise nothing.
    const auto store = std::make_shared<testing::MemoryPreferenceStore>();
    store->writeString(scoped, uR"(["vat"])"_s);
    store->writeString(u"invoice_column_visibility.company_b.user_2"_s, uR"(["status"])"_s);
    const auto handing = std::make_shared<testing::Latch>();
    const PreferenceStoreFactory later = [store, handing] { return handOutWhenOpen(store, handing); };
    {
        InvoiceTableSettings first(u"company_a.user_1"_s, later);
        handing->open();
        ASSERT_TRUE(testing::waitUntil([&] { return first.hiddenColumns().loaded(); }));
        EXPECT_EQ(first.hiddenColumns().value(), QSet<QString>{u"vat"_s});
        handing->close();
        InvoiceTableSettings second(u"company_b.user_2"_s, later);
        EXPECT_TRUE(second.hiddenColumns().value().isEmpty()) << "nothing of the previous account";
        handing->open();
        ASSERT_TRUE(testing::waitUntil([&] { return second.hiddenColumns().loaded(); }));
        EXPECT_EQ(second.hiddenColumns().value(), QSet<QString>{u"status"_s});
    }
    handing->close();
    auto gone = std::make_unique<InvoiceTableSettings>(u"company_a.user_1"_s, later);
    gone.reset();
    handing->open();
    // Time for the reads of the settings that went to be handed the store and write: none may.
    testing::waitUntil([] { return false; }, 50);
    EXPECT_EQ(store->readString(scoped), uR"(["vat"])"_s) << "nothing written by the settings that went";
}

} // namespace
} // namespace quorvane
