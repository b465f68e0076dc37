#include "gps/format/RangeGpsAnswers.h"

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
QList<RangeGpsDevice> devices(const Json& answer, RangeGpsDeviceText text)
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
RangeGpsClockParts clockParts(const Json& dateTime)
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

} // namespace

QList<RangeGpsDevice> readRangeGpsDevices(const nlohmann::json& answer, RangeGpsDeviceText text)
{
    return devices(answer, text);
}

QList<RangeGpsDevice> readRangeGpsDevices(const nlohmann::ordered_json& answer, RangeGpsDeviceText text)
{
    return devices(answer, text);
}

RangeGpsClockParts readRangeGpsClockParts(const nlohmann::json& dateTime)
{
    return clockParts(dateTime);
}

RangeGpsClockParts readRangeGpsClockParts(const nlohmann::ordered_json& dateTime)
{
    return clockParts(dateTime);
}

} // namespace quorvane
