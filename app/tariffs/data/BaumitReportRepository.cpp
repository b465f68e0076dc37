/*
 * Reads a customer's work orders, the invoices that name them, and the customer's destination
 * address pairs from the backend. Both loads begin with startRead, which finds the signed-in user,
 * passes ensureConfig and notes the key epoch. The user, customer and epoch it answers are the
 * baseline of the load: each backend answer is compared with it before its rows are used, so one
 * result does not mix two accounts or two keys. A mismatch ends the load with an exception, and
 * the rows collected so far are dropped with it.
 */
#include "tariffs/data/BaumitReportRepository.h"

#include "core/auth/CompanyRepository.h"
#include "core/backend/BackendClient.h"
#include "core/backend/RestQuery.h"
#include "core/encryption/AccountScope.h"
#include "core/encryption/EncryptionService.h"
#include "core/models/RecordJson.h"
#include "core/runtime/AppErrors.h"
#include "core/runtime/Instant.h"
#include "core/runtime/OwnerGone.h"
#include "core/util/SofiaTime.h"
#include "tariffs/data/TariffAccess.h"
#include "tariffs/logic/RowText.h"

#include <QSet>

#include <algorithm>
#include <array>

namespace quorvane {

namespace {

// The paging loop ends at an empty page, not at a short one: 30 work orders take three requests,
// with 25 rows, 5 rows and none.
constexpr int kWorkOrderPage = 25;
// Work orders whose invoices one read asks for.
constexpr qsizetype kInvoiceWorkOrderBatch = 500;
// A destination use's earliest zoned and earliest wall-clock loading time.
constexpr std::array<const char*, 2> kLoadingTimeKeys{"first_zoned_loading_at", "first_wall_clock_loading_at"};

// Paging reads id, and loadReportData checks company_id, customer_id and supplier_id again on each
// row, so these four must stay in the list whatever the row reader needs.
const QString kWorkOrderColumns = QStringLiteral(
    "id,trip_number,company_id,customer_id,supplier_id,truck_plate_number,trailer_plate_number,is_forwarder,"
    "supplier_price,pricing_configuration,activities,activity_form_rows,goods,created_at,updated_at");

// Nobody signed in, no suitable member and no matching configuration all end in this one error, so
// a caller cannot tell them apart.
[[noreturn]] void reportUnavailable()
{
    throw StateError(QStringLiteral("baumit-report-unavailable"));
}

using tariffRows::textOf;

// The id of a page's last row, the cursor of the next page; fails when it did not move.
QString nextCursor(const Json& page, const std::optional<QString>& previous)
{
    // Needs a page with at least one row; loadReportData leaves its loop on an empty page before
    // it asks for the cursor.
    const QString last = textOf(page.back(), "id");
    // A page that ends on the same id as the one before would otherwise be requested again without
    // end. An empty id is refused too, as nothing could follow from it.
    if (last.isEmpty() || (previous && *previous == last))
        throw StateError(QStringLiteral("baumit-report-pagination-stalled"));
    return last;
}

} // namespace

// Asks for the membership first and the configuration second, and compares the account after each
// wait, since an answer that arrives after another user signed in says nothing about `userId`.
QCoro::Task<BaumitImportConfig> BaumitReportRepository::ensureConfig(QString userId,
    std::optional<QString> expectedCustomerId)
{
    BackendClient& client = m_client;
    const QString tariffCompanyId = m_tariffCompanyId;
    const AsyncGuard::Ticket alive = m_lifetime.ticket();
    ensureAccountUnchanged(client, userId);
    const std::optional<CompanyMember> member = co_await m_members.fetchCurrentCompanyMember();
    ensureAccountUnchanged(client, userId);
    if (!isBaumitTariffMember(member, tariffCompanyId) || member->userId != userId)
        reportUnavailable();
    if (!alive)
        throw OwnerGoneError();
    std::optional<BaumitImportConfig> config;
    // Only a StateError becomes the report's refusal; exceptions of unrelated types reach the
    // caller as they are.
    try {
        config = co_await m_config.loadConfig();
    } catch (const StateError& error) {
        // A configuration naming the wrong customer or sites gives no report either.
        ensureAccountUnchanged(client, userId);
        // Passed on with its own text, so that a change of account is not taken for a refused
        // report.
        if (QString::fromUtf8(error.what()) == u"account-changed")
            throw;
        reportUnavailable();
    }
    ensureAccountUnchanged(client, userId);
    // Without an expected customer the configured one is accepted. With one, a configuration that
    // moved from customer A to customer B since the caller's first pass is refused, so rows read
    // for A are not used under B.
    if (!config || config->companyId != tariffCompanyId || (expectedCustomerId && *expectedCustomerId != config->customerId))
        reportUnavailable();
    co_return *config;
}

// The key is looked at after the gate, not before: a key that arrives or changes while the gate
// waits is the one this read then holds to. Nothing is awaited between hasKey and keyEpoch, so the
// epoch belongs to the key that was found.
QCoro::Task<BaumitReportRepository::ReadStart> BaumitReportRepository::startRead()
{
    BackendClient& client = m_client;
    const EncryptionService& encryption = m_encryption;
    const std::optional<QString> signedIn = signedInUserId(client);
    if (!signedIn)
        reportUnavailable();
    ReadStart start;
    start.userId = *signedIn;
    start.config = co_await ensureConfig(start.userId);
    if (!encryption.hasKey())
        throw StateError(QStringLiteral("encryption-unavailable"));
    start.epoch = encryption.keyEpoch();
    ensureKeyUnchanged(client, encryption, start.userId, start.epoch);
    co_return start;
}

// One call without paging. A row that is no object fails the whole load here, while loadReportData
// skips such a row.
QCoro::Task<BaumitWorkOrderSet> BaumitReportRepository::loadDestinationUses()
{
    BackendClient& client = m_client;
    const EncryptionService& encryption = m_encryption;
    const QString tariffCompanyId = m_tariffCompanyId;
    const ReadStart start = co_await startRead();
    Json arguments = Json::object();
    arguments["p_company_id"] = tariffCompanyId.toStdString();
    arguments["p_customer_id"] = start.config.customerId.toStdString();
    Json rows = co_await client.rpc(QStringLiteral("get_customer_destination_uses"), std::move(arguments)).execute();
    ensureKeyUnchanged(client, encryption, start.userId, start.epoch);
    if (!rows.is_array())
        throw FormatError(QStringLiteral("invalid-baumit-destination-uses"));
    BaumitWorkOrderSet data;
    data.userId = start.userId;
    data.customerId = start.config.customerId;
    for (const Json& row : rows) {
        if (!row.is_object())
            throw FormatError(QStringLiteral("invalid-baumit-destination-uses"));
        BaumitDestinationUse use;
        use.loadingAddress = textOf(row, "loading_address");
        use.unloadingAddress = textOf(row, "unloading_address");
        // A missing list, or an entry that is no string, costs only the numbers; the address pair
        // is kept.
        if (const auto numbers = row.find("work_order_numbers"); numbers != row.end() && numbers->is_array()) {
            for (const Json& number : *numbers) {
                if (number.is_string())
                    use.workOrderNumbers.append(QString::fromStdString(number.get<std::string>()));
            }
        }
        // Either time may give the earlier day here.
        for (const char* key : kLoadingTimeKeys) {
            const std::optional<Instant> at = Instant::parseIso(textOf(row, key));
            if (!at)
                continue;
            // Days are compared, not instants, and in Sofia's calendar: 22:30 UTC on 31 May is
            // already 1 June there, so a second time that falls on 31 May replaces it. With
            // neither time readable the date stays unset.
            const QDate day = sofiaCalendarDay(*at);
            if (day.isValid() && (!use.firstLoadingDate || day < *use.firstLoadingDate))
                use.firstLoadingDate = day;
        }
        data.destinationUses.append(std::move(use));
    }
    co_return data;
}

// Pages follow the last id rather than an offset, so work orders added or deleted between two
// requests do not shift others across a page boundary.
QCoro::Task<BaumitWorkOrderSet> BaumitReportRepository::loadReportData(QDate first, QDate last, bool includeInvoices)
{
    // A one-day period, with `first` equal to `last`, is accepted.
    if (!first.isValid() || !last.isValid() || last < first)
        throw ArgumentError(QStringLiteral("invalid-baumit-report-period"));
    BackendClient& client = m_client;
    const EncryptionService& encryption = m_encryption;
    const RowReader readRow = m_readRow;
    const QString tariffCompanyId = m_tariffCompanyId;
    const ReadStart start = co_await startRead();
    // Both refer into `start`, which lives in this coroutine's frame, so they hold across the
    // waits below.
    const QString& userId = start.userId;
    const QString& customerId = start.config.customerId;
    const std::int64_t epoch = start.epoch;

    BaumitWorkOrderSet data;
    data.userId = userId;
    data.customerId = customerId;
    std::optional<QString> cursor;
    for (;;) {
        RestQuery query = client.from(kReportWorkOrderRelation);
        // The customer may stand on a work order as its customer or as its supplier; either one is
        // enough.
        query.select(kWorkOrderColumns)
            .eq(QStringLiteral("company_id"), tariffCompanyId)
            .anyOf({RestCondition::eq(QStringLiteral("customer_id"), customerId),
                RestCondition::eq(QStringLiteral("supplier_id"), customerId)});
        boundToReportDays(query, first, last);
        if (cursor)
            query.gt(QStringLiteral("id"), *cursor);
        // The cursor depends on this order: without it the limit could cut off smaller ids, which
        // the next page's condition would then exclude.
        query.order(QStringLiteral("id")).limit(kWorkOrderPage);
        Json page = co_await query.execute();
        ensureKeyUnchanged(client, encryption, userId, epoch);
        if (!page.is_array())
            throw FormatError(QStringLiteral("invalid-baumit-report-page"));
        if (page.empty())
            break;
        // Taken before the rows are read, because the loop moves them out of the page and the last
        // id could no longer be relied on afterwards.
        const QString next = nextCursor(page, cursor);
        for (Json& row : page) {
            // The query's company and customer conditions are tested again on the row itself.
            // Skipped rows still move the cursor, so a page of which nothing is kept does not end
            // the paging.
            if (!row.is_object() || textOf(row, "company_id") != tariffCompanyId)
                continue;
            if (textOf(row, "customer_id") != customerId && textOf(row, "supplier_id") != customerId)
                continue;
            Trip trip = readRow(std::move(row));
            // Checked before the trip is stored, so one read while the key changed does not enter
            // the result.
            ensureKeyUnchanged(client, encryption, userId, epoch);
            data.workOrders.append(std::move(trip));
        }
        cursor = next;
    }

    // Shared by all batches: an invoice that names work orders of two batches comes back twice,
    // and only its first row is kept.
    QSet<QString> invoiceIds;
    if (includeInvoices && !data.workOrders.isEmpty()) {
        // Only the income invoices that name a reported work order, in their list or on a line,
        // a batch of work orders at a time; each batch's in id order.
        for (qsizetype from = 0; from < data.workOrders.size(); from += kInvoiceWorkOrderBatch) {
            // With 1,200 work orders the batches hold 500, 500 and 200 ids; the minimum in the
            // loop's condition ends the last one at the list's size.
            Json ids = Json::array();
            for (qsizetype i = from; i < std::min(data.workOrders.size(), from + kInvoiceWorkOrderBatch); ++i)
                ids.push_back(data.workOrders.at(i).id.toStdString());
            Json arguments = Json::object();
            arguments["p_company_id"] = tariffCompanyId.toStdString();
            arguments["p_trip_ids"] = std::move(ids);
            Json rows = co_await client.rpc(QStringLiteral("get_income_invoices_of_work_orders"), std::move(arguments)).execute();
            ensureKeyUnchanged(client, encryption, userId, epoch);
            if (!rows.is_array())
                throw FormatError(QStringLiteral("invalid-baumit-report-page"));
            for (Json& row : rows) {
                // A row without an id is left out, since it could be neither recognised as a
                // duplicate nor put in order.
                const QString id = row.is_object() ? textOf(row, "id") : QString();
                if (!id.isEmpty() && !invoiceIds.contains(id)) {
                    invoiceIds.insert(id);
                    data.invoiceRows.append(std::move(row));
                }
            }
        }
        // In id order, as the invoices' numbers are listed on a work order.
        std::sort(data.invoiceRows.begin(), data.invoiceRows.end(),
            [](const Json& a, const Json& b) { return textOf(a, "id") < textOf(b, "id"); });
    }
    ensureKeyUnchanged(client, encryption, userId, epoch);
    co_return data;
}

} // namespace quorvane
