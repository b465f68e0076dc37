// The invoice table's stored settings per account: two accounts of one installation keep their
// own sort, filters, widths, hidden columns and zoom; the old shared sort is taken over, the old
// shared filters are not.

#include "finance/ui/InvoiceTableSettings.h"
#include "testing/MemoryPreferenceStore.h"
#include "testing/TestSupport.h"
#include "testing/WaitUntil.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using namespace Qt::StringLiterals;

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

} // namespace
} // namespace quorvane
