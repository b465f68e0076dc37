/*
 * Looks invoices up on the backend in three ways: by a piece of text, by a filter read in pages,
 * and by one exact number. Each awaits the finance encryption readiness before its first query,
 * since the rows that come back are parsed by the repository. The text search gathers raw rows
 * from several queries under their ids and parses them once at the end. A ticket of the
 * repository's lifetime is taken before the first await and checked before the repository parses,
 * because the account may end during a wait.
 */
#include "finance/notes/InvoiceNoteSearch.h"

#include "core/backend/BackendClient.h"
#include "core/backend/RestQuery.h"
#include "core/encryption/CompanyKeyLoader.h"
#include "core/encryption/FieldEncryption.h"
#include "core/runtime/AppErrors.h"
#include "core/runtime/AwaitEvery.h"
#include "core/runtime/JsonReader.h"
#include "finance/api/FinanceDocuments.h"
#include "finance/api/FinanceEncryption.h"
#include "finance/api/InvoiceAnswer.h"

#include <QHash>

namespace quorvane {

namespace {

// The nested part brings the line items inside each invoice row, so no further request per invoice
// is needed.
const QString kSearchInvoiceSelect = QStringLiteral("*, invoice_line_items(*)");
// Applies to each query on its own: 50 direct hits and 50 invoices named by notes give at most 100
// rows.
constexpr int kSearchLimit = 50;
// The rows of one page of a filtered read.
constexpr int kFilteredPage = 1000;

QString searchKey(const Invoice& invoice)
{
    // The prefixes keep the two kinds of key apart: an invoice with id 12 and one without an id
    // but numbered 12 stay two entries.
    return invoice.id ? u"id:"_qs + *invoice.id : u"number:"_qs + invoice.invoiceNumber;
}

// Rows kept by id in first-seen order; a row seen again replaces the kept one in its place.
struct KeptRows {
    QList<QString> order;
    QHash<QString, Json> rows;
    void add(const Json& row)
    {
        // A row without a readable id can't be matched with its duplicates, so it is left out of
        // the result.
        const QString id = JsonReader(row).textOr("id", {}, JsonReader::TextOf::anyValue);
        if (id.isEmpty())
            return;
        if (!rows.contains(id))
            order.append(id);
        rows.insert(id, row);
    }
};

struct NoteNumberColumn {
    const char* table;
    const char* column;
};

// Debit notes first, then credit notes.
const std::vector<NoteNumberColumn>& noteNumberColumns()
{
    static const std::vector<NoteNumberColumn> columns{{"debit_notes", "debit_note_number"}, {"credit_notes", "credit_note_number"}};
    return columns;
}

} // namespace

QList<Invoice> mergeInvoiceSearchResults(const QList<Invoice>& first, const QList<Invoice>& second)
{
    // With first = [A, B] and second = [B2, C], where B2 has the id of B, the places are A 0 and B
    // 1; B2 overwrites place 1 and C goes to place 2, giving [A, B2, C]. Duplicates within one
    // list are merged the same way.
    QList<Invoice> merged;
    QHash<QString, qsizetype> at;
    for (const QList<Invoice>* part : {&first, &second}) {
        for (const Invoice& invoice : *part) {
            const QString key = searchKey(invoice);
            if (const auto hit = at.constFind(key); hit != at.constEnd()) {
                merged[*hit] = invoice;
            } else {
                // Taken before the append, the size is the index that the invoice is about to get.
                at.insert(key, merged.size());
                merged.append(invoice);
            }
        }
    }
    return merged;
}

QCoro::Task<QList<Invoice>> searchInvoicesRemotely(InvoiceRepository& invoices, const FieldEncryption& fields, QString text)
{
    const QString trimmed = text.trimmed();
    // Blank text would become the pattern %%, which matches every number, so it gives an empty
    // result without a request.
    if (trimmed.isEmpty())
        co_return {};
    const AsyncGuard::Ticket alive = invoices.lifetime();
    BackendClient& client = invoices.client();
    CompanyKeyLoader loader(client, fields.service());
    co_await ensureFinanceEncryptionReady(loader);
    const QString pattern = u'%' + likeLiteral(trimmed) + u'%';
    KeptRows kept;
    // Each query is named before it is awaited: GCC 12 destroys the temporaries of an awaited full
    // expression twice.
    RestQuery directQuery = client.from(u"invoices"_qs);
    // Newest first, with the id to settle equal creation times, so the limit cuts at a definite
    // place.
    directQuery.select(kSearchInvoiceSelect)
        .ilike(u"invoice_number"_qs, pattern)
        .order(u"created_at"_qs, RestOrder::desc().nullsLast())
        .order(u"id"_qs, RestOrder::desc().nullsLast())
        .limit(kSearchLimit);
    auto reading = directQuery.execute();
    const Json direct = co_await std::move(reading);
    for (const Json& row : direct)
        kept.add(row);
    // Original numbers named by the matching notes, each kept once. If the text matches credit
    // note 7, which adjusts invoice 42, the list gets 42 and the query below fetches that invoice
    // although its own number doesn't contain the text.
    QList<QString> originals;
    for (const NoteNumberColumn& source : noteNumberColumns()) {
        const QLatin1String table(source.table);
        const QLatin1String column(source.column);
        // Quoted inside the or-condition: commas, parentheses and quotes of the text stay data.
        const QList<RestCondition> either{RestCondition::ilike(column, pattern),
            RestCondition::ilike(u"original_invoice_number"_qs, pattern)};
        RestQuery query = client.from(table);
        query.select(column + u", original_invoice_number"_qs).anyOf(either).limit(kSearchLimit);
        auto readingNotes = query.execute();
        const Json notes = co_await std::move(readingNotes);
        for (const Json& note : notes) {
            const QString original =
                JsonReader(note).textOr("original_invoice_number", {}, JsonReader::TextOf::anyValue).trimmed();
            if (!original.isEmpty() && !originals.contains(original))
                originals.append(original);
        }
    }
    // These numbers are matched exactly, not by pattern. An invoice already found directly keeps
    // its earlier place in the result.
    if (!originals.isEmpty()) {
        QList<RestValue> values;
        for (const QString& number : originals)
            values.append(RestValue(number));
        RestQuery namedQuery = client.from(u"invoices"_qs);
        namedQuery.select(kSearchInvoiceSelect).in(u"invoice_number"_qs, values).limit(kSearchLimit);
        auto readingNamed = namedQuery.execute();
        const Json named = co_await std::move(readingNamed);
        for (const Json& row : named)
            kept.add(row);
    }
    // The queries above were awaited, so the repository may have ended by now; it must not be
    // asked to parse before this check.
    throwIfAccountEnded(alive);
    // QCoro tasks start when they are called, so the parsing of every row is under way before the
    // first result is awaited.
    std::vector<QCoro::Task<Invoice>> parsing;
    parsing.reserve(kept.order.size());
    for (const QString& id : kept.order)
        parsing.push_back(invoices.parseInvoiceRow(kept.rows.value(id)));
    QCoro::Task<std::vector<Invoice>> awaiting = awaitEvery(std::move(parsing));
    std::vector<Invoice> parsed = co_await std::move(awaiting);
    co_return QList<Invoice>(std::make_move_iterator(parsed.begin()), std::make_move_iterator(parsed.end()));
}

QCoro::Task<QList<Invoice>> fetchInvoicesFiltered(InvoiceRepository& invoices, const FieldEncryption& fields,
    FinanceRowFilter filter, std::optional<QString> select)
{
    const AsyncGuard::Ticket alive = invoices.lifetime();
    CompanyKeyLoader loader(invoices.client(), fields.service());
    co_await ensureFinanceEncryptionReady(loader);
    // A sign-out while the company key or a page loaded ends the account and this repository with it.
    throwIfAccountEnded(alive);
    FinanceRowsPaging paging;
    // A period's pages in id order each sort the whole period again: fewer, larger pages.
    paging.pageSize = kFilteredPage;
    paging.filter = filter;
    InvoiceRepository* repository = &invoices;
    BackendClient& client = invoices.client();
    // Paging calls this back after further waits, so the ticket is checked on each call before the
    // plain repository pointer is used. The same holds for readAnswer below.
    const FinanceRecordParser<Invoice> parseRow = [repository, alive](Json row) {
        throwIfAccountEnded(alive);
        return repository->parseInvoiceRow(std::move(row));
    };
    paging.readAnswer = [repository, alive](std::shared_ptr<const InvoiceAnswer> answer) {
        throwIfAccountEnded(alive);
        return repository->readAnswer(std::move(answer));
    };
    auto reading = fetchFinanceRowsPaged(client, parseRow, select.value_or(kSearchInvoiceSelect), u"invoices"_qs, std::move(paging));
    co_return co_await std::move(reading);
}

QCoro::Task<InvoiceNumberLookup> findByInvoiceNumber(InvoiceRepository& invoices, const FieldEncryption& fields,
    QString number)
{
    InvoiceNumberLookup lookup;
    try {
        const QString trimmed = number.trimmed();
        if (trimmed.isEmpty())
            co_return lookup;
        const AsyncGuard::Ticket alive = invoices.lifetime();
        CompanyKeyLoader loader(invoices.client(), fields.service());
        co_await ensureFinanceEncryptionReady(loader);
        throwIfAccountEnded(alive);
        // An outgoing and a supplier invoice may share a number; a cancelled invoice is no
        // original to adjust.
        const Json rows = co_await invoices.client().from(u"invoices"_qs).select(kSearchInvoiceSelect)
                              .eq(u"invoice_number"_qs, trimmed).neq(u"status"_qs, u"cancelled"_qs).limit(2).execute();
        if (!rows.is_array() || rows.empty())
            co_return lookup;
        // The read is limited to two rows, enough to tell one match from several. An ambiguous
        // answer carries no invoice.
        if (rows.size() > 1) {
            lookup.outcome = InvoiceNumberLookup::Outcome::ambiguous;
            co_return lookup;
        }
        throwIfAccountEnded(alive);
        lookup.invoice = co_await invoices.parseInvoiceRow(rows[0]);
        lookup.outcome = InvoiceNumberLookup::Outcome::found;
    } catch (...) {
        // An ended account or a row that fails to parse lands here too, so a caller can't tell a
        // failure from a number that doesn't exist.
        lookup = {};
    }
    co_return lookup;
}

} // namespace quorvane
