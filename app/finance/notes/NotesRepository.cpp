/*
 * Loads, searches, numbers, saves and deletes credit and debit notes through one template, whose
 * table, column and word differences come from NoteTraits. Whole notes are fetched once the
 * company key is ready and opened through the finance encryption. Creating and saving encrypt the
 * header, upload the PDF if there is one and write through FinanceDocumentSaver, while smaller
 * changes update the row directly. A write that succeeds empties the cached full list, so the next
 * full read goes to the backend. Many coroutines take a ticket before they wait and check it
 * afterwards, since the account, and the repository with it, may end meanwhile.
 */
#include "finance/notes/NotesRepository.h"

#include "core/backend/AuthClient.h"
#include "core/backend/BackendClient.h"
#include "core/encryption/AccountScope.h"
#include "core/models/RecordJson.h"
#include "core/backend/BackendErrors.h"
#include "core/backend/RestQuery.h"
#include "core/backend/RevisionCheckedWrite.h"
#include "core/backend/SharedFlight.h"
#include "core/encryption/CompanyKeyLoader.h"
#include "core/encryption/EncryptedFieldSchema.h"
#include "core/encryption/FieldEncryption.h"
#include "core/runtime/AppErrors.h"
#include "core/runtime/WorkerThread.h"
#include "core/util/SofiaTime.h"
#include "documents/api/CompanyDocumentStorage.h"
#include "domain/fleet/LiveListFeed.h"
#include "finance/api/FinanceDocumentSearch.h"
#include "finance/api/FinanceDocuments.h"
#include "finance/api/FinanceEncryption.h"
#include "finance/api/InvoiceAnswer.h"
#include "finance/api/InvoiceRepository.h"
#include "core/backend/BackendErrorClassification.h"
#include "core/runtime/JsonReader.h"

#include <QDebug>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <chrono>
#include <typeinfo>

namespace quorvane {

namespace {

using namespace std::chrono_literals;

// How long getAll may answer from the cached list before it reads again.
constexpr auto kListLifetime = 300s;
constexpr int kCreateAttempts = 5;
// The backend's matches of a typed search, newest first.
constexpr int kNoteSearchLimit = 50;
// Answers of up to this many notes are read on the event loop.
constexpr qsizetype kNotesReadAtOnce = 100;

Invoice noteAsInvoiceView(const CreditNote& note)
{
    return creditNoteAsInvoiceView(note);
}

Invoice noteAsInvoiceView(const DebitNote& note)
{
    return debitNoteAsInvoiceView(note);
}

// The note's columns and its embedded line rows, so one request brings a note together with its
// lines.
template <typename Note>
QString noteSelect()
{
    return u"*, "_qs + QLatin1String(NoteTraits<Note>::lineTable) + u"(*)"_qs;
}


template <typename Note>
QString noteWord()
{
    return QLatin1String(NoteTraits<Note>::word) + u" note"_qs;
}

// 23505 is PostgreSQL's code for a unique violation. The message must also name the number column
// or its constraint, so that a duplicate of something else is not taken for a number collision and
// tried again.
template <typename Note>
bool isDuplicateNoteNumber(const BackendException& error)
{
    return error.code() == u"23505"_qs
        && (error.message().contains(QLatin1String(NoteTraits<Note>::numberColumn))
            || error.message().contains(QLatin1String(NoteTraits<Note>::uniqueConstraint)));
}

QList<RestValue> restValues(const QList<QString>& ids)
{
    QList<RestValue> values;
    values.reserve(ids.size());
    for (const QString& id : ids)
        values.append(RestValue(id));
    return values;
}

// A note without a creation time sorts as if created at local time zero, behind later ones. Equal
// times fall back to the id, the higher first, so the order does not change from read to read.
template <typename Note>
bool newestFirst(const Note& a, const Note& b)
{
    const std::int64_t epoch = Instant::fromLocalMicros(0).toUtc().microsSinceEpoch();
    const std::int64_t ta = a.createdAt ? a.createdAt->toUtc().microsSinceEpoch() : epoch;
    const std::int64_t tb = b.createdAt ? b.createdAt->toUtc().microsSinceEpoch() : epoch;
    if (ta != tb)
        return ta > tb;
    return a.id.value_or(QString()) > b.id.value_or(QString());
}

// The shared paged reader yields invoices; a note is parsed beside it and found again by its id.
template <typename Note>
QCoro::Task<Invoice> parseNoteInto(std::function<QCoro::Task<Note>(Json)> parse, std::shared_ptr<QHash<QString, Note>> parsed,
    Json row)
{
    Note note = co_await parse(std::move(row));
    Invoice key;
    // A note without an id is filed under the empty string and its key carries the same text, so
    // the lookup after the paging still works.
    key.id = note.id.value_or(QString());
    parsed->insert(*key.id, std::move(note));
    co_return key;
}

// Every note of an answer read straight from its text, in the answer's order.
template <typename Note>
QList<Note> notesOfAnswer(const InvoiceAnswer& answer, const FieldEncryption& fields)
{
    // Decided at compile time: only the reader that yields this kind of note is compiled.
    if constexpr (std::is_same_v<Note, CreditNote>)
        return answer.creditNotes(fields, NoteTraits<Note>::lineTable);
    else
        return answer.debitNotes(fields, NoteTraits<Note>::lineTable);
}

// The notes of an answer, read by `reading`, kept under their ids; their keys in the answer's order.
template <typename Note>
QCoro::Task<QList<Invoice>> keepNotes(QCoro::Task<QList<Note>> reading, std::shared_ptr<QHash<QString, Note>> parsed)
{
    QList<Note> notes = co_await std::move(reading);
    QList<Invoice> keys;
    keys.reserve(notes.size());
    for (Note& note : notes) {
        Invoice key;
        key.id = note.id.value_or(QString());
        parsed->insert(*key.id, std::move(note));
        keys.append(std::move(key));
    }
    co_return keys;
}

template <typename Note>
using NoteAnswerReader = std::function<QCoro::Task<QList<Note>>(std::shared_ptr<const InvoiceAnswer>)>;

// Borrows the invoice paging for notes. The pager sees invoices that carry nothing but an id,
// while the notes themselves gather in the shared hash; at the end each key is exchanged for its
// note, in the order the pager returned the keys.
template <typename Note>
QCoro::Task<QList<Note>> fetchNoteRowsPaged(BackendClient& client, std::function<QCoro::Task<Note>(Json)> parse,
    FinanceRowsPaging paging, NoteAnswerReader<Note> read)
{
    auto parsed = std::make_shared<QHash<QString, Note>>();
    // The parser and the task are named before the wait: GCC 12 destroys the temporaries of an
    // awaited full expression twice, and this parser holds a shared pointer.
    FinanceRecordParser<Invoice> parseRow = [parse, parsed](Json row) {
        return parseNoteInto<Note>(parse, parsed, std::move(row));
    };
    // Each page is read whole from its answer, off the event loop: one parse, every envelope
    // opened in one batch.
    paging.readAnswer = [parsed, read](std::shared_ptr<const InvoiceAnswer> answer) {
        QCoro::Task<QList<Note>> reading = read(std::move(answer));
        return keepNotes<Note>(std::move(reading), parsed);
    };
    auto reading = fetchFinanceRowsPaged(client, parseRow, noteSelect<Note>(), QLatin1String(NoteTraits<Note>::table),
        std::move(paging));
    const QList<Invoice> keys = co_await std::move(reading);
    QList<Note> notes;
    notes.reserve(keys.size());
    for (const Invoice& key : keys)
        notes.append(parsed->value(key.id.value_or(QString())));
    co_return notes;
}

// Refuses a stored text that matches no member of the enum and lists the accepted ones in the
// error. A missing or null key passes, as the caller decides what absence means.
template <DomainEnum E>
void checkStoredMember(const Json& answer, const char* key)
{
    const auto it = answer.find(key);
    if (it == answer.end() || it->is_null())
        return;
    // A value that is not a string is compared by its JSON text: the number 5 is looked up as "5".
    const QString value = it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString::fromStdString(it->dump());
    if (enumFromStored<E>(value))
        return;
    QStringList supported;
    for (const E member : enumValues<E>())
        supported.append(storedValue(member));
    throw ArgumentError(u"\""_qs + value + u"\" is not one of the supported values: "_qs + supported.join(u", "_qs));
}

template <typename Note>
Note noteFromSavedJson(const Json& answer)
{
    if (!answer.is_object())
        throw FormatError(u"The stored note is not an object."_qs);
    checkStoredMember<DocumentStatus>(answer, "status");
    checkStoredMember<PaymentType>(answer, "payment_type");
    Json row = answer;
    // The default fills only a missing or null status; an unknown one has already thrown above.
    if (!row.contains("status") || row["status"].is_null())
        row["status"] = storedValue(NoteTraits<Note>::savedDefaultStatus).toStdString();
    Note note = records::fromJson<Note>(row);
    note.items = sortLineItemsByPosition(note.items);
    return note;
}

} // namespace

// Four-digit year and two-digit month: a day in March 2024 gives 202403.
QString monthlyNumberPrefix(const QDate& date)
{
    return QString::number(date.year()) + QString::number(date.month()).rightJustified(2, u'0');
}

// The prefix of the date's month and exactly four digits, outer blanks ignored. For a day in March
// 2024, 2024030017 passes, while 202403017 (too short), 2024040017 (another month) and 20240300A7
// (a letter) do not.
bool isMonthlyNumberForDate(const QString& number, const QDate& date)
{
    const QString trimmed = number.trimmed();
    const QString prefix = monthlyNumberPrefix(date);
    if (trimmed.size() != prefix.size() + 4 || !trimmed.startsWith(prefix))
        return false;
    // Compared with '0' to '9' because QChar::isDigit would also accept the digits of other
    // scripts.
    return std::all_of(trimmed.cbegin() + prefix.size(), trimmed.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// The month is that of the Sofia day: at 22:30 UTC on 31 March it is already April there, and a
// March number no longer counts as current.
bool isCurrentMonthlyNumber(const QString& number, const Instant& now)
{
    return isMonthlyNumberForDate(number, sofiaCalendarDay(now));
}

// Differs from noteSavePayload only in the field that gets the time: createdAt here, updatedAt
// there.
template <typename Note>
Json noteCreatePayload(const Note& note, const Instant& now)
{
    return noteHeaderJson(note, "createdAt", now);
}

template <typename Note>
Json noteSavePayload(const Note& note, const Instant& now)
{
    return noteHeaderJson(note, "updatedAt", now);
}

// The template bodies stay in this source, so both kinds are instantiated here for callers
// elsewhere to link against.
template Json noteCreatePayload(const CreditNote&, const Instant&);
template Json noteCreatePayload(const DebitNote&, const Instant&);
template Json noteSavePayload(const CreditNote&, const Instant&);
template Json noteSavePayload(const DebitNote&, const Instant&);

CreditNote creditNoteFromSavedJson(const Json& answer)
{
    return noteFromSavedJson<CreditNote>(answer);
}

DebitNote debitNoteFromSavedJson(const Json& answer)
{
    return noteFromSavedJson<DebitNote>(answer);
}

// ASCII letters, digits, underscore and hyphen are kept and any other character becomes an
// underscore, so a slash in a number cannot add a folder. The number 12/A at 1700000000000 ends in
// 12_A_1700000000000.pdf, after the kind's folder and file prefix.
template <typename Note>
QString notePdfObjectPath(const QString& number, qint64 epochMillis)
{
    QString name;
    name.reserve(number.size());
    for (const QChar c : number) {
        const char16_t u = c.unicode();
        const bool kept = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' || u == '-';
        name.append(kept ? c : QChar(u'_'));
    }
    // The milliseconds tell repeated uploads for one number apart, which matters because uploadPdf
    // asks for no overwriting.
    return QLatin1String(NoteTraits<Note>::folder) + u'/' + QLatin1String(NoteTraits<Note>::filePrefix) + name + u'_'
        + QString::number(epochMillis) + u".pdf"_qs;
}

template QString notePdfObjectPath<CreditNote>(const QString&, qint64);
template QString notePdfObjectPath<DebitNote>(const QString&, qint64);

// The storage may be null: uploadPdf then returns nothing, so a create or save that brings a PDF
// fails, while one without a PDF still works.
template <typename Note>
NotesRepository<Note>::NotesRepository(BackendClient& client, const FieldEncryption& fields, CompanyDocumentStorage* storage)
    : m_client(client), m_fields(fields), m_storage(storage), m_flight(std::make_shared<SharedFlight<QList<Note>>>())
{
    // A period's read takes four parts of its days side by side.
    m_answerReaders.setMaxThreadCount(4);
}

template <typename Note>
NotesRepository<Note>::~NotesRepository() = default;

// Both the list and its time must be set. The age is compared in microseconds, and a list of
// exactly 300 seconds still counts as fresh.
template <typename Note>
bool NotesRepository<Note>::hasFreshList() const
{
    return m_cachedList && m_cachedAt
        && m_client.clock().now().microsSinceEpoch() - m_cachedAt->microsSinceEpoch()
        <= std::chrono::microseconds(kListLifetime).count();
}

// Gives up the cached list and the read under way alike. The raised generation keeps loadAllOnce
// from storing a list begun before the change, and the new flight keeps later callers from joining
// that read. Callers already waiting on the old flight still get its result.
template <typename Note>
void NotesRepository<Note>::invalidateCache()
{
    m_cachedList.reset();
    m_cachedAt.reset();
    ++m_generation;
    m_flight = std::make_shared<SharedFlight<QList<Note>>>();
}

template <typename Note>
QCoro::Task<QList<Note>> NotesRepository<Note>::getAll()
{
    if (hasFreshList()) {
        // Through a const copy: QCoro's return_value(U&&) would move the cached list out.
        const QList<Note> cached = *m_cachedList;
        co_return cached;
    }
    // The local copy keeps this flight alive during the wait, since invalidateCache may replace
    // the member meanwhile.
    std::shared_ptr<SharedFlight<QList<Note>>> flight = m_flight;
    co_return co_await flight->join([this] { return loadAllOnce(); });
}

template <typename Note>
QCoro::Task<QList<Note>> NotesRepository<Note>::loadAllOnce()
{
    const AsyncGuard::Ticket alive = m_lifetime.ticket();
    const std::uint64_t generation = m_generation;
    QList<Note> list = co_await fetchAll();
    throwIfAccountEnded(alive);
    // A generation that moved during the wait means the rows may be older than a write. The list
    // still goes to its callers but is not cached, so the next getAll reads again.
    if (generation == m_generation) {
        m_cachedList = list;
        m_cachedAt = m_client.clock().now();
    }
    co_return list;
}

template <typename Note>
QCoro::Task<QList<Note>> NotesRepository<Note>::fetchAll()
{
    const AsyncGuard::Ticket alive = m_lifetime.ticket();
    CompanyKeyLoader loader(m_client, m_fields.service());
    co_await ensureFinanceEncryptionReady(loader);
    throwIfAccountEnded(alive);
    FinanceRowsPaging paging;
    paging.pageSize = 500;
    QList<Note> notes = co_await fetchNoteRowsPaged<Note>(m_client, guardedParser(alive), std::move(paging), guardedAnswerReader(alive));
    // The order is made here, over all pages together. The sort is stable, so notes equal in time
    // and id stay as the pages brought them.
    std::stable_sort(notes.begin(), notes.end(), newestFirst<Note>);
    co_return notes;
}

// Goes past the cached list both ways: it neither answers from it nor stores into it. The notes
// stay in the order the pager returns, without the sort of fetchAll.
template <typename Note>
QCoro::Task<QList<Note>> NotesRepository<Note>::fetchFiltered(FinanceRowFilter filter)
{
    const AsyncGuard::Ticket alive = m_lifetime.ticket();
    CompanyKeyLoader loader(m_client, m_fields.service());
    co_await ensureFinanceEncryptionReady(loader);
    throwIfAccountEnded(alive);
    FinanceRowsPaging paging;
    // A period's notes come in pages of the size the period's invoices come in.
    paging.pageSize = 1000;
    paging.filter = filter;
    BackendClient& client = m_client;
    co_return co_await fetchNoteRowsPaged<Note>(client, guardedParser(alive), std::move(paging), guardedAnswerReader(alive));
}

// The ticket is checked before the repository is touched: a row may come up for parsing after the
// account ended, and the throw then stops the read.
template <typename Note>
std::function<QCoro::Task<Note>(Json)> NotesRepository<Note>::guardedParser(AsyncGuard::Ticket alive) const
{
    return [this, alive](Json row) {
        throwIfAccountEnded(alive);
        return parseRow(std::move(row));
    };
}

template <typename Note>
NoteAnswerReader<Note> NotesRepository<Note>::guardedAnswerReader(AsyncGuard::Ticket alive)
{
    return [this, alive](std::shared_ptr<const InvoiceAnswer> answer) {
        throwIfAccountEnded(alive);
        return readAnswer(std::move(answer));
    };
}

template <typename Note>
QCoro::Task<QList<Note>> NotesRepository<Note>::readAnswer(std::shared_ptr<const InvoiceAnswer> answer)
{
    // A small answer is read at once: its reading (a hundred notes in well under a millisecond)
    // is shorter than the wait for a thread of a busy machine and back.
    if (answer->rows() <= kNotesReadAtOnce)
        co_return notesOfAnswer<Note>(*answer, m_fields);
    const AsyncGuard::Ticket alive = m_lifetime.ticket();
    // The worker gets the encryption and its own share of the answer, not the repository, so
    // nothing on that thread reads a member.
    const FieldEncryption& fields = m_fields;
    QCoro::Task<QList<Note>> reading =
        onWorkerThread(m_answerReaders, &m_answerReads, [answer, &fields] { return notesOfAnswer<Note>(*answer, fields); });
    QCoro::Task<QList<Note>> guarded = awaitRepositoryWork(std::move(reading), alive);
    co_return co_await std::move(guarded);
}

template <typename Note>
QCoro::Task<Note> NotesRepository<Note>::parseRow(Json row) const
{
    co_return noteOfRow<Note>(m_fields, std::move(row), NoteTraits<Note>::lineTable);
}

// Feeds a live list with the first page, read anew and not from the cached full list. A failed
// read does not leave as an exception but goes to the sink.
template <typename Note>
QCoro::Task<void> NotesRepository<Note>::loadListSafely(LiveListSink<Note> sink)
{
    if (sink.isClosed())
        co_return;
    std::optional<QList<Note>> list;
    std::exception_ptr failure;
    try {
        auto reading = fetchPage(kLiveListPage, std::nullopt, std::nullopt);
        const FinanceDocumentPage page = co_await std::move(reading);
        QList<Note> notes;
        notes.reserve(page.items.size());
        // A page holds documents of several possible kinds, so each is narrowed to this
        // repository's kind; one of another kind would be left out.
        for (const FinanceDocument& document : page.items)
            if (const Note* note = std::get_if<Note>(&document))
                notes.append(*note);
        list = std::move(notes);
    } catch (...) {
        failure = std::current_exception();
    }
    // While no list was shown the failure is shown itself, so that a failed first load never
    // reads as "no notes"; a later failure keeps the last list.
    if (list)
        sink.add(std::move(*list));
    else
        sink.addError(failure);
}

// Whatever fails on the way, the request, the parsing or an account that ended, comes out as an
// empty result, so a caller cannot tell a missing note from a failed read.
template <typename Note>
QCoro::Task<std::optional<Note>> NotesRepository<Note>::getById(QString id)
{
    try {
        const AsyncGuard::Ticket alive = m_lifetime.ticket();
        CompanyKeyLoader loader(m_client, m_fields.service());
        co_await ensureFinanceEncryptionReady(loader);
        throwIfAccountEnded(alive);
        const Json row = co_await m_client.from(QLatin1String(NoteTraits<Note>::table))
                             .select(noteSelect<Note>()).eq(u"id"_qs, id).single().execute();
        throwIfAccountEnded(alive);
        co_return co_await parseRow(row);
    } catch (...) {
        co_return std::nullopt;
    }
}

// The trip is stored on the lines, so two requests are needed: the lines of the trip give the ids
// of their notes, then those notes are read whole, including any lines that belong to other trips.
// A blank trip id gives an empty list without a request.
template <typename Note>
QCoro::Task<QList<Note>> NotesRepository<Note>::getByTripId(QString tripId)
{
    using Traits = NoteTraits<Note>;
    const QString trip = tripId.trimmed();
    if (trip.isEmpty())
        co_return {};
    const AsyncGuard::Ticket alive = m_lifetime.ticket();
    const Json lines = co_await m_client.from(QLatin1String(Traits::lineTable))
                           .select(QLatin1String(Traits::parentColumn)).eq(u"trip_id"_qs, trip).execute();
    throwIfAccountEnded(alive);
    const QList<QString> ids = noteIdsFromLineRows(lines, Traits::parentColumn);
    // No line names the trip, so neither the key nor the second request is needed.
    if (ids.isEmpty())
        co_return {};
    CompanyKeyLoader loader(m_client, m_fields.service());
    co_await ensureFinanceEncryptionReady(loader);
    throwIfAccountEnded(alive);
    const Json rows = co_await m_client.from(QLatin1String(Traits::table)).select(noteSelect<Note>())
                          .in(u"id"_qs, restValues(ids)).execute();
    throwIfAccountEnded(alive);
    QList<Note> notes;
    for (const Json& row : rows)
        notes.append(co_await parseRow(row));
    co_return notes;
}

// The number is matched exactly as given. Newest notes come first, those without a creation time
// last.
template <typename Note>
QCoro::Task<QList<Note>> NotesRepository<Note>::getByOriginalInvoiceNumber(QString number)
{
    using Traits = NoteTraits<Note>;
    if (number.isEmpty())
        co_return {};
    const AsyncGuard::Ticket alive = m_lifetime.ticket();
    CompanyKeyLoader loader(m_client, m_fields.service());
    co_await ensureFinanceEncryptionReady(loader);
    throwIfAccountEnded(alive);
    const Json rows = co_await m_client.from(QLatin1String(Traits::table)).select(noteSelect<Note>())
                          .eq(u"original_invoice_number"_qs, number)
                          .order(u"created_at"_qs, RestOrder::desc().nullsLast())
                          .execute();
    throwIfAccountEnded(alive);
    QList<Note> notes;
    for (const Json& row : rows)
        notes.append(co_await parseRow(row));
    co_return notes;
}

// Background upkeep: a failure is logged by its type, not its message, and does not reach the
// caller. The source only tells the log which caller started the sweep.
template <typename Note>
QCoro::Task<void> NotesRepository<Note>::markOverdue(QString source)
{
    const AsyncGuard::Ticket alive = m_lifetime.ticket();
    try {
        QCoro::Task<void> marking = markOpenDocumentsOverdue(m_client, QLatin1String(NoteTraits<Note>::table));
        co_await std::move(marking);
        // The sweep may have changed the status of notes held in the cached list.
        if (alive)
            invalidateCache();
    } catch (const std::exception& error) {
        // A sweep cut short by the end of its account (a sign-out, its requests aborted) failed
        // nothing: the next account sweeps at its start.
        if (alive && !isAbortedRequestError(error))
            qWarning().noquote() << noteWord<Note>() + u" overdue maintenance failed ("_qs + source + u", "_qs
                    + QString::fromLatin1(typeid(error).name()) + u")."_qs;
    }
}

// Invoices of payment type debit, debit notes and credit notes share one range of numbers, so the
// three tables are asked in turn and the first hit ends the search. A blank number counts as free.
template <typename Note>
QCoro::Task<bool> NotesRepository<Note>::isNumberTaken(QString number, std::optional<QString> excludeId)
{
    const QString trimmed = number.trimmed();
    if (trimmed.isEmpty())
        co_return false;
    const bool exclude = excludeId && !excludeId->isEmpty();
    RestQuery invoices = m_client.from(u"invoices"_qs);
    // One row is enough to show that the number is in use, hence the limit of 1 in all three
    // queries.
    invoices.select(u"id"_qs).eq(u"invoice_number"_qs, trimmed).eq(u"payment_type"_qs, u"debit"_qs).limit(1);
    const Json outgoing = co_await invoices.execute();
    if (!outgoing.empty())
        co_return true;
    RestQuery debit = m_client.from(u"debit_notes"_qs);
    debit.select(u"id"_qs).eq(u"debit_note_number"_qs, trimmed).limit(1);
    // The excluded id belongs to a note of this repository's kind, so it is left out of that table
    // alone. Without this, saving a note under its unchanged number would collide with itself.
    if (exclude && std::is_same_v<Note, DebitNote>)
        debit.neq(u"id"_qs, *excludeId);
    const Json debits = co_await debit.execute();
    if (!debits.empty())
        co_return true;
    RestQuery credit = m_client.from(u"credit_notes"_qs);
    credit.select(u"id"_qs).eq(u"credit_note_number"_qs, trimmed).limit(1);
    if (exclude && std::is_same_v<Note, CreditNote>)
        credit.neq(u"id"_qs, *excludeId);
    const Json credits = co_await credit.execute();
    co_return !credits.empty();
}

// Gives a trimmed, non-empty id or throws; a profile with a blank company counts as having none.
template <typename Note>
QCoro::Task<QString> NotesRepository<Note>::currentCompanyId()
{
    const auto user = signedInUserId(m_client);
    if (!user)
        throw StateError(u"User not authenticated"_qs);
    const Json row = co_await m_client.from(u"profiles"_qs).select(u"company_id"_qs).eq(u"id"_qs, *user).single().execute();
    const QString company = JsonReader(row).textOr("company_id", {}, JsonReader::TextOf::anyValue).trimmed();
    if (company.isEmpty())
        throw StateError(u"User is not assigned to a company"_qs);
    co_return company;
}

template <typename Note>
QCoro::Task<QString> NotesRepository<Note>::nextNumber(QString companyId, Instant issueDate, qint64 minimumNumber,
    InvoiceNumberingMode mode)
{
    // Not a conditional expression: g++ 12 mishandles a co_await inside one.
    QString company = companyId.trimmed();
    // kCurrentCompany in place of an id asks for the company of the signed-in user, which costs a
    // request of its own.
    if (companyId == QLatin1String(kCurrentCompany))
        company = co_await currentCompanyId();
    if (company.isEmpty())
        throw ArgumentError(u"Invalid argument (companyId): must not be empty"_qs);
    Json arguments = Json::object();
    arguments["p_company_id"] = company.toStdString();
    QString procedure;
    // Each mode has its own procedure and argument: consecutive numbering is given the minimum and
    // ignores the issue date, the other is given the issue date and ignores the minimum.
    if (mode == InvoiceNumberingMode::consecutive) {
        procedure = u"get_next_consecutive_invoice_number"_qs;
        arguments["p_minimum_number"] = minimumNumber;
    } else {
        procedure = u"get_next_finance_document_number"_qs;
        arguments["p_issue_date"] = isoDatePart(issueDate).toStdString();
    }
    const Json result = co_await m_client.rpc(procedure, arguments).execute();
    // The procedure may answer with a JSON string or a bare number: "17" and 17 both give 17. Null
    // gives an empty text and so the error below.
    const QString number = (result.is_string() ? QString::fromStdString(result.get<std::string>())
            : result.is_null()                 ? QString()
                                               : QString::fromStdString(result.dump())).trimmed();
    if (number.isEmpty())
        throw StateError(u"Failed to generate "_qs + noteWord<Note>() + u" number."_qs);
    co_return number;
}

// Only schema columns that are present and not null are listed for encryption, so an absent field
// is not added and a null one stays null.
template <typename Note>
QCoro::Task<Json> NotesRepository<Note>::encryptHeader(Json header) const
{
    EncryptedColumns columns;
    for (const std::string& column : adjustmentNoteEncryptedFieldSchema().textFields) {
        if (header.contains(column) && !header[column].is_null())
            columns.push_back(column);
    }
    co_return co_await m_fields.encryptRecordFields(std::move(header), columns, {}, &m_client);
}

// Takes the encryption as an argument instead of using the member, so that storeWithPdf can read
// its answer even if the account ended during the save. Decryption has to come before the parse,
// which reads plain values.
template <typename Note>
Note NotesRepository<Note>::readSaved(const FieldEncryption& fields, Json answer)
{
    answer = fields.decryptRecordFieldsNow(std::move(answer), adjustmentNoteEncryptedFieldSchema());
    return noteFromSavedJson<Note>(answer);
}

template <typename Note>
QCoro::Task<void> NotesRepository<Note>::removeStored(QString reference)
{
    // An object of a failed write is referenced by no note; its removal is best effort.
    if (!m_storage || reference.isEmpty())
        co_return;
    // Errors stop here so that the caller can still rethrow the failure of the write itself, which
    // is the one that matters to the user.
    try {
        co_await m_storage->deleteDocument(reference);
    } catch (...) {
    }
}

// The common end of create and save. The PDF goes up before the row is written, so file_url refers
// to an object that exists, and a failed write takes that object away again. The note and the
// guard are references into the caller's frame, so the caller must await this task to its end.
template <typename Note>
QCoro::Task<Note> NotesRepository<Note>::storeWithPdf(Json header, const Note& note, std::optional<QByteArray> pdf,
    DocumentSaveGuard& guard, std::optional<QString> id, std::optional<Instant> expected)
{
    // Taken before the first wait: the save and the reading of its answer go through these two and
    // not through members, as the repository may be gone by then.
    BackendClient& client = m_client;
    const FieldEncryption& fields = m_fields;
    const AsyncGuard::Ticket alive = m_lifetime.ticket();
    QString uploaded;
    if (pdf) {
        const std::optional<QString> reference = co_await uploadPdf(NoteTraits<Note>::number(note), *pdf);
        throwIfAccountEnded(alive);
        if (!reference)
            throw StateError(u"Failed to upload "_qs + noteWord<Note>() + u" PDF."_qs);
        uploaded = *reference;
        header["file_url"] = uploaded.toStdString();
    }
    // C++ allows no co_await in a catch handler, so the failure is kept here and the uploaded
    // object is removed after the handler has ended.
    std::exception_ptr failure;
    std::optional<Note> stored;
    try {
        FinanceDocumentSaver saver(client, fields);
        // create passes neither id nor expected revision, which marks a new note; save passes
        // both.
        const Json answer = co_await saver.save(std::move(header), note.items, NoteTraits<Note>::saveKind, guard,
            std::move(id), std::move(expected));
        stored = readSaved(fields, answer);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // The storage ends with the account: once it ended, the object stays.
        if (alive)
            co_await removeStored(uploaded);
        std::rethrow_exception(failure);
    }
    // Stored: an account that ended meanwhile has no caches left to empty.
    if (!alive)
        co_return *stored;
    invalidateCache();
    co_await rememberSearchTokens(*stored);
    co_return *stored;
}

// The optional is filled on each call, which is why rememberSearchTokens dereferences it without a
// check.
template <typename Note>
std::optional<FinanceSearchKind> NotesRepository<Note>::searchKind()
{
    using Traits = NoteTraits<Note>;
    // The encryption alone, the application's: rows that come after the account ended are read
    // without the repository.
    const FieldEncryption* fields = &m_fields;
    return FinanceSearchKind{QString::fromLatin1(Traits::word) + u"_note"_qs, QLatin1String(Traits::table), noteSelect<Note>(),
        [fields](Json row) { return FinanceDocument(noteOfRow<Note>(*fields, std::move(row), Traits::lineTable)); }};
}

template <typename Note>
QCoro::Task<void> NotesRepository<Note>::rememberSearchTokens(const Note& stored)
{
    if (!stored.id)
        co_return;
    // Without tokens the note is still found (the search reads it each time) until the fill-in
    // stores them.
    try {
        auto storing = storeFinanceSearchTokens(m_client, m_fields, *searchKind(), {*stored.id});
        co_await std::move(storing);
    } catch (...) {
    }
}

// Tries up to five times to store the note under a free number. A blank number is drawn at once. A
// typed one is tried first; if it is taken, it gives way to a drawn one only when it is a monthly
// number of the issue month. A collision shows either in the check before the write or as a unique
// violation from the write.
template <typename Note>
QCoro::Task<Note> NotesRepository<Note>::create(Note note, qint64 minimumNumber, std::optional<QByteArray> pdf,
    InvoiceNumberingMode mode)
{
    const AsyncGuard::Ticket alive = m_lifetime.ticket();
    using Traits = NoteTraits<Note>;
    DocumentSaveGuard guard(m_client, m_fields);
    const std::optional<QString> user = signedInUserId(m_client);
    if (!user)
        throw StateError(u"User not authenticated"_qs);
    bool generate = Traits::number(note).trimmed().isEmpty();
    Traits::number(note) = Traits::number(note).trimmed();
    // The issue month of a typed monthly number is the company's (a Sofia day).
    const QDate issueDay = sofiaCalendarDay(note.issueDate);
    const auto alreadyExists = [](const QString& number) {
        return StateError(u"Document number "_qs + number + u" already exists."_qs);
    };
    for (int attempt = 1; attempt <= kCreateAttempts; ++attempt) {
        std::exception_ptr failure;
        try {
            if (generate) {
                const QString company = co_await currentCompanyId();
                throwIfAccountEnded(alive);
                Traits::number(note) = co_await nextNumber(company, note.issueDate, minimumNumber, mode);
                throwIfAccountEnded(alive);
            }
            const QString number = Traits::number(note);
            // This is a look ahead and not a reservation: another client can take the number
            // before the write, which the catch below turns into a further try.
            const bool taken = co_await isNumberTaken(number);
            throwIfAccountEnded(alive);
            if (!taken) {
                // Built anew in each try, because it holds the number chosen in that try.
                Json header = co_await encryptHeader(noteCreatePayload(note, m_client.clock().now()));
                throwIfAccountEnded(alive);
                guard.capture();
                // The PDF is copied and not moved, since a later try may have to upload it again
                // under another number. QByteArray shares its data, so the copy is cheap.
                co_return co_await storeWithPdf(std::move(header), note, pdf, guard, std::nullopt, std::nullopt);
            }
            // A typed number of any other form is the user's own choice and is refused, not
            // replaced. For an issue day in March 2024 a taken 2024030017 is replaced by a drawn
            // number, while a taken A-7 ends in the error.
            if (!generate && !isMonthlyNumberForDate(number, issueDay))
                throw alreadyExists(number);
        } catch (const BackendException& error) {
            // Only a number collision is worth another try. Other backend errors, and a collision
            // in the fifth try, leave unchanged.
            if (!isDuplicateNoteNumber<Note>(error) || attempt == kCreateAttempts)
                throw;
            if (!generate && !isMonthlyNumberForDate(Traits::number(note), issueDay))
                throw alreadyExists(Traits::number(note));
        }
        // The pause grows with the try: 50 ms after the first, 200 ms after the fourth. It stands
        // behind the handler because nothing can be awaited inside it.
        co_await m_client.clock().sleep(std::chrono::milliseconds(attempt * 50));
        throwIfAccountEnded(alive);
        // A typed monthly number that collided gives way to a drawn one.
        generate = true;
    }
    // Reached when the check found the number of the last try taken; a collision in the last write
    // is rethrown above.
    throw StateError(u"Failed to generate unique "_qs + noteWord<Note>() + u" number after retries."_qs);
}

// One try under the number the note has. Unlike create it draws no new number, so a taken number
// is an error whatever its form.
template <typename Note>
QCoro::Task<Note> NotesRepository<Note>::save(Note note, std::optional<QByteArray> pdf)
{
    const AsyncGuard::Ticket alive = m_lifetime.ticket();
    using Traits = NoteTraits<Note>;
    DocumentSaveGuard guard(m_client, m_fields);
    if (!signedInUserId(m_client))
        throw StateError(u"User not authenticated"_qs);
    if (!note.id)
        throw StateError(u"Cannot update "_qs + noteWord<Note>() + u" without ID"_qs);
    const bool taken = co_await isNumberTaken(Traits::number(note), note.id);
    throwIfAccountEnded(alive);
    if (taken)
        throw StateError(u"Document number "_qs + Traits::number(note) + u" already exists."_qs);
    Json header = co_await encryptHeader(noteSavePayload(note, m_client.clock().now()));
    throwIfAccountEnded(alive);
    guard.capture();
    // The updatedAt the note was loaded with goes along as the expected revision, so the saver
    // knows which state of the row the edit started from.
    co_return co_await storeWithPdf(std::move(header), note, std::move(pdf), guard, note.id, note.updatedAt);
}

template <typename Note>
QCoro::Task<void> NotesRepository<Note>::updateStatus(QString id, DocumentStatus status)
{
    const AsyncGuard::Ticket alive = m_lifetime.ticket();
    using Traits = NoteTraits<Note>;
    Json change = Json::object();
    change["status"] = enumName(status).toStdString();
    // The time moves with the status, so a refreshPdf that still holds the earlier updatedAt meets
    // a conflict instead of writing over this change unnoticed.
    change["updated_at"] = m_client.clock().now().toUtc().toIsoUtc().toStdString();
    // The update asks for the ids of the rows it changed. An update that matches no row is no
    // error in itself, so the empty answer is what reveals a wrong id.
    const Json rows = co_await m_client.from(QLatin1String(Traits::table)).update(change).eq(u"id"_qs, id)
                          .select(u"id"_qs).execute();
    if (!rows.is_array() || rows.empty())
        throw StateError(u"The "_qs + noteWord<Note>() + u" status was not updated: no such note."_qs);
    // The row is already changed here, so an account that ended meanwhile is no failure; only the
    // cache is left alone.
    if (alive)
        invalidateCache();
}

template <typename Note>
QCoro::Task<void> NotesRepository<Note>::deleteWithLines(QString id)
{
    const AsyncGuard::Ticket alive = m_lifetime.ticket();
    using Traits = NoteTraits<Note>;
    // The returned ids show whether a row was removed: deleting a note that is already gone
    // throws.
    const Json rows = co_await m_client.from(QLatin1String(Traits::table)).remove().eq(u"id"_qs, id)
                          .select(u"id"_qs).execute();
    if (!rows.is_array() || rows.empty())
        throw StateError(u"The "_qs + noteWord<Note>() + u" deletion did not remove a record."_qs);
    if (alive)
        invalidateCache();
}

// Writes the new start, the due day and, in some cases, the status, and leaves the other columns
// but updated_at alone. A 30-day term started on 10 March is due on 9 April.
template <typename Note>
QCoro::Task<Note> NotesRepository<Note>::restartPaymentTerm(Note note, QDate start)
{
    const AsyncGuard::Ticket alive = m_lifetime.ticket();
    using Traits = NoteTraits<Note>;
    if (!note.id)
        throw StateError(u"Cannot update "_qs + noteWord<Note>() + u" without ID"_qs);
    // Calendar days: the due day does not move across a change of daylight saving time.
    const QDate due = start.addDays(paymentTermDays(note.paymentTerms));
    const Instant now = m_client.clock().now();
    Json change = Json::object();
    change["updated_at"] = now.toUtc().toIsoUtc().toStdString();
    change["payment_term_start_date"] = start.toString(Qt::ISODate).toStdString();
    change["due_date"] = due.toString(Qt::ISODate).toStdString();
    // Strictly later than today's Sofia day: a term that ends today does not lift an overdue
    // status.
    const bool dueAhead = due > sofiaCalendarDay(now);
    // An overdue note whose new due day lies ahead goes back to an open status: received for a
    // credit note, sent for a debit note of payment type debit. In other cases the change carries
    // no status and the stored one stays.
    if (note.status == DocumentStatus::overdue && dueAhead) {
        if constexpr (std::is_same_v<Note, CreditNote>)
            change["status"] = "received";
        else if (note.paymentType == PaymentType::debit)
            change["status"] = "sent";
    }
    // The key is needed although only plain columns are written, because the update answers with
    // the whole row and parseRow opens its encrypted fields. Loading it first also means that a
    // missing key stops the call before anything is changed.
    CompanyKeyLoader loader(m_client, m_fields.service());
    co_await ensureFinanceEncryptionReady(loader);
    throwIfAccountEnded(alive);
    const Json rows = co_await m_client.from(QLatin1String(Traits::table)).update(change).eq(u"id"_qs, *note.id)
                          .select(noteSelect<Note>()).execute();
    if (!rows.is_array() || rows.empty())
        throw StateError(u"Cannot update "_qs + noteWord<Note>() + u" without ID"_qs);
    throwIfAccountEnded(alive);
    // The result is read from the stored row and not patched into the argument, so it also shows
    // what others saved since the caller loaded the note.
    Note stored = co_await parseRow(rows[0]);
    invalidateCache();
    co_return stored;
}

// Gives nothing, instead of throwing, when there is no storage, the PDF is empty or the upload
// fails; storeWithPdf and refreshPdf turn that into errors of their own.
template <typename Note>
QCoro::Task<std::optional<QString>> NotesRepository<Note>::uploadPdf(QString number, QByteArray bytes)
{
    try {
        if (!m_storage || bytes.isEmpty())
            co_return std::nullopt;
        // The cache's generation from before the upload is handed over with the bytes, so a change
        // during the upload can be noticed. The 0 is not used, as nothing is written without a
        // writer.
        const std::uint64_t cacheGeneration = m_cacheWriter ? m_cacheWriter.generation() : 0;
        const qint64 millis = m_client.clock().now().microsSinceEpoch() / 1000;
        StorageFileOptions options;
        options.cacheControlSeconds = 3600;
        options.upsert = false;
        options.contentType = u"application/pdf"_qs;
        // The writer fills the application's document cache: it outlives the repository.
        const FinanceDocumentCacheWriter writer = m_cacheWriter;
        const QString reference = co_await m_storage->uploadDocument(u"invoice_files"_qs, bytes, options,
            notePdfObjectPath<Note>(number, millis));
        if (writer)
            writer.write(reference, bytes, cacheGeneration, QLatin1String(NoteTraits<Note>::cacheKind));
        co_return reference;
    } catch (const std::exception& error) {
        qWarning().noquote() << noteWord<Note>() + u" PDF upload failed ("_qs + QString::fromLatin1(typeid(error).name())
                + u")."_qs;
        co_return std::nullopt;
    }
}

// Replaces only the PDF of a stored note: the new object goes up first, then the row is pointed at
// it, provided it still has the updatedAt the caller holds. Without that time there is nothing to
// compare, hence the check at the start. The caller gets its own note back with the new reference
// and revision.
template <typename Note>
QCoro::Task<Note> NotesRepository<Note>::refreshPdf(Note note, QByteArray bytes)
{
    if (!note.id || !note.updatedAt)
        throw StateError(u"Note revision unavailable"_qs);
    // The repository ends with its account: after a wait the update goes through the frame's
    // client, and the repository is touched only while it lives.
    BackendClient& client = m_client;
    const AsyncGuard::Ticket alive = m_lifetime.ticket();
    const std::optional<QString> reference = co_await uploadPdf(NoteTraits<Note>::number(note), bytes);
    if (!reference)
        throw StateError(u"Note PDF upload failed"_qs);
    std::exception_ptr failure;
    Json stored;
    try {
        Json change = Json::object();
        change["file_url"] = reference->toStdString();
        change["updated_at"] = client.clock().now().toUtc().toIsoUtc().toStdString();
        stored = co_await updateRowWithRevision(client, client.clock(), *note.id, QLatin1String(NoteTraits<Note>::table),
            std::move(change), {}, note.updatedAt);
    } catch (const RevisionConflictError&) {
        failure = std::make_exception_ptr(StateError(u"Note changed during PDF refresh"_qs));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // The race was lost: the new object would stay stored but referenced by nothing.
        if (alive)
            co_await removeStored(*reference);
        std::rethrow_exception(failure);
    }
    if (alive)
        invalidateCache();
    note.fileUrl = reference;
    // Read from the answer and not from the time sent, so it matches what the row now holds and
    // the next revision check can succeed.
    note.updatedAt = Instant::parseIso(JsonReader(stored).textOr("updated_at", {}, JsonReader::TextOf::anyValue));
    co_return note;
}

// Keyset paging: the creation time and id of the last note seen mark where the next page begins,
// so notes added at the top do not shift it. Without them the first page is read.
template <typename Note>
QCoro::Task<FinanceDocumentPage> NotesRepository<Note>::fetchPage(int limit, std::optional<Instant> cursorCreatedAt,
    std::optional<QString> cursorId)
{
    const AsyncGuard::Ticket alive = m_lifetime.ticket();
    CompanyKeyLoader loader(m_client, m_fields.service());
    co_await ensureFinanceEncryptionReady(loader);
    throwIfAccountEnded(alive);
    // The parser and the task are named before the wait: GCC 12 destroys the temporaries of an
    // awaited full expression twice.
    const std::function<QCoro::Task<Note>(Json)> parseNote = guardedParser(alive);
    // The captured parser lives in the lambda object and not in the frame of the coroutine it
    // starts, so the lambda must outlast its tasks.
    const std::function<QCoro::Task<FinanceDocument>(Json)> parseDocument = [parseNote](Json row) -> QCoro::Task<FinanceDocument> {
        co_return co_await parseNote(std::move(row));
    };
    auto reading = fetchFinanceKeysetPage(m_client, QLatin1String(NoteTraits<Note>::table), noteSelect<Note>(),
        parseDocument, limit, cursorCreatedAt, cursorId);
    co_return co_await std::move(reading);
}

template <typename Note>
QCoro::Task<QList<FinanceDocument>> NotesRepository<Note>::loadAll()
{
    const QList<Note> notes = co_await getAll();
    QList<FinanceDocument> documents;
    documents.reserve(notes.size());
    for (const Note& note : notes)
        documents.append(note);
    co_return documents;
}

// Joins two sources. A fresh cached list is matched in memory and its hits come first; then the
// backend is asked for notes whose own number or original invoice number contains the text.
// Without a fresh list only these two columns are searched.
template <typename Note>
QCoro::Task<QList<FinanceDocument>> NotesRepository<Note>::searchNotes(QString text)
{
    using Traits = NoteTraits<Note>;
    const QString trimmed = text.trimmed();
    QList<FinanceDocument> found;
    if (trimmed.isEmpty())
        co_return found;
    QSet<QString> shown;
    if (hasFreshList()) {
        const QList<Note> held = *m_cachedList;
        const QString search = normaliseFinanceSearchText(trimmed);
        for (const Note& note : held) {
            if (!documentMatchesSearch(noteAsInvoiceView(note), search))
                continue;
            found.append(note);
            if (note.id)
                shown.insert(*note.id);
        }
    }
    const AsyncGuard::Ticket alive = m_lifetime.ticket();
    CompanyKeyLoader loader(m_client, m_fields.service());
    co_await ensureFinanceEncryptionReady(loader);
    throwIfAccountEnded(alive);
    // The percent signs on both sides make the match a "contains": 24 finds 2024030017.
    const QString pattern = u'%' + likeLiteral(trimmed) + u'%';
    // Quoted inside the or-condition: commas, parentheses and quotes of the text stay data.
    const QList<RestCondition> either{RestCondition::ilike(QLatin1String(Traits::numberColumn), pattern),
        RestCondition::ilike(u"original_invoice_number"_qs, pattern)};
    RestQuery query = m_client.from(QLatin1String(Traits::table));
    // The id as second key fixes the order of notes created at the same time, so the cut at the
    // limit does not vary between equal searches.
    query.select(noteSelect<Note>())
        .anyOf(either)
        .order(u"created_at"_qs, RestOrder::desc().nullsLast())
        .order(u"id"_qs, RestOrder::desc().nullsLast())
        .limit(kNoteSearchLimit);
    auto reading = query.execute();
    const Json rows = co_await std::move(reading);
    throwIfAccountEnded(alive);
    for (const Json& row : rows) {
        Note note = co_await parseRow(row);
        // Skips what the cached list already gave. A note without an id cannot be compared, so it
        // is kept.
        if (!note.id || !shown.contains(*note.id))
            found.append(std::move(note));
    }
    co_return found;
}

template <typename Note>
QCoro::Task<QList<FinanceDocument>> NotesRepository<Note>::fetchSummaries()
{
    co_return co_await loadAll();
}

// Only ids are asked for, so no company key has to be loaded.
template <typename Note>
QCoro::Task<qint64> NotesRepository<Note>::countNotes()
{
    co_return co_await m_client.from(QLatin1String(NoteTraits<Note>::table)).select(u"id"_qs).countRows();
}

template class NotesRepository<CreditNote>;
template class NotesRepository<DebitNote>;

// A check that fails counts as "not taken", so a lost connection does not cost the user a typed
// number. create and save ask isNumberTaken directly, and there a failure does stop the write.
template <typename Note>
QCoro::Task<bool> isNoteNumberTakenSafely(NotesRepository<Note>& repository, QString number)
{
    try {
        co_return co_await repository.isNumberTaken(std::move(number));
    } catch (...) {
        co_return false;
    }
}

template QCoro::Task<bool> isNoteNumberTakenSafely(NotesRepository<CreditNote>&, QString);
template QCoro::Task<bool> isNoteNumberTakenSafely(NotesRepository<DebitNote>&, QString);

namespace {

// Clears a number that is both taken and a monthly number of the current month; create draws a new
// one for an empty number. Any other taken number stays as typed and is left for create to judge.
template <typename Note>
QCoro::Task<Note> prepareNoteNumber(NotesRepository<Note>& repository, Note note)
{
    QString& number = NoteTraits<Note>::number(note);
    number = number.trimmed();
    if (number.isEmpty())
        co_return note;
    // The month here is today's in Sofia, while create goes by the month of the issue date.
    if (co_await isNoteNumberTakenSafely(repository, number) && isCurrentMonthlyNumber(number, repository.client().clock().now()))
        number.clear();
    co_return note;
}

} // namespace

QCoro::Task<CreditNote> prepareCreditNoteNumber(CreditNotesRepository& repository, CreditNote note)
{
    co_return co_await prepareNoteNumber<CreditNote>(repository, std::move(note));
}

QCoro::Task<DebitNote> prepareDebitNoteNumber(DebitNotesRepository& repository, DebitNote note)
{
    co_return co_await prepareNoteNumber<DebitNote>(repository, std::move(note));
}

} // namespace quorvane
