// The paged reads of finance rows (invoices and either note table): every row of a read page by
// page, the ids of the documents with a line dated in a span, and a read that outlives its account.

#include "finance/api/InvoiceRepository.h"
#include "finance/api/InvoiceAnswer.h"
#include "finance/data/InvoiceRepositoryParts.h"

#include "core/backend/BackendClient.h"
#include "core/backend/RestQuery.h"
#include "core/runtime/AppErrors.h"
#include "core/runtime/AwaitEvery.h"
#include "core/runtime/JsonReader.h"
#include "core/util/SofiaTime.h"

#include <QSet>

#include <algorithm>
#include <exception>
#include <vector>

namespace quorvane {

using invoiceRepositoryParts::restValues;

namespace {

// Line look-ups read two columns a page at a time.
constexpr int kLineDatePageSize = 500;

} // namespace

QCoro::Task<QList<QString>> findDocumentIdsByLineDate(BackendClient& client, QString table, QDate from, QDate to)
{
    QString lines;
    QString parent;
    if (table == u"invoices"_qs) {
        lines = u"invoice_line_items"_qs;
        parent = u"invoice_id"_qs;
    } else if (table == u"credit_notes"_qs) {
        lines = u"credit_note_line_items"_qs;
        parent = u"credit_note_id"_qs;
    } else if (table == u"debit_notes"_qs) {
        lines = u"debit_note_line_items"_qs;
        parent = u"debit_note_id"_qs;
    } else {
        throw ArgumentError(u"Invalid argument (table): "_qs + table);
    }
    const std::string parentKey = parent.toStdString();
    QList<QString> ids;
    QSet<QString> seen;
    std::optional<QString> lastId;
    for (;;) {
        RestQuery query = client.from(lines);
        query.select(u"id, "_qs + parent)
            .gte(u"transaction_date"_qs, RestValue(from))
            .lt(u"transaction_date"_qs, RestValue(to.addDays(1)));
        if (lastId)
            query.gt(u"id"_qs, RestValue(*lastId));
        const Json rows = co_await query.order(u"id"_qs, RestOrder::asc()).limit(kLineDatePageSize).execute();
        if (!rows.is_array() || rows.empty())
            break;
        for (const Json& row : rows) {
            const Json& value = row.is_object() ? row.value(parentKey, Json()) : Json();
            const QString id = value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString();
            if (!id.isEmpty() && !seen.contains(id)) {
                seen.insert(id);
                ids.append(id);
            }
        }
        const Json& last = rows.back();
        const QString pageEnd = last.is_object() && last.value("id", Json()).is_string()
            ? QString::fromStdString(last["id"].get<std::string>())
            : QString();
        if (lastId && pageEnd == *lastId)
            throw StateError(u"Source transaction pagination did not advance."_qs);
        lastId = pageEnd;
    }
    co_return ids;
}

void throwIfAccountEnded(const AsyncGuard::Ticket& repository)
{
    if (!repository.isValid())
        throw StateError(u"The account ended while its documents were loading."_qs);
}

namespace {

// A read of issue days pages in (issue day, id) order from the last row's day on: the stored
// statement's generic plan walks the issue-day index, and in id order it would walk and sort
// every remaining row of the days for each page.
bool readsByIssueDay(const FinanceRowsPaging& paging)
{
    return !paging.ids && paging.filter && paging.filter->issuedFrom;
}

// The page after the row `after` (of the day `afterDay` in an issue-day read); the first without one.
RestQuery financePageAfter(BackendClient& client, const QString& select, const QString& table, const FinanceRowsPaging& paging,
    const std::optional<QString>& after, const QString& afterDay)
{
    const bool byIssueDay = readsByIssueDay(paging);
    RestQuery query = client.from(table).select(select);
    if (paging.ids)
        query.in(u"id"_qs, restValues(*paging.ids));
    if (byIssueDay) {
        if (after && !afterDay.isEmpty()) {
            query.gte(u"issue_date"_qs, RestValue(afterDay));
            query.anyOf({RestCondition::gt(u"issue_date"_qs, RestValue(afterDay)), RestCondition::gt(u"id"_qs, *after)});
        } else {
            query.gte(u"issue_date"_qs, RestValue(*paging.filter->issuedFrom));
        }
        query.lt(u"issue_date"_qs, RestValue(paging.filter->issuedTo.value_or(*paging.filter->issuedFrom).addDays(1)));
    }
    if (paging.filter && paging.filter->dueBy) {
        // Due dates are calendar days: those up to the Sofia day of the limit are due by it.
        query.lt(u"due_date"_qs, RestValue(sofiaCalendarDay(*paging.filter->dueBy).addDays(1)));
        query.in(u"status"_qs, {RestValue(u"draft"_qs), RestValue(u"sent"_qs), RestValue(u"overdue"_qs)});
    }
    if (byIssueDay) {
        query.order(u"issue_date"_qs).order(u"id"_qs);
    } else {
        if (after)
            query.gt(u"id"_qs, *after);
        query.order(u"id"_qs);
    }
    query.limit(paging.pageSize);
    return query;
}

// Where the next page starts: after the last row of the page before.
struct PageCursor {
    std::optional<QString> lastId;
    QString lastDay;

    // StateError when the page ends where the one before it did.
    void advance(const QString& pageLast, const QString& pageLastDay, bool byIssueDay)
    {
        if (lastId && *lastId == pageLast && lastDay == pageLastDay)
            throw StateError(u"Finance pagination did not advance."_qs);
        if (byIssueDay && pageLastDay.isEmpty())
            throw FormatError(u"A finance row of an issue-day read came without its issue day."_qs);
        lastId = pageLast;
        lastDay = pageLastDay;
    }
};

// Every page of the read, each read straight from its answer while the next pages are asked for;
// the ids seen are the caller's to skip. Every page asked for and every answer being read is
// awaited before a failure goes on, so that none is left running unowned.
QCoro::Task<QList<Invoice>> readAnswerPages(BackendClient& client, QString select, QString table, FinanceRowsPaging paging)
{
    const bool byIssueDay = readsByIssueDay(paging);
    PageCursor cursor;
    std::vector<QCoro::Task<QList<Invoice>>> reading;
    std::exception_ptr failure;
    const RestQuery first = financePageAfter(client, select, table, paging, std::nullopt, QString());
    QCoro::Task<QByteArray> asking = first.executeBody();
    bool asked = true;
    try {
        for (;;) {
            asked = false;
            const QByteArray body = co_await std::move(asking);
            auto answer = std::make_shared<const InvoiceAnswer>(body);
            if (answer->rows() == 0)
                break;
            cursor.advance(answer->lastText("id"), byIssueDay ? answer->lastText("issue_date") : QString(), byIssueDay);
            const RestQuery next = financePageAfter(client, select, table, paging, cursor.lastId, cursor.lastDay);
            asking = next.executeBody();
            asked = true;
            reading.push_back(paging.readAnswer(std::move(answer)));
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (asked) {
        try {
            co_await std::move(asking);
        } catch (...) {
        }
    }
    QCoro::Task<std::vector<QList<Invoice>>> awaiting = awaitEvery(std::move(reading));
    std::vector<QList<Invoice>> pages;
    try {
        pages = co_await std::move(awaiting);
    } catch (...) {
        if (!failure)
            failure = std::current_exception();
    }
    // The asking's failure, when there was one, goes on before the answers'.
    if (failure)
        std::rethrow_exception(failure);
    QList<Invoice> result;
    for (const QList<Invoice>& page : pages)
        result.append(page);
    co_return result;
}

// A read of a span of issue days from four weeks to two years in four parts of consecutive days
// read side by side: the backend pages each part on a worker of its own while the answers of the
// others are read. One part for a shorter span, for any other read and for a longer span, whose
// rows are rarely spread evenly over its days.
std::vector<FinanceRowsPaging> sideBySideParts(const FinanceRowsPaging& paging)
{
    const bool byDays = readsByIssueDay(paging) && paging.filter->issuedTo && !paging.filter->dueBy
        && !paging.filter->byTransactionDate;
    const qint64 days = byDays ? paging.filter->issuedFrom->daysTo(*paging.filter->issuedTo) + 1 : 0;
    const int parts = days >= 28 && days <= 731 ? 4 : 1;
    if (parts == 1)
        return {paging};
    std::vector<FinanceRowsPaging> split;
    const QDate from = *paging.filter->issuedFrom;
    for (int part = 0; part < parts; ++part) {
        FinanceRowsPaging piece = paging;
        piece.filter->issuedFrom = from.addDays(days * part / parts);
        piece.filter->issuedTo = part + 1 == parts ? *paging.filter->issuedTo : from.addDays(days * (part + 1) / parts - 1);
        split.push_back(std::move(piece));
    }
    return split;
}

} // namespace

QCoro::Task<QList<Invoice>> fetchFinanceRowsPaged(BackendClient& client, FinanceRecordParser<Invoice> parse,
    QString select, QString table, FinanceRowsPaging paging, FindDocumentIdsByLineDate findByLineDate)
{
    QList<Invoice> result;
    if (paging.filter && paging.filter->byTransactionDate && paging.filter->issuedFrom && paging.filter->issuedTo) {
        FinanceRowsPaging issued = paging;
        issued.filter = FinanceRowFilter{paging.filter->issuedFrom, paging.filter->issuedTo, std::nullopt, false};
        result = co_await fetchFinanceRowsPaged(client, parse, select, table, issued);
        QList<QString> ids;
        if (findByLineDate)
            ids = co_await findByLineDate(table, *paging.filter->issuedFrom, *paging.filter->issuedTo);
        else
            ids = co_await findDocumentIdsByLineDate(client, table, *paging.filter->issuedFrom, *paging.filter->issuedTo);
        for (qsizetype start = 0; start < ids.size(); start += 100) {
            FinanceRowsPaging batch;
            batch.pageSize = paging.pageSize;
            batch.seenIds = paging.seenIds;
            batch.ids = ids.mid(start, 100);
            batch.readAnswer = paging.readAnswer;
            result.append(co_await fetchFinanceRowsPaged(client, parse, select, table, batch));
        }
        co_return result;
    }
    const bool byIssueDay = readsByIssueDay(paging);
    if (paging.readAnswer) {
        // The parts start together; each is awaited even after one failed, so that none is left
        // running unowned. Their rows come in the order of one read of the whole span.
        std::vector<QCoro::Task<QList<Invoice>>> parts;
        for (const FinanceRowsPaging& part : sideBySideParts(paging))
            parts.push_back(readAnswerPages(client, select, table, part));
        QCoro::Task<std::vector<QList<Invoice>>> awaiting = awaitEvery(std::move(parts));
        std::vector<QList<Invoice>> rows = co_await std::move(awaiting);
        for (QList<Invoice>& part : rows) {
            for (Invoice& invoice : part) {
                const QString id = invoice.id.value_or(QString());
                if (paging.seenIds->contains(id))
                    continue;
                paging.seenIds->insert(id);
                result.append(std::move(invoice));
            }
        }
        co_return result;
    }
    PageCursor cursor;
    for (;;) {
        const RestQuery query = financePageAfter(client, select, table, paging, cursor.lastId, cursor.lastDay);
        const Json rows = co_await query.execute();
        if (!rows.is_array() || rows.empty())
            co_return result;
        for (std::size_t start = 0; start < rows.size(); start += 8) {
            std::vector<QCoro::Task<Invoice>> group;
            for (std::size_t i = start; i < std::min(rows.size(), start + 8); ++i) {
                const QString id = JsonReader(rows[i]).textOr("id", {}, JsonReader::TextOf::anyValue);
                if (paging.seenIds->contains(id))
                    continue;
                paging.seenIds->insert(id);
                group.push_back(parse(rows[i]));
            }
            QCoro::Task<std::vector<Invoice>> awaiting = awaitEvery(std::move(group));
            std::vector<Invoice> parsed = co_await std::move(awaiting);
            for (Invoice& invoice : parsed)
                result.append(std::move(invoice));
        }
        const JsonReader last(rows.back());
        cursor.advance(last.textOr("id", {}, JsonReader::TextOf::anyValue),
            byIssueDay ? last.textOr("issue_date", {}, JsonReader::TextOf::anyValue) : QString(), byIssueDay);
    }
}

} // namespace quorvane
