#pragma once

// Reading a driver-card download: the card's elementary files one after another, each as a block
// of a 2-byte file identifier, an appendix byte (data or signature, first or second generation), a
// 2-byte length and the data. The days come from the activity file's cyclic area, the holder from
// the identification file; where those layouts do not check out, tolerant scans of the bytes take
// over.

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

struct ActivityChange {
    bool isDriverSlot = true;
    qint64 crewStatus = 0;
    bool cardInserted = true;
    TachoActivityType activity = TachoActivityType::rest;
    int minute = 0;
};

ActivityChange decodeActivityChangeInfo(quint16 word);
bool isFillerChangeWord(quint16 word);

// The accepted record dates, in seconds since 1970 UTC: 1 January ten years before `now`'s year
// up to 1 January of the next year, both included.
struct RecordDateWindow {
    qint64 lower = 0;
    qint64 upper = 0;
    bool contains(qint64 seconds) const { return seconds >= lower && seconds <= upper; }
};
RecordDateWindow recordDateWindow(Instant now);

// A day's intervals from its changes sorted by minute; an unknown interval covers the time before
// the first change.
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

// The card's days, newest first: the cyclic area walked back from its newest record, else a
// forward walk over the area, else a scan of it for plausible records.
QList<TachoDailyRecord> parseCardActivityRecords(QByteArrayView bytes, const RecordDateWindow& window);

// The last resort over the whole file: plausible day records wherever they stand.
QList<TachoDailyRecord> scanDailyRecordsHeuristically(QByteArrayView bytes, const RecordDateWindow& window);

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
