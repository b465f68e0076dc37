// The invoice labels and cell texts in both languages, the table's money format, and the sort
// choice of the invoice list with its dismissed dialog.

#include "finance/editor/InvoiceLabels.h"
#include "finance/editor/InvoiceListSortChoice.h"
#include "finance/tests/FinanceTestInvoices.h"
#include "testing/RunTask.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

// Each line is 1 x 100, so a subtotal can be checked by counting lines: four of them make 400.00.
// Without a vehicle argument the field stays unset, and a plate can then only come from the
// description.
InvoiceLineItem line(const QString& category, const QString& description, std::optional<QString> vehicle = {})
{
    InvoiceLineItem l;
    l.itemType = category;
    l.description = description;
    l.vehicle = std::move(vehicle);
    l.quantity = 1;
    l.unitPrice = 100;
    return l;
}

TEST(InvoiceLabelsTest, StatusAndPaymentTypeInBothLanguages)
{
    struct Case {
        InvoiceStatus status;
        const char* english;
        const char* bulgarian;
    };
    for (const Case& c : {Case{InvoiceStatus::draft, "Draft", "Чернова"}, Case{InvoiceStatus::sent, "Sent", "Изпратена"},
             Case{InvoiceStatus::received, "Received", "Получена"}, Case{InvoiceStatus::paid, "Paid", "Платена"},
             Case{InvoiceStatus::overdue, "Overdue", "Просрочена"},
             Case{InvoiceStatus::cancelled, "Cancelled", "Анулирана"}}) {
        // The literals are UTF-8 bytes, so they go through fromUtf8 to keep the Cyrillic letters
        // whole.
        EXPECT_EQ(invoiceStatusLabel(c.status, Language::english), QString::fromUtf8(c.english));
        EXPECT_EQ(invoiceStatusLabel(c.status, Language::bulgarian), QString::fromUtf8(c.bulgarian));
    }
    EXPECT_EQ(paymentTypeLabel(PaymentType::debit, Language::bulgarian), u"Дебитна"_qs);
    EXPECT_EQ(paymentTypeLabel(PaymentType::credit, Language::english), u"Credit"_qs);
}

TEST(InvoiceLabelsTest, TheTwelveColumnsAndTheirCells)
{
    Invoice invoice = testing::sampleInvoice(u"2025000003"_qs);
    invoice.currency = u"BGN"_qs;
    // Both "Fuel" and " Fuel " become "Гориво" and show once, while "fuel" is not translated and
    // stays a third entry. For the vehicles, the first line's plate is found in its description,
    // the second's comes from the vehicle field with its spaces removed, the third repeats the
    // first and is dropped, and the last gives none.
    invoice.items = {line(u"Fuel"_qs, u"Diesel CA1234AB"_qs), line(u" Fuel "_qs, u"Diesel"_qs, u"CB 5678 KK"_qs),
        line(u"Transport"_qs, u"Sofia CA1234AB"_qs), line(u"fuel"_qs, u""_qs)};
    // The lines alone give 400 net and 80 VAT, so a total built from them would read 480.00
    // instead of 1,234.50.
    invoice.totalAmountOverride = 1234.5;

    QStringList ids, bulgarianTitles;
    for (const InvoiceTableColumn& column : invoiceTableColumnLabel(Language::bulgarian)) {
        ids << column.id;
        bulgarianTitles << column.title;
    }
    EXPECT_EQ(ids, (QStringList{u"documentType"_qs, u"invoiceNumber"_qs, u"clientName"_qs, u"vehicles"_qs,
                       u"categoryTypes"_qs, u"issueDate"_qs, u"dueDate"_qs, u"status"_qs, u"paymentType"_qs,
                       u"subtotal"_qs, u"vat"_qs, u"total"_qs}));
    EXPECT_EQ(bulgarianTitles, (QStringList{u"Тип документ"_qs, u"Фактура №"_qs, u"Клиент"_qs, u"Превозни средства"_qs,
                                   u"Категория"_qs, u"Дата на издаване"_qs, u"Краен срок"_qs, u"Статус"_qs,
                                   u"Вид плащане"_qs, u"Нето сума"_qs, u"ДДС"_qs, u"Бруто сума"_qs}));
    // The numbers used on this list are positions in the id list above: 5 is issueDate, 7 status,
    // 9 subtotal, 10 vat and 11 total. A column put in between shifts them.
    const QList<InvoiceTableColumn> english = invoiceTableColumnLabel(Language::english);
    EXPECT_EQ(english[1].title, u"Invoice #"_qs);
    EXPECT_EQ(english[11].title, u"Gross Amount"_qs);

    EXPECT_EQ(invoiceCategoryText(invoice, Language::bulgarian), u"Гориво, Транспорт, fuel"_qs)
        << "repeats dropped after translating; another letter case is shown as stored";
    EXPECT_EQ(invoiceVehicleText(invoice), u"CA1234AB, CB5678KK"_qs);
    EXPECT_EQ(english[9].cellText(invoice), u"BGN 400.00"_qs);
    EXPECT_EQ(english[10].cellText(invoice), u"BGN 80.00"_qs);
    EXPECT_EQ(english[11].cellText(invoice), u"BGN 1,234.50"_qs) << "the override in the total only";
    // This test sets no status itself, so the text depends on what sampleInvoice fills in.
    EXPECT_EQ(english[7].cellText(invoice), u"Sent"_qs);
    // The dates name their month in the interface language.
    Invoice dated = invoice;
    // Noon leaves room on both sides: a time zone shift of less than twelve hours cannot turn the
    // 29th into another day.
    dated.issueDate = Instant::fromDateTime(QDateTime(QDate(2026, 12, 29), QTime(12, 0)));
    EXPECT_EQ(english[5].cellText(dated), u"29 Dec 2026"_qs);
    EXPECT_EQ(invoiceTableColumnLabel(Language::bulgarian)[5].cellText(dated), u"29 дек 2026"_qs);

    Invoice empty = invoice;
    empty.items.clear();
    EXPECT_EQ(invoiceCategoryText(empty, Language::english), QString());
    EXPECT_EQ(invoiceVehicleText(empty), QString());
    // The minus stands after the currency code, thousands are grouped, and .891 is rounded to .89.
    EXPECT_EQ(formatInvoiceTableMoney(u"EUR"_qs, -1234567.891), u"EUR -1,234,567.89"_qs);
}

TEST(InvoiceLabelsTest, TheSortChoiceStoresTheColumnOrKeepsTheSortWhenDismissed)
{
    struct Case {
        InvoiceListSortField field;
        // Three outcomes: true is ascending, false is descending, and no value is a dismissed
        // dialog.
        std::optional<bool> answer;
        QString storedColumn;
    };
    for (const Case& c : {Case{InvoiceListSortField::modified, true, u"updatedAt"_qs},
             Case{InvoiceListSortField::created, false, u"createdAt"_qs},
             Case{InvoiceListSortField::issueDate, false, u"issueDate"_qs},
             Case{InvoiceListSortField::dueDate, std::nullopt, QString()}}) {
        QString column;
        // Starts without a value, so after a dismissal it equals the empty answer only if setSort
        // was not called.
        std::optional<bool> ascending;
        InvoiceListSortSeams seams;
        // The coroutine reads c through the closure kept in seams, so seams has to outlive the
        // running task.
        seams.askAscending = [&](InvoiceListSortField) -> QCoro::Task<std::optional<bool>> { co_return c.answer; };
        seams.setSort = [&](const QString& key, bool up) {
            column = key;
            ascending = up;
        };
        testing::runTask(chooseInvoiceListSort(c.field, seams));
        EXPECT_EQ(column, c.storedColumn);
        EXPECT_EQ(ascending, c.answer);
    }
}

} // namespace
} // namespace quorvane
