#include "gps/format/RangeGpsAnswers.h"

#include <cmath>
#include <initializer_list>
#include <utility>

namespace quorvane {

namespace {
template <class Json>
QString deviceText(const Json& device, const char* key, RangeGpsDeviceText text)
{
    const auto found = device.find(key);
    if (found == device.end() || found->is_null())
        return {};
    const Json& value = *found;
    if (value.is_string()) {
        const QString sent = QString::fromStdString(value.template get<std::string>());
        return text == RangeGpsDeviceText::trimmedTextOrInteger ? sent.trimmed() : sent;
    }
    if (value.is_number_integer())
        return QString::number(value.template get<qint64>());
    if (text == RangeGpsDeviceText::trimmedTextOrInteger)
        return {};
    if (value.is_number())
        return QString::number(value.template get<double>(), 'g', 17);
    if (value.is_boolean())
        return value.template get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    return QString::fromStdString(value.dump());
}

template <class Json>
std::optional<qint64> minutesWithinADay(const Json& value)
{
    double read = -1;
    if (value.is_number())
        read = value.template get<double>();
    else if (value.is_string())
        read = QString::fromStdString(value.template get<std::string>()).trimmed().toDouble();
    if (read >= 0 && read <= 1440)
        return qint64(read);
    return std::nullopt;
}

template <class Json>
std::optional<qint64> minutesAsSent(const Json& value)
{
    if (value.is_number_integer())
        return value.template get<qint64>();
    if (value.is_number())
        return qint64(value.template get<double>());
    if (value.is_string()) {
        const QString text = QString::fromStdString(value.template get<std::string>()).trimmed();
        bool ok = false;
        const qint64 whole = text.toLongLong(&ok);
        if (ok)
            return whole;
        const double real = text.toDouble(&ok);
        if (ok && std::isfinite(real))
            return qint64(real);
    }
    return std::nullopt;
}

template <class Json>
std::optional<qint64> firstMinutes(const Json& answer, std::initializer_list<const char*> names, RangeGpsMinutes minutes)
{
    for (const char* name : names) {
        const auto found = answer.find(name);
        if (found == answer.end())
            continue;
        if (minutes == RangeGpsMinutes::withinADay)
            return minutesWithinADay(*found);
        if (found->is_null())
            continue;
        return minutesAsSent(*found);
    }
    return std::nullopt;
}

} // namespace

template <class Json>
QList<RangeGpsDevice> readRangeGpsDevices(const Json& answer, RangeGpsDeviceText text)
{
    QList<RangeGpsDevice> out;
    if (!answer.is_object())
        return out;
    const auto list = answer.find("deviceList");
    if (list == answer.end() || !list->is_array())
        return out;
    for (const Json& device : *list) {
        if (!device.is_object())
            continue;
        RangeGpsDevice read{deviceText(device, "deviceId", text), deviceText(device, "deviceName", text)};
        if (!read.id.isEmpty())
            out.append(std::move(read));
    }
    return out;
}

template <class Json>
RangeGpsPositionPlace readRangeGpsPositionPlace(const Json& element, RangeGpsDeviceText text)
{
    RangeGpsPositionPlace place;
    if (!element.is_object())
        return place;
    const auto note = [&place](const char* key) {
        if (place.mistyped.isEmpty())
            place.mistyped = QString::fromLatin1(key);
    };
    place.deviceId = deviceText(element, "deviceId", text);
    if (const auto id = element.find("deviceId"); id != element.end() && !id->is_null() && !id->is_string())
        note("deviceId");
    const auto coordinate = element.find("coordinate");
    if (coordinate == element.end())
        return place;
    place.coordinateSent = true;
    if (coordinate->is_null())
        return place;
    if (!coordinate->is_object()) {
        note("coordinate");
        return place;
    }
    place.coordinateObject = true;
    for (const auto& [key, value] : {std::pair{"latitude", &place.latitude}, std::pair{"longitude", &place.longitude}}) {
        const auto found = coordinate->find(key);
        if (found == coordinate->end() || found->is_null())
            continue;
        if (found->is_number())
            *value = found->template get<double>();
        else
            note(key);
    }
    return place;
}

template <class Json>
RangeGpsClockParts readRangeGpsClockParts(const Json& dateTime)
{
    RangeGpsClockParts parts;
    if (!dateTime.is_object())
        return parts;
    const std::pair<const char*, std::optional<qint64>*> fields[] = {{"year", &parts.year}, {"month", &parts.month},
        {"day", &parts.day}, {"hour", &parts.hour}, {"minute", &parts.minute}, {"seconds", &parts.seconds}};
    for (const auto& [key, part] : fields) {
        const auto found = dateTime.find(key);
        if (found == dateTime.end() || found->is_null())
            continue;
        if (!found->is_number_integer()) {
            if (parts.mistyped.isEmpty())
                parts.mistyped = QString::fromLatin1(key);
            continue;
        }
        *part = found->template get<qint64>();
    }
    return parts;
}

template <class Json>
RangeGpsDriverTachoTotals readRangeGpsDriverTachoTotals(const Json& answer, RangeGpsMinutes minutes)
{
    RangeGpsDriverTachoTotals totals;
    if (!answer.is_object())
        return totals;
    const auto read = [&](std::initializer_list<const char*> names) { return firstMinutes(answer, names, minutes); };
    totals.drive = read({"dayRide", "dayride", "day_ride", "drive"});
    totals.work = read({"work"});
    totals.pause = read({"break"});
    totals.rest = read({"rest"});
    totals.dayRide = read({"dayRide", "dayride", "day_ride"});
    totals.dayRideMax = read({"dayRideMax", "dayridemax", "day_ride_max"});
    totals.dayRideLeft = read({"dayRideLeft", "dayrideleft", "day_ride_left"});
    totals.twoWeekRide = read({"ride2WeekAll", "ride2weekall", "ride_2_week_all"});
    totals.twoWeekRideMax = read({"ride2WeekMax", "ride2weekmax", "ride_2_week_max"});
    totals.twoWeekRideLeft = read({"ride2WeekLeft", "ride2weekleft", "ride_2_week_left"});
    totals.tenHourExtensionsLeft = read({"ridingMore9hLeft", "ridingmore9hleft", "riding_more_9h_left"});
    totals.reducedRestsLeft = read({"shortRestDaysLeft", "shortrestdaysleft", "short_rest_days_left"});
    return totals;
}

// The two JSON kinds: the server's and the application's.
template QList<RangeGpsDevice> readRangeGpsDevices(const nlohmann::json&, RangeGpsDeviceText);
template QList<RangeGpsDevice> readRangeGpsDevices(const nlohmann::ordered_json&, RangeGpsDeviceText);
template RangeGpsPositionPlace readRangeGpsPositionPlace(const nlohmann::json&, RangeGpsDeviceText);
template RangeGpsPositionPlace readRangeGpsPositionPlace(const nlohmann::ordered_json&, RangeGpsDeviceText);
template RangeGpsClockParts readRangeGpsClockParts(const nlohmann::json&);
template RangeGpsClockParts readRangeGpsClockParts(const nlohmann::ordered_json&);
template RangeGpsDriverTachoTotals readRangeGpsDriverTachoTotals(const nlohmann::json&, RangeGpsMinutes);
template RangeGpsDriverTachoTotals readRangeGpsDriverTachoTotals(const nlohmann::ordered_json&, RangeGpsMinutes);

} // namespace quorvane
