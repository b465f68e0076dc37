#pragma once

// The company's credit notes and debit notes: the twin repositories of the two note tables. They
// read every note with its lines (kept 300 s, one load shared by its callers), one note by id and
// the notes of a work order, sweep overdue notes, check and draw numbers in the number space the
// notes share with outgoing invoices, create and save notes with their lines through the one save
// procedure, and store their PDFs. Every write empties the cache.

#ifndef Q_MOC_RUN
#include "core/runtime/AsyncGuard.h"
#include "domain/catalogue/FinanceEnums.h"
#include "domain/catalogue/FinanceRecords.h"
#include "finance/api/FinanceDocumentPage.h"
#include "finance/api/FinanceDocumentSearch.h"
#include "finance/api/FinanceDocumentSaver.h"
#include "finance/api/InvoiceRepository.h"
#endif

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QObject>
#include <QString>
#include <QThreadPool>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class BackendClient;
class CompanyDocumentStorage;
class FieldEncryption;
template <typename T>
class LiveListSink;
template <typename T>
class SharedFlight;

// What tells the two note tables apart.
template <typename Note>
struct NoteTraits;

template <>
struct NoteTraits<CreditNote> {
    static constexpr FinanceDocumentKind saveKind = FinanceDocumentKind::creditNote;
    static constexpr FinanceDocumentTableType tableType = FinanceDocumentTableType::creditNote;
    static constexpr const char* table = "credit_notes";
    static constexpr const char* numberColumn = "credit_note_number";
    static constexpr const char* lineTable = "credit_note_line_items";
    static constexpr const char* parentColumn = "credit_note_id";
    static constexpr const char* uniqueConstraint = "credit_notes_company_credit_note_number_unique";
    static constexpr const char* cacheKind = "credit-note";
    static constexpr const char* folder = "credit_notes";
    static constexpr const char* filePrefix = "CN_";
    // As the messages name the kind: "credit note".
    static constexpr const char* word = "credit";
    static constexpr DocumentStatus savedDefaultStatus = DocumentStatus::received;
    static QString& number(CreditNote& note) { return note.creditNoteNumber; }
    static const QString& number(const CreditNote& note) { return note.creditNoteNumber; }
};

template <>
struct NoteTraits<DebitNote> {
    static constexpr FinanceDocumentKind saveKind = FinanceDocumentKind::debitNote;
    static constexpr FinanceDocumentTableType tableType = FinanceDocumentTableType::debitNote;
    static constexpr const char* table = "debit_notes";
    static constexpr const char* numberColumn = "debit_note_number";
    static constexpr const char* lineTable = "debit_note_line_items";
    static constexpr const char* parentColumn = "debit_note_id";
    static constexpr const char* uniqueConstraint = "debit_notes_company_debit_note_number_unique";
    static constexpr const char* cacheKind = "debit-note";
    static constexpr const char* folder = "debit_notes";
    static constexpr const char* filePrefix = "DN_";
    static constexpr const char* word = "debit";
    static constexpr DocumentStatus savedDefaultStatus = DocumentStatus::sent;
    static QString& number(DebitNote& note) { return note.debitNoteNumber; }
    static const QString& number(const DebitNote& note) { return note.debitNoteNumber; }
};

// The sentinel company id of the signed-in user's company.
inline constexpr const char* kCurrentCompany = "current-company";

// "yyyyMM" of the date; whether the trimmed number is that prefix and exactly four digits.
QString monthlyNumberPrefix(const QDate& date);
bool isMonthlyNumberForDate(const QString& number, const QDate& date);
// The monthly form of today's Sofia date.
bool isCurrentMonthlyNumber(const QString& number, const Instant& now);

// The header the save procedure takes: at creation with created_at, on a save with updated_at.
// Document days as yyyy-MM-dd, instants in UTC with "Z". The procedure records the saving user as
// the note's user_id itself and refuses the key from the client.
template <typename Note>
Json noteCreatePayload(const Note& note, const Instant& now);
template <typename Note>
Json noteSavePayload(const Note& note, const Instant& now);

// The stored note as the save procedure answers it (decrypted; lines under "items"). An unknown
// status or payment type fails with ArgumentError listing the supported values.
CreditNote creditNoteFromSavedJson(const Json& answer);
DebitNote debitNoteFromSavedJson(const Json& answer);

// "CN_<number>_<ms>.pdf" under "credit_notes/" (debit "DN_" under "debit_notes/"); the number
// keeps only [A-Za-z0-9_-], every other character becomes "_".
template <typename Note>
QString notePdfObjectPath(const QString& number, qint64 epochMillis);


template <typename Note>
class NotesRepository : public FinanceNoteSource {
public:
    using Traits = NoteTraits<Note>;

    // `storage` stores the PDFs (none: a PDF cannot be stored).
    NotesRepository(BackendClient& client, const FieldEncryption& fields, CompanyDocumentStorage* storage = nullptr);
    ~NotesRepository() override;

    BackendClient& client() const { return m_client; }
    const FieldEncryption& fields() const { return m_fields; }
    // Keeps a freshly stored PDF in the document cache (kinds "credit-note" / "debit-note").
    void setDocumentCacheWriter(FinanceDocumentCacheWriter writer) { m_cacheWriter = std::move(writer); }

    // --- reads ---
    // Every note with its lines, newest first (created_at, then id, descending); kept 300 s
    // (300 s still fresh), one load shared; a load overtaken by an invalidation is returned but
    // not kept.
    QCoro::Task<QList<Note>> getAll();
    // The uncached read behind getAll.
    QCoro::Task<QList<Note>> fetchAll();
    // The notes of the filter (issue period, due by), with their lines, in id order.
    QCoro::Task<QList<Note>> fetchFiltered(FinanceRowFilter filter);
    // A row with its lines under the line table's name, decrypted and read.
    QCoro::Task<Note> parseRow(Json row) const;
    // Every note row of an answer (its lines under the line table), each read as parseRow reads
    // it; past a hundred rows on a thread of this repository's, and then StateError "The account
    // ended while its documents were loading." when the repository went meanwhile.
    QCoro::Task<QList<Note>> readAnswer(std::shared_ptr<const InvoiceAnswer> answer);
    // One run of the live list: its newest `kLiveListPage` notes with their lines (read past the
    // cache), or while no list was shown the failure itself; a later failure keeps the last list.
    // Nothing reaches a closed sink.
    static constexpr int kLiveListPage = 50;
    QCoro::Task<void> loadListSafely(LiveListSink<Note> sink);
    // None for a missing row, several rows and any failure.
    QCoro::Task<std::optional<Note>> getById(QString id);
    // The notes with a line of that work order (trimmed; empty: none, nothing read).
    QCoro::Task<QList<Note>> getByTripId(QString tripId);
    // The notes whose original invoice number is exactly `number`, newest first, with their lines
    // (empty: none, nothing read). Errors pass on.
    QCoro::Task<QList<Note>> getByOriginalInvoiceNumber(QString number);

    // --- numbers ---
    // Whether the trimmed number is used by an outgoing invoice, a debit note or a credit note
    // (this table's note `excludeId` aside). Errors pass on.
    QCoro::Task<bool> isNumberTaken(QString number, std::optional<QString> excludeId = std::nullopt);
    // "current-company" is the signed-in user's company.
    QCoro::Task<QString> nextNumber(QString companyId, Instant issueDate, qint64 minimumNumber, InvoiceNumberingMode mode);
    // "User not authenticated", "User is not assigned to a company".
    QCoro::Task<QString> currentCompanyId();

    // --- writes ---
    // A new note under a unique number: drawn when blank, else the typed one; five attempts
    // 50..250 ms apart on taken numbers. PDF bytes, when given, are stored with it (and removed
    // again when the note is not stored).
    QCoro::Task<Note> create(Note note, qint64 minimumNumber = 0, std::optional<QByteArray> pdf = std::nullopt,
        InvoiceNumberingMode mode = InvoiceNumberingMode::monthly);
    // A stored note under the revision it was read with (RevisionConflictError otherwise).
    QCoro::Task<Note> save(Note note, std::optional<QByteArray> pdf = std::nullopt);
    // The payment term restarted at `start` (a calendar day): due date counted from it, an overdue
    // note whose new due date lies ahead back to open. No revision check.
    QCoro::Task<Note> restartPaymentTerm(Note note, QDate start);
    // The status (and updated_at in UTC); fails when no row changed: a deleted note, or one of
    // another company, must not look updated.
    QCoro::Task<void> updateStatus(QString id, DocumentStatus status);
    // The note and its lines in one statement (the lines cascade with it): both go, or neither.
    // Fails when no row was removed.
    QCoro::Task<void> deleteWithLines(QString id);

    // --- PDFs ---
    // The stored reference, or none on any failure (also a changed cache session).
    QCoro::Task<std::optional<QString>> uploadPdf(QString number, QByteArray bytes);
    // The PDF replaced under the revision the note was read with: "Note revision unavailable",
    // "Note PDF upload failed", "Note changed during PDF refresh" (the new object is removed).
    // Answers the note with its new reference and revision.
    QCoro::Task<Note> refreshPdf(Note note, QByteArray bytes);

    // --- FinanceNoteSource ---
    FinanceDocumentTableType kind() const override { return Traits::tableType; }
    QCoro::Task<FinanceDocumentPage> fetchPage(int limit, std::optional<Instant> cursorCreatedAt,
        std::optional<QString> cursorId) override;
    QCoro::Task<QList<FinanceDocument>> loadAll() override;
    QCoro::Task<QList<FinanceDocument>> searchNotes(QString text) override;
    QCoro::Task<QList<FinanceDocument>> fetchSummaries() override;
    QCoro::Task<qint64> countNotes() override;
    // Sent or received notes due before today's Sofia date become overdue; failures swallowed.
    QCoro::Task<void> markOverdue(QString source) override;
    void invalidateCache() override;

    // What the invoicing search reads of this kind (searchFinanceDocuments).
    std::optional<FinanceSearchKind> searchKind() override;

    std::uint64_t cacheGeneration() const { return m_generation; }
    bool hasFreshList() const;

private:
    QCoro::Task<QList<Note>> loadAllOnce();
    // parseRow for the pages of a read, while this repository lives (see throwIfAccountEnded).
    std::function<QCoro::Task<Note>(Json)> guardedParser(AsyncGuard::Ticket alive) const;
    // readAnswer for the pages of a read, while this repository lives.
    std::function<QCoro::Task<QList<Note>>(std::shared_ptr<const InvoiceAnswer>)> guardedAnswerReader(AsyncGuard::Ticket alive);
    QCoro::Task<Json> encryptHeader(Json header) const;
    static Note readSaved(const FieldEncryption& fields, Json answer);
    QCoro::Task<void> removeStored(QString reference);
    // Stores the search tokens of a note just written; failures are dropped.
    QCoro::Task<void> rememberSearchTokens(const Note& stored);
    QCoro::Task<Note> storeWithPdf(Json header, const Note& note, std::optional<QByteArray> pdf,
        DocumentSaveGuard& guard, std::optional<QString> id, std::optional<Instant> expected);

    BackendClient& m_client;
    const FieldEncryption& m_fields;
    CompanyDocumentStorage* m_storage;
    FinanceDocumentCacheWriter m_cacheWriter;
    std::optional<QList<Note>> m_cachedList;
    std::optional<Instant> m_cachedAt;
    std::uint64_t m_generation = 0;
    std::shared_ptr<SharedFlight<QList<Note>>> m_flight;
    // The sweeps run on their own and may end after the repository went with its account.
    AsyncGuard m_lifetime;
    // Owns the waits for the answers read on the threads below.
    QObject m_answerReads;
    // Declared last, so that it is destroyed first: its destructor waits for the answers still
    // being read, which read the fields' encryption.
    QThreadPool m_answerReaders;
};

class CreditNotesRepository final : public NotesRepository<CreditNote> {
public:
    using NotesRepository::NotesRepository;
    QCoro::Task<QList<CreditNote>> getCreditNotes() { return getAll(); }
    QCoro::Task<CreditNote> createCreditNote(CreditNote note, qint64 minimumNumber = 0,
        std::optional<QByteArray> pdf = std::nullopt, InvoiceNumberingMode mode = InvoiceNumberingMode::monthly)
    {
        return create(std::move(note), minimumNumber, std::move(pdf), mode);
    }
    QCoro::Task<CreditNote> saveCreditNote(CreditNote note, std::optional<QByteArray> pdf = std::nullopt)
    {
        return save(std::move(note), std::move(pdf));
    }
};

class DebitNotesRepository final : public NotesRepository<DebitNote> {
public:
    using NotesRepository::NotesRepository;
    QCoro::Task<QList<DebitNote>> getDebitNotes() { return getAll(); }
    // A debit note is created without a PDF.
    QCoro::Task<DebitNote> createDebitNote(DebitNote note, qint64 minimumNumber = 0,
        InvoiceNumberingMode mode = InvoiceNumberingMode::monthly)
    {
        return create(std::move(note), minimumNumber, std::nullopt, mode);
    }
    QCoro::Task<DebitNote> saveDebitNote(DebitNote note, std::optional<QByteArray> pdf = std::nullopt)
    {
        return save(std::move(note), std::move(pdf));
    }
};

// The check without exclusion; false on any failure.
template <typename Note>
QCoro::Task<bool> isNoteNumberTakenSafely(NotesRepository<Note>& repository, QString number);

// Before the first save of a new note: the number trimmed; a taken number of the current month's
// monthly form blanked (creation draws a fresh one), any other kept.
QCoro::Task<CreditNote> prepareCreditNoteNumber(CreditNotesRepository& repository, CreditNote note);
QCoro::Task<DebitNote> prepareDebitNoteNumber(DebitNotesRepository& repository, DebitNote note);

} // namespace quorvane
