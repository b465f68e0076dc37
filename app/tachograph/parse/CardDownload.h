#pragma once

// Reading a driver-card download: the card's elementary files one after another, each as a block
// of a 2-byte file identifier, an appendix byte (data or signature, first or second generation), a
// 2-byte length and the data. The days come from the activity file's cyclic area, walked by its
// pointers and each record's lengths; the vehicles from the vehicles-used file; the holder from
// the identification file. A structure that does not add up is reported as damage, with the
// days read whole before it: nothing is guessed from stray bytes.

#include "domain/catalogue/TachographRecords.h"

#include <QByteArrayView>
#include <QList>
#include <QString>

#include <optional>

namespace quorvane::tacho {

inline constexpr qint64 kMinutesPerDay = 1440;
inline constexpr quint16 kCardActivityTag = 0x0504;
inline constexpr quint16 kCardVehiclesUsedTag = 0x0505;
inline constexpr quint16 kCardIdentificationTag = 0x0520;

struct CardBlock {
    quint16 tag = 0;
    quint8 appendix = 0;
    qsizetype dataOffset = 0;  // of the data within the file
    QByteArrayView data;
};

// The block at `pos`, moving `pos` past it; nothing (and `pos` unchanged) when no complete block
// stands there.
std::optional<CardBlock> readCardBlock(QByteArrayView bytes, qsizetype& pos);

// The first data block (appendix 0x00 or 0x02) with `tag` in the block chain from the file's
// start, else the first block with the tag whatever its appendix.
std::optional<CardBlock> findCardBlock(QByteArrayView bytes, quint16 tag);

// Stored names of the parts of a download that can be found damaged.
inline constexpr const char* kDamagedBlockChain = "block_chain";
inline constexpr const char* kDamagedIdentification = "identification";
inline constexpr const char* kDamagedDriverActivity = "driver_activity";
inline constexpr const char* kDamagedVehiclesUsed = "vehicles_used";
inline constexpr const char* kDamagedVuTransfer = "vu_transfer";

// Where a download stops adding up: the part and the byte offset in the file.
struct TachoDamage {
    QString part;
    qsizetype offset = 0;
};

// The card's elementary files in file order. A block cut by the file's end is kept with the
// bytes it has (`cut`); the chain ends at it, or at a block of no known file.
struct CardBlockChain {
    QList<CardBlock> blocks;
    QList<qsizetype> declaredLengths;  // per block, the length its header gives
    std::optional<TachoDamage> damage;
};
CardBlockChain readCardBlockChain(QByteArrayView bytes);

struct ActivityChange {
    bool isDriverSlot = true;
    qint64 crewStatus = 0;
    bool cardInserted = true;
    TachoActivityType activity = TachoActivityType::rest;
    int minute = 0;
};

ActivityChange decodeActivityChangeInfo(quint16 word);

// The accepted record dates, in seconds since 1970 UTC: 1 January ten years before `now`'s year
// up to 1 January of the next year, both included.
struct RecordDateWindow {
    qint64 lower = 0;
    qint64 upper = 0;
    bool contains(qint64 seconds) const { return seconds >= lower && seconds <= upper; }
};
RecordDateWindow recordDateWindow(Instant now);

// A day's intervals from its changes sorted by minute; an unknown interval covers the time before
// the first change. With the card out, the crew bit tells an activity entered by hand (kept, as
// a manual entry) from one not known.
QList<TachoActivity> activitiesFromChanges(Instant day, const QList<ActivityChange>& sortedChanges);

struct ActivityTotals {
    qint64 driving = 0;
    qint64 rest = 0;
    qint64 work = 0;
    qint64 availability = 0;
};
ActivityTotals activityTotals(const QList<TachoActivity>& activities);

// A day with its intervals and their totals.
TachoDailyRecord dayRecordOf(Instant day, QList<TachoActivity> activities, std::optional<double> distanceKm,
                             std::optional<qint64> endOdometer = std::nullopt);

// Drops changes outside the day's 1440 minutes and sorts the rest by minute (file order kept
// within one minute).
QList<ActivityChange> dayChanges(const QList<quint16>& words);

struct CardActivityRead {
    QList<TachoDailyRecord> days;  // newest first
    std::optional<TachoDamage> damage;
};

// The days of the activity file's data (`data`, possibly cut short of `declaredLength`): from the
// newest record back to the oldest, each record's own length matching the previous length its
// successor gives, its date in the window and before its successor's, its presence counter a
// BCD number. The walk stops at the first record that does not fit, and reports the damage.
CardActivityRead readCardActivityData(QByteArrayView data, qsizetype declaredLength, qsizetype fileOffset,
                                      const RecordDateWindow& window);

// The days of a whole card download's activity file (the first data block), as above.
CardActivityRead parseCardActivityRecords(QByteArrayView bytes, const RecordDateWindow& window);

struct CardVehiclesRead {
    QList<TachoVehicleUsage> vehicles;  // newest first use first
    std::optional<TachoDamage> damage;
};

// The vehicles-used file: the newest-record pointer and the records (31 bytes each in the first
// generation; 48 with the VIN in the second), a record of zeros being an unused one.
CardVehiclesRead readCardVehiclesUsed(const CardBlock& block, qsizetype declaredLength);

struct CardIdentity {
    TachoDriver driver;
    std::optional<Instant> validFrom;
    std::optional<Instant> validTo;
};

// The holder of a driver-card download, or nothing when no card number can be found.
std::optional<CardIdentity> parseDriverIdentification(QByteArrayView bytes, const QString& fileName);

// One character per byte: 32..126 as themselves, every other byte a blank.
QString printableText(QByteArrayView bytes);

// The file's last path segment without its extension.
QString tachoFileBaseName(const QString& fileName);

} // namespace quorvane::tacho
