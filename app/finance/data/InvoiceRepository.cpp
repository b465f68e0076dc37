/*
 * Reads invoices from the backend, decrypts them and keeps recent answers in memory. The whole
 * list and the single pages are cached for the same lifetime, and callers that ask for the same
 * thing at the same time share one running load. Two generation counters guard these caches: a
 * load notes the counter before it waits and stores its result only if invalidateCache has not
 * raised it since. Work that outlasts the account is stopped through tickets taken before the
 * first wait. Lookups by trip, by number or for an import bypass the caches and ask the backend
 * each time.
 */
#include "finance/api/InvoiceRepository.h"
#include "core/encryption/AccountScope.h"
#include "finance/api/InvoiceAnswer.h"
#include "finance/data/InvoiceRepositoryParts.h"
#include "finance/data/VehicleHistoryCache.h"

#include "core/backend/AuthClient.h"
#include "core/backend/BackendClient.h"
#include "core/backend/RestQuery.h"
#include "core/backend/SharedFlight.h"
#include "core/encryption/CompanyKeyLoader.h"
#include "core/encryption/EncryptedFieldSchema.h"
#include "core/encryption/EncryptionService.h"
#include "core/encryption/FieldEncryption.h"
#include "core/runtime/AppErrors.h"
#include "core/runtime/Clock.h"
#include "core/runtime/WorkerThread.h"
#include "core/util/TimedMap.h"
#include "domain/fleet/FleetRows.h"
#include "finance/api/FinanceDocuments.h"
#include "finance/api/FinanceEncryption.h"
#include "core/models/RecordJson.h"
#include "core/runtime/JsonReader.h"

#include <algorithm>
#include <chrono>

namespace quorvane {

using invoiceRepositoryParts::kInvoiceSelect;
using invoiceRepositoryParts::restValues;

namespace {

using namespace std::chrono_literals;

// Five minutes, for the list and for the pages alike.
constexpr auto kListLifetime = 300s;

// Parses the rows of a paged read while the repository lives: pages that arrive after its account
// ended are not parsed through it.
FinanceRecordParser<Invoice> guardedInvoiceParser(const InvoiceRepository* repository, AsyncGuard::Ticket alive)
{
    return [repository, alive](Json row) {
        // Checked for each row and before the raw repository pointer is used, so a long read stops
        // at the next row once the account has ended.
        throwIfAccountEnded(alive);
        return repository->parseInvoiceRow(std::move(row));
    };
}
constexpr std::size_t kMaxCachedPages = 32;
const QString kSummarySelect = QStringLiteral(
    "id, invoice_number, issue_date, due_date, client_name, status, payment_type, currency, tax_rate, "
    "tax_amount_override, total_amount_override, source_total_amount, trip_ids, primary_trip_id, created_at, "
    "invoice_line_items(id, position, description, vehicle, item_type, quantity, unit_price, net_amount_override, "
    "tax_amount_override, tax_rate, transaction_date, source_document_number, source_country, trip_id)");

// Orders by creation time and then by id, both descending. The id is needed because std::sort does
// not keep equal elements in order, and invoices created in the same microsecond could otherwise
// change places between loads. One without a creation time is placed at the start of 1970, behind
// the recent ones.
bool newestFirst(const Invoice& a, const Invoice& b)
{
    const std::int64_t ta = a.createdAt ? a.createdAt->microsSinceEpoch() : Instant::fromLocalMicros(0).toUtc().microsSinceEpoch();
    const std::int64_t tb = b.createdAt ? b.createdAt->microsSinceEpoch() : Instant::fromLocalMicros(0).toUtc().microsSinceEpoch();
    if (ta != tb)
        return ta > tb;
    return a.id.value_or(QString()) > b.id.value_or(QString());
}

} // namespace

// `order` holds the keys of `entries`, oldest first, and the two have to change together: eviction
// goes by `order`, lookups by `entries`. `inFlight` holds the loads still running, under the same
// keys.
struct InvoicePageCache {
    struct Entry {
        FinanceDocumentPage page;
        Instant storedAt;
    };
    QHash<QString, Entry> entries;
    QList<QString> order;
    QHash<QString, std::shared_ptr<SharedFlight<FinanceDocumentPage>>> inFlight;

    // Drops what is older than the lifetime, then the oldest pages until 32 are left. An entry
    // stored exactly 300 s ago stays, as in hasFreshList.
    void prune(const Instant& now)
    {
        const std::int64_t oldest = now.microsSinceEpoch() - std::chrono::microseconds(kListLifetime).count();
        for (auto it = order.begin(); it != order.end();) {
            if (entries.value(*it).storedAt.microsSinceEpoch() < oldest) {
                entries.remove(*it);
                it = order.erase(it);
            } else {
                ++it;
            }
        }
        while (order.size() > static_cast<qsizetype>(kMaxCachedPages))
            entries.remove(order.takeFirst());
    }
    void clear()
    {
        entries.clear();
        order.clear();
        inFlight.clear();
    }
};

InvoiceRepository::InvoiceRepository(BackendClient& client, const FieldEncryption& fields, CompanyDocumentStorage* storage,
    TripsRepository* trips)
    : m_client(client), m_fields(fields), m_storage(storage), m_trips(trips),
      m_listFlight(std::make_shared<SharedFlight<QList<Invoice>>>()), m_pages(std::make_unique<InvoicePageCache>()),
      m_vehicleHistory(std::make_unique<VehicleHistoryCache>())
{
    // At most four answers are decrypted and parsed at once.
    m_answerReaders.setMaxThreadCount(4);
}

// Defined here, where InvoicePageCache is a complete type, as its unique_ptr needs for the
// deletion.
InvoiceRepository::~InvoiceRepository() = default;

bool InvoiceRepository::hasFreshList() const
{
    return m_cachedList && m_cachedAt
        && m_client.clock().now().microsSinceEpoch() - m_cachedAt->microsSinceEpoch()
        <= std::chrono::microseconds(kListLifetime).count();
}

// Answers from the cache while it is fresh; otherwise joins the load that is running or starts
// one.
QCoro::Task<QList<Invoice>> InvoiceRepository::getInvoices()
{
    if (hasFreshList()) {
        // Through a const copy: QCoro's return_value(U&&) would move the cached list out.
        const QList<Invoice> cached = *m_cachedList;
        co_return cached;
    }
    // A pointer of its own, since invalidateCache may replace the member while this caller still
    // waits on the old flight.
    std::shared_ptr<SharedFlight<QList<Invoice>>> flight = m_listFlight;
    co_return co_await flight->join([this] { return loadAllInvoices(); });
}

QCoro::Task<QList<Invoice>> InvoiceRepository::loadAllInvoices()
{
    const AsyncGuard::Ticket alive = m_lifetime.ticket();
    // Noted before the first wait, to be compared once the list is there.
    const std::uint64_t generation = m_listGeneration;
    CompanyKeyLoader loader(m_client, m_fields.service());
    co_await ensureFinanceEncryptionReady(loader);
    throwIfAccountEnded(alive);
    FinanceRowsPaging paging;
    paging.pageSize = 500;
    // Hands each answer to readAnswer, which parses it on a worker thread.
    paging.readAnswer = [this, alive](std::shared_ptr<const InvoiceAnswer> answer) {
        throwIfAccountEnded(alive);
        return readAnswer(std::move(answer));
    };
    // Named before the wait: GCC 12 destroys the temporaries of an awaited full expression twice.
    const FinanceRecordParser<Invoice> parseRow = guardedInvoiceParser(this, alive);
    auto reading = fetchFinanceRowsPaged(m_client, parseRow, kInvoiceSelect, u"invoices"_qs, paging);
    QList<Invoice> list = co_await std::move(reading);
    throwIfAccountEnded(alive);
    std::sort(list.begin(), list.end(), newestFirst);
    // If the cache was invalidated meanwhile, the callers still get this list, but it is not kept:
    // it may lack the change that caused the invalidation.
    if (generation == m_listGeneration) {
        m_cachedList = list;
        m_cachedAt = m_client.clock().now();
    }
    co_return list;
}

QCoro::Task<Invoice> InvoiceRepository::parseInvoiceRow(Json row) const
{
    co_return invoiceOfRow(m_fields, std::move(row));
}

// Decrypts and parses one answer away from the calling thread. The lambda shares ownership of the
// answer but holds the encryption by reference, so that has to outlive the work. The ticket is
// passed along so that the wait is bound to the account.
QCoro::Task<QList<Invoice>> InvoiceRepository::readAnswer(std::shared_ptr<const InvoiceAnswer> answer)
{
    const AsyncGuard::Ticket alive = m_lifetime.ticket();
    const FieldEncryption& fields = m_fields;
    QCoro::Task<QList<Invoice>> reading =
        onWorkerThread(m_answerReaders, &m_answerReads, [answer, &fields] { return answer->invoices(fields); });
    QCoro::Task<QList<Invoice>> guarded = awaitRepositoryWork(std::move(reading), alive);
    co_return co_await std::move(guarded);
}

// Null stands for every failure alike: no such invoice, no key or no connection.
QCoro::Task<std::optional<Invoice>> InvoiceRepository::fetchInvoiceWithLines(QString id)
{
    BackendClient& client = m_client;
    const FieldEncryption& fields = m_fields;
    try {
        CompanyKeyLoader loader(client, fields.service());
        co_await ensureFinanceEncryptionReady(loader);
        const Json row = co_await client.from(u"invoices"_qs).select(kInvoiceSelect).eq(u"id"_qs, id).single().execute();
        co_return invoiceOfRow(fields, row);
    } catch (...) {
        co_return std::nullopt;
    }
}

// Collects the invoices tied to a trip in either of two ways: the trip is in the invoice's own
// `trip_ids`, or one of its lines names it. If the first read finds A and B and the lines name B
// and C, the result is A, B, C. A blank id gives an empty list without a request.
QCoro::Task<QList<Invoice>> InvoiceRepository::fetchInvoicesForTrip(QString tripId)
{
    BackendClient& client = m_client;
    const FieldEncryption& fields = m_fields;
    const QString id = tripId.trimmed();
    if (id.isEmpty())
        co_return {};
    CompanyKeyLoader loader(client, fields.service());
    co_await ensureFinanceEncryptionReady(loader);
    QList<QString> order;
    QHash<QString, Invoice> byId;
    // A second sighting replaces the stored invoice but keeps its first place in the order; an
    // invoice without an id is left out.
    const auto index = [&](const Invoice& invoice) {
        if (!invoice.id)
            return;
        if (!byId.contains(*invoice.id))
            order.append(*invoice.id);
        byId.insert(*invoice.id, invoice);
    };
    Json wanted = Json::array();
    wanted.push_back(id.toStdString());
    const Json named = co_await client.from(u"invoices"_qs).select(kInvoiceSelect).contains(u"trip_ids"_qs, wanted).execute();
    for (const Json& row : named)
        index(invoiceOfRow(fields, row));
    const Json lines = co_await client.from(u"invoice_line_items"_qs).select(u"invoice_id"_qs).eq(u"trip_id"_qs, id).execute();
    QList<QString> lineInvoiceIds = noteIdsFromLineRows(lines, "invoice_id");
    // Without such lines the second read is skipped.
    if (!lineInvoiceIds.isEmpty()) {
        const Json rows = co_await client.from(u"invoices"_qs).select(kInvoiceSelect)
                              .in(u"id"_qs, restValues(lineInvoiceIds)).execute();
        for (const Json& row : rows)
            index(invoiceOfRow(fields, row));
    }
    QList<Invoice> result;
    for (const QString& invoiceId : order)
        result.append(byId.value(invoiceId));
    co_return result;
}

namespace {

// The company's invoices of one number and payment type, read once the finance key is ready;
// `limit` 0 reads them all.
QCoro::Task<Json> companyInvoicesNumbered(BackendClient& client, const FieldEncryption& fields, QString number,
    QString paymentType, int limit)
{
    CompanyKeyLoader loader(client, fields.service());
    co_await ensureFinanceEncryptionReady(loader);
    const std::optional<QString> company = fields.service().companyId();
    if (!company)
        throw StateError(u"Company context is unavailable."_qs);
    RestQuery query = client.from(u"invoices"_qs).select(kInvoiceSelect).eq(u"company_id"_qs, *company)
                          .eq(u"invoice_number"_qs, number).eq(u"payment_type"_qs, paymentType);
    if (limit > 0)
        query.limit(limit);
    co_return co_await query.execute();
}

} // namespace

// Returns the stored invoice with the same number from the same supplier. Without a number or a
// supplier key it answers null; hasIncomingDuplicate would fall back to the number alone there.
// Failures reach the caller. All rows of the number are read, because the supplier can be compared
// only after decryption and the match may be any of them.
QCoro::Task<std::optional<Invoice>> InvoiceRepository::findIncomingDuplicate(Invoice invoice)
{
    BackendClient& client = m_client;
    const FieldEncryption& fields = m_fields;
    const QString number = invoice.invoiceNumber.trimmed();
    if (number.isEmpty())
        co_return std::nullopt;
    const auto key = supplierKey(invoice);
    if (!key)
        co_return std::nullopt;
    auto reading = companyInvoicesNumbered(client, fields, number, u"credit"_qs, 0);
    const Json rows = co_await std::move(reading);
    for (const Json& row : rows) {
        Invoice stored = invoiceOfRow(fields, row);
        if (supplierKey(stored) == key)
            co_return stored;
    }
    co_return std::nullopt;
}

// Incoming drafts are matched by number and supplier. Any other draft is matched by number alone
// among the company's debit invoices, so one row is enough.
QCoro::Task<std::optional<Invoice>> InvoiceRepository::findExistingInvoiceForImport(Invoice draft)
{
    BackendClient& client = m_client;
    const FieldEncryption& fields = m_fields;
    if (draft.paymentType == PaymentType::credit) {
        auto finding = findIncomingDuplicate(std::move(draft));
        co_return co_await std::move(finding);
    }
    const QString number = draft.invoiceNumber.trimmed();
    if (number.isEmpty())
        co_return std::nullopt;
    auto reading = companyInvoicesNumbered(client, fields, number, u"debit"_qs, 1);
    const Json rows = co_await std::move(reading);
    if (rows.empty())
        co_return std::nullopt;
    co_return invoiceOfRow(fields, rows.front());
}

// Failures are passed on; InvoiceCountFeedRun catches them and keeps its last count.
QCoro::Task<qint64> InvoiceRepository::countInvoices()
{
    co_return co_await m_client.from(u"invoices"_qs).select(u"id"_qs).countRows();
}

// The lighter read for overviews. A fresh full list, or a full load already running, is used
// first, as it holds the same invoices without another request. The result of the reduced select
// is not cached, so getInvoices never hands out invoices with columns missing.
QCoro::Task<QList<Invoice>> InvoiceRepository::fetchInvoiceSummaries()
{
    if (hasFreshList()) {
        // Through a const copy: QCoro's return_value(U&&) would move the cached list out.
        const QList<Invoice> cached = *m_cachedList;
        co_return cached;
    }
    if (m_listFlight->isRunning())
        co_return co_await getInvoices();
    const AsyncGuard::Ticket alive = m_lifetime.ticket();
    CompanyKeyLoader loader(m_client, m_fields.service());
    co_await ensureFinanceEncryptionReady(loader);
    throwIfAccountEnded(alive);
    FinanceRowsPaging paging;
    paging.pageSize = 500;
    const FinanceRecordParser<Invoice> parseRow = guardedInvoiceParser(this, alive);
    auto reading = fetchFinanceRowsPaged(m_client, parseRow, kSummarySelect, u"invoices"_qs, paging);
    co_return co_await std::move(reading);
}

// Reads the company from the user's profile on each call. Throws without a signed-in user, and
// also when the profile names no company.
QCoro::Task<QString> InvoiceRepository::currentCompanyId()
{
    const auto user = signedInUserId(m_client);
    if (!user)
        throw StateError(u"User not authenticated"_qs);
    const Json row = co_await m_client.from(u"profiles"_qs).select(u"company_id"_qs).eq(u"id"_qs, *user).single().execute();
    const QString company = JsonReader(row).textOr("company_id", {}, JsonReader::TextOf::anyValue);
    if (company.isEmpty())
        throw StateError(u"User is not assigned to a company"_qs);
    co_return company;
}

QCoro::Task<FinanceDocumentPage> InvoiceRepository::readInvoicePage(InvoiceRepository* self, int limit,
    std::optional<Instant> cursorCreatedAt, std::optional<QString> cursorId)
{
    // Taken before the key is loaded; the check after that wait comes before `self` is used again.
    const AsyncGuard::Ticket alive = self->m_lifetime.ticket();
    CompanyKeyLoader loader(self->m_client, self->m_fields.service());
    co_await ensureFinanceEncryptionReady(loader);
    throwIfAccountEnded(alive);
    const std::function<QCoro::Task<FinanceDocument>(Json)> parseRow = [self, alive](Json row) -> QCoro::Task<FinanceDocument> {
        throwIfAccountEnded(alive);
        auto parsing = self->parseInvoiceRow(std::move(row));
        co_return co_await std::move(parsing);
    };
    auto reading = fetchFinanceKeysetPage(self->m_client, u"invoices"_qs, kInvoiceSelect, parseRow, limit,
        std::move(cursorCreatedAt), std::move(cursorId));
    co_return co_await std::move(reading);
}

// Serves one page from the cache, from a load already running for the same key, or from a new
// load.
QCoro::Task<FinanceDocumentPage> InvoiceRepository::fetchInvoicePage(int limit, std::optional<Instant> cursorCreatedAt,
    std::optional<QString> cursorId)
{
    const Instant now = m_client.clock().now();
    m_pages->prune(now);
    // Limit and cursor together name a page: the first page of 20 has the key "20||".
    const QString key = QString::number(limit) + u'|' + (cursorCreatedAt ? cursorCreatedAt->toIsoUtc() : QString()) + u'|'
        + cursorId.value_or(QString());
    if (const auto hit = m_pages->entries.constFind(key); hit != m_pages->entries.constEnd())
        co_return hit->page;
    auto flight = m_pages->inFlight.value(key);
    if (!flight) {
        flight = std::make_shared<SharedFlight<FinanceDocumentPage>>();
        m_pages->inFlight.insert(key, flight);
    }
    const AsyncGuard::Ticket alive = m_lifetime.ticket();
    const std::uint64_t generation = m_pageGeneration;
    std::exception_ptr failure;
    FinanceDocumentPage page;
    // The start, the parser and each task are named before their waits: GCC 12 destroys the
    // temporaries of an awaited full expression twice.
    const std::function<QCoro::Task<FinanceDocumentPage>()> start = [this, limit, cursorCreatedAt, cursorId] {
        return readInvoicePage(this, limit, cursorCreatedAt, cursorId);
    };
    try {
        auto joined = flight->join(start);
        page = co_await std::move(joined);
    } catch (...) {
        // Held back until the flight is taken out of `inFlight`; otherwise later calls would find
        // the failed flight under this key.
        failure = std::current_exception();
    }
    throwIfAccountEnded(alive);
    // Removes its own flight only: after an invalidation a newer load may stand under the same
    // key.
    if (m_pages->inFlight.value(key) == flight)
        m_pages->inFlight.remove(key);
    if (failure)
        std::rethrow_exception(failure);
    // Several callers may wake from the same flight. The first stores the page; the others find it
    // there and do not add the key to `order` a second time.
    if (generation == m_pageGeneration && !m_pages->entries.contains(key)) {
        m_pages->entries.insert(key, {page, m_client.clock().now()});
        m_pages->order.append(key);
        m_pages->prune(m_client.clock().now());
    }
    co_return page;
}

// To be called after a change to invoices. Raising the generations keeps loads that are still
// running from storing what they read, and the new list flight makes the next getInvoices start
// afresh instead of joining a load begun before the change. Callers already waiting still get
// their answer.
void InvoiceRepository::invalidateCache()
{
    m_cachedList.reset();
    m_cachedAt.reset();
    ++m_listGeneration;
    m_listFlight = std::make_shared<SharedFlight<QList<Invoice>>>();
    m_pages->clear();
    ++m_pageGeneration;
    clearVehicleCostCache();
}

} // namespace quorvane
