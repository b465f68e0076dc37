#include "finance/api/FinanceAnalyticsRepository.h"

#include "core/backend/BackendClient.h"
#include "core/encryption/CompanyKeyLoader.h"
#include "core/encryption/FieldEncryption.h"
#include "core/runtime/AppErrors.h"
#include "core/runtime/AwaitEvery.h"
#include "core/runtime/JsonReader.h"
#include "core/runtime/OwnerGone.h"
#include "core/runtime/WorkerThread.h"
#include "core/util/PlateNumbers.h"
#include "finance/api/FinanceEncryption.h"
#include "finance/api/InvoicePayments.h"
#include "finance/notes/AgingDocumentRows.h"
#include "finance/notes/InvoiceNoteSearch.h"
#include "finance/notes/NotesRepository.h"

#include <QHash>
#include <QObject>
#include <QThreadPool>

#include <algorithm>
#include <exception>
#include <optional>
#include <tuple>
#include <vector>

namespace quorvane {

FinanceAnalyticsDocument analyticsDocumentOfInvoice(const Invoice& invoice)
{
    FinanceAnalyticsDocument doc;
    doc.id = invoice.id.value_or(QString());
    doc.number = invoice.invoiceNumber;
    doc.issueDate = invoice.issueDate;
    doc.dueDate = invoice.dueDate;
    doc.clientName = invoice.clientName;
    doc.paymentType = invoice.paymentType;
    doc.status = enumName(invoice.status);
    doc.subtotal = invoice.subtotal();
    doc.tax = invoice.taxAmount();
    doc.total = invoice.payableTotal();
    doc.taxRate = invoice.taxRate;
    doc.currency = invoice.currency;
    if (invoice.exchangeRates) {
        Json rates = Json::object();
        for (auto it = invoice.exchangeRates->begin(); it != invoice.exchangeRates->end(); ++it)
            rates[it.key().toStdString()] = it.value();
        doc.exchangeRates = rates;
    }
    doc.kind = FinancialDocumentType::invoice;
    doc.items = invoice.items;
    QList<QString> trips;
    const auto add = [&trips](const std::optional<QString>& id) {
        const QString trimmed = id.value_or(QString()).trimmed();
        if (!trimmed.isEmpty() && !trips.contains(trimmed))
            trips.append(trimmed);
    };
    for (const QString& trip : invoice.tripIds)
        add(trip);
    for (const InvoiceLineItem& line : invoice.items)
        add(line.tripId);
    doc.linkedTripIds = trips;
    doc.document = invoice;
    doc.sourcePaymentType = invoice.paymentType;
    return doc;
}

namespace {

constexpr quint8 directionBit(PaymentType type)
{
    return quint8(1u << enumIndex(type));
}

// Normalised invoice number -> the payment types seen, one bit each: the index's and the loaded
// invoices'. Bits, not sets: tens of thousands of small sets cost more than the whole conversion.
QHash<QString, quint8> directionMasks(const std::optional<FinanceDocumentIndex>& index, const QList<Invoice>& invoices)
{
    QHash<QString, quint8> masks;
    masks.reserve((index ? index->paymentTypesByNumber.size() : 0) + invoices.size());
    if (index) {
        for (auto it = index->paymentTypesByNumber.cbegin(); it != index->paymentTypesByNumber.cend(); ++it) {
            quint8& mask = masks[it.key()];
            for (const PaymentType type : it.value())
                mask |= directionBit(type);
        }
    }
    for (const Invoice& invoice : invoices) {
        const QString key = normaliseFinanceSearchText(invoice.invoiceNumber);
        if (!key.isEmpty())
            masks[key] |= directionBit(invoice.paymentType);
    }
    return masks;
}

std::optional<PaymentType> directionOf(const QHash<QString, quint8>& masks, const std::optional<QString>& original)
{
    if (!original || original->trimmed().isEmpty())
        return std::nullopt;
    const quint8 mask = masks.value(normaliseFinanceSearchText(*original));
    for (const PaymentType type : enumValues<PaymentType>()) {
        if (mask == directionBit(type))
            return type;
    }
    return std::nullopt;
}

} // namespace

QList<FinanceAnalyticsDocument> buildAnalyticsDocuments(const std::optional<FinanceDocumentIndex>& index,
    const QList<Invoice>& invoices, const QList<DebitNote>& debitNotes, const QList<CreditNote>& creditNotes)
{
    // Only the notes ask for directions.
    const bool notes = !debitNotes.isEmpty() || !creditNotes.isEmpty();
    const QHash<QString, quint8> masks = notes ? directionMasks(index, invoices) : QHash<QString, quint8>();
    const InvoicePaymentTypeIndex none;
    QList<FinanceAnalyticsDocument> documents;
    documents.reserve(invoices.size() + debitNotes.size() + creditNotes.size());
    for (const Invoice& invoice : invoices) {
        if (!invoice.excludeFromAnalytics && !invoice.isProforma)
            documents.append(analyticsDocumentOfInvoice(invoice));
    }
    for (const DebitNote& note : debitNotes) {
        documents.append(analyticsDocumentOf(note, none));
        documents.back().sourcePaymentType = directionOf(masks, note.originalInvoiceNumber);
    }
    for (const CreditNote& note : creditNotes) {
        documents.append(analyticsDocumentOf(note, none));
        documents.back().sourcePaymentType = directionOf(masks, note.originalInvoiceNumber);
    }
    adoptOriginalInvoiceWorkOrders(documents);
    return documents;
}

void adoptOriginalInvoiceWorkOrders(QList<FinanceAnalyticsDocument>& documents)
{
    QHash<QString, QList<QString>> tripsByNumber;
    for (const FinanceAnalyticsDocument& document : std::as_const(documents)) {
        if (document.kind != FinancialDocumentType::invoice || document.linkedTripIds.isEmpty())
            continue;
        const QString key = normaliseFinanceSearchText(document.number);
        if (key.isEmpty())
            continue;
        // Two invoices of one number, of either direction: no note can tell which one it corrects.
        if (tripsByNumber.contains(key))
            tripsByNumber[key].clear();
        else
            tripsByNumber.insert(key, document.linkedTripIds);
    }
    for (FinanceAnalyticsDocument& document : documents) {
        if (document.kind == FinancialDocumentType::invoice || !document.linkedTripIds.isEmpty())
            continue;
        const auto namesTruck = [](const InvoiceLineItem& line) {
            return !line.tripId.value_or(QString()).trimmed().isEmpty()
                || !extractPlatesWithFallback(line.description, line.vehicle).isEmpty();
        };
        if (std::any_of(document.items.cbegin(), document.items.cend(), namesTruck))
            continue;
        const std::optional<QString> original = std::visit(
            [](const auto& stored) -> std::optional<QString> {
                if constexpr (std::is_same_v<std::decay_t<decltype(stored)>, Invoice>)
                    return std::nullopt;
                else
                    return stored.originalInvoiceNumber;
            },
            document.document);
        if (original)
            document.linkedTripIds = tripsByNumber.value(normaliseFinanceSearchText(*original));
    }
}

// A few threads: the backend answers several ranges at once, and each answer is read on its own.
struct FinanceAnalyticsRepository::AnswerDecoders {
    AnswerDecoders() { pool.setMaxThreadCount(4); }
    // The waits' owner: once it goes, a read waiting on a thread ends with OwnerGoneError.
    QObject owner;
    QThreadPool pool;
};

FinanceAnalyticsRepository::FinanceAnalyticsRepository(InvoiceRepository& invoices, DebitNotesRepository& debitNotes,
    CreditNotesRepository& creditNotes, const FieldEncryption& fields, FinanceDocumentIndexLoad readIndex)
    : m_invoices(invoices), m_debitNotes(debitNotes), m_creditNotes(creditNotes), m_fields(fields),
      m_readIndex(std::move(readIndex)), m_decoders(std::make_unique<AnswerDecoders>())
{
}

FinanceAnalyticsRepository::~FinanceAnalyticsRepository() = default;

namespace {

// The repositories' own order of their lists: newest first, then by id. The keys are sorted and
// each document moved once: a document is large, and swapping them while sorting cost more than
// the whole rest of a report's read of its documents.
template <typename Document>
void sortNewestFirst(QList<Document>& documents)
{
    struct Key {
        std::int64_t created = 0;
        QString id;
        qsizetype at = 0;
    };
    std::vector<Key> keys;
    keys.reserve(std::size_t(documents.size()));
    for (qsizetype i = 0; i < documents.size(); ++i) {
        const Document& document = documents.at(i);
        keys.push_back({document.createdAt ? document.createdAt->microsSinceEpoch() : 0, document.id.value_or(QString()), i});
    }
    std::stable_sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
        if (a.created != b.created)
            return a.created > b.created;
        return a.id > b.id;
    });
    QList<Document> sorted;
    sorted.reserve(documents.size());
    for (const Key& key : keys)
        sorted.append(std::move(documents[key.at]));
    documents = std::move(sorted);
}

template <typename Note>
void addOriginalNumbers(const QList<Note>& notes, QSet<QString>& into)
{
    for (const Note& note : notes) {
        const QString number = note.originalInvoiceNumber.value_or(QString()).trimmed();
        if (!number.isEmpty())
            into.insert(number);
    }
}

// What the reports show of an invoice: every column but the client's contact and bank details and
// the notes, which no report prints (each an envelope to carry and decipher).
const QString kReportInvoiceSelect = QStringLiteral(
    "id, invoice_number, issue_date, due_date, payment_term_start_date, client_name, client_mol, fleet, status, "
    "payment_type, payment_terms, purchase_order_number, tax_rate, tax_amount_override, total_amount_override, "
    "source_total_amount, created_at, updated_at, file_url, currency, is_proforma, is_copy, exchange_rates, "
    "exchange_rate_date, trip_ids, exclude_from_analytics, primary_trip_id, invoice_line_items(*)");

// Numbers a call asks for: each may bring a few rows, well inside the backend's rows a read.
constexpr qsizetype kDirectionNumbersPerCall = 500;

struct NewestFirst {
    QList<Invoice> invoices;
    QList<DebitNote> debits;
    QList<CreditNote> credits;
    QList<QString> originals;
};

// The documents of the lists read, newest first as the repositories' lists. A note naming its
// original invoice takes the direction of the invoices with that number, whatever their issue
// day: only those numbers are read. The sorting and the building (a few hundred milliseconds for
// a hundred thousand documents) are done on a thread of `pool` with the lists alone, which the
// work owns: an account that ends meanwhile (`alive`, `owner`) touches none of it.
QCoro::Task<FinanceIssuedDocuments> issuedDocumentsOf(InvoiceRepository& repository, QThreadPool& pool, QObject* owner,
    AsyncGuard::Ticket alive, QList<Invoice> invoices, QList<DebitNote> debits, QList<CreditNote> credits,
    std::optional<QDate> balancesAsOf = std::nullopt)
{
    QCoro::Task<NewestFirst> sorting = onWorkerThread(pool, owner,
        [lists = NewestFirst{std::move(invoices), std::move(debits), std::move(credits), {}}]() mutable {
            sortNewestFirst(lists.invoices);
            sortNewestFirst(lists.debits);
            sortNewestFirst(lists.credits);
            QSet<QString> originals;
            addOriginalNumbers(lists.debits, originals);
            addOriginalNumbers(lists.credits, originals);
            lists.originals = QList<QString>(originals.cbegin(), originals.cend());
            return std::move(lists);
        });
    NewestFirst sorted = co_await std::move(sorting);
    throwIfAccountEnded(alive);
    std::optional<FinanceDocumentIndex> index;
    if (!sorted.originals.isEmpty()) {
        auto reading = readInvoiceDirectionsOfNumbers(repository, std::move(sorted.originals));
        index.emplace();
        index->paymentTypesByNumber = co_await std::move(reading);
        throwIfAccountEnded(alive);
    }
    QCoro::Task<FinanceIssuedDocuments> building = onWorkerThread(pool, owner,
        [index = std::move(index), lists = std::move(sorted)]() mutable {
            FinanceIssuedDocuments issued;
            issued.documents = buildAnalyticsDocuments(index, lists.invoices, lists.debits, lists.credits);
            issued.invoices = std::move(lists.invoices);
            return issued;
        });
    FinanceIssuedDocuments issued = co_await std::move(building);
    throwIfAccountEnded(alive);
    if (balancesAsOf) {
        auto balancing = readInvoiceBalancesAsOf(repository.client(), issued.documents, *balancesAsOf);
        co_await std::move(balancing);
    } else {
        auto balancing = readOpenInvoiceBalances(repository.client(), issued.documents);
        co_await std::move(balancing);
    }
    throwIfAccountEnded(alive);
    co_return issued;
}

// The aging's read: each table's ids cut into ranges (invoices are the most), a few ranges on
// their way at a time, well below the requests the backend takes of one user at once, each
// range read a page at a time in id order.
constexpr int kAgingInvoiceRanges = 8;
constexpr int kAgingNoteRanges = 2;
constexpr int kAgingRangesInFlight = 4;
constexpr int kAgingPage = 10000;

template <typename Document>
struct AgingAnswer {
    QList<Document> documents;
    QString last;
    qsizetype rows = 0;
};

// The documents of `procedure` issued up to `day` with ids from `from` through `through`, added to
// `into`; each answer read on a thread of `pool` (`owner`: see onWorkerThread).
template <typename Document>
QCoro::Task<void> appendAgingRange(BackendClient& client, const FieldEncryption& fields, QThreadPool& pool, QObject* owner,
    QString procedure, QDate day, bool truckShares, QString from, QString through, AsyncGuard::Ticket alive,
    QList<Document>* into)
{
    for (;;) {
        Json arguments = Json::object();
        arguments["p_day"] = day.toString(Qt::ISODate).toStdString();
        arguments["p_from"] = from.toStdString();
        arguments["p_through"] = through.toStdString();
        arguments["p_limit"] = kAgingPage;
        arguments["p_truck"] = truckShares;
        const RestQuery call = client.rpc(procedure, std::move(arguments));
        QCoro::Task<QByteArray> sending = call.executeBody();
        QByteArray body = co_await std::move(sending);
        throwIfAccountEnded(alive);
        QCoro::Task<AgingAnswer<Document>> reading = onWorkerThread(pool, owner, [&fields, body = std::move(body)] {
            AgingAnswer<Document> answer;
            answer.rows = appendAgingRows(fields, body, answer.documents, answer.last);
            return answer;
        });
        AgingAnswer<Document> answer = co_await std::move(reading);
        into->append(std::move(answer.documents));
        const QString last = answer.last;
        if (answer.rows < kAgingPage)
            co_return;
        if (last < from || last > through)
            throw StateError(QStringLiteral("The aging documents' read did not advance."));
        const std::optional<QString> next = nextAgingId(last);
        if (!next || *next > through)
            co_return;
        from = *next;
    }
}

// Reads the ranges from `next` on, one after another, until none is left or one failed (the first
// failure in `failure`).
QCoro::Task<void> readAgingRanges(const std::vector<std::function<QCoro::Task<void>()>>& ranges, std::size_t& next,
    std::exception_ptr& failure)
{
    while (!failure && next < ranges.size()) {
        QCoro::Task<void> reading = ranges[next++]();
        try {
            co_await std::move(reading);
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
        }
    }
}

} // namespace

AsyncGuard::Ticket FinanceAnalyticsRepository::lifetime() const
{
    return m_lifetime.ticket() & m_invoices.lifetime();
}

QCoro::Task<FinanceIssuedDocuments> FinanceAnalyticsRepository::loadIssuedWithin(QDate first, QDate last)
{
    const AsyncGuard::Ticket alive = lifetime();
    InvoiceRepository& invoiceRepository = m_invoices;
    QThreadPool& pool = m_decoders->pool;
    QObject* owner = &m_decoders->owner;
    FinanceRowFilter filter;
    filter.issuedFrom = first;
    filter.issuedTo = last;
    // The three side by side; each awaited even after one failed, so that none is left running unowned.
    QCoro::Task<QList<Invoice>> invoices = fetchInvoicesFiltered(m_invoices, m_fields, filter, kReportInvoiceSelect);
    QCoro::Task<QList<DebitNote>> debits = m_debitNotes.fetchFiltered(filter);
    QCoro::Task<QList<CreditNote>> credits = m_creditNotes.fetchFiltered(filter);
    QCoro::Task<std::tuple<QList<Invoice>, QList<DebitNote>, QList<CreditNote>>> loading =
        awaitEvery(std::move(invoices), std::move(debits), std::move(credits));
    std::tuple<QList<Invoice>, QList<DebitNote>, QList<CreditNote>> loaded = co_await std::move(loading);
    throwIfAccountEnded(alive);
    auto directing = issuedDocumentsOf(invoiceRepository, pool, owner, alive, std::move(std::get<0>(loaded)),
        std::move(std::get<1>(loaded)), std::move(std::get<2>(loaded)));
    co_return co_await std::move(directing);
}

QCoro::Task<FinanceIssuedDocuments> FinanceAnalyticsRepository::loadAgingAsOf(QDate day, bool truckShares)
{
    const AsyncGuard::Ticket alive = lifetime();
    CompanyKeyLoader loader(m_invoices.client(), m_fields.service());
    co_await ensureFinanceEncryptionReady(loader);
    throwIfAccountEnded(alive);
    BackendClient& client = m_invoices.client();
    const FieldEncryption& fields = m_fields;
    QThreadPool& pool = m_decoders->pool;
    QObject* owner = &m_decoders->owner;
    QList<Invoice> invoices;
    QList<DebitNote> debits;
    QList<CreditNote> credits;
    // The invoices' ranges first: they are the longest.
    std::vector<std::function<QCoro::Task<void>()>> ranges;
    for (const auto& [from, through] : agingIdRanges(kAgingInvoiceRanges)) {
        ranges.push_back([&, from, through] {
            return appendAgingRange(client, fields, pool, owner, QStringLiteral("get_aging_invoices"), day, truckShares, from, through, alive,
                &invoices);
        });
    }
    for (const auto& [from, through] : agingIdRanges(kAgingNoteRanges)) {
        ranges.push_back([&, from, through] {
            return appendAgingRange(client, fields, pool, owner, QStringLiteral("get_aging_debit_notes"), day, truckShares, from, through, alive,
                &debits);
        });
        ranges.push_back([&, from, through] {
            return appendAgingRange(client, fields, pool, owner, QStringLiteral("get_aging_credit_notes"), day, truckShares, from, through, alive,
                &credits);
        });
    }
    // A few readers take the ranges in turn, each the next one left as soon as its last is read.
    // Every reader is awaited, so that no range is left running unowned after a failure.
    std::size_t next = 0;
    std::exception_ptr failure;
    std::vector<QCoro::Task<void>> readers;
    for (int i = 0; i < kAgingRangesInFlight; ++i)
        readers.push_back(readAgingRanges(ranges, next, failure));
    for (QCoro::Task<void>& reader : readers)
        co_await std::move(reader);
    if (failure)
        std::rethrow_exception(failure);
    // What each invoice still owed at the end of the day, as its payments and notes up to then leave it.
    auto directing = issuedDocumentsOf(m_invoices, pool, owner, alive, std::move(invoices), std::move(debits), std::move(credits), day);
    co_return co_await std::move(directing);
}

QCoro::Task<QList<Invoice>> FinanceAnalyticsRepository::invoicesIssuedWithin(QDate first, QDate last)
{
    FinanceRowFilter filter;
    filter.issuedFrom = first;
    filter.issuedTo = last;
    auto reading = fetchInvoicesFiltered(m_invoices, m_fields, filter);
    co_return co_await std::move(reading);
}

namespace {

// The index `loading` gives, or `given` when nothing loads one: the documents' reads await one task
// for the index either way.
QCoro::Task<std::optional<FinanceDocumentIndex>> loadedIndexOr(std::optional<QCoro::Task<FinanceDocumentIndex>> loading,
    std::optional<FinanceDocumentIndex> given)
{
    if (!loading)
        co_return given;
    FinanceDocumentIndex loaded = co_await std::move(*loading);
    co_return loaded;
}

} // namespace

QCoro::Task<QList<FinanceAnalyticsDocument>> FinanceAnalyticsRepository::collectDocuments(
    std::optional<FinanceDocumentIndex> index, FinanceDocumentIndexLoad loadingIndex, std::optional<FinanceRowFilter> filter)
{
    // The repository goes with its account, which can end while the reads run (a sign-out, another
    // account): nothing of it is touched after them unless it still lives.
    const AsyncGuard::Ticket alive = lifetime();
    // All four start before any is awaited, so that they run side by side. No conditional
    // expressions over the tasks: g++ 12 mishandles coroutine temporaries in them.
    std::optional<QCoro::Task<QList<Invoice>>> invoices;
    std::optional<QCoro::Task<QList<DebitNote>>> debits;
    std::optional<QCoro::Task<QList<CreditNote>>> credits;
    if (filter) {
        invoices.emplace(fetchInvoicesFiltered(m_invoices, m_fields, *filter));
        debits.emplace(m_debitNotes.fetchFiltered(*filter));
        credits.emplace(m_creditNotes.fetchFiltered(*filter));
    } else {
        invoices.emplace(m_invoices.getInvoices());
        debits.emplace(m_debitNotes.getDebitNotes());
        credits.emplace(m_creditNotes.getCreditNotes());
    }
    std::optional<QCoro::Task<FinanceDocumentIndex>> indexLoad;
    if (!index && loadingIndex)
        indexLoad.emplace(loadingIndex());
    else if (!index && filter && m_readIndex)
        indexLoad.emplace(m_readIndex());
    QCoro::Task<std::optional<FinanceDocumentIndex>> indexing = loadedIndexOr(std::move(indexLoad), std::move(index));
    // Every load is awaited even after one failed, so that none is left running unowned.
    auto loading = awaitEvery(std::move(*invoices), std::move(*debits), std::move(*credits), std::move(indexing));
    const auto [loadedInvoices, loadedDebits, loadedCredits, loadedIndex] = co_await std::move(loading);
    if (!alive)
        throw OwnerGoneError();
    QList<FinanceAnalyticsDocument> documents = buildAnalyticsDocuments(loadedIndex, loadedInvoices, loadedDebits, loadedCredits);
    auto balancing = readOpenInvoiceBalances(m_invoices.client(), documents);
    co_await std::move(balancing);
    co_return documents;
}

namespace {

// Ids a balances' call asks for: each call reads the company's notes once for all of its
// invoices, so fewer, larger calls read them fewer times.
constexpr qsizetype kBalancesPerCall = 5000;
// Calls on their way at a time, as many as the aging's ranges: each takes the backend a tenth of
// a second or more for its invoices' totals, and one after another they were most of a large
// company's aging.
constexpr int kBalanceCallsInFlight = 4;

struct BalanceCalls {
    // The places in the documents of each invoice id asked for.
    QHash<QString, QList<qsizetype>> at;
    QList<QString> ids;
    // The first id no call has taken yet.
    qsizetype next = 0;
    // Set once a call failed: the other readers take no further ids.
    bool failed = false;
};

// Calls `procedure` with `arguments` and the next ids of `calls`, one call after another, until
// none is left or a call failed (its failure ends this reader), and sets the balances they answer.
QCoro::Task<void> readBalanceCalls(BackendClient& client, const QString& procedure, const Json& arguments,
    BalanceCalls& calls, QList<FinanceAnalyticsDocument>& documents)
{
    while (!calls.failed && calls.next < calls.ids.size()) {
        const qsizetype from = calls.next;
        calls.next = std::min(calls.ids.size(), from + kBalancesPerCall);
        Json batch = Json::array();
        for (qsizetype i = from; i < calls.next; ++i)
            batch.push_back(calls.ids[i].toStdString());
        Json call = arguments;
        call["p_invoice_ids"] = std::move(batch);
        const RestQuery query = client.rpc(procedure, std::move(call));
        Json rows;
        try {
            auto answering = query.execute();
            rows = co_await std::move(answering);
            if (!rows.is_array())
                throw FormatError(QStringLiteral("invalid-invoice-balances"));
        } catch (...) {
            calls.failed = true;
            throw;
        }
        for (const Json& row : rows) {
            const auto id = row.find("invoice_id");
            const auto balance = row.find("balance");
            if (id == row.end() || !id->is_string() || balance == row.end() || balance->is_null())
                continue;
            const double owed = double(parsePaymentAmountCents(*balance)) / 100;
            for (qsizetype i : calls.at.value(QString::fromStdString(id->get<std::string>())))
                documents[i].openBalance = owed;
        }
    }
}

// Sets the open balance of each invoice among `documents` that `asked` admits from the rows of
// `procedure` (called with `arguments` and the invoices' ids, a few calls on their way at once).
// Every call is awaited even after one failed, so that none is left running unowned; the failure of
// the first reader in their order that failed is handed on.
QCoro::Task<void> readInvoiceBalances(BackendClient& client, QList<FinanceAnalyticsDocument>& documents,
    std::function<bool(const FinanceAnalyticsDocument&)> asked, QString procedure, Json arguments)
{
    BalanceCalls calls;
    for (qsizetype i = 0; i < documents.size(); ++i) {
        const FinanceAnalyticsDocument& document = documents[i];
        if (document.kind == FinancialDocumentType::invoice && !document.id.isEmpty() && asked(document))
            calls.at[document.id].append(i);
    }
    calls.ids = calls.at.keys();
    std::vector<QCoro::Task<void>> readers;
    for (int i = 0; i < kBalanceCallsInFlight; ++i)
        readers.push_back(readBalanceCalls(client, procedure, arguments, calls, documents));
    co_await awaitEvery(std::move(readers));
}

} // namespace

QCoro::Task<void> readOpenInvoiceBalances(BackendClient& client, QList<FinanceAnalyticsDocument>& documents)
{
    // Only what can still be owed is asked for: a paid or cancelled invoice owes nothing, whatever
    // its payments.
    const auto open = [](const FinanceAnalyticsDocument& document) {
        const QString status = document.status.trimmed();
        return status == u"draft" || status == u"sent" || status == u"overdue";
    };
    auto reading = readInvoiceBalances(client, documents, open, QStringLiteral("invoice_balances"), Json::object());
    co_await std::move(reading);
}

QCoro::Task<void> readInvoiceBalancesAsOf(BackendClient& client, QList<FinanceAnalyticsDocument>& documents, QDate day)
{
    // An invoice paid since may still have been owed on the day; a cancelled one never was.
    const auto kept = [](const FinanceAnalyticsDocument& document) { return isNotCancelledStatus(document.status); };
    Json arguments = Json::object();
    arguments["p_day"] = day.toString(Qt::ISODate).toStdString();
    auto reading = readInvoiceBalances(client, documents, kept, QStringLiteral("invoice_balances_as_of"), std::move(arguments));
    co_await std::move(reading);
}

FinanceRowFilter dueSoonFilter(const Instant& now)
{
    FinanceRowFilter filter;
    filter.dueBy = now.addSecs(2592000);
    return filter;
}

QCoro::Task<Json> fetchFinanceIndexRows(BackendClient& client, QString table, QString select)
{
    Json all = Json::array();
    std::optional<QString> lastId;
    for (;;) {
        RestQuery query = client.from(table).select(select);
        if (lastId)
            query.gt(QStringLiteral("id"), *lastId);
        query.order(QStringLiteral("id")).limit(1000);
        const Json rows = co_await query.execute();
        if (!rows.is_array() || rows.empty())
            co_return all;
        for (const Json& row : rows)
            all.push_back(row);
        const QString pageLast = JsonReader(rows.back()).textOr("id");
        if (lastId && *lastId == pageLast)
            throw StateError(QStringLiteral("Finance pagination did not advance."));
        if (rows.size() < 1000)
            co_return all;
        lastId = pageLast;
    }
}

QCoro::Task<InvoicePaymentTypeIndex> readInvoiceDirectionsOfNumbers(InvoiceRepository& invoices, QList<QString> numbers)
{
    InvoicePaymentTypeIndex directions;
    QSet<QString> wanted;
    Json asked = Json::array();
    for (const QString& number : numbers) {
        const QString key = normaliseFinanceSearchText(number);
        if (key.isEmpty() || wanted.contains(key))
            continue;
        wanted.insert(key);
        asked.push_back(number.trimmed().toStdString());
    }
    if (asked.empty())
        co_return directions;
    auto finding = invoices.currentCompanyId();
    const QString companyId = co_await std::move(finding);
    for (std::size_t from = 0; from < asked.size(); from += kDirectionNumbersPerCall) {
        Json batch = Json::array();
        for (std::size_t i = from; i < std::min(asked.size(), from + std::size_t(kDirectionNumbersPerCall)); ++i)
            batch.push_back(asked[i]);
        Json arguments = Json::object();
        arguments["p_company_id"] = companyId.toStdString();
        arguments["p_numbers"] = std::move(batch);
        const RestQuery query = invoices.client().rpc(QStringLiteral("get_invoice_directions_of_numbers"), std::move(arguments));
        auto answering = query.execute();
        const Json rows = co_await std::move(answering);
        if (!rows.is_array())
            throw FormatError(QStringLiteral("invalid-invoice-directions"));
        // The backend narrows by the numbers' digits; the numbers themselves are compared here.
        for (const Json& row : rows) {
            const JsonReader read(row);
            const QString key = normaliseFinanceSearchText(read.textOr("invoice_number"));
            if (!wanted.contains(key))
                continue;
            directions[key].insert(read.textOr("payment_type") == QStringLiteral("credit") ? PaymentType::credit
                                                                                           : PaymentType::debit);
        }
    }
    co_return directions;
}

QCoro::Task<FinanceDocumentIndex> readFinanceDocumentIndex(BackendClient& client)
{
    // The three tables side by side.
    QCoro::Task<Json> invoices = fetchFinanceIndexRows(client, QStringLiteral("invoices"),
        QStringLiteral("id, invoice_number, payment_type, status, exclude_from_analytics, is_proforma, trip_ids, "
                       "invoice_line_items(trip_id)"));
    QCoro::Task<Json> debits = fetchFinanceIndexRows(client, QStringLiteral("debit_notes"),
        QStringLiteral("id, original_invoice_number, payment_type, status, debit_note_line_items(trip_id)"));
    QCoro::Task<Json> credits = fetchFinanceIndexRows(client, QStringLiteral("credit_notes"),
        QStringLiteral("id, original_invoice_number, payment_type, status, credit_note_line_items(trip_id)"));
    // Each is awaited even after one failed, so that none runs on into `client` unowned.
    auto reading = awaitEvery(std::move(invoices), std::move(debits), std::move(credits));
    const auto [invoiceRows, debitRows, creditRows] = co_await std::move(reading);
    co_return buildFinanceDocumentIndex(creditRows, debitRows, invoiceRows);
}

namespace {

bool isCancelledRow(const JsonReader& row)
{
    return !isNotCancelledStatus(row.textOr("status"));
}

// The row's trip ids and those of its lines, trimmed, texts only.
void addTripIdsOf(const Json& row, const char* lineList, QSet<QString>& into)
{
    const JsonReader read(row);
    const auto add = [&into](const Json& value) {
        if (!value.is_string())
            return;
        const QString id = QString::fromStdString(value.get<std::string>()).trimmed();
        if (!id.isEmpty())
            into.insert(id);
    };
    if (const Json* trips = read.array("trip_ids")) {
        for (const Json& trip : *trips)
            add(trip);
    }
    if (const Json* lines = read.array(lineList)) {
        for (const Json& line : *lines) {
            if (line.is_object() && line.contains("trip_id"))
                add(line.at("trip_id"));
        }
    }
}

std::optional<PaymentType> resolvedDirection(const InvoicePaymentTypeIndex& numbers, const JsonReader& row)
{
    const QString key = normaliseFinanceSearchText(row.textOr("original_invoice_number"));
    if (key.isEmpty())
        return std::nullopt;
    const auto it = numbers.constFind(key);
    if (it == numbers.constEnd() || it->size() != 1)
        return std::nullopt;
    return *it->constBegin();
}

void addNoteTrips(const Json& rows, const char* lineList, PaymentType defaultDirection, FinanceDocumentIndex& index)
{
    if (!rows.is_array())
        return;
    for (const Json& row : rows) {
        const JsonReader read(row);
        const QString own = read.textOr("payment_type");
        if (const std::optional<PaymentType> resolved = resolvedDirection(index.paymentTypesByNumber, read)) {
            if (*resolved != PaymentType::debit)
                continue;
        } else if (own == QStringLiteral("credit") || (own != QStringLiteral("debit") && defaultDirection == PaymentType::credit)) {
            continue;
        }
        if (!isCancelledRow(read))
            addTripIdsOf(row, lineList, index.invoicedTripIds);
    }
}

} // namespace

FinanceDocumentIndex buildFinanceDocumentIndex(const Json& creditNoteRows, const Json& debitNoteRows, const Json& invoiceRows)
{
    FinanceDocumentIndex index;
    if (invoiceRows.is_array()) {
        for (const Json& row : invoiceRows) {
            const JsonReader read(row);
            const PaymentType type = read.textOr("payment_type") == QStringLiteral("credit") ? PaymentType::credit : PaymentType::debit;
            const QString key = normaliseFinanceSearchText(read.textOr("invoice_number"));
            if (!key.isEmpty())
                index.paymentTypesByNumber[key].insert(type);
            if (type == PaymentType::debit && !isCancelledRow(read) && !read.flagOr("exclude_from_analytics", false)
                && !read.flagOr("is_proforma", false))
                addTripIdsOf(row, "invoice_line_items", index.invoicedTripIds);
        }
    }
    addNoteTrips(debitNoteRows, "debit_note_line_items", PaymentType::debit, index);
    addNoteTrips(creditNoteRows, "credit_note_line_items", PaymentType::credit, index);
    return index;
}

} // namespace quorvane
