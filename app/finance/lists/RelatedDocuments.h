#pragma once

// The credit and debit notes issued against an invoice, as the invoice's action dialog lists them.

#include "domain/catalogue/FinanceRecords.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

namespace quorvane {

class CreditNotesRepository;
class DebitNotesRepository;

struct RelatedNotes {
    QList<CreditNote> creditNotes;
    QList<DebitNote> debitNotes;
    bool isEmpty() const { return creditNotes.isEmpty() && debitNotes.isEmpty(); }
};

// The invoice number as stored and trimmed, each once, empty ones dropped: a note may have been
// issued against either form.
QList<QString> relatedNoteNumbers(const QString& invoiceNumber);

// Credit notes first, then debit notes, each number after the other, a note found twice listed
// once. A failed read passes on: the dialog must not mistake it for "no notes".
QCoro::Task<RelatedNotes> loadRelatedNotes(CreditNotesRepository& creditNotes, DebitNotesRepository& debitNotes,
    Invoice invoice);

} // namespace quorvane
