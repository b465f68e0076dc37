#pragma once

// Invoices found by number: a backend search over invoice numbers and over the numbers and
// original-invoice numbers of credit and debit notes, so that a note's number finds the invoice it adjusts. Also the filtered invoice read of
// the analytics and the single look-up by number of the note editors.

#include "domain/catalogue/FinanceRecords.h"
#include "finance/api/InvoiceRepository.h"

#include <QList>
#include <QString>

#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class FieldEncryption;

// Up to 50 invoices whose number contains the text literally (no pattern characters), then the
// invoices named as original by up to 50 debit and 50 credit notes whose number or original
// number contains it.
QCoro::Task<QList<Invoice>> searchInvoicesRemotely(InvoiceRepository& invoices, const FieldEncryption& fields, QString text);
// The in-place merge of two result lists: one entry per id (by number without id), a later
// duplicate replacing the value in the earlier place.
QList<Invoice> mergeInvoiceSearchResults(const QList<Invoice>& first, const QList<Invoice>& second);

// The invoices of the filter, with their lines, after the encryption readiness check; with a
// select, only its columns (the others stay empty).
QCoro::Task<QList<Invoice>> fetchInvoicesFiltered(InvoiceRepository& invoices, const FieldEncryption& fields,
    FinanceRowFilter filter, std::optional<QString> select = std::nullopt);

// What a look-up by number found among the company's invoices that are not cancelled.
struct InvoiceNumberLookup {
    enum class Outcome { found, notFound, ambiguous };
    Outcome outcome = Outcome::notFound;
    std::optional<Invoice> invoice;
};
// The trimmed number's invoices (the backend shows the company's only), cancelled ones left out:
// one is found, several are ambiguous; none, and any failure, is not found.
QCoro::Task<InvoiceNumberLookup> findByInvoiceNumber(InvoiceRepository& invoices, const FieldEncryption& fields,
    QString number);

} // namespace quorvane
