/*
 * Turns vehicle, trip and tachograph records into the keys, labels, colours and rows that the GPS
 * views show. Raw telemetry is first reduced to a state or category, and the label and colour
 * functions then work from that result. The driver card follows the same path: provider durations
 * are sorted into categories, allowances become keyed rows, and the keys decide the grouping.
 * Results depend on the arguments alone, with the current time passed in where it is needed.
 * Missing values are kept apart from zero in some places and merged with it in others, so check
 * each function before reusing it.
 */
#include "gps/logic/vehicle/GpsVehicleRules.h"

#include "core/runtime/MaterialIconCodes.h"
#include "core/shell/CommonTexts.h"
#include "core/util/SofiaTime.h"
#include "gps/eta/EtaPrediction.h"

#include <QRegularExpression>

#include <cmath>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr TextPair kDriving{"Driving", "В движение"};
constexpr TextPair kIdle{"Idle", "Неактивен"};
constexpr TextPair kParked{"Parked", "Паркиран"};
constexpr TextPair kOn{"ON", "ВКЛ"};
constexpr TextPair kOff{"OFF", "ИЗКЛ"};

// A missing activity becomes empty text and does not count as driving. The match ignores case and
// accepts longer texts, such as "Driving (crew)".
bool readsAsDriving(const std::optional<QString>& activity)
{
    const QString a = activity.value_or(QString()).toLower();
    return a == u"drive"_s || a == u"driving"_s || a.contains(u"driv"_s);
}

QString pick(Language language, const TextPair& pair)
{
    return pair.pick(language);
}

// Only durations whose key starts with "api_" or "website_", in either case, count as supplied by
// the provider; the card and the tachograph test skip the others.
bool hasProviderKey(const GpsActivityDuration& d)
{
    const QString key = d.key.toLower();
    return key.startsWith(u"api_"_s) || key.startsWith(u"website_"_s);
}

} // namespace

// The first evidence found wins: speed above 0.1, then the vehicle's work state, then any
// telemetry driver. A vehicle at speed 0 with the ignition off is therefore still "moving" while a
// driver reads as driving. Ignition comes last, and when it is unknown a running engine (RPM above
// 0) gives "idle".
QString gpsVehicleMovementState(const GpsVehicle& vehicle)
{
    if (vehicle.speed.value_or(0) > 0.1)
        return u"moving"_s;
    if (readsAsDriving(vehicle.driverWorkState))
        return u"moving"_s;
    if (vehicle.telemetry)
        for (const GpsDriverTachoState& driver : vehicle.telemetry->drivers)
            if (readsAsDriving(driver.activity))
                return u"moving"_s;
    if (!vehicle.ignition)
        return vehicle.engineRpm.value_or(0) > 0 ? u"idle"_s : u"stopped"_s;
    return *vehicle.ignition ? u"idle"_s : u"stopped"_s;
}

// Shares the "moving" decision with gpsVehicleMovementState but judges the rest by ignition alone.
// With unknown ignition and 800 RPM the movement state is "idle", while this key is "unknown". The
// label and the colour both start from this key, so a new key needs a case in each.
QString gpsVehicleStatusKey(const GpsVehicle& vehicle)
{
    if (gpsVehicleMovementState(vehicle) == u"moving"_s)
        return u"driving"_s;
    if (!vehicle.ignition)
        return u"unknown"_s;
    return *vehicle.ignition ? u"idle"_s : u"parked"_s;
}

QString gpsVehicleStatusLabel(Language language, const GpsVehicle& vehicle)
{
    const QString key = gpsVehicleStatusKey(vehicle);
    if (key == u"driving"_s)
        return pick(language, kDriving);
    if (key == u"idle"_s)
        return pick(language, kIdle);
    if (key == u"parked"_s)
        return pick(language, kParked);
    return pick(language, commonTexts::unknownMasculine);
}

QColor gpsVehicleStatusColor(const GpsVehicle& vehicle)
{
    const QString key = gpsVehicleStatusKey(vehicle);
    if (key == u"driving"_s)
        return QColor(0x4C, 0xAF, 0x50);
    if (key == u"idle"_s)
        return QColor(0xFF, 0x98, 0x00);
    // Parked and unknown share this grey; only the label tells them apart.
    return QColor(0x9E, 0x9E, 0x9E);
}

// An unknown speed reads as "0", the same as standing still. Known speeds are rounded to whole
// numbers, so 87.6 gives "88".
QString gpsVehicleSpeedText(const GpsVehicle& vehicle)
{
    return vehicle.speed ? QString::number(*vehicle.speed, 'f', 0) : u"0"_s;
}

QColor gpsProviderBadgeColor(GpsProvider provider)
{
    return provider == GpsProvider::rangeGps ? QColor(0x21, 0x96, 0xF3) : QColor(0x4C, 0xAF, 0x50);
}

// Here ignition is asked first and driver activity is not looked at, so this label can differ from
// gpsVehicleStatusLabel. With unknown ignition and speed 50 it gives unknown, where the other
// gives driving.
QString gpsMotionStateLabel(Language language, const GpsVehicle& vehicle)
{
    if (!vehicle.ignition)
        return pick(language, commonTexts::unknownMasculine);
    if (!*vehicle.ignition)
        return pick(language, kParked);
    if (vehicle.speed && *vehicle.speed > 0.1)
        return pick(language, kDriving);
    return pick(language, kIdle);
}

QString gpsMotionLine(Language language, const GpsVehicle& vehicle)
{
    QString line = gpsMotionStateLabel(language, vehicle);
    // Uses the same 0.1 threshold as the label, so sensor noise near zero adds no speed. Ignition
    // on and speed 87.6 give "Driving - 88 km/h".
    if (vehicle.speed && *vehicle.speed > 0.1)
        line += u" - "_s + QString::number(qint64(std::llround(*vehicle.speed))) + pick(language, {" km/h", " км/ч"});
    return line;
}

QString gpsProviderBadgeText(GpsProvider provider)
{
    return gpsProviderDisplayName(provider).left(2);
}

// Existing blanks are removed first, so text that is already grouped can be passed again. A blank
// goes in wherever the number of characters still to come is a multiple of three: in "12345.67"
// that happens with 3 left, giving "12 345.67". The decimals are copied ungrouped.
QString groupDigitsWithSpaces(const QString& text)
{
    QString compact = text;
    compact.remove(u' ');
    const QStringList parts = compact.split(u'.');
    const QString whole = parts.value(0);
    QString grouped;
    grouped.reserve(whole.size() + whole.size() / 3);
    for (qsizetype i = 0; i < whole.size(); ++i) {
        if (i > 0 && (whole.size() - i) % 3 == 0)
            grouped += u' ';
        grouped += whole.at(i);
    }
    if (parts.size() > 1)
        grouped += u'.' + parts.at(1);
    return grouped;
}

// Translates only a name that is exactly the English placeholder followed by the vehicle's id. For
// id 42, "Vehicle 42" is shown in the chosen language, while "Vehicle 42 North" stays as it is.
// With an empty id the name is returned unchanged.
QString gpsVehicleShownName(const GpsVehicle& vehicle, Language language)
{
    static constexpr TextPair unnamed{"Vehicle ", "Превозно средство "};
    const QString madeUp = QString::fromUtf8(unnamed.en) + vehicle.id;
    if (vehicle.id.isEmpty() || vehicle.name != madeUp)
        return vehicle.name;
    return unnamed.pick(language) + vehicle.id;
}

QString formatSpaceGroupedNumber(double value, int decimals)
{
    return groupDigitsWithSpaces(QString::number(value, 'f', decimals));
}

// QString::number uses the C locale, so the decimal sign is a dot whatever the system language,
// and the comma stays free as the separator.
QString gpsCoordinateText(const LatLng& position)
{
    return QString::number(position.latitude, 'f', 6) + u", "_s + QString::number(position.longitude, 'f', 6);
}

// Each unit is cut down, not rounded: 119 minutes read as "1h ago" and 47 hours as "1d ago". A
// time later than `now` gives a negative age, which falls under one minute and reads as "Just
// now".
QString formatRelativeUpdateTime(Language language, Instant time, Instant now)
{
    const std::int64_t ageMicros = now.toUtc().microsSinceEpoch() - time.toUtc().microsSinceEpoch();
    const std::int64_t minutes = ageMicros / 60'000'000;
    const bool en = language == Language::english;
    if (minutes < 1)
        return en ? u"Just now"_s : u"Току-що"_s;
    if (minutes < 60)
        return en ? QString::number(minutes) + u" min ago"_s : u"преди "_s + QString::number(minutes) + u" мин"_s;
    const std::int64_t hours = minutes / 60;
    if (hours > 23)
        return en ? QString::number(hours / 24) + u"d ago"_s : u"преди "_s + QString::number(hours / 24) + u"д"_s;
    return en ? QString::number(hours) + u"h ago"_s : u"преди "_s + QString::number(hours) + u"ч"_s;
}

QString formatCompactNumber(double value)
{
    // The unit follows the value as it will read: 999.6 shows as 1.0K, not as "1000".
    const double whole = std::round(value);
    if (std::abs(whole) < 1000)
        return QString::number(whole, 'f', 0);
    // Rounded to one decimal before the unit is chosen, for the same reason as above: 999949 gives
    // 999.9 and stays "999.9K", while 999960 gives 1000.0 and goes on to become "1.0M".
    const double thousands = std::round(value / 100.0) / 10.0;
    if (std::abs(thousands) < 1000)
        return QString::number(thousands, 'f', 1) + u'K';
    const double millions = std::round(value / 100'000.0) / 10.0;
    return QString::number(millions, 'f', 1) + u'M';
}

// The sign is taken off before the division and put in front, so -75 gives "-1:15" and not a sign
// in both parts. Hours are not wrapped into days: 1500 gives "25:00". The result is empty only
// when the input is, which is why callers that pass a value dereference it directly.
std::optional<QString> formatMinutesAsHours(std::optional<qint64> minutes)
{
    if (!minutes)
        return std::nullopt;
    const qint64 m = *minutes;
    const qint64 a = m < 0 ? -m : m;
    return (m < 0 ? u"-"_s : QString()) + QString::number(a / 60) + u':' + QString::number(a % 60).rightJustified(2, u'0');
}

QString shortenedGpsAddress(const QString& address)
{
    const qsizetype bar = address.indexOf(u'|');
    return bar < 0 ? address : address.left(bar);
}

// Unknown ignition reads as OFF, unlike the status label, which has its own text for unknown.
QString gpsIgnitionText(Language language, std::optional<bool> ignition)
{
    return pick(language, ignition.value_or(false) ? kOn : kOff);
}

// The limits belong to the better band: exactly 11.5 is orange and exactly 12.2 is green.
QColor gpsBatteryColor(double volts)
{
    if (volts < 11.5)
        return QColor(0xF4, 0x43, 0x36);
    if (volts < 12.2)
        return QColor(0xFF, 0x98, 0x00);
    return QColor(0x4C, 0xAF, 0x50);
}

// Off or unknown ignition gives grey even when a speed is present; speed only chooses between
// green and orange once the ignition is on.
QColor gpsTelemetryDotColor(const GpsVehicle& vehicle)
{
    if (!vehicle.ignition.value_or(false))
        return QColor(0x9E, 0x9E, 0x9E);
    return vehicle.speed.value_or(0) > 0.1 ? QColor(0x4C, 0xAF, 0x50) : QColor(0xFF, 0x98, 0x00);
}

std::optional<PinnedCoordinates> parsePinnedCoordinates(const QString& text)
{
    // Anchored at both ends so that the whole text must be a pair of numbers; an address that
    // merely contains numbers does not match. Decimals need a dot, because the comma is a
    // separator. "42.6977; 23.3219" is accepted, while "120.5, 20" matches here and is refused by
    // the latitude range below.
    static const QRegularExpression pattern(uR"(^\s*(-?\d{1,3}(?:\.\d+)?)\s*[,;]\s*(-?\d{1,3}(?:\.\d+)?)\s*$)"_s);
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const double latitude = match.captured(1).toDouble();
    const double longitude = match.captured(2).toDouble();
    if (std::abs(latitude) > 90 || std::abs(longitude) > 180)
        return std::nullopt;
    return PinnedCoordinates{latitude, longitude};
}

// Gives the trimmed name, or none when nothing readable is left, so callers need no blank check of
// their own.
std::optional<QString> displayableCustomerName(const std::optional<QString>& customerName)
{
    if (!customerName)
        return std::nullopt;
    const QString name = customerName->trimmed();
    if (name.isEmpty())
        return std::nullopt;
    // A field that could not be decrypted still holds its envelope: never show it.
    if (name.startsWith(uR"({"v":"v1","iv")"_s) && name.contains(uR"("ct":")"_s))
        return std::nullopt;
    return name;
}

// An address that itself reads as coordinates wins over the stored position. `lat` and `lng` are
// used only when the address is blank and both are present, so a stop with a street address keeps
// that text and is not pinned. Pinned text is rewritten to five decimals: "42.697708;23.321868"
// becomes "42.69771, 23.32187".
NextStopDisplay nextStopDisplayFor(const TripActivity& stop)
{
    NextStopDisplay display;
    const QString label = stop.companyName.value_or(QString()).trimmed();
    if (!label.isEmpty())
        display.label = label;
    display.locationText = stop.address.trimmed();
    std::optional<PinnedCoordinates> coordinates = parsePinnedCoordinates(display.locationText);
    if (!coordinates && display.locationText.isEmpty() && stop.lat && stop.lng)
        coordinates = PinnedCoordinates{*stop.lat, *stop.lng};
    if (coordinates) {
        display.locationText =
            QString::number(coordinates->latitude, 'f', 5) + u", "_s + QString::number(coordinates->longitude, 'f', 5);
        display.pinned = true;
    }
    return display;
}

QString tripActivityTypeLabel(Language language, TripActivityType type)
{
    switch (type) {
    case TripActivityType::loading:
        return pick(language, {"Loading", "Товарене"});
    case TripActivityType::unloading:
        return pick(language, {"Unloading", "Разтоварване"});
    case TripActivityType::midpoint:
        return pick(language, {"Midpoint", "Междинна точка"});
    default:
        return pick(language, {"Custom", "Персонализирано"});
    }
}

// The type of the next stop takes precedence over the stage, so "Completed" can appear only when
// no next stop type is given.
QString activeOrderStageLabel(Language language, std::optional<TripActivityType> nextStopType, GpsActiveOrderStage stage)
{
    if (nextStopType)
        return tripActivityTypeLabel(language, *nextStopType);
    if (stage == GpsActiveOrderStage::completed)
        return pick(language, {"Completed", "Завършена"});
    return pick(language, {"Custom", "Персонализирано"});
}

QString activeOrderProgressText(const ActiveWorkOrderSummary& summary)
{
    return QString::number(summary.completedStops) + u'/' + QString::number(summary.totalStops);
}

QString liveRouteStatusLabel(Language language, GpsRoutePreviewStatus status)
{
    switch (status) {
    case GpsRoutePreviewStatus::savedPlan:
        return pick(language, {"Planned route", "Планиран маршрут"});
    case GpsRoutePreviewStatus::followingPlannedRoute:
        return pick(language, {"Following planned route", "Следва планирания маршрут"});
    case GpsRoutePreviewStatus::maybeOffRoute:
        return pick(language, {"Possible route deviation", "Възможно отклонение от маршрута"});
    case GpsRoutePreviewStatus::rerouting:
        return pick(language, {"Rerouting...", "Преизчисляване..."});
    case GpsRoutePreviewStatus::liveRerouted:
        return pick(language, {"Showing updated live route", "Показвам обновен жив маршрут"});
    // Any status not listed above reads as a failed update, so a new status needs its own case.
    default:
        return pick(language, {"Live route update failed", "Обновяването на живия маршрут е неуспешно"});
    }
}

// Takes the first known zone in this order: the prediction's own detail, the order's next stop,
// then the activity the prediction aims at. An unknown name does not stop the search; the next
// candidate is tried. The dereference in the loop requires isKnownTimeZone to be false for an
// empty candidate.
std::optional<QString> resolveEtaTargetTimeZone(const EtaPrediction& prediction, const std::optional<ActiveWorkOrderSummary>& order)
{
    QList<std::optional<QString>> candidates;
    candidates.append(prediction.detailText("targetTimeZone"));
    if (order && order->nextStop)
        candidates.append(order->nextStop->timeZone);
    if (order) {
        // The index comes from the prediction while the activities come from the order, so it is
        // checked against this list before use.
        const int index = prediction.targetActivityIndex;
        if (index >= 0 && index < order->trip.activities.size())
            candidates.append(order->trip.activities.at(index).timeZone);
    }
    for (const std::optional<QString>& candidate : candidates)
        if (isKnownTimeZone(candidate))
            return candidate->trimmed();
    return std::nullopt;
}

// Must test the same flags as the rows of activeCanWarnings. A flag added only here would announce
// a warning while the list stays empty.
bool anyCanWarning(const GpsVehicleWarnings& w)
{
    return w.checkEngine || w.engineTemperature || w.fuelReserve || w.oilPressure || w.brakeSystemFault
        || w.lowEngineCoolant || w.lowBrakeFluid || w.oilLevel || w.batteryWarning || w.doorsOrTrunkOpen || w.handbrake;
}

QList<GpsCanWarning> activeCanWarnings(Language language, const GpsVehicleWarnings& w)
{
    struct Row {
        bool set;
        char16_t glyph;
        TextPair text;
    };
    // The row order is the order in which active warnings are returned.
    const Row rows[] = {
        {w.checkEngine, materialIcon::build, {"Check engine", "Проверка на двигателя"}},
        {w.engineTemperature, materialIcon::whatshot, {"Engine temperature", "Температура на двигателя"}},
        {w.fuelReserve, materialIcon::localGasStation, {"Fuel reserve", "Резерв на гориво"}},
        {w.oilPressure, materialIcon::formatColorFill, {"Oil pressure", "Маслено налягане"}},
        {w.brakeSystemFault, materialIcon::warning, {"Brake system fault", "Проблем в спирачната система"}},
        {w.lowEngineCoolant, materialIcon::invertColors, {"Low engine coolant", "Ниско ниво на охладителна течност"}},
        {w.lowBrakeFluid, materialIcon::opacity, {"Low brake fluid", "Ниско ниво на спирачна течност"}},
        {w.oilLevel, materialIcon::formatColorText, {"Oil level", "Ниво на масло"}},
        {w.batteryWarning, materialIcon::batteryAlert, {"Battery warning", "Предупреждение за батерия"}},
        {w.doorsOrTrunkOpen, materialIcon::meetingRoom, {"Doors or trunk open", "Отворени врати или багажник"}},
        {w.handbrake, materialIcon::localParking, {"Handbrake", "Ръчна спирачка"}},
    };
    QList<GpsCanWarning> active;
    for (const Row& row : rows)
        if (row.set)
            active.append({row.glyph, row.text.pick(language)});
    return active;
}

std::optional<QString> firstDriverName(const QList<GpsDriverTachoState>& drivers)
{
    for (const GpsDriverTachoState& driver : drivers) {
        const QString name = driver.driverName.value_or(QString()).trimmed();
        if (!name.isEmpty())
            return name;
    }
    return std::nullopt;
}

// A record whose fields are all empty counts as no allowances. What matters is presence, not size:
// 0 remaining minutes is a value and returns true.
bool allowancesHaveValue(const std::optional<GpsDriverRemainingTimes>& a)
{
    return a
        && (a->dayRemainingMinutes || a->dayNormMinutes || a->dayUsedMinutes || a->twoWeeksRemainingMinutes
            || a->twoWeeksNormMinutes || a->shiftRemainingMinutes || a->shiftNormMinutes || a->shiftStartedAt
            || a->shiftLatestEnd || a->nextBreakAt || a->tenHourExtensionsLeft || a->reducedRestsLeft);
}

bool hasProviderActivityDurations(const GpsDriverTachoState& driver)
{
    for (const GpsActivityDuration& d : driver.activityDurations)
        if (hasProviderKey(d))
            return true;
    return false;
}

// A status other than notRequested is enough by itself, even without figures, because
// gpsFeatureStatusNote may then have a reason to show. A provider duration counts whatever its
// category: the key "api_total" makes this true although the card model leaves that entry out.
bool hasTachographData(const GpsDriverTachoState& driver)
{
    return allowancesHaveValue(driver.remainingTimes) || driver.score.has_value()
        || driver.workTimeStatus != GpsTelemetryFeatureStatus::notRequested
        || driver.scoreStatus != GpsTelemetryFeatureStatus::notRequested || hasProviderActivityDurations(driver);
}

// The key may contain the word anywhere, but the label must equal it. The tests run in a fixed
// order, so a key with two of the words takes the earlier one: "api_break_rest" gives brk, not
// rest.
std::optional<TachoActivityCategory> tachoActivityCategory(const GpsActivityDuration& duration)
{
    const QString key = duration.key.toLower();
    const QString label = duration.label.toLower();
    if (key.contains(u"drive"_s) || label == u"drive"_s)
        return TachoActivityCategory::drive;
    if (key.contains(u"work"_s) || label == u"work"_s)
        return TachoActivityCategory::work;
    if (key.contains(u"break"_s) || label == u"break"_s)
        return TachoActivityCategory::brk;
    if (key.contains(u"rest"_s) || label == u"rest"_s)
        return TachoActivityCategory::rest;
    return std::nullopt;
}

QString tachoActivityTitle(Language language, TachoActivityCategory category)
{
    switch (category) {
    case TachoActivityCategory::drive:
        return pick(language, {"Drive", "Шофиране"});
    case TachoActivityCategory::work:
        return pick(language, {"Work", "Работа"});
    case TachoActivityCategory::brk:
        return pick(language, {"Availability", "Готовност"});
    default:
        return pick(language, {"Rest", "Почивка"});
    }
}

// The four arrays are parallel and share one index, so a category must be added at the same
// position in each. Durations are first collected by category and then appended in array order:
// input of rest, then drive, comes out as drive, then rest. When a category occurs twice the later
// duration replaces the earlier, and a category without a duration gets no entry.
TachoDriverCardModel TachoDriverCardModel::fromVehicleDriver(const GpsDriverTachoState& driver)
{
    TachoDriverCardModel model;
    // The chips' order: drive, work, break, rest.
    static const TachoActivityCategory order[4] = {TachoActivityCategory::drive, TachoActivityCategory::work,
        TachoActivityCategory::brk, TachoActivityCategory::rest};
    static const char* const keys[4] = {"drive", "work", "break", "rest"};
    static const char16_t glyphs[4] = {materialIcon::navigation, materialIcon::build, materialIcon::cropSquare, materialIcon::hotel};
    std::optional<QString> found[4];
    for (const GpsActivityDuration& d : driver.activityDurations) {
        if (!hasProviderKey(d))
            continue;
        if (const auto category = tachoActivityCategory(d))
            for (int i = 0; i < 4; ++i)
                if (order[i] == *category)
                    found[i] = d.duration;
    }
    for (int i = 0; i < 4; ++i)
        if (found[i])
            model.activities.append({order[i], QString::fromLatin1(keys[i]), *found[i], glyphs[i]});
    const QString name = driver.driverName.value_or(QString()).trimmed();
    if (!name.isEmpty())
        model.driverName = name;
    model.allowances = driver.remainingTimes;
    model.workTimeStatus = driver.workTimeStatus;
    model.behaviorStatus = driver.scoreStatus;
    model.behaviorScores = driver.score;
    model.workTimeStale = driver.workTimeStale;
    model.behaviorStale = driver.scoreStale;
    return model;
}

// Unlike hasTachographData this looks at the finished entries, so provider durations that fit no
// category do not count.
bool TachoDriverCardModel::hasContent() const
{
    return !activities.isEmpty() || allowancesHaveValue(allowances) || behaviorScores.has_value()
        || workTimeStatus != GpsTelemetryFeatureStatus::notRequested || behaviorStatus != GpsTelemetryFeatureStatus::notRequested;
}

// Works on a copy, so the model keeps the provider's values. Only a work entry that reads as zero
// is replaced, and only from one driving minute up: with "0:00" and 95 minutes it shows "1:35",
// while a work entry with a real duration stays.
QList<TachoActivityEntry> TachoDriverCardModel::shownActivities(std::optional<qint64> drivingMinutes) const
{
    QList<TachoActivityEntry> shown = activities;
    if (!drivingMinutes || *drivingMinutes < 1)
        return shown;
    for (TachoActivityEntry& entry : shown)
        if (entry.category == TachoActivityCategory::work && isZeroDurationText(entry.value))
            entry.value = *formatMinutesAsHours(drivingMinutes);
    return shown;
}

// Gives none for a status that needs no explanation. `isBehavior` changes only the noData text.
std::optional<QString> gpsFeatureStatusNote(Language language, GpsTelemetryFeatureStatus status, bool isBehavior)
{
    switch (status) {
    case GpsTelemetryFeatureStatus::noDriverCard:
        return pick(language, {"No tachograph card is available for this driver.", "Няма налична тахографска карта за този шофьор."});
    case GpsTelemetryFeatureStatus::notEntitled:
        return pick(language,
            {"Driver Behavior is not included in this Eurowag plan.", "Поведение на шофьора не е включено в този Eurowag план."});
    case GpsTelemetryFeatureStatus::temporarilyUnavailable:
        return pick(language, {"Eurowag data is temporarily unavailable.", "Данните от Eurowag временно не са достъпни."});
    case GpsTelemetryFeatureStatus::noData:
        return isBehavior ? pick(language, {"No Driver Behavior scores are available for this month.",
                                               "Няма резултати за поведението на шофьора за този месец."})
                          : pick(language, {"No work-time data was returned for this driver.",
                                               "Eurowag не върна данни за работното време на този шофьор."});
    default:
        return std::nullopt;
    }
}

// Carries no date, so a time after midnight looks the same as one on the current day.
QString sofiaHourMinute(Instant instant)
{
    return utcToSofiaWallTime(instant).toDateTime().toString(u"HH:mm"_s);
}

// A known work period start takes precedence over the provider's latest end. The hours are added
// in UTC, so a clock change in between does not alter the length. A start at 06:30 Sofia time
// gives "19:30", or "19:30 / 21:30" while reduced rests are left. With neither a start nor a
// latest end the result is none.
std::optional<ShiftEndEstimate> shiftEndEstimate(Language language, std::optional<Instant> workPeriodStart,
    const std::optional<GpsDriverRemainingTimes>& allowances)
{
    const QString context = pick(language, {"BG time", "БГ време"});
    if (workPeriodStart) {
        const Instant start = workPeriodStart->toUtc();
        QString value = sofiaHourMinute(start.addSecs(13 * 3600));
        if (allowances && allowances->reducedRestsLeft.value_or(0) > 0)
            value += u" / "_s + sofiaHourMinute(start.addSecs(15 * 3600));
        return ShiftEndEstimate{value, context};
    }
    // The provider's latest end is shown on the same Sofia clock as every other time of the block.
    if (allowances && allowances->shiftLatestEnd)
        return ShiftEndEstimate{sofiaHourMinute(*allowances->shiftLatestEnd), context};
    return std::nullopt;
}

// Every row depends on its own value, so missing allowances still leave the rows for work today
// and the shift end. Where a norm is known the row shows used against norm; otherwise only the
// remaining time is shown. The row keys are read by drivingAllowanceGroup, so a new key must be
// added there too or it lands in the last case.
QList<TachoAllowanceRow> tachoAllowanceRows(Language language, const std::optional<GpsDriverRemainingTimes>& allowances,
    std::optional<qint64> drivingMinutes, std::optional<Instant> workPeriodStart, bool showWorkToday)
{
    QList<TachoAllowanceRow> rows;
    const GpsDriverRemainingTimes a = allowances.value_or(GpsDriverRemainingTimes{});
    const auto hm = [](qint64 m) { return *formatMinutesAsHours(m); };
    const QString bgTime = pick(language, {"BG time", "БГ време"});
    if (a.dayNormMinutes) {
        // A reported used time is preferred to a derived one. Norm 540 with 200 remaining gives
        // 340 used, shown as "5:40 / 9:00"; a remaining time of -30 gives 570, shown as "9:30 /
        // 9:00". With neither figure the used part is 0:00.
        const qint64 used = a.dayUsedMinutes ? *a.dayUsedMinutes
                                             : (a.dayRemainingMinutes ? *a.dayNormMinutes - *a.dayRemainingMinutes : 0);
        rows.append({u"daily-driving"_s, pick(language, {"Daily driving", "Дневно шофиране"}), hm(used) + u" / "_s + hm(*a.dayNormMinutes), {}});
    } else if (a.dayRemainingMinutes) {
        rows.append({u"today-left"_s, pick(language, {"Today left", "Остава днес"}), hm(*a.dayRemainingMinutes), {}});
    }
    if (a.twoWeeksNormMinutes) {
        // Derived from the remaining time in the same way: norm 5400 and 1200 remaining give
        // "70:00 / 90:00".
        const qint64 used = a.twoWeeksRemainingMinutes ? *a.twoWeeksNormMinutes - *a.twoWeeksRemainingMinutes : 0;
        rows.append({u"two-week-driving"_s, pick(language, {"2-week driving", "Шофиране за 2 седмици"}),
            hm(used) + u" / "_s + hm(*a.twoWeeksNormMinutes), {}});
    } else if (a.twoWeeksRemainingMinutes) {
        rows.append({u"two-week-left"_s, pick(language, {"2-week left", "Остава за 2 седмици"}), hm(*a.twoWeeksRemainingMinutes), {}});
    }
    if (showWorkToday && drivingMinutes)
        rows.append({u"work-today"_s, pick(language, {"Work today", "Работа днес"}), hm(*drivingMinutes), {}});
    // The clock time of the end and the remaining duration exclude each other; the duration
    // appears only when no end can be worked out.
    if (const auto end = shiftEndEstimate(language, workPeriodStart, allowances))
        rows.append({u"shift-ends"_s, pick(language, {"Shift ends", "Край на смяната"}), end->value, end->context});
    else if (a.shiftRemainingMinutes)
        rows.append({u"shift-left"_s, pick(language, {"Shift left", "Остава от смяната"}), hm(*a.shiftRemainingMinutes), {}});
    if (a.shiftStartedAt)
        rows.append({u"shift-started"_s, pick(language, {"Shift started", "Начало на смяната"}), sofiaHourMinute(*a.shiftStartedAt), bgTime});
    if (a.nextBreakAt)
        rows.append({u"next-break"_s, pick(language, {"Break required", "Задължителна почивка"}), sofiaHourMinute(*a.nextBreakAt), bgTime});
    if (a.tenHourExtensionsLeft)
        rows.append({u"ten-hour-extensions"_s, pick(language, {"10h drive extensions left", "10 ч. удължения"}),
            QString::number(*a.tenHourExtensionsLeft) + u"/2"_s, {}});
    if (a.reducedRestsLeft)
        rows.append({u"reduced-rests"_s, pick(language, {"Reduced rests left", "Намалени почивки"}),
            QString::number(*a.reducedRestsLeft) + u"/3"_s, {}});
    return rows;
}

// Maps each row key to its block, with both forms of a metric, such as "shift-ends" and
// "shift-left", in the same one. Unlisted keys fall to `other`.
DrivingAllowanceMetricGroup drivingAllowanceGroup(const QString& key)
{
    if (key == u"daily-driving"_s || key == u"today-left"_s || key == u"two-week-driving"_s || key == u"two-week-left"_s)
        return DrivingAllowanceMetricGroup::drivingLimits;
    if (key == u"work-today"_s)
        return DrivingAllowanceMetricGroup::workSummary;
    if (key == u"shift-ends"_s || key == u"shift-left"_s)
        return DrivingAllowanceMetricGroup::shiftWindow;
    if (key == u"shift-started"_s || key == u"next-break"_s)
        return DrivingAllowanceMetricGroup::optionalTimes;
    if (key == u"ten-hour-extensions"_s || key == u"reduced-rests"_s)
        return DrivingAllowanceMetricGroup::legalCounters;
    return DrivingAllowanceMetricGroup::other;
}

// The groups come in the order of their enum values, so reordering the enum changes the display.
// The sort is stable and keeps the incoming order inside a group: "shift-started" stays ahead of
// "next-break". The list is taken by value, so the caller's rows are not reordered.
QList<TachoAllowanceRow> orderAllowanceRowsByGroup(QList<TachoAllowanceRow> rows)
{
    std::stable_sort(rows.begin(), rows.end(), [](const TachoAllowanceRow& a, const TachoAllowanceRow& b) {
        return static_cast<int>(drivingAllowanceGroup(a.key)) < static_cast<int>(drivingAllowanceGroup(b.key));
    });
    return rows;
}

} // namespace quorvane
