/*
 * Turns a stored prediction row into an EtaPrediction and back, and gives the prediction's key its
 * hash and text form. The JsonForm specialisations at the end decide how each kind of column is
 * read, and they lean on the two lenient parsers, which give none for a value they can't read.
 * Once the columns are in, jsonAfterRead can fill a gap from the details object. The detail
 * readers look into that same object on demand, so a missing details object and a missing key give
 * the same answer.
 */
#include "gps/eta/EtaPrediction.h"

#include "core/models/RecordJson.h"

#include <QHashFunctions>

namespace quorvane {

namespace {

// A string gives its bare characters, where dump() would add quotes; other values give their JSON
// text, so the number 12 reads as 12 and a boolean as true or false.
QString jsonAsText(const Json& value)
{
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    return QString::fromStdString(value.dump());
}

// The pointer leads into the object and lasts no longer than it does. A key that holds JSON null
// still gives a pointer, to that null value; nullptr means no such key or no object at all.
const Json* member(const Json& object, const char* key)
{
    if (!object.is_object())
        return nullptr;
    const auto found = object.find(key);
    return found == object.end() ? nullptr : &*found;
}

// Folds a missing key and a stored null into one null value, which the parsers read as none.
Json memberOrNull(const Json& object, const char* key)
{
    const Json* found = member(object, key);
    return found ? *found : Json();
}

} // namespace

std::optional<Instant> parseOptionalDateTime(const Json& value)
{
    if (value.is_null())
        return std::nullopt;
    return Instant::parseIso(jsonAsText(value).trimmed());
}

std::optional<qint64> parseOptionalInt(const Json& value)
{
    if (value.is_null())
        return std::nullopt;
    if (value.is_number_integer())
        return value.get<qint64>();
    if (value.is_number_float()) {
        const double number = value.get<double>();
        // The bound lies below the largest qint64 (about 9.22e18), because converting a double
        // outside the integer's range is undefined. Within it 12.9 gives 12 and -12.9 gives -12.
        if (!std::isfinite(number) || std::abs(number) > 9.0e18)
            return std::nullopt;
        return qint64(std::trunc(number));
    }
    bool ok = false;
    // Text may have blanks around it (" 42 " gives 42). A boolean, array or object arrives here as
    // its JSON text, which is no number, and gives none.
    const qint64 parsed = jsonAsText(value).trimmed().toLongLong(&ok);
    return ok ? std::optional(parsed) : std::nullopt;
}

EtaPrediction EtaPrediction::jsonDefaults()
{
    EtaPrediction p;
    p.status = GpsEtaPredictionStatus::unknown;
    return p;
}

EtaPrediction EtaPrediction::jsonNotAnObject(const Json&)
{
    return jsonDefaults();
}

// Works on the columns already read, as it needs both the distance and the details. The column
// wins whenever it holds a number, so a stored 0 stays 0 and is not replaced from the details.
void EtaPrediction::jsonAfterRead(EtaPrediction& p)
{
    if (!p.routeDistanceMeters && p.details)
        p.routeDistanceMeters = parseOptionalInt(memberOrNull(*p.details, "routeDistanceMeters"));
}

bool EtaPrediction::matchesDeadline(Instant expected) const
{
    if (!targetDeadlineAt)
        return false;
    // The division drops the part below a millisecond, so a gap of 1,000,999 microseconds counts
    // as 1000 ms and still matches, while 1,001,000 does not. The sign plays no part: the stored
    // deadline may lie on either side.
    const std::int64_t millis = (targetDeadlineAt->toUtc().microsSinceEpoch() - expected.toUtc().microsSinceEpoch()) / 1000;
    return std::abs(millis) <= 1000;
}

std::optional<qint64> EtaPrediction::detailInt(const char* key) const
{
    return details ? parseOptionalInt(memberOrNull(*details, key)) : std::nullopt;
}

// The text "true" and the number 1 both give false, as does a missing key.
bool EtaPrediction::detailFlag(const char* key) const
{
    const Json* found = details ? member(*details, key) : nullptr;
    return found && found->is_boolean() && found->get<bool>();
}

std::optional<QString> EtaPrediction::detailText(const char* key) const
{
    const Json* found = details ? member(*details, key) : nullptr;
    if (!found || !found->is_string())
        return std::nullopt;
    return QString::fromStdString(found->get<std::string>());
}

// Uses the same four fields as operator==, so that equal keys land in the same bucket. The -1 for
// a missing deadline may share its hash with a real instant; equality still tells the two apart.
size_t qHash(const EtaPredictionKey& key, size_t seed)
{
    return qHashMulti(seed, key.expectedDeadline ? key.expectedDeadline->microsSinceEpoch() : -1, key.targetActivityIndex,
        key.tripId, key.truckId);
}

QString etaRefreshKey(const EtaPredictionKey& key)
{
    QString deadline = QStringLiteral("no-deadline");
    if (key.expectedDeadline) {
        const Instant utc = key.expectedDeadline->toUtc();
        const std::int64_t micros = utc.microsSinceEpoch();
        // Rounds down before 1970 too, so that the remainder is never negative: for -1
        // microsecond, millis is -1 and extraMicros 999. Plain division would give 0 and -1, and
        // the digits appended below would carry a minus sign.
        const std::int64_t millis = micros >= 0 ? micros / 1000 : -((-micros + 999) / 1000);
        const int extraMicros = int(micros - millis * 1000);
        deadline = QDateTime::fromMSecsSinceEpoch(millis, Qt::UTC).toString(u"yyyy-MM-ddTHH:mm:ss.zzz"_qs);
        // Padded to three digits, as they continue the milliseconds: .123 with 5 microseconds more
        // becomes .123005.
        if (extraMicros != 0)
            deadline += QStringLiteral("%1").arg(extraMicros, 3, 10, QLatin1Char('0'));
        deadline += u'Z';
    }
    return QStringList{key.tripId, key.truckId, QString::number(key.targetActivityIndex), deadline}.join(u'|');
}

GpsRoutePreviewStatus liveRouteStatusOf(const EtaPrediction& prediction)
{
    const QString text = prediction.detailText("liveRouteStatus").value_or(QString());
    static const std::pair<const char*, GpsRoutePreviewStatus> known[] = {
        {"following_planned_route", GpsRoutePreviewStatus::followingPlannedRoute},
        {"maybe_off_route", GpsRoutePreviewStatus::maybeOffRoute},
        {"rerouting", GpsRoutePreviewStatus::rerouting},
        {"live_rerouted", GpsRoutePreviewStatus::liveRerouted},
        {"reroute_failed", GpsRoutePreviewStatus::rerouteFailed},
        {"saved_plan", GpsRoutePreviewStatus::savedPlan},
    };
    for (const auto& [name, status] : known)
        if (text == QLatin1String(name))
            return status;
    return GpsRoutePreviewStatus::savedPlan;
}

} // namespace quorvane

namespace quorvane::records {

template <typename Dependent>
struct JsonForm<EtaPrediction::WholeForm, Dependent> {
    template <typename T>
    static Json write(T number)
    {
        return number;
    }
    template <typename T>
    static void read(const Json& value, T& out)
    {
        // A plain number has no way to say none, so null and unreadable values become 0, the same
        // as an absent column.
        out = T(parseOptionalInt(value).value_or(0));
    }
    template <typename T>
    static void absent(T& out)
    {
        out = 0;
    }
};

template <typename Dependent>
struct JsonForm<EtaPrediction::OptionalWholeForm, Dependent> {
    static Json write(const std::optional<qint64>& number) { return number ? Json(*number) : Json(); }
    static void read(const Json& value, std::optional<qint64>& out) { out = parseOptionalInt(value); }
};

template <typename Dependent>
struct JsonForm<EtaPrediction::TimeForm, Dependent> {
    static Json write(const std::optional<Instant>& at) { return at ? Json(at->toIsoUtc().toStdString()) : Json(); }
    static void read(const Json& value, std::optional<Instant>& out) { out = parseOptionalDateTime(value); }
};

template <typename Dependent>
struct JsonForm<EtaPrediction::StatusForm, Dependent> {
    static Json write(GpsEtaPredictionStatus status) { return storedValue(status).toStdString(); }
    static void read(const Json& value, GpsEtaPredictionStatus& out)
    {
        // A value that is no string is compared by its JSON text, so it ends as unknown rather
        // than failing the row.
        out = enumFromStoredOr(jsonAsText(value), GpsEtaPredictionStatus::unknown);
    }
    static void absent(GpsEtaPredictionStatus& out) { out = GpsEtaPredictionStatus::unknown; }
};

template <typename Dependent>
struct JsonForm<EtaPrediction::DetailsForm, Dependent> {
    static Json write(const std::optional<Json>& details) { return details.value_or(Json()); }
    static void read(const Json& value, std::optional<Json>& out)
    {
        // Arrays, numbers and text are dropped here, so details that came from a row are either
        // none or an object.
        out = value.is_object() ? std::optional<Json>(value) : std::nullopt;
    }
};

template <typename Dependent>
struct JsonForm<EtaPrediction::RouteForm, Dependent> {
    static Json write(const QList<LatLng>& route)
    {
        Json pairs = Json::array();
        for (const LatLng& point : route)
            pairs.push_back(Json::array({point.latitude, point.longitude}));
        return pairs;
    }
    static void read(const Json& value, QList<LatLng>& out)
    {
        // Cleared first, so that a value that is no array leaves an empty route and not the points
        // held before.
        out.clear();
        if (!value.is_array())
            return;
        out.reserve(qsizetype(value.size()));
        for (const Json& pair : value) {
            // One bad pair costs just that point, not the route: [42.7, 23.3] is kept, while
            // ["42.7", 23.3] and a triple are skipped. The size is tested before the elements are
            // touched.
            if (!pair.is_array() || pair.size() != 2 || !pair[0].is_number() || !pair[1].is_number())
                continue;
            const LatLng point{pair[0].get<double>(), pair[1].get<double>()};
            if (point.isValid())
                out.append(point);
        }
    }
    static void absent(QList<LatLng>& out) { out.clear(); }
};

} // namespace quorvane::records

// Has to stay below the JsonForm specialisations, which must be declared before the code that uses
// them is instantiated.
QUORVANE_RECORD_JSON_INSTANTIATE(quorvane::EtaPrediction)
