/*
 * Reads a work order's stored plan row and writes it through two remote procedures. A load walks
 * the row column by column and ends in FormatError as soon as one has the wrong kind, so a caller
 * gets a whole plan, none, or an exception. Both writes send the work order's revision as text
 * from routePlanRevisionText, which the server compares with its own, so that text must keep its
 * exact digits. No state is kept between calls apart from the reference to the backend client.
 */
#include "routing/planning/RoutePlanRepository.h"

#include "core/auth/AuthProviders.h"
#include "core/backend/BackendClient.h"
#include "core/models/RecordJson.h"
#include "core/runtime/AppErrors.h"
#include "core/runtime/JsonReader.h"

#include <QDateTime>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

// Whole seconds and microseconds are formatted apart because QDateTime holds milliseconds only and
// would lose the last three digits.
QString routePlanRevisionText(const Instant& updatedAt)
{
    const std::int64_t micros = updatedAt.toUtc().microsSinceEpoch();
    std::int64_t seconds = micros / 1000000;
    std::int64_t fraction = micros % 1000000;
    // C++ division rounds toward zero, so a time before 1970 leaves a negative remainder. For -1
    // µs, seconds 0 and fraction -1 become -1 and 999999, giving "1969-12-31T23:59:59.999999Z".
    if (fraction < 0) {
        fraction += 1000000;
        --seconds;
    }
    const QString whole = QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC).toString(u"yyyy-MM-ddTHH:mm:ss"_s);
    // Zero padding keeps the place value: 45000 µs gives "045", 45001 µs gives "045001".
    const QString digits = fraction % 1000 == 0 ? u"%1"_s.arg(fraction / 1000, 3, 10, QChar(u'0'))
                                                : u"%1"_s.arg(fraction, 6, 10, QChar(u'0'));
    return whole + u'.' + digits + u'Z';
}

QCoro::Task<std::optional<SavedRoutePlan>> RoutePlanRepository::loadRoutePlan(QString tripId)
{
    const Json row = co_await m_client.from(u"work_order_route_plans"_s)
                         .select(u"plan,published_fingerprint,published_snapshot,published_worker_id"_s)
                         .eq(u"trip_id"_s, tripId)
                         .maybeSingle()
                         .execute();
    // A work order without a stored plan is a normal answer; any other non-object is an error.
    if (row.is_null())
        co_return std::nullopt;
    if (!row.is_object())
        throw FormatError(u"Saved route plan row is not an object"_s);
    const auto plan = row.find("plan");
    if (plan == row.end() || !plan->is_object())
        throw FormatError(u"Saved route plan is not an object"_s);
    SavedRoutePlan saved{.plan = records::fromJson<RouteSnapshot>(*plan)};
    // A published column of another kind than text fails the read, naming it.
    const JsonReader published(row, [](const JsonReader::WrongKind& wrong) {
        throw FormatError(u"Saved route plan field %1 is not text"_s.arg(QLatin1String(wrong.key.data(), qsizetype(wrong.key.size()))));
    });
    saved.publishedFingerprint = published.text("published_fingerprint");
    saved.publishedWorkerId = published.text("published_worker_id");
    const auto snapshot = row.find("published_snapshot");
    // A missing or null snapshot leaves the field unset, while another kind fails the load instead
    // of passing as "not published".
    if (snapshot != row.end() && !snapshot->is_null()) {
        if (!snapshot->is_object())
            throw FormatError(u"Saved route plan field published_snapshot is not an object"_s);
        saved.publishedSnapshot = *snapshot;
    }
    co_return saved;
}

QCoro::Task<void> RoutePlanRepository::saveRoutePlan(QString tripId, Instant updatedAt, RouteSnapshot snapshot)
{
    Json arguments = Json::object();
    arguments["p_trip_id"] = tripId.toStdString();
    arguments["p_expected_updated_at"] = routePlanRevisionText(updatedAt).toStdString();
    arguments["p_plan"] = records::toJson(snapshot);
    co_await m_client.rpc(u"save_work_order_route_plan"_s, std::move(arguments)).execute();
}

QCoro::Task<QString> RoutePlanRepository::publishSavedDriverRoute(QString tripId, QString workerId, Instant updatedAt,
    QString planFingerprint, QString requestId, Json driverSnapshot, std::optional<QString> changeSummary)
{
    Json arguments = Json::object();
    arguments["p_trip_id"] = tripId.toStdString();
    arguments["p_worker_id"] = workerId.toStdString();
    arguments["p_expected_updated_at"] = routePlanRevisionText(updatedAt).toStdString();
    arguments["p_plan_fingerprint"] = planFingerprint.toStdString();
    arguments["p_request_id"] = requestId.toStdString();
    arguments["p_driver_snapshot"] = std::move(driverSnapshot);
    // The argument is sent as an explicit null when there is no summary; an empty summary still
    // goes out as text.
    arguments["p_change_summary"] = changeSummary ? Json(changeSummary->toStdString()) : Json(nullptr);
    const Json answer = co_await m_client.rpc(u"publish_saved_driver_route"_s, std::move(arguments)).execute();
    if (!answer.is_string())
        throw FormatError(u"Driver route publishing answered without a route version"_s);
    co_return QString::fromStdString(answer.get<std::string>());
}

// The repository holds the client by reference, so the client must outlive it.
const Provider<RoutePlanRepository> routePlanRepositoryProvider{"routePlanRepository", ProviderScope::account,
    [](Ref& ref) { return std::make_unique<RoutePlanRepository>(ref.watch(backendClientProvider)); }};

} // namespace quorvane
