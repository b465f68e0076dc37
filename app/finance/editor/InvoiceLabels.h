#pragma once

// The labels every invoice list, table and dashboard shows: payment type and status, the
// columns of the invoice table with their cell texts, and the table's money and date formats.

#include "core/runtime/TextPair.h"
#include "domain/catalogue/FinanceRecords.h"
#include "finance/api/FinanceDocumentCells.h"

#include <QDate>
#include <QList>
#include <QString>

#include <functional>

namespace quorvane {

QString paymentTypeLabel(PaymentType type, Language language);
QString invoiceStatusLabel(InvoiceStatus status, Language language);
// A credit or debit note's status; in Bulgarian agreeing with "известие" ("Получено").
QString noteStatusLabel(DocumentStatus status, Language language);

struct InvoiceTableColumn {
    QString id;
    QString title;
    std::function<QString(const Invoice&)> cellText;
    Qt::Alignment alignment = Qt::AlignLeft;
};

// The twelve columns in their order, titled and filled in `language`.
QList<InvoiceTableColumn> invoiceTableColumnLabel(Language language);

// "dd MMM yyyy" with the month abbreviation of the default locale.
// "29 Dec 2026", "29 дек 2026": the month named in the interface language.
QString formatInvoiceTableDate(const QDate& date, Language language);

// The lines' categories as labels, repeats dropped after translating, joined with ", ".
QString invoiceCategoryText(const Invoice& invoice, Language language);
// The plates named by the lines' descriptions, else by their vehicle texts, without repeats.
QString invoiceVehicleText(const Invoice& invoice);

} // namespace quorvane
