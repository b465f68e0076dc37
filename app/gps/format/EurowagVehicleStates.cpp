/*
 * Picks the identifying texts, driver, activity and report time out of one vehicle state held as
 * JSON. The public reader walks the nested objects and leaves each value to stateText, which
 * applies the chosen text rule. Missing members and unexpected types give empty optionals rather
 * than errors.
 */
#include "gps/format/EurowagVehicleStates.h"

namespace quorvane {

namespace {
template <class Json>
std::optional<QString> stateText(const Json& object, const char* key, EurowagStateText text)
{
    // Lets callers pass nested members such as "state" or "gpsData" without checking their type
    // first.
    if (!object.is_object())
        return std::nullopt;
    const auto found = object.find(key);
    if (found == object.end())
        return std::nullopt;
    const Json& value = *found;
    // A blank string stays a present but empty text under this rule, whereas the other rule turns
    // it into none.
    if (text == EurowagStateText::trimmedTextOrInteger) {
        if (value.is_string())
            return QString::fromStdString(value.template get<std::string>()).trimmed();
        if (value.is_number_integer())
            return QString::number(value.template get<qint64>());
        return std::nullopt;
    }
    if (value.is_null())
        return std::nullopt;
    QString written;
    if (value.is_string())
        written = QString::fromStdString(value.template get<std::string>()).trimmed();
    else if (value.is_boolean())
        written = value.template get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    else
        written = QString::fromStdString(value.dump()).trimmed();
    // Tested after the conversion, so a string such as " NULL " counts as no value too, while 12.5
    // stays "12.5" and false stays "false".
    if (written.isEmpty() || written.compare(QLatin1String("null"), Qt::CaseInsensitive) == 0)
        return std::nullopt;
    return written;
}

} // namespace

template <class Json>
EurowagVehicleStateTexts readEurowagVehicleStateTexts(const Json& state, EurowagStateText text)
{
    EurowagVehicleStateTexts texts;
    if (!state.is_object())
        return texts;
    texts.id = stateText(state, "monitoredObjectId", text);
    texts.registration = stateText(state, "rn", text);
    texts.name = stateText(state, "name", text);
    // An empty driver object still sets hasDriver, so that flag does not promise any driver text.
    if (const auto driver = state.find("driver"); driver != state.end() && driver->is_object()) {
        texts.hasDriver = true;
        texts.driverId = stateText(*driver, "id", text);
        texts.driverCard = stateText(*driver, "source", text);
        texts.driverName = stateText(*driver, "name", text);
        if (const auto counters = driver->find("state"); counters != driver->end())
            texts.activity = stateText(*counters, "activity", text);
    }
    if (const auto gps = state.find("gpsData"); gps != state.end())
        texts.reportedAt = stateText(*gps, "time", text);
    return texts;
}

// The two JSON kinds: the server's and the application's.
template EurowagVehicleStateTexts readEurowagVehicleStateTexts(const nlohmann::json&, EurowagStateText);
template EurowagVehicleStateTexts readEurowagVehicleStateTexts(const nlohmann::ordered_json&, EurowagStateText);

} // namespace quorvane
