#pragma once

// Tachograph downloads built byte by byte from the published structures, for the parser's tests,
// fuzz seeds and benchmarks: driver-card elementary files (identification, activity with its
// cyclic area), first-generation vehicle-unit transfers (fixed structures) and second-generation
// ones (record arrays).

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

namespace quorvane::tacho::testing {

enum class Act : quint16 { rest = 0, availability = 1, work = 2, driving = 3 };

struct Change {
    Act activity = Act::rest;
    int minute = 0;
    bool coDriver = false;
    // With the card inserted: crew driving. With the card out, in a card's record: the activity
    // is known, entered by hand.
    bool crew = false;
    bool cardOut = false;
};

// An activity entered by hand on a card (card not inserted, activity known).
inline Change manualEntry(Act activity, int minute)
{
    return Change{.activity = activity, .minute = minute, .crew = true, .cardOut = true};
}

quint16 changeWord(const Change& change);

// Seconds since 1970 UTC of the UTC midnight of `day`.
quint32 timeReal(QDate day);

void putU8(QByteArray& out, quint8 v);
void putU16(QByteArray& out, quint16 v);
void putU24(QByteArray& out, quint32 v);
void putU32(QByteArray& out, quint32 v);
// `length` bytes: a code-page byte (Name) when `codePage` >= 0, then the text padded with blanks.
void putText(QByteArray& out, const QByteArray& text, qsizetype length, int codePage = -1);

// One elementary file of a card download: identifier, appendix, length, data.
QByteArray cardBlock(quint16 tag, const QByteArray& data, quint8 appendix = 0x00);

struct CardHolder {
    quint8 nation = 0x07;
    QByteArray cardNumber = "0000000123456700";  // 14 characters and the two indexes
    QByteArray authority = "IA AA";
    QDate validFrom{2022, 3, 1};
    QDate expiry{2027, 2, 28};
    QByteArray surname = "PETROV";
    QByteArray firstNames = "IVAN";
    int codePage = 1;
};

// CardIdentification followed by DriverCardHolderIdentification (143 bytes).
QByteArray identificationData(const CardHolder& holder);

struct CardDay {
    QDate day;
    quint16 distanceKm = 0;
    QList<Change> changes{};
    QList<quint16> rawWords{};  // appended after the changes, as written
};

// One CardActivityDailyRecord with the given previous-record length and daily presence counter
// (written as BCD).
QByteArray cardDayRecord(const CardDay& day, quint16 previousLength, int presenceCounter = 1);

// CardDriverActivity: the two pointers and a cyclic area of `areaSize` bytes holding the days
// (oldest first), the oldest starting at `firstOffset`, wrapping over the area's end.
QByteArray cardActivityData(const QList<CardDay>& oldestFirst, qsizetype areaSize, qsizetype firstOffset = 0);

// One CardVehicleRecord: odometers at first and last use, the times, the registration (nation,
// code page, 13 characters), the VU data block counter, and in the second generation the VIN.
struct CardVehicle {
    quint32 odometerBegin = 0;
    quint32 odometerEnd = 0;
    QDateTime firstUse;
    QDateTime lastUse;
    quint8 nation = 0x07;
    QByteArray registration;
    QByteArray vin{};  // second generation only
};

// CardVehiclesUsed: the newest record's index, then `capacity` records (unused ones zero).
QByteArray cardVehiclesUsedData(const QList<CardVehicle>& vehicles, qsizetype capacity, int generation = 1,
                                qsizetype newestIndex = -1);

// A whole card download: chip files, then identification, activity and vehicles used (an empty
// one when none is given), each followed by its signature block. Generation 2 writes the application's files with the appendix
// bytes 0x02 (data) and 0x03 (signature).
QByteArray cardFile(const CardHolder& holder, const QByteArray& activityData, const QByteArray& vehiclesUsedData = {},
                    int generation = 1);

// A second-generation record array.
QByteArray recordArray(quint8 type, quint16 recordSize, const QList<QByteArray>& records);

struct VuDay {
    QDate day;
    std::optional<quint32> odometer{};
    QList<Change> changes{};
};

// 0x76 0x22 (or 0x32): the day, the midnight odometer, the changes, a signature.
QByteArray vuGen2Activities(const VuDay& day, quint8 code = 0x22);
// 0x76 0x21 (or 0x31): VIN and registration arrays and a signature. `registrationType` 0x0B
// writes a code page and 13 characters, 0x24 a nation, a code page and 13 characters.
QByteArray vuGen2Overview(const QByteArray& vin, const QByteArray& registration, quint8 registrationType = 0x24,
                          quint8 code = 0x21, quint8 nation = 0x07);
// 0x76 0x02: the day, the midnight odometer, card insertions, changes, places, conditions and
// the signature, as first-generation units write them.
QByteArray vuGen1Activities(const VuDay& day, int cardInsertions = 1, int places = 1);
// 0x76 0x01: the certificates, VIN, registration and the rest of the overview.
QByteArray vuGen1Overview(const QByteArray& vin, const QByteArray& registration, quint8 nation = 0x07);

// A deterministic driver day of `changes` alternating activities.
CardDay syntheticDay(QDate day, int changes, quint16 distanceKm);

} // namespace quorvane::tacho::testing
