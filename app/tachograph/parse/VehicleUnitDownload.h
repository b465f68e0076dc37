#pragma once

// Reading a vehicle-unit download: transfers that begin with the service byte 0x76 and a transfer
// code. First-generation transfers are fixed structures; second-generation ones are record
// arrays (a type byte, a record size, a record count, the records) up to a signature array.

#include "domain/catalogue/TachographRecords.h"
#include "tachograph/parse/CardDownload.h"

#include <QByteArrayView>
#include <QList>
#include <QString>

#include <optional>

namespace quorvane::tacho {

inline constexpr quint8 kVuService = 0x76;

bool isVuOverviewCode(quint8 code);
bool isVuActivitiesCode(quint8 code);

struct VuRead {
    QList<TachoDailyRecord> days;  // ascending, with distances from the midnight odometers
    QList<TachoVehicleUsage> vehicles;
    std::optional<TachoDamage> damage;
};

// A vehicle unit's download: its transfers one after another from the first byte, each a 0x76
// byte, a transfer code and the transfer's data to its signature. The walk ends at the first
// transfer that is of no known code or does not fit the file, and reports the damage.
VuRead readVehicleUnitDownload(QByteArrayView bytes, const RecordDateWindow& window);

// Within one day, the driver slot's changes in file order; a change after the clock stepped back
// falls at or after 24:00 and is dropped. A period without a card keeps the activity the slot
// recorded (card not inserted).
QList<TachoActivity> vuActivitiesFromChanges(Instant day, const ActivityChange* changes, qsizetype count);

// Days ascending; a day with a midnight odometer not below the previous one gets the previous as
// its start and the difference as its distance.
QList<TachoDailyRecord> chainMidnightOdometers(QList<TachoDailyRecord> days);

// A file that opens with a transfer of a known code and holds no card file.
bool isVehicleUnitDownload(QByteArrayView bytes);

// The first usage gets the first and last odometer of the days.
QList<TachoVehicleUsage> mergeVuOdometers(QList<TachoVehicleUsage> usages, const QList<TachoDailyRecord>& days);

QString vehicleUnitCountry(const QString& fileName, const std::optional<TachoVehicleUsage>& firstUsage);
TachoDriver vehicleUnitIdentity(const QString& fileName, const QList<TachoVehicleUsage>& usages);

} // namespace quorvane::tacho
