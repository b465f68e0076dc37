#pragma once

// Where a notification leads, only to something that still exists in the account's company: a
// work order, the GPS dashboard at a truck and geofence, a tachograph finding or a tachograph
// synchronisation run. Every look-up filters by the company, takes UUIDs only and gives up after
// 10 s.

#include "core/enums/StartupEnums.h"
#include "core/runtime/AsyncGuard.h"
#include "core/runtime/Json.h"
#include "core/runtime/Instant.h"
#include "messaging/NotificationItems.h"
#include "tachograph/api/TachoComplianceFinding.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class BackendClient;
class Clock;

struct NotificationTarget {
    NotificationDestinationKind kind = NotificationDestinationKind::trip;
    // The work order, the truck, the finding or the run.
    QString id;
    // Only for `gps`.
    std::optional<QString> geofenceId;

    bool operator==(const NotificationTarget&) const = default;
};

// A tachograph synchronisation run as a notification opens it: its account's provider and label
// ("Eurowag · Fleet 2") in place of the account's id.
struct TachoSyncRunSummary {
    QString id;
    QString status;
    QString providerLabel;
    std::optional<Instant> startedAt;
    std::optional<Instant> finishedAt;
    std::optional<QString> errorMessage;

    bool operator==(const TachoSyncRunSummary&) const = default;
};

// "RangeGPS", "AdvanceGPS", "Eurowag" or "GPS" for any other provider, then " · " and the trimmed
// label when it has one.
QString tachoSyncProviderLabel(const std::optional<QString>& provider, const QString& label);

// The backend reads behind the resolution.
class NotificationTargetSource {
public:
    virtual ~NotificationTargetSource() = default;

    // The run of the company with that id, its account's label read beside it; none without one.
    // Fails with FormatError when the row has no status, with OwnerGoneError when the source ended
    // (with its account) between the two reads, as loadFinding does.
    QCoro::Task<std::optional<TachoSyncRunSummary>> loadSyncRun(QString companyId, QString runId);
    // The finding of the company with that id and its subject's name; none without one. A rule,
    // severity or assessment the row lacks reads "UNKNOWN", "warning" and "potential"; a row
    // without its period, status or creation time fails with FormatError.
    QCoro::Task<std::optional<TachoComplianceFinding>> loadFinding(QString companyId, QString findingId);

    // The row of `table` with that id in company `companyId`, with `columns`; none without one.
    virtual QCoro::Task<std::optional<Json>> fetchCompanyRow(QString table, QString companyId, QString id,
                                                             QString columns) = 0;
    // The distinct work orders linked to the truck and geofence, in the order first seen; empty
    // when more than 100 link rows exist.
    virtual QCoro::Task<QStringList> linkedTripIds(QString companyId, QString truckId, QString geofenceId) = 0;

private:
    AsyncGuard m_lifetime;
};

// The source over the backend client; each read fails with TimeoutError after 10 s.
class BackendNotificationTargetSource final : public NotificationTargetSource {
public:
    static constexpr std::chrono::seconds kReadLimit{10};
    static constexpr int kLinkLimit = 100;

    BackendNotificationTargetSource(BackendClient& client, Clock& clock) : m_client(client), m_clock(clock) {}

    QCoro::Task<std::optional<Json>> fetchCompanyRow(QString table, QString companyId, QString id,
                                                     QString columns) override;
    QCoro::Task<QStringList> linkedTripIds(QString companyId, QString truckId, QString geofenceId) override;

private:
    BackendClient& m_client;
    Clock& m_clock;
};

class NotificationTargetResolver {
public:
    explicit NotificationTargetResolver(NotificationTargetSource& source) : m_source(source) {}

    // The target of `item` in company `companyId`, none when the item leads nowhere there. Fails
    // when a look-up fails or times out, and with OwnerGoneError once the resolver ended (with its
    // account) between two look-ups.
    QCoro::Task<std::optional<NotificationTarget>> resolve(NotificationItem item, QString companyId);

private:
    QCoro::Task<bool> exists(QString table, QString companyId, QString id);
    QCoro::Task<std::optional<NotificationTarget>> tripTarget(QString companyId, std::optional<QString> tripId);

    NotificationTargetSource& m_source;
    AsyncGuard m_lifetime;
};

// The route of a target: the work-order editor, the GPS dashboard at the truck (and geofence), or
// the tachograph screen at the finding or run.
QString notificationTargetRoute(const NotificationTarget& target);

} // namespace quorvane
