/*
 * Names the origins, import checks, quote outcomes and report warnings used with customer tariffs.
 * The source fields and quote statuses carry English and Bulgarian texts; the other enumerations
 * are bare names. Sheet issues, import actions and save failures are separate types, so a fault in
 * the workbook stays apart from a clash while saving.
 */
#pragma once

// Customer tariff tables.

#include "core/enums/EnumSupport.h"

#include <array>

namespace quorvane {

QUORVANE_ENUM(AustrotermOrigin, sofia, aytos);
// The plant field of an import names the same two plants in Cyrillic capitals, ЯМБОЛ and ЕЛИН
// ПЕЛИН.
QUORVANE_ENUM(BaumitPlant, elinPelin, yambol);

// Fixed order: the checked source fields of an import, with the labels the checks show.
QUORVANE_ENUM_TABLE(BaumitSourceField,
    (loadingDate, label("Loading date (YYYY-MM-DD)", "Дата на товарене (ГГГГ-ММ-ДД)")),
    (transportGroup, label("Transport Group", "Транспортна група")),
    (plant, label("Plant (ЯМБОЛ or ЕЛИН ПЕЛИН)", "Завод (ЯМБОЛ или ЕЛИН ПЕЛИН)")),
    (client, label("Client / unloading site name", "Клиент / име на мястото за разтоварване")),
    (city, label("Unloading city", "Град на разтоварване")));

// How a quote found its rate, with the warning every view of a quote shows (none when matched).
QUORVANE_ENUM_TABLE(BaumitQuoteStatus,
    (matched, label("", "")),
    (missingRate, label("The destination has an incomplete tariff. Unknown amounts remain blank.",
        "Тарифата за мястото на разтоварване е непълна. Неизвестните суми остават празни.")),
    (unmatched, label("No tariff matches the unloading address. Review the address or enter the price.",
        "Няма тарифа за адреса на разтоварване. Проверете адреса или въведете цена.")),
    (ambiguous, label("The address is ambiguous or its region conflicts with the tariff. Review the destination; automatic pricing remains blank.",
        "Адресът е нееднозначен или районът му не съответства на тарифата. Проверете мястото на разтоварване; автоматичната цена остава празна.")),
    (unknownOrigin, label("The loading address does not identify Yambol or Elin Pelin.",
        "Адресът на товарене не определя еднозначно Ямбол или Елин Пелин.")),
    (missingStops, label("No unloading stop is available for pricing.", "Няма място на разтоварване за определяне на цената.")));

// The duplicate here is an issue of the import; BaumitTariffSaveFailure has its own for saving.
QUORVANE_ENUM(BaumitTariffImportIssueType, duplicate, empty, fileTooLarge, formula, headers,
              invalidAmount, invalidDestination, invalidWorkbook, missingDestination, tooManyRows,
              unsupportedSheet);
// The first three values name a change, while unchanged stands for a row that brings none.
QUORVANE_ENUM(BaumitTariffImportAction, newDestination, newVersion, correction, unchanged);
QUORVANE_ENUM(BaumitTariffSaveFailure, conflict, duplicate, versionExists);
// unknownOrigin is also a quote status, but that one carries a text to show and this one is a name
// only.
QUORVANE_ENUM(BaumitReportWarningKind, missingPrice, unsupportedCurrency, unknownOrigin,
              multipleInvoices, missingLoadingDate, missingReference, unavailablePriceBreakdown);
// updated and failed are the two outcomes; idle and loading stand for the time before either.
QUORVANE_ENUM(BaumitWorkOrderPricingStatus, idle, loading, updated, failed);

} // namespace quorvane
