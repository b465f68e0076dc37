#include "domain/catalogue/GpsProviderRecords.h"

namespace quorvane {

QString GpsVehicle::key() const
{
    return enumName(provider) + u'|' + accountId.value_or(QString()) + u'|' + id;
}

namespace {
bool isDrivingText(const std::optional<QString>& activity)
{
    const QString text = activity.value_or(QString()).trimmed().toLower();
    return text == u"drive" || text == u"driving" || text.contains(u"driv");
}
} // namespace

bool GpsVehicle::isDrivingActivity() const
{
    if (isDrivingText(driverWorkState))
        return true;
    if (!telemetry)
        return false;
    for (const GpsDriverTachoState& d : telemetry->drivers)
        if (isDrivingText(d.activity))
            return true;
    return false;
}

QString GpsVehicle::movementState() const
{
    if (speed.value_or(0) > 0.1 || isDrivingActivity())
        return QStringLiteral("moving");
    if (!ignition)
        return engineRpm && *engineRpm > 0 ? QStringLiteral("idle") : QStringLiteral("stopped");
    return *ignition ? QStringLiteral("idle") : QStringLiteral("stopped");
}

QString GpsVehicle::ownTextForm() const
{
    return records::TextFormBuilder(recordName)
        .add("id", id)
        .add("name", name)
        .addText("provider", gpsProviderDisplayName(provider))
        .add("account", accountLabel)
        .finish();
}

QString GpsHistoryPoint::ownTextForm() const
{
    return records::TextFormBuilder(recordName)
        .add("happens", happens)
        .add("position", position)
        .add("speed", speed)
        .finish();
}

QString RangeGpsExtendedPosition::ownTextForm() const
{
    return records::TextFormBuilder(recordName)
        .add("deviceId", deviceId)
        .add("deviceName", deviceName)
        .add("speed", speed)
        .finish();
}

QString AdvanceGpsExtendedVehicle::ownTextForm() const
{
    return records::TextFormBuilder(recordName)
        .add("regNumber", regNumber)
        .add("model", model)
        .add("speed", speed)
        .finish();
}

} // namespace quorvane
