/*
 * Derives a vehicle's composite key and its printed form.
 */
#include "core/models/GpsProviderRecords.h"

namespace quorvane {

QString GpsVehicle::key() const
{
    // Without an account the middle part is empty but both separators stay, as in "provider||id".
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

} // namespace quorvane
