#pragma once

// Reading a vehicle-unit download: transfers that begin with the service byte 0x76 and a transfer
// code. First-generation transfers are fixed structures; second-generation ones are record
// arrays (a type byte, a record size, a record count, the records).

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

// One decoded day and the position where its transfer ended.
struct VuDayResult {
    TachoDailyRecord day;
    qsizetype end = 0;
};

// The day of the activities transfer at `pos` (a 0x76 byte). `reached` is set to the furthest
// position the transfer's structure was read to, day or not, so that a scan resumes there.
std::optional<VuDayResult> parseVuDayRecord(QByteArrayView bytes, qsizetype pos, const RecordDateWindow& window,
                                            qsizetype& reached);

// The vehicle unit's days in date order, ascending, with distances from the midnight odometers.
QList<TachoDailyRecord> parseVehicleUnitActivities(QByteArrayView bytes, const RecordDateWindow& window);

// Within one day, the driver slot's changes in file order; a change after the clock stepped back
// falls at or after 24:00 and is dropped.
QList<TachoActivity> vuActivitiesFromChanges(Instant day, const QList<ActivityChange>& changes);

// Days ascending; a day with a midnight odometer not below the previous one gets the previous as
// its start and the difference as its distance.
QList<TachoDailyRecord> chainMidnightOdometers(QList<TachoDailyRecord> days);

bool isVehicleUnitDownload(QByteArrayView bytes, const RecordDateWindow& window);

// The vehicles of the overview transfers, else registrations and VINs found in the text.
QList<TachoVehicleUsage> parseVehicleUsages(QByteArrayView bytes);

// The first usage gets the first and last odometer of the days.
QList<TachoVehicleUsage> mergeVuOdometers(QList<TachoVehicleUsage> usages, const QList<TachoDailyRecord>& days);

QString vehicleUnitCountry(const QString& fileName, const std::optional<TachoVehicleUsage>& firstUsage);
TachoDriver vehicleUnitIdentity(const QString& fileName, const QList<TachoVehicleUsage>& usages);

} // namespace quorvane::tacho
