/*
 * Turns the raw bytes of a download into one ParseOutcome that holds either a file or an error.
 * Size limits are checked first, then the bytes take the vehicle unit path or the card path. A
 * card must yield its holder before its blocks, days and vehicles are read and joined by date.
 * Damage does not fail the parse: the first damaged part is named in the file, beside whatever
 * could be read.
 */
#include "tachograph/parse/DddParser.h"

#include "tachograph/parse/VehicleUnitDownload.h"

#include <algorithm>
#include <initializer_list>

namespace quorvane::tacho {
namespace {

// Where a card download's identity should have stood: its identification file, else the end of
// the readable block chain.
qsizetype identityOffset(QByteArrayView bytes)
{
    if (const std::optional<CardBlock> block = findCardBlock(bytes, kCardIdentificationTag))
        return block->dataOffset;
    qsizetype pos = 0;
    // The body is empty because readCardBlock moves pos itself. It leaves pos unchanged at the
    // first place without a complete block, and that is the offset returned.
    while (readCardBlock(bytes, pos)) {
    }
    return pos;
}

} // namespace

namespace {

// Strict, as std::sort requires: two days with equal dates compare false both ways and may end in
// either order.
bool newestFirst(const TachoDailyRecord& a, const TachoDailyRecord& b)
{
    return a.date > b.date;
}

// Each day names the vehicles whose first to last use covers it.
void linkDaysToVehicles(QList<TachoDailyRecord>& days, const QList<TachoVehicleUsage>& vehicles)
{
    for (TachoDailyRecord& day : days) {
        const Instant dayEnd = day.date.addSecs(86400);
        for (const TachoVehicleUsage& vehicle : vehicles) {
            // A day ends just before dayEnd, so a use that starts at the next midnight belongs to
            // the next day. A use without a start is linked to no day.
            if (!vehicle.startTime || *vehicle.startTime >= dayEnd)
                continue;
            // A use without an end counts as still running and covers every later day. An end
            // exactly at the day's midnight still covers that day.
            if (vehicle.endTime && *vehicle.endTime < day.date)
                continue;
            if (!day.vehicleRegistrations.contains(vehicle.vehicleRegistration))
                day.vehicleRegistrations.append(vehicle.vehicleRegistration);
        }
    }
}

std::optional<QString> firstDamage(std::initializer_list<const std::optional<TachoDamage>*> damages)
{
    for (const std::optional<TachoDamage>* damage : damages) {
        if (*damage)
            return (*damage)->part;
    }
    return std::nullopt;
}

// The files the reader takes its data from, each followed by its signature. A download cut at a
// block's end lacks one of them (or its signature) though every block it holds is whole.
std::optional<TachoDamage> missingFile(const CardBlockChain& chain)
{
    for (const quint16 tag : {kCardIdentificationTag, kCardActivityTag, kCardVehiclesUsedTag}) {
        bool found = false;
        // Stopping one short of the end keeps next inside the list, so a data block that closes
        // the chain counts as lacking its signature.
        for (qsizetype i = 0; i + 1 < chain.blocks.size() && !found; ++i) {
            const CardBlock& block = chain.blocks[i];
            const CardBlock& next = chain.blocks[i + 1];
            // A data block 0x00 needs 0x01 with the same tag right behind it, and 0x02 needs 0x03.
            found = block.tag == tag && (block.appendix == 0x00 || block.appendix == 0x02) && next.tag == tag
                    && next.appendix == block.appendix + 1;
        }
        if (!found) {
            const qsizetype end = chain.blocks.isEmpty() ? 0
                                                         : chain.blocks.last().dataOffset + chain.blocks.last().data.size();
            const char* part = tag == kCardIdentificationTag ? kDamagedIdentification
                               : tag == kCardActivityTag     ? kDamagedDriverActivity
                                                             : kDamagedVehiclesUsed;
            return TachoDamage{.part = QString::fromLatin1(part), .offset = end};
        }
    }
    return std::nullopt;
}

} // namespace

ParseOutcome parseDddFile(QByteArrayView bytes, const QString& fileName, Instant now)
{
    if (bytes.isEmpty())
        return {.error = ParseError{.cause = ParseCause::emptyFile, .offset = 0}};
    // A file of exactly the limit passes; the offset reported is that of the first byte beyond it.
    if (bytes.size() > kMaxDownloadBytes)
        return {.error = ParseError{.cause = ParseCause::tooLarge, .offset = kMaxDownloadBytes}};
    const RecordDateWindow window = recordDateWindow(now);
    TachoFile file{.fileName = fileName, .importedAt = now.toUtc()};
    if (isVehicleUnitDownload(bytes)) {
        VuRead read = readVehicleUnitDownload(bytes, window);
        // This must run before read.days is moved into the file. The order of the days does not
        // matter here, as mergeVuOdometers sorts its own copy.
        QList<TachoVehicleUsage> usages = mergeVuOdometers(std::move(read.vehicles), read.days);
        std::sort(read.days.begin(), read.days.end(), newestFirst);
        // A unit's days are the days of its own vehicle.
        if (!usages.isEmpty()) {
            for (TachoDailyRecord& day : read.days)
                day.vehicleRegistrations = {usages.first().vehicleRegistration};
        }
        file.driver = vehicleUnitIdentity(fileName, usages);
        file.dailyRecords = std::move(read.days);
        file.vehicleUsages = std::move(usages);
        file.damagedPart = firstDamage({&read.damage});
        return {.file = std::move(file)};
    }
    const std::optional<CardIdentity> identity = parseDriverIdentification(bytes, fileName);
    if (!identity)
        return {.error = ParseError{.cause = ParseCause::noCardNumber, .offset = identityOffset(bytes)}};
    const CardBlockChain chain = readCardBlockChain(bytes);
    CardActivityRead activity = parseCardActivityRecords(bytes, window);
    CardVehiclesRead vehicles;
    bool vehiclesSeen = false;
    for (qsizetype i = 0; i < chain.blocks.size(); ++i) {
        const CardBlock& block = chain.blocks[i];
        const bool data = block.appendix == 0x00 || block.appendix == 0x02;
        // The second generation's file, with the VIN, over the first generation's.
        if (block.tag == kCardVehiclesUsedTag && data && (!vehiclesSeen || block.appendix == 0x02)) {
            // A first-generation block is read only when no vehicles file came before it. A
            // second-generation block replaces the earlier result together with its damage.
            vehicles = readCardVehiclesUsed(block, chain.declaredLengths[i]);
            vehiclesSeen = true;
        }
    }
    std::sort(activity.days.begin(), activity.days.end(), newestFirst);
    linkDaysToVehicles(activity.days, vehicles.vehicles);
    file.driver = identity->driver;
    file.cardValidFrom = identity->validFrom;
    file.cardValidTo = identity->validTo;
    file.dailyRecords = std::move(activity.days);
    file.vehicleUsages = std::move(vehicles.vehicles);
    const std::optional<TachoDamage> missing = missingFile(chain);
    // The order sets the priority: a break in the chain is named before damage inside a file, and
    // a missing file only when nothing else is wrong.
    file.damagedPart = firstDamage({&chain.damage, &activity.damage, &vehicles.damage, &missing});
    return {.file = std::move(file)};
}

QString parseErrorText(const ParseError& error)
{
    QString cause;
    switch (error.cause) {
    case ParseCause::emptyFile: cause = QStringLiteral("empty file"); break;
    case ParseCause::tooLarge: cause = QStringLiteral("file larger than 32 MiB"); break;
    case ParseCause::noCardNumber: cause = QStringLiteral("no card number"); break;
    }
    return cause + QStringLiteral(" at byte ") + QString::number(error.offset);
}

} // namespace quorvane::tacho
