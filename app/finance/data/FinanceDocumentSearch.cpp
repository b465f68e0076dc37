/*
 * Searches, filters and fills in the backend's search tokens for invoices and notes whose texts
 * are encrypted. Storing goes from source rows to decrypted documents, to tokens and cells made
 * with the company's key, and back to the backend. A search hashes its text the same way, asks for
 * candidates by token, reads and decrypts them, and decides on the plain text here. Filters and
 * column values use the same tokens and cells. Work that makes tokens needs the company key loaded
 * first, and storing checks that the key did not change between reading and sending.
 */
#include "finance/api/FinanceDocumentSearch.h"
#include "finance/api/FinanceSearchTokenBackfill.h"

#include "finance/api/FinanceDocumentCells.h"

#include "core/auth/AuthProviders.h"
#include "core/auth/EncryptionProviders.h"
#include "core/backend/BackendClient.h"
#include "core/backend/RestQuery.h"
#include "core/encryption/CompanyKeyLoader.h"
#include "core/encryption/EncryptionService.h"
#include "core/encryption/FieldEncryption.h"
#include "core/encryption/SearchTokenKey.h"
#include "finance/api/FinanceDocuments.h"
#include "finance/api/FinanceEncryption.h"
#include "finance/api/FinanceProviders.h"
#include "finance/api/InvoiceAnswer.h"
#include "finance/api/InvoiceRepository.h"
#include "core/runtime/AsyncGuard.h"
#include "core/runtime/JsonReader.h"
#include "core/runtime/TextPair.h"
#include "core/runtime/WorkerThread.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <exception>
#include <stdexcept>
#include <tuple>
#include <vector>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

namespace {

// Candidates asked of the backend at a time: most of them match when the tokens narrow.
constexpr int kCandidateBatch = 100;
// Documents read by id in one request (the ids go in its address).
constexpr int kReadBatch = 200;

// The cells the backend keeps beside the document's search tokens: its client's token, its
// plates' tokens (none: no plate), its amounts' texts and whether it has no category.
void addCellTokens(Json& row, const Invoice& document, SearchTokenHasher& hasher)
{
    row["client"] = financeClientToken(hasher, document.clientName);
    std::vector<qint64> plates;
    for (const QString& plate : invoiceRowPlates(document))
        plates.push_back(financePlateToken(hasher, plate));
    // Sorting comes first because unique removes only neighbours that are equal. The plates are
    // already distinct as texts, so what goes here are different plates with equal tokens.
    std::sort(plates.begin(), plates.end());
    plates.erase(std::unique(plates.begin(), plates.end()), plates.end());
    row["vehicles"] = plates;
    // The amounts are kept as the very texts the table shows, so they agree with those
    // sampledColumnValues makes from a document that has no cells yet.
    row["total_text"] = invoiceGrossCellText(document).toStdString();
    row["net_text"] = invoiceNetCellText(document).toStdString();
    row["vat_text"] = invoiceVatCellText(document).toStdString();
    row["uncategorised"] = invoiceRowCategories(document).isEmpty();
}

// The company whose key the client holds; none without a key.
std::optional<QString> heldCompany(const FieldEncryption& fields)
{
    // A company id alone is not enough: without its key neither tokens nor decrypted texts can be
    // made, so callers see this as no company at all.
    const std::optional<QString>& company = fields.service().companyId();
    if (!company || company->isEmpty() || !fields.service().hasKey())
        return std::nullopt;
    return company;
}

// The rows of the documents of `ids` with their lines, as the backend gives them. The batches go
// one after the other: a fill-in stores pages side by side, and the user's other requests need
// their share of the backend.
QCoro::Task<Json> readRows(BackendClient& client, const FinanceSearchKind& kind, const QList<QString>& ids)
{
    Json out = Json::array();
    // 450 ids make three requests, of 200, 200 and 50; mid shortens the last batch by itself.
    for (qsizetype at = 0; at < ids.size(); at += kReadBatch) {
        QList<RestValue> values;
        for (const QString& id : ids.mid(at, kReadBatch))
            values.append(RestValue(id));
        RestQuery query = client.from(kind.table);
        query.select(kind.select).in(u"id"_s, values);
        auto reading = query.execute();
        Json rows = co_await std::move(reading);
        for (Json& row : rows)
            out.push_back(std::move(row));
    }
    co_return out;
}

// The documents of `ids`, keyed by id.
QCoro::Task<QHash<QString, FinanceDocument>> readDocuments(BackendClient& client, const FinanceSearchKind& kind,
    const QList<QString>& ids)
{
    QHash<QString, FinanceDocument> out;
    auto reading = readRows(client, kind, ids);
    Json rows = co_await std::move(reading);
    for (Json& row : rows) {
        // The id is taken before the row is moved into parse, which may leave nothing in it.
        const QString id = JsonReader(row).textOr("id");
        out.insert(id, kind.parse(std::move(row)));
    }
    co_return out;
}

// The candidates a procedure names ({id, created_at} rows, newest first) and their documents.
struct Candidates {
    Json rows = Json::array();
    // May lack an id that the rows name, when the document was not there to be read, so a look-up
    // has to allow for a miss.
    QHash<QString, FinanceDocument> documents;
};
QCoro::Task<Candidates> askCandidates(BackendClient& client, const FinanceSearchKind& kind, QString procedure, Json args)
{
    Candidates out;
    const RestQuery asking = client.rpc(procedure, std::move(args));
    auto asked = asking.execute();
    Json rows = co_await std::move(asked);
    // With no candidates the second request is not made, and both parts stay empty.
    if (!rows.is_array() || rows.empty())
        co_return out;
    // The ids are collected while the rows are still here; after the loop the rows are moved into
    // the result.
    QList<QString> ids;
    for (const Json& candidate : rows)
        ids.append(JsonReader(candidate).textOr("id"));
    out.rows = std::move(rows);
    auto reading = readDocuments(client, kind, ids);
    out.documents = co_await std::move(reading);
    co_return out;
}

// The documents of the source rows ({id, source_key}), each as {id, source_key, document}: its row
// with its lines as read after the source. A document gone meanwhile is left out.
QCoro::Task<Json> readSourceRows(BackendClient& client, const FinanceSearchKind& kind, const Json& sources)
{
    QList<QString> ids;
    for (const Json& source : sources)
        ids.append(JsonReader(source).textOr("id"));
    auto reading = readRows(client, kind, ids);
    Json rows = co_await std::move(reading);
    // The pointers lead into the array of rows, which must not grow or be replaced while they are
    // used.
    QHash<QString, Json*> byId;
    for (Json& row : rows)
        byId.insert(JsonReader(row).textOr("id"), &row);
    Json out = Json::array();
    for (const Json& source : sources) {
        // An id that was not read gives a null pointer, and its source is skipped. The result
        // follows the order of the sources, not that of the rows.
        Json* row = byId.value(JsonReader(source).textOr("id"));
        if (!row)
            continue;
        Json one = Json::object();
        one["id"] = source.value("id", Json());
        one["source_key"] = source.value("source_key", Json());
        // The row is moved out rather than copied, so an id is expected only once among the
        // sources.
        one["document"] = std::move(*row);
        out.push_back(std::move(one));
    }
    co_return out;
}

// The rows set_finance_document_search_tokens keeps of documents read as readSourceRows (or
// get_finance_document_search_token_rows) gives them: each one's tokens and cells, made of its
// decrypted row. Reads only its arguments and what
// the kind's parse reads, so it runs on any thread.
Json financeTokenRows(const FinanceSearchKind& kind, const QByteArray& tokenKey, const Json& read)
{
    // Each call has its own hasher, so slices worked on side by side share none.
    SearchTokenHasher hasher(tokenKey);
    Json rows = Json::array();
    for (const Json& one : read) {
        // A note becomes its invoice view first, so tokens and cells are made by the same code for
        // every kind.
        const Invoice document = financeDocumentRow(kind.parse(one.value("document", Json())));
        Json row = Json::object();
        // The id and source_key go back just as they came; the backend gets the key that was read
        // with this source, not one made here.
        row["id"] = one.value("id", Json());
        row["source_key"] = one.value("source_key", Json());
        row["tokens"] = searchTokensJson(financeDocumentSearchTokens(document, hasher));
        addCellTokens(row, document, hasher);
        rows.push_back(std::move(row));
    }
    return rows;
}

// Sends rows made by financeTokenRows; answers how many were kept.
QCoro::Task<int> sendTokenRows(BackendClient& client, const FinanceSearchKind& kind, const QString& companyId, Json rows)
{
    if (rows.empty())
        co_return 0;
    Json args = Json::object();
    args["p_company_id"] = companyId.toStdString();
    args["p_kind"] = kind.kind.toStdString();
    args["p_rows"] = std::move(rows);
    const RestQuery storing = client.rpc(u"set_finance_document_search_tokens"_s, std::move(args));
    auto written = storing.execute();
    const Json count = co_await std::move(written);
    // An answer that is not a whole number counts as nothing stored.
    co_return count.is_number_integer() ? count.get<int>() : 0;
}

// Stores the tokens of the source rows ({id, source_key}) read before the documents themselves.
QCoro::Task<int> storeTokensOfSources(BackendClient& client, const FieldEncryption& fields, const FinanceSearchKind& kind,
    const QString& companyId, const Json& sources)
{
    const std::optional<QByteArray> key = companySearchTokenKey(fields.service(), companyId);
    if (!key || sources.empty())
        co_return 0;
    // Taken before the documents are read, so that the check after the hashing covers both the
    // reading and the decrypting.
    const std::int64_t epoch = fields.service().keyEpoch();
    auto reading = readSourceRows(client, kind, sources);
    const Json read = co_await std::move(reading);
    Json rows = financeTokenRows(kind, *key, read);
    // Documents decrypted while the key changed would get the tokens of what did not decrypt.
    fields.service().checkKeyEpoch(epoch);
    auto storing = sendTokenRows(client, kind, companyId, std::move(rows));
    co_return co_await std::move(storing);
}

// The same of a page of the fill-in, read with its documents, the tokens made on the runs' worker
// threads.
QCoro::Task<int> storeTokensOnWorkers(BackendClient& client, const FieldEncryption& fields, SearchTokenFillRuns& runs,
    FinanceSearchKind kind, QString companyId, Json read)
{
    const std::optional<QByteArray> key = companySearchTokenKey(fields.service(), companyId);
    if (!key || read.empty())
        co_return 0;
    const std::int64_t epoch = fields.service().keyEpoch();
    // The work gets its own copies of the kind and the key, so it refers to nothing in this
    // coroutine's frame while it runs on other threads.
    auto making = runs.makeOnWorkers(std::move(read),
        [kind, key = *key](const Json& slice) { return financeTokenRows(kind, key, slice); });
    Json rows = co_await std::move(making);
    // Documents decrypted while the key changed would get the tokens of what did not decrypt.
    fields.service().checkKeyEpoch(epoch);
    auto storing = sendTokenRows(client, kind, companyId, std::move(rows));
    co_return co_await std::move(storing);
}

QCoro::Task<Json> tokenSources(BackendClient& client, const FinanceSearchKind& kind, const QString& companyId,
    const QString& afterId, const std::optional<QList<QString>>& ids, int limit)
{
    Json args = Json::object();
    args["p_company_id"] = companyId.toStdString();
    args["p_kind"] = kind.kind.toStdString();
    // An empty id stands for the start of the list and is sent as null.
    args["p_after_id"] = afterId.isEmpty() ? Json() : Json(afterId.toStdString());
    // Without a list the argument is left out altogether, which differs from sending an empty one.
    if (ids) {
        Json list = Json::array();
        for (const QString& id : *ids)
            list.push_back(id.toStdString());
        args["p_ids"] = std::move(list);
    }
    args["p_limit"] = limit;
    const RestQuery reading = client.rpc(u"get_finance_document_search_token_sources"_s, std::move(args));
    auto read = reading.execute();
    Json rows = co_await std::move(read);
    // Callers can loop over the answer unchecked: anything but an array becomes an empty array.
    co_return rows.is_array() ? rows : Json::array();
}

QCoro::Task<void> keyReady(BackendClient& client, const FieldEncryption& fields)
{
    // The loader lives in this coroutine's frame, so it lasts until the awaited work is done.
    CompanyKeyLoader loader(client, fields.service());
    co_await ensureFinanceEncryptionReady(loader);
}

} // namespace

// The kinds of the two halves of the whole-text tokens of a client's name and of a plate.
qint64 financeClientToken(SearchTokenHasher& hasher, QStringView name) { return wholeTextToken(hasher, 'l', 'L', name); }
qint64 financePlateToken(SearchTokenHasher& hasher, QStringView plate) { return wholeTextToken(hasher, 'v', 'V', plate); }

FinanceSearchKind FinanceSearchKind::invoices(InvoiceRepository& invoices)
{
    // The encryption alone, the application's: rows that come after the account ended are read
    // without the repository.
    const FieldEncryption* fields = &invoices.fields();
    // The select brings the lines inside each row, since plates, categories and search texts are
    // drawn from them and are not asked for separately.
    return {u"invoice"_s, u"invoices"_s, u"*, invoice_line_items(*)"_s,
        [fields](Json row) { return FinanceDocument(invoiceOfRow(*fields, std::move(row))); }};
}

std::vector<qint32> financeDocumentSearchTokens(const Invoice& row, SearchTokenHasher& hasher)
{
    // The texts and plates are hashed under separate kinds, the same two that
    // financeSearchQueryTokens uses for a query. A change on one side must be made on the other,
    // and tokens already stored would no longer fit.
    const FinanceDocumentSearchTexts texts = financeDocumentSearchTexts(row);
    return textAndPlateTokens(hasher, texts.texts, texts.plates);
}

FinanceSearchQueryTokens financeSearchQueryTokens(QStringView searchText, SearchTokenHasher& hasher)
{
    const FinanceSearchForms forms = financeSearchForms(searchText);
    FinanceSearchQueryTokens out;
    // When the text can match something the tokens do not cover, both lists stay empty. Narrowing
    // by tokens could then leave out a document that matches, and the decision falls to
    // documentMatchesSearch.
    if (forms.matchesBeyondTexts)
        return out;
    out.text = queryPieceTokens(hasher, kTextSearchTokenKind, forms.text);
    // No line matches a plate no plate can hold: the plate then asks what the text asks.
    out.plate = forms.plateImpossible ? out.text : queryPieceTokens(hasher, kPlateSearchTokenKind, forms.plate);
    return out;
}

QCoro::Task<int> storeFinanceSearchTokens(BackendClient& client, const FieldEncryption& fields, FinanceSearchKind kind,
    QList<QString> ids)
{
    // Empty ids are dropped first, so that a list made only of them costs neither a key load nor a
    // request.
    ids.removeAll(QString());
    if (ids.isEmpty())
        co_return 0;
    // A failure to load the key passes on to the caller here, while a key that is simply not held
    // ends the call with 0.
    co_await keyReady(client, fields);
    const std::optional<QString> company = heldCompany(fields);
    if (!company)
        co_return 0;
    // The limit equals the number of ids asked for, so one call covers them all and no paging is
    // needed.
    auto reading = tokenSources(client, kind, *company, QString(), ids, int(ids.size()));
    const Json sources = co_await std::move(reading);
    auto storing = storeTokensOfSources(client, fields, kind, *company, sources);
    co_return co_await std::move(storing);
}

QCoro::Task<SearchTokenFillRead> readFinanceTokenFill(BackendClient& client, const FieldEncryption& fields,
    SearchTokenFillRuns& runs, FinanceSearchKind kind, QString afterId, int limit)
{
    SearchTokenFillRead step;
    co_await keyReady(client, fields);
    const std::optional<QString> company = heldCompany(fields);
    // An error and not an empty step: an empty step is what a page without rows gives, and the two
    // must not look alike.
    if (!company)
        throw std::runtime_error("The company key is not held");
    Json args = Json::object();
    args["p_company_id"] = company->toStdString();
    args["p_kind"] = kind.kind.toStdString();
    args["p_after_id"] = afterId.isEmpty() ? Json() : Json(afterId.toStdString());
    args["p_limit"] = limit;
    const RestQuery reading = client.rpc(u"get_finance_document_search_token_rows"_s, std::move(args));
    auto read = reading.execute();
    Json rows = co_await std::move(read);
    // No rows give back the step as it was made, with no store to run.
    if (!rows.is_array() || rows.empty())
        co_return step;
    // The count and the last id are taken before the rows are moved into the closure below. The
    // last id is where the next page begins.
    step.read = int(rows.size());
    step.lastId = JsonReader(rows.back()).textOr("id");
    // Reading and storing are split so that the caller decides when the tokens are made. The
    // closure refers to the client, the encryption and the runs, which must outlive it. It hands
    // its rows on when called, so it serves for one call.
    step.store = [&client, &fields, &runs, kind, companyId = *company, rows = std::move(rows)]() mutable {
        return storeTokensOnWorkers(client, fields, runs, kind, companyId, std::move(rows));
    };
    co_return step;
}

QCoro::Task<Json> countFinanceDocumentsWithoutTokens(BackendClient& client, const FieldEncryption& fields)
{
    co_await keyReady(client, fields);
    const std::optional<QString> company = heldCompany(fields);
    // Without a company the answer is an empty object, which fill adds up to a total of 0.
    if (!company)
        co_return Json::object();
    Json args = Json::object();
    args["p_company_id"] = company->toStdString();
    const RestQuery counting = client.rpc(u"count_finance_documents_without_tokens"_s, std::move(args));
    auto counted = counting.execute();
    const Json left = co_await std::move(counted);
    co_return left.is_object() ? left : Json::object();
}

QCoro::Task<FinanceDocumentPage> searchFinanceDocuments(BackendClient& client, const FieldEncryption& fields,
    FinanceSearchKind kind, QString text, int limit, std::optional<Instant> cursorCreatedAt, std::optional<QString> cursorId)
{
    FinanceDocumentPage page;
    // Text that normalises to nothing ends the search before a key is loaded or a request is sent,
    // and so does a limit that is not positive.
    const QString normalised = normaliseFinanceSearchText(text);
    if (normalised.isEmpty() || limit <= 0)
        co_return page;
    co_await keyReady(client, fields);
    const std::optional<QString> company = heldCompany(fields);
    // Without the key nothing decrypts: the search could match only the plain texts.
    if (!company)
        throw std::runtime_error("The company key is not held");
    const std::optional<QByteArray> key = companySearchTokenKey(fields.service(), *company);
    if (!key)
        throw std::runtime_error("The company key is not held");
    FinanceSearchQueryTokens query;
    {
        // The block ends the hasher's life before the first request goes out; only the tokens stay
        // for the loop.
        SearchTokenHasher hasher(*key);
        query = financeSearchQueryTokens(normalised, hasher);
    }
    std::optional<QString> beforeAt = cursorCreatedAt ? std::optional<QString>(cursorCreatedAt->toUtc().toIsoUtc()) : std::nullopt;
    std::optional<QString> beforeId = cursorId;
    // Each round asks for the next 100 candidates until the page is full or none are left. With a
    // limit of 50 and 30 matches in the first hundred, a second round starts after the hundredth
    // candidate and looks for the other 20.
    for (;;) {
        Json args = Json::object();
        args["p_company_id"] = company->toStdString();
        args["p_kind"] = kind.kind.toStdString();
        args["p_text_tokens"] = searchTokensJson(query.text);
        args["p_plate_tokens"] = searchTokensJson(query.plate);
        args["p_before_created_at"] = beforeAt ? Json(beforeAt->toStdString()) : Json();
        args["p_before_id"] = beforeId ? Json(beforeId->toStdString()) : Json();
        args["p_limit"] = kCandidateBatch;
        auto asking = askCandidates(client, kind, u"search_finance_document_candidates"_s, std::move(args));
        const Candidates read = co_await std::move(asking);
        const Json& candidates = read.rows;
        const QHash<QString, FinanceDocument>& documents = read.documents;
        if (candidates.empty())
            co_return page;
        for (const Json& candidate : candidates) {
            const QString id = JsonReader(candidate).textOr("id");
            // The place moves on with every candidate, matching or not; otherwise a batch without
            // matches would be asked for again without end. Between batches the backend's own text
            // of the time is sent back, without being parsed.
            beforeAt = JsonReader(candidate).textOr("created_at");
            beforeId = id;
            const auto found = documents.constFind(id);
            // Tokens only narrow. The decrypted document decides, and one that was gone when the
            // documents were read is passed over.
            if (found == documents.constEnd() || !documentMatchesSearch(financeDocumentRow(*found), normalised))
                continue;
            page.items.append(*found);
            // The page ends at its last match, and the rest of the batch is asked for again by the
            // next page. Whether another match follows is not known here, so a next page may turn
            // out empty.
            if (page.items.size() == limit) {
                page.hasMore = true;
                page.nextCreatedAt = Instant::parseIso(*beforeAt);
                page.nextId = id;
                co_return page;
            }
        }
        // Fewer than 100 candidates means the backend has no more, so the page ends without a
        // cursor even when it is not full.
        if (int(candidates.size()) < kCandidateBatch)
            co_return page;
    }
}

namespace {

FinanceSearchCursor cursorAfter(const FinanceDocumentPage& page)
{
    // When the page has no more, so does the cursor, and the next call then skips that kind
    // altogether.
    return {page.hasMore, page.nextCreatedAt, page.nextId};
}

} // namespace

QCoro::Task<FinanceSearchResult> searchFinanceDocumentPages(InvoiceRepository& invoices, const FieldEncryption& fields,
    FinanceNoteSource* debitNotes, FinanceNoteSource* creditNotes, QString text, int limit, FinanceSearchCursors from)
{
    FinanceSearchResult result;
    // Every kind starts as finished. Only one that is searched in this call gets a new cursor, so
    // a kind that ended earlier stays ended.
    result.next = {{false, {}, {}}, {false, {}, {}}, {false, {}, {}}};
    if (normaliseFinanceSearchText(text).isEmpty())
        co_return result;
    BackendClient& client = invoices.client();
    // The limit holds for each kind by itself: with 50, one call can bring 50 invoices and as many
    // of each note kind the backend searches.
    if (from.invoices.more) {
        auto findingInvoices = searchFinanceDocuments(client, fields, FinanceSearchKind::invoices(invoices), text, limit,
            from.invoices.createdAt, from.invoices.id);
        const FinanceDocumentPage invoicePage = co_await std::move(findingInvoices);
        for (const FinanceDocument& document : invoicePage.items)
            if (const Invoice* invoice = std::get_if<Invoice>(&document))
                result.invoices.append(*invoice);
        result.next.invoices = cursorAfter(invoicePage);
    }
    // Pointers to the cursors are carried in the tuples, so that writing through next reaches the
    // result and not a copy.
    for (const auto& [source, after, next] : {std::tuple{debitNotes, &from.debitNotes, &result.next.debitNotes},
             std::tuple{creditNotes, &from.creditNotes, &result.next.creditNotes}}) {
        if (!source || !after->more)
            continue;
        const std::optional<FinanceSearchKind> kind = source->searchKind();
        QList<FinanceDocument> found;
        if (kind) {
            auto finding = searchFinanceDocuments(client, fields, *kind, text, limit, after->createdAt, after->id);
            const FinanceDocumentPage notePage = co_await std::move(finding);
            found = notePage.items;
            *next = cursorAfter(notePage);
        } else if (!after->createdAt && !after->id) {
            // A source the backend cannot search finds its notes its own way, all at once.
            auto finding = source->searchNotes(text);
            found = co_await std::move(finding);
        }
        // A note is filed by its real type and not by the source it came from.
        for (const FinanceDocument& document : found) {
            if (const DebitNote* debit = std::get_if<DebitNote>(&document))
                result.debitNotes.append(*debit);
            else if (const CreditNote* credit = std::get_if<CreditNote>(&document))
                result.creditNotes.append(*credit);
        }
    }
    co_return result;
}

FinanceSearchTokenBackfill::FinanceSearchTokenBackfill(BackendClient& client, const FieldEncryption& fields,
    InvoiceRepository& invoices, std::shared_ptr<FinanceNoteSource> debitNotes, std::shared_ptr<FinanceNoteSource> creditNotes)
    : m_client(client), m_fields(fields), m_invoices(invoices), m_debitNotes(std::move(debitNotes)),
      m_creditNotes(std::move(creditNotes))
{
    // Runs that stored nothing are not announced, so listeners do not reload for no change. With
    // this object as the context, the connection ends when it is destroyed.
    connect(&m_runs, &SearchTokenFillRuns::completed, this, [this](const QString&, int stored) {
        if (stored > 0)
            emit filled();
    });
}

FinanceSearchTokenBackfill::~FinanceSearchTokenBackfill() = default;

QCoro::Task<int> FinanceSearchTokenBackfill::run()
{
    // Taken before the first wait. The owner may be destroyed while the key loads, so the ticket
    // is asked before any member is used again.
    const AsyncGuard::Ticket alive = AsyncGuard::ticketFor(&m_lifetime);
    std::optional<QString> company;
    try {
        co_await keyReady(m_client, m_fields);
    } catch (...) {
        co_return 0; // no key yet: the next opening of the list tries again
    }
    if (!alive)
        co_return 0;
    company = heldCompany(m_fields);
    if (!company)
        co_return 0;
    // The company id is copied into the closure and handed on to fill by value, so the work does
    // not depend on this coroutine's local variable.
    QCoro::Task<int> running = m_runs.run(*company, [this, companyId = *company] { return fill(companyId); });
    co_return co_await std::move(running);
}

QCoro::Task<void> FinanceSearchTokenBackfill::runInBackground()
{
    // Waits for the same work as run and drops the count; an error still reaches whoever awaits
    // the task.
    QCoro::Task<int> running = run();
    co_await std::move(running);
}

QCoro::Task<int> FinanceSearchTokenBackfill::fill(QString companyId)
{
    const AsyncGuard::Ticket alive = AsyncGuard::ticketFor(&m_lifetime);
    // Taken as local references while the object certainly exists, so that the steps after a wait
    // do not have to go through its members.
    BackendClient& client = m_client;
    const FieldEncryption& fields = m_fields;
    std::vector<FinanceSearchKind> kinds{FinanceSearchKind::invoices(m_invoices)};
    // A source that is missing, or that the backend cannot search, has no tokens to fill and adds
    // no kind.
    for (const std::shared_ptr<FinanceNoteSource>& source : {m_debitNotes, m_creditNotes})
        if (source)
            if (std::optional<FinanceSearchKind> kind = source->searchKind())
                kinds.push_back(std::move(*kind));
    auto counting = countFinanceDocumentsWithoutTokens(client, fields);
    const Json left = co_await std::move(counting);
    // Ends with an error and not with 0, which would read as a run that found nothing to do.
    if (!alive)
        throw OwnerGoneError();
    SearchTokenFillProgress progress;
    for (const FinanceSearchKind& kind : kinds) {
        // A kind the answer does not mention, or gives no whole number for, adds nothing to the
        // total.
        const Json count = left.value(kind.kind.toStdString(), Json());
        if (count.is_number_integer())
            progress.total += count.get<qsizetype>();
    }
    // Nothing is missing, so no progress is shown and no page is read.
    if (progress.total == 0)
        co_return 0;
    // Shown before the first page, with the total over all kinds, so the text starts at 0 of that
    // total.
    m_runs.showProgress(companyId, progress);
    int stored = 0;
    for (const FinanceSearchKind& kind : kinds) {
        // The runs are the backfill's: a kind after the first is filled only while it lives.
        if (!alive)
            throw OwnerGoneError();
        SearchTokenFillRuns& runs = m_runs;
        // The page reader holds the kind by value and the rest by reference. It does not capture
        // the object itself; whether that still lives is told by the ticket.
        auto filling = fillSearchTokenPages(m_runs, companyId, progress, kPage,
            [&client, &fields, &runs, kind](QString after) { return readFinanceTokenFill(client, fields, runs, kind, after, kPage); },
            alive);
        stored += co_await std::move(filling);
    }
    co_return stored;
}

namespace {

// A page of the kind's documents the filters can keep, before the cursor.
QCoro::Task<FinanceDocumentPage> filteredDocuments(BackendClient& client, FinanceSearchKind kind, QString companyId,
    Json filters, int limit, FinanceSearchCursor after)
{
    FinanceDocumentPage page;
    Json args = Json::object();
    args["p_company_id"] = companyId.toStdString();
    args["p_kind"] = kind.kind.toStdString();
    args["p_filters"] = std::move(filters);
    args["p_before_created_at"] = after.createdAt ? Json(after.createdAt->toUtc().toIsoUtc().toStdString()) : Json();
    args["p_before_id"] = after.id ? Json(after.id->toStdString()) : Json();
    args["p_limit"] = limit;
    auto asking = askCandidates(client, kind, u"get_finance_filtered_document_candidates"_s, std::move(args));
    const Candidates read = co_await std::move(asking);
    // The documents follow the candidates' order, which the hash does not keep. One that could not
    // be read is left out, so a page can be shorter than its limit.
    for (const Json& candidate : read.rows)
        if (const auto found = read.documents.constFind(JsonReader(candidate).textOr("id"));
            found != read.documents.constEnd())
            page.items.append(*found);
    // Counted by candidates and not by documents: with a limit of 50, 50 candidates of which two
    // are gone give 48 documents and still a next page. The limit must be above 0, as the caller
    // checks, or an empty answer would equal it and have no last row.
    if (int(read.rows.size()) == limit) {
        page.hasMore = true;
        page.nextCreatedAt = Instant::parseIso(JsonReader(read.rows.back()).textOr("created_at"));
        page.nextId = JsonReader(read.rows.back()).textOr("id");
    }
    co_return page;
}

} // namespace

namespace {

std::vector<QString> textsOf(const Json& filters, const char* key)
{
    std::vector<QString> out;
    // A missing key, or a value that is not a list, gives no texts, and entries that are not
    // strings are passed over.
    if (const auto it = filters.find(key); it != filters.end() && it->is_array())
        for (const Json& value : *it)
            if (value.is_string())
                out.push_back(QString::fromStdString(value.get<std::string>()));
    return out;
}

// The filters as the backend's procedure takes them: the client's names and the plates only as
// their tokens ("clientTokens", "vehicleTokens" and "withoutVehicle" for the empty value), or not
// at all without the company key (the rows' filter decides those then).
QCoro::Task<Json> filterArguments(BackendClient& client, const FieldEncryption& fields, Json filters)
{
    if (!filters.is_object())
        co_return filters;
    const std::vector<QString> names = textsOf(filters, "clientName");
    const std::vector<QString> plates = textsOf(filters, "vehicles");
    // Removed right after they are read, before any way out below, so the plain names and plates
    // do not go to the backend even when no tokens can be made.
    filters.erase("clientName");
    filters.erase("vehicles");
    if (names.empty() && plates.empty())
        co_return filters;
    // Here a missing key is no failure. The filters then only narrow less, and more documents come
    // back for the caller to sift.
    std::optional<QByteArray> key;
    try {
        co_await keyReady(client, fields);
        if (const std::optional<QString> company = heldCompany(fields))
            key = companySearchTokenKey(fields.service(), *company);
    } catch (const std::exception&) {
        key.reset(); // narrowed by the other filters only
    }
    if (!key)
        co_return filters;
    SearchTokenHasher hasher(*key);
    // The key is added only when names were chosen: an empty list of tokens is not the same as no
    // filter on the client.
    if (!names.empty()) {
        Json tokens = Json::array();
        for (const QString& name : names)
            tokens.push_back(financeClientToken(hasher, name));
        filters["clientTokens"] = std::move(tokens);
    }
    if (!plates.empty()) {
        Json tokens = Json::array();
        bool without = false;
        // The empty value means documents without a plate and has no token. Two plates and the
        // empty value give two tokens and withoutVehicle true; the empty value alone gives an
        // empty list and true.
        for (const QString& plate : plates) {
            if (plate.isEmpty())
                without = true;
            else
                tokens.push_back(financePlateToken(hasher, plate));
        }
        filters["vehicleTokens"] = std::move(tokens);
        filters["withoutVehicle"] = without;
    }
    co_return filters;
}

} // namespace

QCoro::Task<FinanceSearchResult> filterFinanceDocumentPages(InvoiceRepository& invoices, const FieldEncryption& fields,
    FinanceNoteSource* debitNotes, FinanceNoteSource* creditNotes, Json filters, int limit, FinanceSearchCursors from)
{
    FinanceSearchResult result;
    result.next = {{false, {}, {}}, {false, {}, {}}, {false, {}, {}}};
    if (limit <= 0)
        co_return result;
    BackendClient& client = invoices.client();
    // The company comes from the repository and not from the held key, so filtering goes on
    // without a key.
    auto finding = invoices.currentCompanyId();
    const QString companyId = co_await std::move(finding);
    // The tokens are made once, and the same arguments then serve every kind.
    auto narrowing = filterArguments(client, fields, std::move(filters));
    filters = co_await std::move(narrowing);
    if (from.invoices.more) {
        auto reading = filteredDocuments(client, FinanceSearchKind::invoices(invoices), companyId, filters, limit, from.invoices);
        const FinanceDocumentPage page = co_await std::move(reading);
        for (const FinanceDocument& document : page.items)
            if (const Invoice* invoice = std::get_if<Invoice>(&document))
                result.invoices.append(*invoice);
        result.next.invoices = cursorAfter(page);
    }
    for (const auto& [source, after, next] : {std::tuple{debitNotes, &from.debitNotes, &result.next.debitNotes},
             std::tuple{creditNotes, &from.creditNotes, &result.next.creditNotes}}) {
        // A source the backend cannot search is skipped here, unlike in the text search, where it
        // looks for its own notes.
        const std::optional<FinanceSearchKind> kind = source ? source->searchKind() : std::nullopt;
        if (!kind || !after->more)
            continue;
        auto reading = filteredDocuments(client, *kind, companyId, filters, limit, *after);
        const FinanceDocumentPage page = co_await std::move(reading);
        for (const FinanceDocument& document : page.items) {
            if (const DebitNote* debit = std::get_if<DebitNote>(&document))
                result.debitNotes.append(*debit);
            else if (const CreditNote* credit = std::get_if<CreditNote>(&document))
                result.creditNotes.append(*credit);
        }
        *next = cursorAfter(page);
    }
    co_return result;
}

namespace {

// The columns whose values come from documents the backend names (their cells kept with the
// search tokens) or from the lines' categories.
bool sampledColumn(QStringView columnId)
{
    // The amounts belong here because their column values are the formatted cell texts, currency
    // included, and not plain numbers.
    return columnId == u"clientName" || columnId == u"vehicles" || columnId == u"categoryTypes" || columnId == u"total"
        || columnId == u"subtotal" || columnId == u"vat";
}

// Empty values last, else by code unit, at most `cap` of them.
FinanceColumnValues orderedValues(QSet<QString> distinct, int cap, bool capped)
{
    FinanceColumnValues out;
    out.values = QStringList(distinct.cbegin(), distinct.cend());
    // With a cap of 3, the values "b", "", "a" and "C" come out as "C", "a", "b": capitals sort
    // before small letters, and the empty value, being last, is the first to be cut.
    std::sort(out.values.begin(), out.values.end(), [](const QString& a, const QString& b) {
        if (a.isEmpty() != b.isEmpty())
            return b.isEmpty();
        return QString::compare(a, b, Qt::CaseSensitive) < 0;
    });
    // Decided before the list is cut, since afterwards its size no longer tells that anything was
    // left out.
    out.capped = capped || out.values.size() > cap;
    if (out.values.size() > cap)
        out.values.resize(cap);
    return out;
}

// The values of the client, vehicles, amount or categories column over the documents the backend
// samples: one of each client, plate or amount kept with the tokens, and the newest of those not
// kept yet. A client's name the caller cannot decrypt is left out.
QCoro::Task<FinanceColumnValues> sampledColumnValues(InvoiceRepository& invoices, const FieldEncryption& fields,
    FinanceNoteSource* debitNotes, FinanceNoteSource* creditNotes, QString companyId, QString columnId, int cap)
{
    BackendClient& client = invoices.client();
    Json args = Json::object();
    args["p_company_id"] = companyId.toStdString();
    args["p_column"] = columnId.toStdString();
    // One more than shown tells whether the column holds more.
    args["p_limit"] = cap + 1;
    const RestQuery asking = client.rpc(u"get_finance_document_column_samples"_s, std::move(args));
    auto asked = asking.execute();
    const Json rows = co_await std::move(asked);
    QSet<QString> distinct;
    if (!rows.is_array())
        co_return orderedValues(distinct, cap, false);
    // Categories come as plain text, so this branch is done before the key is loaded.
    if (columnId == u"categoryTypes") {
        // Each kind's lines give theirs (at most `cap` + 1 each).
        for (const Json& row : rows)
            if (row.value("value", Json()).is_string())
                distinct.insert(JsonReader(row).textOr("value"));
        co_return orderedValues(distinct, cap, distinct.size() - (distinct.contains(QString()) ? 1 : 0) > cap);
    }
    co_await keyReady(client, fields);
    int stored = 0;
    QHash<QString, int> pending; // kind -> documents without cells sent (at most `cap` + 1 each)
    std::vector<std::string> envelopes;
    QHash<QString, QList<QString>> toRead; // kind -> ids
    // The rows are sorted by what they still need: some give their value at once, client names
    // have to be decrypted, and the rest need their whole document read.
    for (const Json& row : rows) {
        if (row.value("pending", false))
            pending[JsonReader(row).textOr("kind")] += 1;
        else
            stored += 1;
        // Looked at whether or not the row is pending, so a pending row that brings a value costs
        // no reading of its document.
        const Json value = row.value("value", Json());
        if (columnId == u"clientName") {
            // A note may name no client: that shows, and filters, as the empty name.
            if (value.is_string() && value.get_ref<const std::string&>().empty())
                distinct.insert(QString());
            else if (value.is_string())
                envelopes.push_back(value.get<std::string>());
        } else if (value.is_string()) {
            distinct.insert(QString::fromStdString(value.get<std::string>()));
        } else {
            // No text came with the row, so the cell is worked out from the document below. The
            // ids are grouped by kind because each kind is read from its own table.
            toRead[JsonReader(row).textOr("kind")].append(JsonReader(row).textOr("id"));
        }
    }
    if (!envelopes.empty()) {
        // The views point into the strings of the envelopes, which must stay unchanged until the
        // names have been copied out.
        std::vector<QByteArrayView> views(envelopes.begin(), envelopes.end());
        DecryptedTexts plain;
        // Without the key the call fails; an empty list would look like a column without clients.
        if (!fields.decryptEnvelopesNow(views, plain))
            throw std::runtime_error("The company key is not held");
        for (std::size_t i = 0; i < views.size(); ++i)
            if (const std::optional<QByteArrayView> name = plain.plaintext(i))
                distinct.insert(QString::fromUtf8(*name));
    }
    for (auto it = toRead.cbegin(); it != toRead.cend(); ++it) {
        std::optional<FinanceSearchKind> kind;
        if (it.key() == u"invoice")
            kind = FinanceSearchKind::invoices(invoices);
        else if (FinanceNoteSource* source = it.key() == u"debit_note" ? debitNotes : it.key() == u"credit_note" ? creditNotes : nullptr)
            kind = source->searchKind();
        // A kind that is not known, or whose source is missing or cannot be searched, adds no
        // values.
        if (!kind)
            continue;
        auto reading = readDocuments(client, *kind, it.value());
        const QHash<QString, FinanceDocument> documents = co_await std::move(reading);
        for (const FinanceDocument& document : documents) {
            const Invoice row = financeDocumentRow(document);
            if (columnId == u"total" || columnId == u"subtotal" || columnId == u"vat") {
                // The same functions that fill the stored cells, so a total read here and an equal
                // one kept by the backend fall together in the set.
                distinct.insert(columnId == u"total" ? invoiceGrossCellText(row)
                        : columnId == u"subtotal"    ? invoiceNetCellText(row)
                                                     : invoiceVatCellText(row));
                continue;
            }
            const QStringList plates = invoiceRowPlates(row);
            // A document without plates stands for the empty value, the one filterArguments turns
            // into withoutVehicle.
            if (plates.isEmpty())
                distinct.insert(QString());
            for (const QString& plate : plates)
                distinct.insert(plate);
        }
    }
    // Each group was asked for one more than the cap. With a cap of 100, 101 stored rows, or 101
    // pending ones of a single kind, mean that values may be missing, even if fewer distinct ones
    // remain here.
    const bool morePending = std::any_of(pending.cbegin(), pending.cend(), [cap](int sent) { return sent > cap; });
    co_return orderedValues(distinct, cap, stored > cap || morePending);
}

} // namespace

bool financeColumnValuesOnBackend(QStringView columnId)
{
    // The first four columns are answered by the backend's list of values alone; the others go
    // through the samples.
    return columnId == u"documentType" || columnId == u"status" || columnId == u"paymentType"
        || columnId == u"invoiceNumber" || sampledColumn(columnId);
}

QCoro::Task<FinanceColumnValues> readFinanceColumnValues(InvoiceRepository& invoices, const FieldEncryption& fields,
    FinanceNoteSource* debitNotes, FinanceNoteSource* creditNotes, QString columnId, int cap)
{
    FinanceColumnValues out;
    // For a column the backend does not serve, the result is empty and not marked as capped, and
    // no request is made. Callers can ask financeColumnValuesOnBackend beforehand to tell this
    // from a column without values.
    if (!financeColumnValuesOnBackend(columnId) || cap <= 0)
        co_return out;
    auto finding = invoices.currentCompanyId();
    const QString companyId = co_await std::move(finding);
    // These values may need decrypting or whole documents, so they take the longer way and come
    // back sorted. The values read below keep the backend's order.
    if (sampledColumn(columnId)) {
        auto sampling = sampledColumnValues(invoices, fields, debitNotes, creditNotes, companyId, columnId, cap);
        co_return co_await std::move(sampling);
    }
    Json args = Json::object();
    args["p_company_id"] = companyId.toStdString();
    args["p_column"] = columnId.toStdString();
    // One more than shown tells whether the column holds more.
    args["p_limit"] = cap + 1;
    const RestQuery asking = invoices.client().rpc(u"get_finance_document_column_values"_s, std::move(args));
    auto asked = asking.execute();
    const Json rows = co_await std::move(asked);
    if (!rows.is_array())
        co_return out;
    for (const Json& row : rows) {
        // A row may be an object with a value or the bare value itself. Anything that is not text,
        // null included, is left out.
        const Json value = row.is_object() ? row.value("value", Json()) : row;
        if (value.is_string())
            out.values.append(QString::fromStdString(value.get<std::string>()));
    }
    // With a cap of 100, a 101st value is cut off and leaves only the mark that there are more.
    if (out.values.size() > cap) {
        out.values.resize(cap);
        out.capped = true;
    }
    co_return out;
}

QString financeSearchTokenFillText(const SearchTokenFillProgress& progress, Language language)
{
    static constexpr TextPair text{"Preparing the search: %1 of %2 documents", "Подготовка на търсенето: %1 от %2 документа"};
    // The order of the two calls matters: the first fills %1 with the documents done, the second
    // %2 with the total, in both languages.
    return text.pick(language).arg(progress.done).arg(progress.total);
}

const Provider<FinanceSearchTokenBackfill> financeSearchTokenBackfillProvider{"financeSearchTokenBackfill",
    ProviderScope::account, [](Ref& ref) {
        return std::make_unique<FinanceSearchTokenBackfill>(ref.watch(backendClientProvider),
            ref.watch(fieldEncryptionProvider), ref.watch(invoiceRepositoryProvider), ref.watch(debitNoteSourceProvider),
            ref.watch(creditNoteSourceProvider));
    }};

} // namespace quorvane
