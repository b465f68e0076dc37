/*
 * Builds the texts that invoice lists and tables show, in Bulgarian or else English. The table is
 * described by a list of columns, each with a finished title and a function that turns one invoice
 * into its cell text. Those functions call the label, date, category and vehicle helpers here,
 * while the amounts and the document kind come from shared finance helpers. The language is fixed
 * when the list is built, so a change of language needs a new list.
 */
#include "finance/editor/InvoiceLabels.h"

#include "core/util/SofiaTime.h"
#include "core/enums/EnumSupport.h"
#include "core/util/PlateNumbers.h"
#include "core/util/TextHelpers.h"
#include "domain/catalogue/CostCategoryLabels.h"
#include "finance/api/FinanceDocuments.h"

#include <QLocale>

namespace quorvane {

namespace {

// The literals are read as UTF-8, which the Cyrillic texts need. Any language other than Bulgarian
// gets the English text.
QString pick(Language language, const char* english, const char* bulgarian)
{
    return QString::fromUtf8(language == Language::bulgarian ? bulgarian : english);
}

} // namespace

QString paymentTypeLabel(PaymentType type, Language language)
{
    return enumLabel(type, language);
}

QString invoiceStatusLabel(InvoiceStatus status, Language language)
{
    return enumLabel(status, language);
}

QString noteStatusLabel(DocumentStatus status, Language language)
{
    switch (status) {
    case DocumentStatus::draft: return pick(language, "Draft", "Чернова");
    case DocumentStatus::sent: return pick(language, "Sent", "Изпратено");
    case DocumentStatus::received: return pick(language, "Received", "Получено");
    case DocumentStatus::paid: return pick(language, "Paid", "Платено");
    case DocumentStatus::overdue: return pick(language, "Overdue", "Просрочено");
    case DocumentStatus::cancelled: return pick(language, "Cancelled", "Анулирано");
    }
    // Reached only by a value outside the cases above. With no default branch, a compiler can
    // still warn when a new status lacks its label.
    return QString();
}

QString formatInvoiceTableDate(const QDate& date, Language language)
{
    // Both locales are named outright, so month names follow the `language` argument and not the
    // system's settings. They are built once and shared by later calls.
    static const QLocale english(QLocale::English, QLocale::UnitedKingdom);
    static const QLocale bulgarian(QLocale::Bulgarian, QLocale::Bulgaria);
    return (language == Language::bulgarian ? bulgarian : english).toString(date, u"dd MMM yyyy"_qs);
}

QString invoiceCategoryText(const Invoice& invoice, Language language)
{
    QStringList labels;
    for (const InvoiceLineItem& line : invoice.items) {
        // A missing type and one of blanks alone are treated the same: the line adds no label.
        const QString category = line.itemType.value_or(QString()).trimmed();
        if (!category.isEmpty())
            labels.append(localizeCostCategoryName(language, category));
    }
    return joinDistinctNonEmpty(labels);
}

QString invoiceVehicleText(const Invoice& invoice)
{
    QStringList plates;
    for (const InvoiceLineItem& line : invoice.items) {
        std::optional<QString> vehicle = line.vehicle;
        // An empty vehicle text becomes no vehicle at all, so the helper below meets a single form
        // of "nothing given" and does not take an empty text as its fallback.
        if (vehicle && vehicle->isEmpty())
            vehicle.reset();
        plates.append(extractPlatesWithFallback(line.description, vehicle));
    }
    return joinDistinctNonEmpty(plates);
}

QList<InvoiceTableColumn> invoiceTableColumnLabel(Language language)
{
    // An instant has no calendar day until a time zone is chosen; the cells use Sofia's. In
    // winter, 22:30 UTC on 28 December is already 29 December there.
    const auto date = [language](const Instant& instant) {
        return formatInvoiceTableDate(sofiaCalendarDay(instant), language);
    };
    // The cell functions run after this function has returned, so they capture `language` and
    // `date` by value; a reference would dangle. No entry sets an alignment, so the columns keep
    // the left default.
    return {
        {u"documentType"_qs, pick(language, "Document Type", "Тип документ"),
            [](const Invoice& i) { return documentKindLabel(i); }},
        {u"invoiceNumber"_qs, pick(language, "Invoice #", "Фактура №"), [](const Invoice& i) { return i.invoiceNumber; }},
        {u"clientName"_qs, pick(language, "Client", "Клиент"), [](const Invoice& i) { return i.clientName; }},
        {u"vehicles"_qs, pick(language, "Vehicles", "Превозни средства"),
            [](const Invoice& i) { return invoiceVehicleText(i); }},
        {u"categoryTypes"_qs, pick(language, "Category Type", "Категория"),
            [language](const Invoice& i) { return invoiceCategoryText(i, language); }},
        {u"issueDate"_qs, pick(language, "Issue Date", "Дата на издаване"),
            [date](const Invoice& i) { return date(i.issueDate); }},
        {u"dueDate"_qs, pick(language, "Due Date", "Краен срок"), [date](const Invoice& i) { return date(i.dueDate); }},
        {u"status"_qs, pick(language, "Status", "Статус"),
            [language](const Invoice& i) { return invoiceStatusLabel(i.status, language); }},
        {u"paymentType"_qs, pick(language, "Payment Type", "Вид плащане"),
            [language](const Invoice& i) { return paymentTypeLabel(i.paymentType, language); }},
        {u"subtotal"_qs, pick(language, "Net Amount", "Нето сума"),
            [](const Invoice& i) { return invoiceNetCellText(i); }},
        {u"vat"_qs, pick(language, "VAT", "ДДС"),
            [](const Invoice& i) { return invoiceVatCellText(i); }},
        {u"total"_qs, pick(language, "Gross Amount", "Бруто сума"),
            [](const Invoice& i) { return invoiceGrossCellText(i); }},
    };
}

} // namespace quorvane
