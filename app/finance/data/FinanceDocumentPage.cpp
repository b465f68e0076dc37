/*
 * Reads finance documents a page at a time and gathers credit and debit notes from their sources.
 * The page reader walks a table from newest to oldest and hands back the place where the next call
 * goes on. A note source may be null and then simply adds nothing.
 */
#include "finance/api/FinanceDocumentPage.h"

#include "core/backend/BackendClient.h"
#include "core/backend/RestQuery.h"
#include "core/runtime/JsonReader.h"
#include "finance/api/FinanceDocuments.h"

#include <algorithm>
#include <type_traits>

namespace quorvane {

Invoice financeDocumentRow(const FinanceDocument& document)
{
    return std::visit(
        [](const auto& d) -> Invoice {
            using T = std::decay_t<decltype(d)>;
            // The last branch takes whatever is neither an invoice nor a debit note, so a further
            // alternative of FinanceDocument would land in the credit note conversion.
            if constexpr (std::is_same_v<T, Invoice>)
                return d;
            else if constexpr (std::is_same_v<T, DebitNote>)
                return debitNoteAsInvoiceView(d);
            else
                return creditNoteAsInvoiceView(d);
        },
        document);
}

std::optional<QString> financeDocumentId(const FinanceDocument& document)
{
    return std::visit([](const auto& d) { return d.id; }, document);
}

QCoro::Task<FinanceDocumentPage> fetchFinanceKeysetPage(BackendClient& client, QString table, QString select,
    FinanceRowParser parse, int limit, std::optional<Instant> cursorCreatedAt, std::optional<QString> cursorId)
{
    RestQuery query = client.from(table).select(select);
    // With both halves of the cursor the page starts strictly after that row in the order below:
    // an older created_at, or the same created_at with a smaller id. Rows created at the same
    // instant are thus neither repeated nor lost between pages.
    if (cursorCreatedAt && cursorId) {
        query.anyOf({RestCondition::lt(u"created_at"_qs, RestValue(cursorCreatedAt->toUtc())),
            RestCondition::all({RestCondition::eq(u"created_at"_qs, RestValue(cursorCreatedAt->toUtc())),
                RestCondition::lt(u"id"_qs, *cursorId)})});
    } else if (cursorCreatedAt) {
        // With the time alone, the other rows of that same instant are passed over.
        query.lt(u"created_at"_qs, RestValue(cursorCreatedAt->toUtc()));
    }
    // The order must agree with the cursor's conditions. One row more than wanted is asked for:
    // with a limit of 50, a 51st row shows that another page exists.
    query.order(u"created_at"_qs, RestOrder::desc().nullsLast()).order(u"id"_qs, RestOrder::desc().nullsLast()).limit(limit + 1);
    const Json rows = co_await query.execute();
    FinanceDocumentPage page;
    const std::size_t count = rows.is_array() ? rows.size() : 0;
    page.hasMore = count > static_cast<std::size_t>(limit);
    const std::size_t kept = std::min(count, static_cast<std::size_t>(limit));
    for (std::size_t i = 0; i < kept; ++i)
        page.items.append(co_await parse(rows[i]));
    // The cursor is the last row kept, not the extra one, which the next page then reads as its
    // first. With a limit of 0 nothing is kept, and the check keeps the index below in range.
    if (page.hasMore && kept > 0) {
        const Json& last = rows[kept - 1];
        const JsonReader lastRow(last);
        page.nextCreatedAt = Instant::parseIso(lastRow.textOr("created_at", {}, JsonReader::TextOf::anyValue));
        page.nextId = lastRow.textOr("id", {}, JsonReader::TextOf::anyValue);
    }
    co_return page;
}

QCoro::Task<NoteSearchResult> findNotesForSearchText(FinanceNoteSource* creditNotes, FinanceNoteSource* debitNotes,
    QString text)
{
    NoteSearchResult result;
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        co_return result;
    // Awaited outside a conditional expression: GCC 12 frees the list of an awaited `?:` twice.
    QList<FinanceDocument> credits;
    if (creditNotes) {
        auto searching = creditNotes->searchNotes(trimmed);
        credits = co_await std::move(searching);
    }
    QList<FinanceDocument> debits;
    if (debitNotes) {
        auto searching = debitNotes->searchNotes(trimmed);
        debits = co_await std::move(searching);
    }
    // A document of another type than its list is for is dropped without an error.
    for (const FinanceDocument& note : credits)
        if (const auto* credit = std::get_if<CreditNote>(&note))
            result.creditNotes.append(*credit);
    for (const FinanceDocument& note : debits)
        if (const auto* debit = std::get_if<DebitNote>(&note))
            result.debitNotes.append(*debit);
    co_return result;
}

QCoro::Task<qint64> countCreditAndDebitNotes(FinanceNoteSource* creditNotes, FinanceNoteSource* debitNotes)
{
    qint64 credits = 0;
    if (creditNotes)
        credits = co_await creditNotes->countNotes();
    qint64 debits = 0;
    if (debitNotes)
        debits = co_await debitNotes->countNotes();
    co_return credits + debits;
}

} // namespace quorvane
