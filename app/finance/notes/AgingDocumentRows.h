#pragma once

// The answers of the aging report's read (the backend's get_aging_invoices, get_aging_debit_notes
// and get_aging_credit_notes): a document per row with the header's figures and days, the party's
// envelope where the document is open (an empty text otherwise) and its lines' ids, positions and
// numbers in arrays; read for a truck's share, also the lines' vehicles, item types, work orders
// and descriptions, and the invoice's work orders. Read from the answer's bytes into the
// documents the finance analytics count, each line holding only what the row gives.

#include "domain/catalogue/FinanceRecords.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace quorvane {

class FieldEncryption;

// The rows of one answer appended to `into` (the party's and the descriptions' envelopes
// decrypted with `fields`, one that does not decrypt kept as stored), and the last row's id in `lastId`; the rows read. A
// body that is not a JSON array of objects fails with FormatError, a row that is no such
// document with the record reader's error.
qsizetype appendAgingRows(const FieldEncryption& fields, const QByteArray& body, QList<Invoice>& into, QString& lastId);
qsizetype appendAgingRows(const FieldEncryption& fields, const QByteArray& body, QList<DebitNote>& into, QString& lastId);
qsizetype appendAgingRows(const FieldEncryption& fields, const QByteArray& body, QList<CreditNote>& into, QString& lastId);

// The `ranges` consecutive ranges of the id space, as the first and the last id of each (in the
// text form the backend compares), the first starting at the nil id, the last ending at the
// highest.
QList<std::pair<QString, QString>> agingIdRanges(int ranges);
// The id right after `id` (none after the highest, or for a text that is no id).
std::optional<QString> nextAgingId(const QString& id);

} // namespace quorvane
