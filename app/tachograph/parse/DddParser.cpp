#include "tachograph/parse/DddParser.h"

#include "tachograph/parse/VehicleUnitDownload.h"

#include <algorithm>

namespace quorvane::tacho {
namespace {

// Where a card download's identity should have stood: its identification file, else the end of
// the readable block chain.
qsizetype identityOffset(QByteArrayView bytes)
{
    if (const std::optional<CardBlock> block = findCardBlock(bytes, kCardIdentificationTag))
        return block->dataOffset;
    qsizetype pos = 0;
    while (readCardBlock(bytes, pos)) {
    }
    return pos;
}

} // namespace

QList<TachoDailyRecord> parseDailyRecords(QByteArrayView bytes, const RecordDateWindow& window)
{
    QList<TachoDailyRecord> days = parseVehicleUnitActivities(bytes, window);
    if (days.isEmpty())
        days = parseCardActivityRecords(bytes, window);
    if (days.isEmpty())
        days = scanDailyRecordsHeuristically(bytes, window);
    std::stable_sort(days.begin(), days.end(),
        [](const TachoDailyRecord& a, const TachoDailyRecord& b) { return a.date > b.date; });
    return days;
}

ParseOutcome parseDddFile(QByteArrayView bytes, const QString& fileName, Instant now)
{
    if (bytes.isEmpty())
        return {.error = ParseError{.cause = ParseCause::emptyFile, .offset = 0}};
    if (bytes.size() > kMaxDownloadBytes)
        return {.error = ParseError{.cause = ParseCause::tooLarge, .offset = kMaxDownloadBytes}};
    const RecordDateWindow window = recordDateWindow(now);
    const bool vehicleUnit = isVehicleUnitDownload(bytes, window);
    std::optional<CardIdentity> identity;
    if (!vehicleUnit) {
        identity = parseDriverIdentification(bytes, fileName);
        if (!identity)
            return {.error = ParseError{.cause = ParseCause::noCardNumber, .offset = identityOffset(bytes)}};
    }
    QList<TachoVehicleUsage> usages = parseVehicleUsages(bytes);
    const QList<TachoDailyRecord> days = parseDailyRecords(bytes, window);
    TachoFile file{.fileName = fileName, .importedAt = now.toUtc(), .dailyRecords = days};
    if (vehicleUnit) {
        usages = mergeVuOdometers(std::move(usages), days);
        file.driver = vehicleUnitIdentity(fileName, usages);
    } else {
        file.driver = identity->driver;
        file.cardValidFrom = identity->validFrom;
        file.cardValidTo = identity->validTo;
    }
    file.vehicleUsages = usages;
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
