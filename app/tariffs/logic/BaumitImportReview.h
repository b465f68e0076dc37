#pragma once

// A tariff workbook compared with the current catalogue for one valid-from day: each row a new
// destination, a new dated version, a correction of that day's version, or no change. The rows
// are what import_baumit_tariffs applies, all or none.

#include "core/models/Record.h"
#include "core/models/RecordJsonOptions.h"
#include "tariffs/logic/BaumitTariffs.h"

#include <QDate>
#include <QList>
#include <QString>

#include <array>
#include <optional>

namespace quorvane {

struct BaumitTariffWorkbookRow {
    QString sheetName;
    int rowNumber = 0; // as the workbook numbers it, from 1
    BaumitPlant plant = BaumitPlant::elinPelin;
    QString name;
    std::optional<qint64> baseCents;
    std::optional<qint64> tollCents;
};

struct BaumitTariffWorkbookIssue {
    BaumitTariffImportIssueType type = BaumitTariffImportIssueType::invalidWorkbook;
    QString sheetName;
    int rowNumber = 0; // 0: the sheet or the workbook
};

struct BaumitTariffWorkbook {
    QList<BaumitTariffWorkbookRow> rows;
    QList<BaumitTariffWorkbookIssue> issues;
};

// One element of import_baumit_tariffs' p_rows (records::toJson): the plant by its member name.
struct BaumitTariffImportParameter {
    QUORVANE_RECORD(BaumitTariffImportParameter,
        (std::optional<QString>) destinationId,
        (BaumitPlant) plant,
        (QString) name,
        (std::optional<qint64>) baseCents,
        (std::optional<qint64>) tollCents,
        (std::optional<qint64>) expectedRevision,
        (bool) replaceExisting)

    template <typename Self = BaumitTariffImportParameter>
    static constexpr auto jsonFields()
    {
        return std::array{QUORVANE_JSON_FORM(plant, records::EnumNameForm)};
    }
};

struct BaumitTariffImportRow {
    BaumitTariffWorkbookRow source;
    std::optional<BaumitDestination> destination;
    BaumitTariffImportAction action = BaumitTariffImportAction::newDestination;
    std::optional<qint64> currentBaseCents;
    std::optional<qint64> currentTollCents;

    // Whether applying the row blanks an amount the version in force has.
    bool clearsPrice() const;
    // What the import applies for the row: an existing destination by its id, stored name and
    // revision, a new one by the trimmed workbook name; a correction replaces the day's version.
    BaumitTariffImportParameter parameter() const;
};

struct BaumitTariffImportReview {
    QString userId;
    QDate validFrom;
    QList<BaumitTariffImportRow> rows;
};

// At least one row and no issue.
bool isReviewableWorkbook(const BaumitTariffWorkbook& workbook);
// ArgumentError "invalid-baumit-workbook" (not reviewable), "invalid-baumit-tariff-date" (outside
// 2000-01-01 to 2100-12-31) or "invalid-baumit-import-row" (a repeated, blank, over-long,
// letterless or out-of-range row).
BaumitTariffImportReview buildBaumitImportReview(const BaumitTariffCatalogue& catalogue, const QString& userId,
    const QDate& validFrom, const BaumitTariffWorkbook& workbook);

} // namespace quorvane
