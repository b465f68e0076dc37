#include "domain/catalogue/GpsProviderRecords.h"

namespace quorvane {

QString GpsVehicle::key() const
{
    return enumName(provider) + u'|' + accountId.value_or(QString()) + u'|' + id;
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
