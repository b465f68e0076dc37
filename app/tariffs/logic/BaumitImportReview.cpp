/*
 * Turns a parsed tariff workbook and the current catalogue into a row-by-row proposal for one
 * valid-from day. Catalogue and workbook names meet through the same plant-and-name key, and the
 * amounts of that day's version decide a known destination's action. A failed check throws, so a
 * caller gets a review of the whole workbook or none. The resulting rows then tell whether they
 * blank a price and what to send for the import.
 */
#include "tariffs/logic/BaumitImportReview.h"

#include "core/enums/EnumSupport.h"
#include "core/runtime/AppErrors.h"
#include "tariffs/logic/PlaceNames.h"

#include <QHash>
#include <QSet>

namespace quorvane {

namespace {

// The plant is part of the key, so one name under two plants stays two destinations.
QString plantKey(BaumitPlant plant, const QString& name)
{
    return enumName(plant) + QLatin1Char('|') + baumitDestinationKey(name);
}

bool validAmount(const std::optional<qint64>& cents)
{
    return !cents || isValidTariffCents(*cents);
}

} // namespace

bool isReviewableWorkbook(const BaumitTariffWorkbook& workbook)
{
    return !workbook.rows.isEmpty() && workbook.issues.isEmpty();
}

// Measured against the version in force, which may be older than the import day: with 50000 and
// 12000 in force, a row of 52000 and a blank toll gives true. A new destination has no current
// amounts and gives false.
bool BaumitTariffImportRow::clearsPrice() const
{
    return action != BaumitTariffImportAction::unchanged
           && ((currentBaseCents && !source.baseCents) || (currentTollCents && !source.tollCents));
}

BaumitTariffImportParameter BaumitTariffImportRow::parameter() const
{
    return BaumitTariffImportParameter{
        .destinationId = destination ? std::optional<QString>(destination->id) : std::nullopt,
        .plant = source.plant,
        .name = destination ? destination->name : source.name.trimmed(),
        .baseCents = source.baseCents,
        .tollCents = source.tollCents,
        .expectedRevision = destination ? std::optional<qint64>(destination->revision) : std::nullopt,
        .replaceExisting = action == BaumitTariffImportAction::correction,
    };
}

BaumitTariffImportReview buildBaumitImportReview(const BaumitTariffCatalogue& catalogue, const QString& userId,
    const QDate& validFrom, const BaumitTariffWorkbook& workbook)
{
    if (!isReviewableWorkbook(workbook))
        throw ArgumentError(QStringLiteral("invalid-baumit-workbook"));
    if (!validFrom.isValid() || validFrom < QDate(2000, 1, 1) || validFrom > QDate(2100, 12, 31))
        throw ArgumentError(QStringLiteral("invalid-baumit-tariff-date"));
    // Points into `catalogue`, so the index must not outlive this call; the review rows take
    // copies.
    QHash<QString, const BaumitDestination*> index;
    for (const BaumitDestination& destination : catalogue.destinations)
        index.insert(plantKey(destination.plant, destination.name), &destination);
    BaumitTariffImportReview review{userId, validFrom, {}};
    QSet<QString> seen;
    for (const BaumitTariffWorkbookRow& source : workbook.rows) {
        const QString key = plantKey(source.plant, source.name);
        const QString trimmed = source.name.trimmed();
        // Repeats are found by key, so two spellings with one key under the same plant clash. The
        // length counts after trimming: 120 characters pass, 121 throw.
        const bool invalid = seen.contains(key) || trimmed.isEmpty() || trimmed.size() > 120
                             || !hasLatinLetter(baumitDestinationKey(source.name))
                             || !validAmount(source.baseCents) || !validAmount(source.tollCents);
        if (invalid)
            throw ArgumentError(QStringLiteral("invalid-baumit-import-row"));
        seen.insert(key);
        BaumitTariffImportRow row;
        row.source = source;
        if (const BaumitDestination* destination = index.value(key)) {
            row.destination = *destination;
            const BaumitTariffVersion* sameDay = nullptr;
            for (const BaumitTariffVersion& version : destination->versions) {
                if (version.validFrom == validFrom)
                    sameDay = &version;
            }
            // Absent amounts are equal only to absent ones: 50000 without a toll against 50000
            // with a toll of 0 is a correction.
            if (!sameDay)
                row.action = BaumitTariffImportAction::newVersion;
            else if (sameDay->baseCents == source.baseCents && sameDay->tollCents == source.tollCents)
                row.action = BaumitTariffImportAction::unchanged;
            else
                row.action = BaumitTariffImportAction::correction;
            if (const std::optional<BaumitTariffVersion> current = destination->versionOn(validFrom)) {
                row.currentBaseCents = current->baseCents;
                row.currentTollCents = current->tollCents;
            }
        }
        review.rows.append(std::move(row));
    }
    return review;
}

} // namespace quorvane
