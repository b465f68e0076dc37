#pragma once

// The invoice rows of one answer of the backend (each with its lines under "invoice_line_items"),
// read straight from the answer's text: every envelope of every row opened in one batch, each row
// read as InvoiceRepository::parseInvoiceRow reads its document (the same invoice, the same
// failures) without building that document first. A year of a company's invoices is tens of
// thousands of rows, and the document of each row cost more than the rest of its read.

#include "domain/catalogue/FinanceRecords.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>
#include <string_view>

namespace quorvane {

class FieldEncryption;

class InvoiceAnswer {
public:
    // A body that is not JSON fails as RestQuery::execute fails on it; one that is no array holds
    // no rows.
    explicit InvoiceAnswer(QByteArray body);
    ~InvoiceAnswer();
    InvoiceAnswer(const InvoiceAnswer&) = delete;
    InvoiceAnswer& operator=(const InvoiceAnswer&) = delete;

    qsizetype rows() const;
    // The text of `column` in the last row; empty without rows, and when it is missing or no text.
    QString lastText(const char* column) const;
    // Every row's invoice in the answer's order, the envelopes opened with `fields`.
    QList<Invoice> invoices(const FieldEncryption& fields) const;
    // Every row's note (its lines under `linesKey`) in the answer's order, each read as
    // noteOfRow reads its document, every envelope of the answer opened in one batch.
    QList<CreditNote> creditNotes(const FieldEncryption& fields, std::string_view linesKey) const;
    QList<DebitNote> debitNotes(const FieldEncryption& fields, std::string_view linesKey) const;

private:
    template <typename Note>
    QList<Note> notes(const FieldEncryption& fields, std::string_view linesKey) const;

    struct Parsed;
    std::unique_ptr<Parsed> m_parsed;
};

// One row's document read as InvoiceRepository::parseInvoiceRow reads it.
Invoice invoiceOfRow(const FieldEncryption& fields, Json row);
// One note row's document, its lines under `linesKey`, decrypted and read.
template <typename Note>
Note noteOfRow(const FieldEncryption& fields, Json row, std::string_view linesKey);

} // namespace quorvane
