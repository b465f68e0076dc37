#pragma once

// Work-order references in the texts of a read invoice: the company's own trip numbers and the
// order numbers its customers and carriers gave, found in the invoice's order number, notes and
// lines, and matched against the company's work orders. Linking is conservative: a text links
// only when every reference it holds points to one single work order. The review notes say
// which references were seen, linked or not.

// moc cannot read the record macros.
#ifndef Q_MOC_RUN
#include "domain/catalogue/FinanceRecords.h"
#endif

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace quorvane {

// A work order as the matching reads it.
struct TripReference {
    QString id;
    QString tripNumber;
    std::optional<QString> supplierOrderNumber;
    friend bool operator==(const TripReference&, const TripReference&) = default;
};

// Reference key -> the work orders carrying it, each once, in list order.
using TripReferenceIndex = QHash<QString, QList<TripReference>>;

// Upper-cased, without leading and trailing characters other than A-Z and 0-9.
QString referenceKey(const QString& text);
// The trimmed reference without a trailing real calendar date ("4512/03.05.2024 г." gives 4512).
QString stripDateSuffix(const QString& reference);
// The references written after a word such as "заявка", "курс", "work order" or "trip", in text
// order; only those with a digit.
QStringList findLabelledReferences(const QString& text);
// Every reference key the text holds, each as it is and without "-", "_" and "/".
QSet<QString> referenceCandidates(const QString& text);
TripReferenceIndex buildTripReferenceIndex(const QList<TripReference>& workOrders);
// The one work order all of the text's references point to; none when they point to none or several.
std::optional<TripReference> findUniqueTrip(const QString& text, const TripReferenceIndex& index);
// By the invoice's order number, then its notes.
std::optional<TripReference> findInvoiceLevelTrip(const Invoice& invoice, const TripReferenceIndex& index);
// The line with its work order set from its description, notes or vehicle; a linked line stays.
InvoiceLineItem linkLineItemToTrip(const InvoiceLineItem& line, const TripReferenceIndex& index);
// The invoice's own ids, the invoice-level work order, then the lines' work orders, each once.
QList<QString> mergeTripIds(const QList<QString>& tripIds, const std::optional<QString>& invoiceTripId,
    const QList<InvoiceLineItem>& linkedLines);
// One note per text that names a reference: "Possible work-order reference found in ..." or
// "Work-order reference in ... is ambiguous or unmatched and was not auto-linked."
QStringList workOrderReferenceNotes(const TripReferenceIndex& index, const Invoice& invoice);

// A read invoice linked to the work orders, with the notes of the matching.
struct InvoiceTripMatch {
    Invoice invoice;
    QStringList notes;
};

// The invoice with its lines linked and its trip ids merged; the very invoice given (a copy of
// the same value) when nothing changed, and unchanged without notes when there are no work orders.
// The index is built on every call.
InvoiceTripMatch matchInvoiceToTripReferences(const Invoice& invoice, const QList<TripReference>& workOrders);

} // namespace quorvane
