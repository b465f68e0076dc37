// The work-order table's cells and row menu without widgets: the columns, the price texts of own
// and forwarded orders, the menu's entries and codes for a row inside and outside the selection,
// and the selection the bulk actions act on.

#include "domain/catalogue/WorkOrderEnums.h"
#include "work_orders/lists/TripTableStateController.h"
#include "work_orders/lists/WorkOrderSelectionActions.h"
#include "work_orders/views/WorkOrderTableCells.h"

#include <gtest/gtest.h>

namespace quorvane::testing {
namespace {

// The money values go in exactly as given: profit is not worked out from revenue and carrier
// price, so a case can pass a combination that does not add up. Fields not set here keep the
// defaults of TripTableRow.
TripTableRow tableRow(const QString& id, bool forwarder, double revenue, double carrier, double profit, bool pdf = false)
{
    TripTableRow r;
    r.id = id;
    r.tripNumber = u"W-"_qs + id;
    r.isForwarder = forwarder;
    r.revenue = revenue;
    r.carrierPrice = carrier;
    r.profit = profit;
    r.currency = u"EUR"_qs;
    r.hasPdf = pdf;
    return r;
}

// The keys are compared as one list, so a column that is added, dropped or moved fails here. The
// checks by position further down rely on that order and must move with it.
TEST(WorkOrderTableCells, ColumnsInOrderWithHeadingsWidthsAndAlignment)
{
    const QList<WorkOrderTableColumnSpec>& columns = workOrderTableColumnSpecs();
    // An assertion that ends the test, because the lines below index up to column 11 and would
    // read past the end of a shorter list.
    ASSERT_EQ(columns.size(), 13);
    QStringList keys;
    for (const WorkOrderTableColumnSpec& column : columns)
        keys.append(column.key);
    EXPECT_EQ(keys, (QStringList{u"tripNumber"_qs, u"status"_qs, u"supplier"_qs, u"customer"_qs, u"truck"_qs, u"trailer"_qs,
                        u"route"_qs, u"loadingDate"_qs, u"deliveryDate"_qs, u"progress"_qs, u"distance"_qs, u"price"_qs,
                        u"carrierPrice"_qs}));
    // Keys and headings use different words: the "customer" column is headed "Carrier", and
    // "price" is headed "Supplier price". Filters and sorting elsewhere name the key, so a new
    // heading must not lead to a new key.
    EXPECT_EQ(columns[3].heading.english(), u"Carrier"_qs);
    EXPECT_EQ(columns[11].heading.english(), u"Supplier price"_qs);
    EXPECT_EQ(columns[11].heading.bulgarian(), u"Цена на доставчика"_qs);
    // Wide enough for a number of the company's form beside its invoice mark.
    EXPECT_EQ(columns[0].width, 170);
    EXPECT_EQ(columns[6].width, 200);
    EXPECT_EQ(columns[10].width, 90);
    // The expected value is true for the three numeric columns only, so this also fails when a
    // text or date column becomes right-aligned.
    for (const WorkOrderTableColumnSpec& column : columns)
        EXPECT_EQ(column.alignRight, column.key == u"distance"_qs || column.key == u"price"_qs || column.key == u"carrierPrice"_qs)
            << column.key.toStdString();
    EXPECT_TRUE(isWorkOrderDateColumn(u"loadingDate"_qs));
    EXPECT_TRUE(isWorkOrderDateColumn(u"deliveryDate"_qs));
    EXPECT_FALSE(isWorkOrderDateColumn(u"tripNumber"_qs));
}

// An own order has no profit line and shows a dash for the carrier price. A forwarded order has a
// profit line even when its supplier price is zero and shown as a dash: revenue 0 and carrier
// price 50 still give "Profit: -50.00 EUR". The loss mark needs a profit below zero, so 80 against
// 80 shows "Profit: 0.00 EUR" without it.
TEST(WorkOrderTableCells, PriceAndCarrierPriceCells)
{
    struct Case {
        const char* name;
        TripTableRow row;
        QString amount;
        // Empty means that no profit line is shown at all, which differs from a line with a zero
        // amount.
        std::optional<QString> profit;
        bool loss;
        QString carrier;
    } cases[] = {
        {"own order", tableRow(u"1"_qs, false, 1234.5, 0, 0), u"1,234.50 EUR"_qs, std::nullopt, false, u"-"_qs},
        {"forwarded with a loss", tableRow(u"2"_qs, true, 100, 112.5, -12.5), u"100.00 EUR"_qs, u"Profit: -12.50 EUR"_qs, true,
            u"112.50 EUR"_qs},
        {"forwarded, no supplier price", tableRow(u"3"_qs, true, 0, 50, -50), u"-"_qs, u"Profit: -50.00 EUR"_qs, true, u"50.00 EUR"_qs},
        {"forwarded, break-even is no loss", tableRow(u"4"_qs, true, 80, 80, 0), u"80.00 EUR"_qs, u"Profit: 0.00 EUR"_qs, false,
            u"80.00 EUR"_qs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const WorkOrderPriceCell cell = workOrderPriceCell(c.row, Language::english);
        EXPECT_EQ(cell.amount, c.amount);
        EXPECT_EQ(cell.profitLine, c.profit);
        EXPECT_EQ(cell.loss, c.loss);
        EXPECT_EQ(workOrderCarrierPriceText(c.row), c.carrier);
    }
    // Only the label is translated: the number format and the currency stay as in English. The row
    // must be a forwarded one, since an own order has no profit line to dereference.
    EXPECT_EQ(*workOrderPriceCell(tableRow(u"5"_qs, true, 10, 5, 5), Language::bulgarian).profitLine, u"Печалба: 5.00 EUR"_qs);
}

TEST(WorkOrderTableCells, StopProgressTextAndFraction)
{
    // An order without stops gives a fraction of 0 and not the result of dividing zero by zero.
    EXPECT_EQ((WorkOrderStopProgress{0, 0}).text(), u"0/0"_qs);
    EXPECT_EQ((WorkOrderStopProgress{0, 0}).fraction(), 0.0);
    // A quarter has an exact binary form, so comparing for equality holds here. A case such as one
    // of three would need a tolerance.
    EXPECT_EQ((WorkOrderStopProgress{1, 4}).fraction(), 0.25);
}

// Reduces a menu to its codes, so that one comparison checks which entries are there and in what
// order, apart from their translated labels.
QStringList codes(const QList<WorkOrderRowActionEntry>& entries)
{
    QStringList out;
    for (const WorkOrderRowActionEntry& entry : entries)
        out.append(entry.code);
    return out;
}

// The invoice entry covers the whole selection only when the row is in it and more than one order
// is selected; otherwise it is for the row alone. "Invoice Supplier" replaces "Invoice" for a
// forwarded order, and the PDF entry appears only for a row that has one.
TEST(WorkOrderTableCells, RowMenuEntriesFollowTheSelection)
{
    const EffectiveWorkOrderSelection two{{u"a"_qs, u"b"_qs}, 2};
    // Two ids but a count of 120, as when "select all" reaches past the loaded rows. The label
    // must take the count, giving "Invoice selected (120)" and not "(2)".
    const EffectiveWorkOrderSelection matching{{u"a"_qs, u"b"_qs}, 120};
    struct Case {
        const char* name;
        TripTableRow row;
        EffectiveWorkOrderSelection selection;
        QStringList codes;
        QString first;
    } cases[] = {
        {"ticked with another", tableRow(u"a"_qs, false, 1, 0, 0), two,
            {u"generate_selected_invoice"_qs, u"email"_qs, u"mark_complete"_qs}, u"Invoice selected (2)"_qs},
        {"select all counts every match", tableRow(u"a"_qs, false, 1, 0, 0, true), matching,
            {u"generate_selected_invoice"_qs, u"open_pdf"_qs, u"email"_qs, u"mark_complete"_qs}, u"Invoice selected (120)"_qs},
        {"unticked own order", tableRow(u"c"_qs, false, 1, 0, 0), two, {u"generate_invoice"_qs, u"email"_qs, u"mark_complete"_qs},
            u"Invoice"_qs},
        {"unticked forwarded order with a PDF", tableRow(u"c"_qs, true, 1, 0, 0, true), two,
            {u"generate_invoice"_qs, u"open_pdf"_qs, u"email"_qs, u"mark_complete"_qs}, u"Invoice Supplier"_qs},
        {"the only ticked row", tableRow(u"a"_qs, false, 1, 0, 0), EffectiveWorkOrderSelection{{u"a"_qs}, 1},
            {u"generate_invoice"_qs, u"email"_qs, u"mark_complete"_qs}, u"Invoice"_qs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QList<WorkOrderRowActionEntry> entries = workOrderRowActionEntries(c.row, c.selection, Language::english);
        EXPECT_EQ(codes(entries), c.codes);
        EXPECT_EQ(entries.first().label, c.first);
    }
    // The row has a PDF and is in the selection, so all four positions read below exist, and the
    // first is the entry for the selection with its count.
    const QList<WorkOrderRowActionEntry> bulgarian =
        workOrderRowActionEntries(tableRow(u"a"_qs, false, 1, 0, 0, true), two, Language::bulgarian);
    EXPECT_EQ(bulgarian[0].label, u"Фактурирай избраните (2)"_qs);
    EXPECT_EQ(bulgarian[1].label, u"Отвори PDF"_qs);
    EXPECT_EQ(bulgarian[2].label, u"Изпрати поръчка по имейл"_qs);
    EXPECT_EQ(bulgarian[3].label, u"Маркирай като завършен"_qs);
}

// The ids and the ticks differ in every case, so each result shows which of the two was used.
TEST(WorkOrderTableCells, EffectiveSelection)
{
    const QSet<QString> ticked{u"a"_qs, u"b"_qs};
    // The mode is left at its default, which the check below treats as orders picked one by one:
    // the stored "z" is ignored in favour of the ticks.
    TripListSelection explicitIds;
    explicitIds.ids = {u"z"_qs};
    EXPECT_EQ(effectiveWorkOrderSelection(explicitIds, ticked).ids, ticked) << "picked one by one: the ticks";
    EXPECT_EQ(effectiveWorkOrderSelection(explicitIds, ticked).count, 2);

    // With a query and the matching mode, the selection's own ids win over the ticks, here three
    // against two, and the count comes from matchingCount, not from the number of ids.
    TripListSelection all;
    all.mode = TripListSelectionMode::matchingQuery;
    all.query = WorkOrderListQuery{};
    all.ids = {u"a"_qs, u"b"_qs, u"c"_qs};
    all.matchingCount = 120;
    EXPECT_EQ(effectiveWorkOrderSelection(all, ticked).ids, all.ids);
    EXPECT_EQ(effectiveWorkOrderSelection(all, ticked).count, 120);
    all.matchingCount = 0;
    EXPECT_EQ(effectiveWorkOrderSelection(all, ticked).count, 3) << "no count kept: the ids";

    // The copy differs from the selection above only in its missing query, so the fall back to the
    // ticks can have no other cause.
    TripListSelection noQuery = all;
    noQuery.query.reset();
    EXPECT_EQ(effectiveWorkOrderSelection(noQuery, ticked).ids, ticked) << "matching mode needs its query";
}

// The work-order table's entry codes: each known code names its action; a code no entry uses
// asks for nothing.
TEST(WorkOrderTableCells, RowEntryCodesNameTheirActions)
{
    // The codes are plain strings shared by the menu and the lookup. The last three rows expect an
    // empty result, so an unknown code does not end up as some default action.
    const struct {
        QString code;
        std::optional<WorkOrderRowAction> action;
    } cases[] = {
        {u"generate_selected_invoice"_qs, WorkOrderRowAction::invoiceSelected},
        {u"generate_invoice"_qs, WorkOrderRowAction::invoice},
        {u"open_pdf"_qs, WorkOrderRowAction::openPdf},
        {u"email"_qs, WorkOrderRowAction::email},
        {u"mark_complete"_qs, WorkOrderRowAction::markComplete},
        {u"generate_pdf"_qs, std::nullopt},
        {u"archive"_qs, std::nullopt},
        {u"view"_qs, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(workOrderRowActionOf(c.code), c.action) << c.code.toStdString();
    // Every entry the menu offers names an action, alone or within a selection.
    const EffectiveWorkOrderSelection two{{u"wo-7"_qs, u"wo-8"_qs}, 2};
    // The row has a PDF, so the optional entry is covered too. The empty selection and the one
    // holding "wo-7" together bring up both forms of the invoice entry, and a new entry without an
    // action in the lookup fails here.
    for (const EffectiveWorkOrderSelection& selection : {EffectiveWorkOrderSelection{}, two})
        for (const WorkOrderRowActionEntry& entry : workOrderRowActionEntries(tableRow(u"wo-7"_qs, false, 1, 0, 0, true), selection, Language::english))
            EXPECT_TRUE(workOrderRowActionOf(entry.code)) << entry.code.toStdString();
}

} // namespace
} // namespace quorvane::testing
