#pragma once

// The application's read access to the company audit trail: timeline pages (newest first, 200
// events with light change previews, keyset-paged) and full events by id for the detail panel.
// Every read is limited to the signed-in user's company; nothing is cached.

#include "settings/audit/AuditRecords.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class BackendClient;
class RestQuery;

struct AuditTimelineCursor {
    Instant occurredAt;
    QString id;
    bool operator==(const AuditTimelineCursor&) const = default;
};

struct AuditTimelinePage {
    QList<AuditEvent> events;
    std::optional<AuditTimelineCursor> nextCursor;
    bool hasMore = false;
};

struct AuditTimelineQuery {
    std::optional<QString> action;
    std::optional<QString> entityId;
    std::optional<QString> entityType;
    std::optional<QString> feature;
    std::optional<Instant> since;
    QString search;
    bool privateOnly = false;
    std::optional<QString> source;
    Instant until;
    std::optional<AuditTimelineCursor> cursor;
};

class AuditRepository {
public:
    static constexpr int kPageSize = 200;
    static constexpr int kIdsPerRequest = 100;

    explicit AuditRepository(BackendClient& client) : m_client(client) {}

    // The company of the signed-in user's membership; none without a user or a membership.
    QCoro::Task<std::optional<QString>> fetchCompanyId();
    // Empty without a company.
    QCoro::Task<AuditTimelinePage> fetchTimelinePage(AuditTimelineQuery query);
    // With all changes, newest first. Fails with "No company membership found for the current
    // user." or "Some audit entries could not be loaded.".
    QCoro::Task<QList<AuditEvent>> fetchEventsByIds(QList<QString> ids);

    // The timeline request without sending it (its filters are what the tests and the benchmark
    // look at).
    static RestQuery timelineRequest(BackendClient& client, const QString& companyId, const AuditTimelineQuery& query);

private:
    BackendClient& m_client;
};

} // namespace quorvane
