#pragma once

// The home dashboard's records: recently opened records, their summaries from the backend, the
// work-queue pages and the documents about to expire, with the repositories that read them.

#include "core/models/Record.h"
#include "core/runtime/Json.h"
#include "domain/catalogue/FleetRecords.h"
#include "domain/catalogue/HomeEnums.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

namespace quorvane {

class BackendClient;

// A record the user opened: {type (stored value), id, opened_at}.
struct RecentRecord {
    QUORVANE_RECORD(RecentRecord,
        (HomeRecordType) type,
        (QString) id,
        (Instant) openedAt)

    // The stored type, ":" and the id ("invoice:<id>").
    QString key() const { return storedValue(type) + u':' + id; }
};

struct HomeRecordSummary {
    QUORVANE_RECORD(HomeRecordSummary,
        (HomeRecordType) recordType,
        (QString) recordId,
        (QString) recordNumber,
        (Instant) updatedAt)

    QString key() const { return storedValue(recordType) + u':' + recordId; }
};

struct HomeQueuePage {
    QUORVANE_RECORD(HomeQueuePage,
        (QList<HomeRecordSummary>) items,
        (qint64) totalCount)
};

class HomeRecordsRepository {
public:
    explicit HomeRecordsRepository(BackendClient& client) : m_client(client) {}
    // The summaries of the records that still exist for the company (`dashboard_home_records`);
    // no call for an empty list.
    QCoro::Task<QList<HomeRecordSummary>> fetchHomeRecords(QString companyId, QList<RecentRecord> records);
    QCoro::Task<HomeQueuePage> fetchHomeQueuePage(QString companyId, HomeQueueCategory category, qint64 offset,
        qint64 limit);
    // The exact number of the company's rows of the total's table (customers not deleted).
    QCoro::Task<qint64> countTotal(QString companyId, HomeTotal total);
    // `companies.currency` of the signed-in user's profile's company through normalizeCurrencyCode
    // ("EUR" for none). Fails with AccountError "User not authenticated" when signed out, StateError
    // "User is not assigned to a company" without a company, and StateError "Failed to fetch
    // company currency: " with the failure's text for any other failure.
    QCoro::Task<QString> fetchCompanyCurrency();

private:
    BackendClient& m_client;
};

// One urgency group of the documents expired or expiring within 30 days: how many there are and
// the first of them, the soonest first.
struct ExpiringDocumentGroup {
    QUORVANE_RECORD(ExpiringDocumentGroup,
        (DocumentUrgency) urgency,
        (qint64) count,
        (QList<ExpiringDocument>) documents)
};

class ExpiringDocumentsRepository {
public:
    explicit ExpiringDocumentsRepository(BackendClient& client) : m_client(client) {}
    // `dashboard_expiring_document_groups` for the next 30 days: the four groups in urgency order,
    // each counted by the backend with at most `rowsPerGroup` of its documents.
    QCoro::Task<QList<ExpiringDocumentGroup>> fetchExpiringDocumentGroups(QString companyId, int rowsPerGroup);

private:
    BackendClient& m_client;
};

} // namespace quorvane
