/*
 * Gives a live vehicle a text key, folds the duplicates that several accounts deliver into one
 * entry, and works out how long an account's vehicle requests wait after a failure. The merge
 * groups by provider, vehicle id and plate key and lets mergeScore choose the survivor, while
 * gpsVehicleKey carries the account id instead of the plate, so the two keys are not
 * interchangeable. The back-off is a plain record: the previous one goes in, the next one comes
 * out, and nothing here keeps state between calls.
 */
#include "gps/accounts/GpsVehicleMerge.h"

#include "core/util/PlateNumbers.h"
#include "gps/history/GpsProviderFailure.h"

#include <QHash>

#include <cmath>

namespace quorvane {

namespace {

// The plate goes before the name, and "-" counts as no value in both. A name that holds a plate
// among other words yields the first plate found; otherwise the whole name is normalized. An empty
// result sends mergeAccountVehicles on to the model.
QString mergePlateKey(const GpsVehicle& vehicle)
{
    const QString plate = vehicle.plate.trimmed();
    if (!plate.isEmpty() && plate != QLatin1String("-"))
        return normalizePlateNumber(plate);
    const QString name = vehicle.name.trimmed();
    if (!name.isEmpty() && name != QLatin1String("-")) {
        const QStringList found = extractPlateNumbers(name);
        return found.isEmpty() ? normalizePlateNumber(name) : found.first();
    }
    return QString();
}

bool hasApiCounters(const GpsVehicleTelemetry& telemetry)
{
    for (const GpsDriverTachoState& driver : telemetry.drivers) {
        for (const GpsActivityDuration& duration : driver.activityDurations) {
            if (duration.key.startsWith(QLatin1String("api_"), Qt::CaseInsensitive)
                || duration.key.startsWith(QLatin1String("website_"), Qt::CaseInsensitive))
                return true;
        }
    }
    return false;
}

} // namespace

QString gpsVehicleKey(const GpsVehicle& vehicle)
{
    // Both bars are written even without an account id; findGpsVehicleByKey relies on them to tell
    // a whole key from a bare vehicle id.
    return enumName(vehicle.provider) + u'|' + vehicle.accountId.value_or(QString()) + u'|' + vehicle.id;
}

std::optional<GpsVehicle> findGpsVehicleByKey(const QList<GpsVehicle>& vehicles, const std::optional<QString>& key)
{
    if (!key || key->isEmpty())
        return std::nullopt;
    const bool whole = key->contains(u'|');
    // A bare id may fit vehicles of several accounts; the first in list order is returned.
    for (const GpsVehicle& vehicle : vehicles) {
        if (whole ? gpsVehicleKey(vehicle) == *key : vehicle.id == *key)
            return vehicle;
    }
    return std::nullopt;
}

// The weights are ranked so that lower ones cannot add up past a higher one. Without the default
// account the most is 100 + 560 + 10 + 5 + 3 + 1 = 679, below 1000; without API counters it is
// 179, below 560.
int mergeScore(const GpsVehicle& vehicle, bool ofDefaultAccount)
{
    int score = ofDefaultAccount ? 1000 : 0;
    const QString plate = vehicle.plate.trimmed();
    if (!plate.isEmpty() && plate != QLatin1String("-"))
        score += 100;
    // Missing telemetry scores 40 and telemetry without counters 60. The small bonuses below total
    // 19, so they cannot close that gap of 20, but a plate can.
    if (!vehicle.telemetry)
        score += 40;
    else
        score += hasApiCounters(*vehicle.telemetry) ? 560 : 60;
    if (vehicle.fuel.value_or(0) > 0)
        score += 10;
    if (vehicle.speed.value_or(0) > 0)
        score += 5;
    if (!vehicle.accountLabel.value_or(QString()).trimmed().isEmpty())
        score += 3;
    if (vehicle.lastReportAt)
        score += 1;
    return score;
}

QList<GpsVehicle> mergeAccountVehicles(const QList<GpsVehicle>& vehicles,
    const std::function<bool(const QString& accountId)>& isDefaultAccount)
{
    if (vehicles.size() < 2)
        return vehicles;
    QList<QString> order;
    // Holds the index of each key in `kept` and `scores`, which must grow and change together.
    QHash<QString, qsizetype> placeOf;
    QList<GpsVehicle> kept;
    QList<int> scores;
    for (const GpsVehicle& vehicle : vehicles) {
        QString plateKey = mergePlateKey(vehicle);
        if (plateKey.isEmpty())
            plateKey = normalizePlateNumber(vehicle.model.value_or(QString()).trimmed());
        const QString key = enumName(vehicle.provider) + u'|' + vehicle.id + u'|' + plateKey;
        // An empty isDefaultAccount is allowed: then no vehicle gets the 1000.
        const int score = mergeScore(vehicle, vehicle.accountId && isDefaultAccount && isDefaultAccount(*vehicle.accountId));
        const auto at = placeOf.constFind(key);
        if (at == placeOf.cend()) {
            placeOf.insert(key, kept.size());
            kept.append(vehicle);
            scores.append(score);
            continue;
        }
        const qsizetype i = *at;
        bool replace = score > scores[i];
        // On a tie the stamps are compared as UTC instants, so differing offsets do not matter;
        // equal instants leave the earlier entry in place.
        if (score == scores[i]) {
            const GpsVehicle& current = kept[i];
            if (vehicle.lastReportAt && !current.lastReportAt)
                replace = true;
            else if (vehicle.lastReportAt && current.lastReportAt)
                replace = vehicle.lastReportAt->toUtc().microsSinceEpoch() > current.lastReportAt->toUtc().microsSinceEpoch();
        }
        if (replace) {
            kept[i] = vehicle;
            scores[i] = score;
        }
    }
    return kept;
}

// `failure` must hold an exception, because rethrowing a null pointer is undefined.
VehicleFailureBackoff recordVehicleFetchFailure(const std::optional<VehicleFailureBackoff>& previous,
    const std::exception_ptr& failure, const Instant& now, double jitter)
{
    const int failures = previous ? previous->failures : 0;
    bool reconnect = false;
    std::optional<std::chrono::milliseconds> retryAfter;
    std::optional<int> status;
    try {
        // An exception_ptr can be inspected only by throwing it again. Other exception types leave
        // the status and retry-after empty, so they take the step table and do not pause the
        // refresh.
        std::rethrow_exception(failure);
    } catch (const EurowagRequestException& eurowag) {
        status = eurowag.status();
        reconnect = status == 400 || status == 401 || status == 403 || status == 404 || status == 422;
        retryAfter = eurowag.retryAfter();
    } catch (...) {
    }
    static constexpr int kSteps[] = {15, 30, 60, 120, 300};
    // The index stops at 4, the last step. A third failure finds 2 in the previous record and
    // takes 60 s; a jitter of 1.1 makes that 66000 ms.
    std::chrono::milliseconds delay =
        retryAfter.value_or(std::chrono::milliseconds(kSteps[std::min(failures, 4)] * 1000));
    // A provider's retry-after is kept exactly as given; jitter touches only the steps from the
    // table.
    if (!retryAfter && !reconnect)
        delay = std::chrono::milliseconds(std::max<qint64>(1000, std::llround(double(delay.count()) * jitter)));
    QString message =
        wrapProviderError(failure, QStringLiteral("vehicles"), QStringLiteral("eurowag"), status).toString();
    if (reconnect)
        message += QLatin1String(" Automatic refresh is paused until reconnect.");
    else
        message += QLatin1String(" Retrying after ") + QString::number(delay.count() / 1000) + QLatin1String("s.");
    return VehicleFailureBackoff{failures + 1, now.toUtc().addMicros(delay.count() * 1000), reconnect, message};
}

GpsVehicleThrottledError::GpsVehicleThrottledError(QString message)
    : DomainException(std::move(message))
{
}

} // namespace quorvane
