/*
 * Builds tachograph download bytes by appending fields to a QByteArray, so the order of the put
 * calls is the layout itself. The wider integer writers all end in putU8, high byte first, and
 * activity changes on both card and vehicle-unit sides go through changeWord. For a card, day
 * records are laid into the cyclic area, and that result is handed to cardFile, which wraps it in
 * tagged blocks. The vehicle-unit functions each return one complete message. Signatures and
 * certificates are constant filler, and no function keeps state, so equal arguments give equal
 * bytes.
 */
#include "testing/tacho/TachoDownloadBuilder.h"

#include <QDateTime>
#include <QTimeZone>

namespace quorvane::tacho::testing {

quint16 changeWord(const Change& c)
{
    // Driving (3) from minute 480 gives 0x1800 | 0x01E0 = 0x19E0. The mask keeps a large minute
    // out of the activity bits, but it wraps rather than rejects: 2048 becomes 0.
    return quint16((c.coDriver ? 0x8000 : 0) | (c.crew ? 0x4000 : 0) | (c.cardOut ? 0x2000 : 0)
                   | (quint16(c.activity) << 11) | (c.minute & 0x07FF));
}

quint32 timeReal(QDate day)
{
    return quint32(QDateTime(day, QTime(0, 0), QTimeZone::utc()).toSecsSinceEpoch());
}

void putU8(QByteArray& out, quint8 v)
{
    out.append(char(v));
}

void putU16(QByteArray& out, quint16 v)
{
    putU8(out, v >> 8);
    putU8(out, v & 0xFF);
}

// The top byte of v is dropped, so values above 16777215 do not survive.
void putU24(QByteArray& out, quint32 v)
{
    putU8(out, (v >> 16) & 0xFF);
    putU16(out, v & 0xFFFF);
}

void putU32(QByteArray& out, quint32 v)
{
    putU16(out, v >> 16);
    putU16(out, v & 0xFFFF);
}

// The code-page byte counts towards `length`: "PETROV" in a 36-byte field with code page 1 becomes
// 1 byte, 6 letters and 29 blanks. Longer text is cut, so the field keeps its width and what
// follows stays in place.
void putText(QByteArray& out, const QByteArray& text, qsizetype length, int codePage)
{
    if (codePage >= 0) {
        putU8(out, quint8(codePage));
        --length;
    }
    out.append(text.left(length));
    out.append(QByteArray(length - qMin(length, text.size()), ' '));
}

QByteArray cardBlock(quint16 tag, const QByteArray& data, quint8 appendix)
{
    QByteArray out;
    putU16(out, tag);
    putU8(out, appendix);
    // The length covers the data alone, not the five header bytes, and has 16 bits, so data must
    // stay under 65536 bytes.
    putU16(out, quint16(data.size()));
    return out + data;
}

QByteArray identificationData(const CardHolder& h)
{
    QByteArray out;
    putU8(out, h.nation);
    putText(out, h.cardNumber, 16);
    putText(out, h.authority, 36, 1);
    putU32(out, timeReal(h.validFrom.addDays(-10)));
    putU32(out, timeReal(h.validFrom));
    putU32(out, timeReal(h.expiry));
    putText(out, h.surname, 36, h.codePage);
    putText(out, h.firstNames, 36, h.codePage);
    out.append("\x19\x80\x05\x17", 4);  // birth date, BCD
    out.append("bg");
    return out;
}

QByteArray cardDayRecord(const CardDay& day, quint16 previousLength, int presenceCounter)
{
    QByteArray words;
    for (const Change& change : day.changes)
        putU16(words, changeWord(change));
    // Raw words skip changeWord, so a test can put in bit patterns that a Change cannot express.
    for (quint16 word : day.rawWords)
        putU16(words, word);
    QByteArray out;
    putU16(out, previousLength);
    // 12 is the fixed head: two lengths of 2 bytes, the date of 4, the counter and the distance of
    // 2 each. A day with two changes has length 16.
    putU16(out, quint16(12 + words.size()));
    putU32(out, timeReal(day.day));
    const int counter = presenceCounter % 10000;
    // One decimal digit per four bits: 1234 is written as 0x1234. The remainder above keeps the
    // counter to four digits.
    putU16(out, quint16(((counter / 1000) << 12) | ((counter / 100 % 10) << 8) | ((counter / 10 % 10) << 4) | (counter % 10)));
    putU16(out, day.distanceKm);
    return out + words;
}

// areaSize must be above zero and hold all the records together, or later days overwrite the
// oldest. Without days both pointers equal the start offset and the area stays zero.
QByteArray cardActivityData(const QList<CardDay>& oldestFirst, qsizetype areaSize, qsizetype firstOffset)
{
    QByteArray area(areaSize, '\0');
    qsizetype at = firstOffset % areaSize;
    qsizetype oldest = at;
    qsizetype newest = at;
    quint16 previous = 0;
    int counter = 1;
    for (const CardDay& day : oldestFirst) {
        const QByteArray record = cardDayRecord(day, previous, counter++);
        // Taken before `at` moves on, so after the loop it marks the start of the last record, not
        // the free space behind it.
        newest = at;
        // Copied byte by byte because a record may cross the end: with an area of 100, a 16-byte
        // record at 90 fills 90 to 99 and 0 to 5, and the next starts at 6.
        for (qsizetype i = 0; i < record.size(); ++i)
            area[(at + i) % areaSize] = record[i];
        at = (at + record.size()) % areaSize;
        previous = quint16(record.size());
    }
    QByteArray out;
    putU16(out, quint16(oldest));
    putU16(out, quint16(newest));
    return out + area;
}

QByteArray cardVehiclesUsedData(const QList<CardVehicle>& vehicles, qsizetype capacity, int generation,
                                qsizetype newestIndex)
{
    QByteArray out;
    // A negative newestIndex selects the last vehicle, or 0 for an empty list. An explicit index
    // is written unchecked, so it may point at an unused record.
    putU16(out, quint16(newestIndex >= 0 ? newestIndex : qMax<qsizetype>(0, vehicles.size() - 1)));
    for (qsizetype i = 0; i < capacity; ++i) {
        QByteArray record;
        if (i < vehicles.size()) {
            const CardVehicle& v = vehicles[i];
            putU24(record, v.odometerBegin);
            putU24(record, v.odometerEnd);
            putU32(record, quint32(v.firstUse.toSecsSinceEpoch()));
            putU32(record, quint32(v.lastUse.toSecsSinceEpoch()));
            putU8(record, v.nation);
            putText(record, v.registration, 14, 1);
            putU16(record, quint16(0x0100 + i));
            if (generation == 2)
                putText(record, v.vin, 17);
        } else {
            // Must equal the size of a filled record: 3+3+4+4+1+14+2 = 31, plus 17 for the VIN in
            // generation 2. Change both together.
            record = QByteArray(generation == 2 ? 48 : 31, '\0');
        }
        out += record;
    }
    return out;
}

QByteArray cardFile(const CardHolder& holder, const QByteArray& activityData, const QByteArray& vehiclesUsedData,
                    int generation)
{
    const quint8 data = generation == 2 ? 0x02 : 0x00;
    const quint8 signature = generation == 2 ? 0x03 : 0x01;
    QByteArray out;
    out += cardBlock(0x0002, QByteArray(25, '\x11'));
    out += cardBlock(0x0005, QByteArray(8, '\x22'));
    out += cardBlock(0x0520, identificationData(holder), data);
    out += cardBlock(0x0520, QByteArray(128, '\x5A'), signature);
    out += cardBlock(0x0504, activityData, data);
    out += cardBlock(0x0504, QByteArray(128, '\x5A'), signature);
    // Empty vehicle data is replaced by four zeroed records with index 0; empty activity data gets
    // no such substitute.
    out += cardBlock(0x0505, vehiclesUsedData.isEmpty() ? cardVehiclesUsedData({}, 4, generation) : vehiclesUsedData, data);
    out += cardBlock(0x0505, QByteArray(128, '\x5A'), signature);
    return out;
}

// recordSize is written as given and not compared with the records, so the caller must keep them
// equal.
QByteArray recordArray(quint8 type, quint16 recordSize, const QList<QByteArray>& records)
{
    QByteArray out;
    putU8(out, type);
    putU16(out, recordSize);
    putU16(out, quint16(records.size()));
    for (const QByteArray& record : records)
        out += record;
    return out;
}

QByteArray vuGen2Activities(const VuDay& day, quint8 code)
{
    QByteArray out("\x76", 1);
    putU8(out, code);
    QByteArray date;
    putU32(date, timeReal(day.day));
    out += recordArray(0x06, 4, {date});
    // Without an odometer the whole array is left out, while a day without changes still writes
    // its array with a count of 0.
    if (day.odometer) {
        QByteArray odometer;
        putU24(odometer, *day.odometer);
        out += recordArray(0x05, 3, {odometer});
    }
    QList<QByteArray> words;
    for (const Change& change : day.changes) {
        QByteArray word;
        putU16(word, changeWord(change));
        words.append(word);
    }
    out += recordArray(0x01, 2, words);
    out += recordArray(0x08, 64, {QByteArray(64, '\x5A')});
    return out;
}

QByteArray vuGen2Overview(const QByteArray& vin, const QByteArray& registration, quint8 registrationType, quint8 code,
                          quint8 nation)
{
    QByteArray out("\x76", 1);
    putU8(out, code);
    QByteArray vinRecord;
    putText(vinRecord, vin, 17);
    out += recordArray(0x0A, 17, {vinRecord});
    QByteArray plate;
    if (registrationType == 0x24)
        putU8(plate, nation);
    putText(plate, registration, 14, 1);
    // The size follows the plate: 15 bytes with the nation for type 0x24, 14 for any other type.
    out += recordArray(registrationType, quint16(plate.size()), {plate});
    out += recordArray(0x08, 64, {QByteArray(64, '\x5A')});
    return out;
}

QByteArray vuGen1Activities(const VuDay& day, int cardInsertions, int places)
{
    QByteArray out("\x76\x02", 2);
    putU32(out, timeReal(day.day));
    // This layout has fixed positions, so a missing odometer becomes 0 instead of being left out.
    putU24(out, day.odometer.value_or(0));
    putU16(out, quint16(cardInsertions));
    for (int i = 0; i < cardInsertions; ++i) {
        QByteArray record;
        putText(record, "PETROV", 36, 1);
        putText(record, "IVAN", 36, 1);
        putU8(record, 0x01);
        putU8(record, 0x07);
        putText(record, "0000000123456700", 16);
        putU32(record, timeReal(day.day.addYears(3)));
        putU32(record, timeReal(day.day) + 3600);
        putU24(record, day.odometer.value_or(0));
        putU8(record, 0x00);
        putU32(record, timeReal(day.day) + 7200);
        putU24(record, day.odometer.value_or(0) + 10);
        putU8(record, 0x07);
        putText(record, "CB1234AB", 14, 1);
        putU32(record, 0);
        putU8(record, 0x00);
        // No record size is written here, so a record of another length would shift everything
        // after it.
        Q_ASSERT(record.size() == 129);
        out += record;
    }
    putU16(out, quint16(day.changes.size()));
    for (const Change& change : day.changes)
        putU16(out, changeWord(change));
    // The count is a single byte, so at most 255 places.
    putU8(out, quint8(places));
    for (int i = 0; i < places; ++i) {
        QByteArray record;
        putU8(record, 0x01);
        putU8(record, 0x07);
        putText(record, "0000000123456700", 16);
        putU32(record, timeReal(day.day) + 3600);
        putU8(record, 0x00);
        putU8(record, 0x07);
        putU8(record, 0x00);
        putU24(record, day.odometer.value_or(0));
        Q_ASSERT(record.size() == 28);
        out += record;
    }
    putU16(out, 1);
    putU32(out, timeReal(day.day) + 600);
    putU8(out, 0x01);
    out += QByteArray(128, '\x5A');
    return out;
}

QByteArray vuGen1Overview(const QByteArray& vin, const QByteArray& registration, quint8 nation)
{
    QByteArray out("\x76\x01", 2);
    out += QByteArray(2 * 194, '\x3C');
    putText(out, vin, 17);
    putU8(out, nation);
    putText(out, registration, 14, 1);
    putU32(out, timeReal(QDate(2024, 5, 2)));
    putU32(out, timeReal(QDate(2024, 4, 1)));
    putU32(out, timeReal(QDate(2024, 5, 1)));
    putU8(out, 0x00);
    out += QByteArray(58, '\x20');
    putU8(out, 0);
    putU8(out, 0);
    out += QByteArray(128, '\x5A');
    return out;
}

CardDay syntheticDay(QDate day, int changes, quint16 distanceKm)
{
    CardDay out{.day = day, .distanceKm = distanceKm};
    // Four changes give a step of 360: minutes 0, 360, 720 and 1080. The inner qMax avoids
    // dividing by zero, and the outer keeps minutes rising above 1440 changes, where they run past
    // the day's end.
    const int step = qMax(1, 1440 / qMax(1, changes));
    for (int i = 0; i < changes; ++i)
        out.changes.append(Change{.activity = Act(i % 4), .minute = i * step});
    return out;
}

} // namespace quorvane::tacho::testing
