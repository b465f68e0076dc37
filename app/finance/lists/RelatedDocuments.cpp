/*
 * Looks up the notes of an invoice one repository query at a time. loadRelatedNotes takes the
 * invoice by value, so its number outlives the waits, and runs the same template for each kind of
 * note.
 */
#include "finance/lists/RelatedDocuments.h"

#include "finance/notes/NotesRepository.h"

#include <QSet>

namespace quorvane {

QList<QString> relatedNoteNumbers(const QString& invoiceNumber)
{
    QList<QString> numbers;
    // " 17 " yields both " 17 " and "17", while "17" yields one entry and so one query per
    // repository.
    for (const QString& candidate : {invoiceNumber, invoiceNumber.trimmed()})
        if (!candidate.isEmpty() && !numbers.contains(candidate))
            numbers.append(candidate);
    return numbers;
}

namespace {

template <typename Note, typename Repository>
QCoro::Task<QList<Note>> notesAgainst(Repository& repository, QList<QString> numbers)
{
    QList<Note> found;
    QSet<QString> seen;
    for (const QString& number : numbers) {
        auto reading = repository.getByOriginalInvoiceNumber(number);
        const QList<Note> notes = co_await std::move(reading);
        for (const Note& note : notes) {
            const QString key = note.id.value_or(QString());
            // Notes match by id across the queries. One without an id has nothing to compare, so
            // it is kept.
            if (!key.isEmpty() && seen.contains(key))
                continue;
            seen.insert(key);
            found.append(note);
        }
    }
    co_return found;
}

} // namespace

QCoro::Task<RelatedNotes> loadRelatedNotes(CreditNotesRepository& creditNotes, DebitNotesRepository& debitNotes,
    Invoice invoice)
{
    const QList<QString> numbers = relatedNoteNumbers(invoice.invoiceNumber);
    RelatedNotes related;
    auto credits = notesAgainst<CreditNote>(creditNotes, numbers);
    related.creditNotes = co_await std::move(credits);
    auto debits = notesAgainst<DebitNote>(debitNotes, numbers);
    related.debitNotes = co_await std::move(debits);
    co_return related;
}

} // namespace quorvane
