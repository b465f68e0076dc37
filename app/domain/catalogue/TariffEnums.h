#pragma once

// Customer tariff tables.

#include "core/enums/EnumSupport.h"

#include <array>

namespace quorvane {

QUORVANE_ENUM(AustrotermOrigin, sofia, aytos);
QUORVANE_ENUM(BaumitPlant, elinPelin, yambol);

// Fixed order: the checked source fields of an import, with the labels the checks show.
QUORVANE_ENUM_TABLE(BaumitSourceField,
    (loadingDate, label("Loading date (YYYY-MM-DD)", "Дата на товарене (ГГГГ-ММ-ДД)")),
    (transportGroup, label("Transport Group", "Транспортна група")),
    (plant, label("Plant (ЯМБОЛ or ЕЛИН ПЕЛИН)", "Завод (ЯМБОЛ или ЕЛИН ПЕЛИН)")),
    (client, label("Client / unloading site name", "Клиент / име на мястото за разтоварване")),
    (city, label("Unloading city", "Град на разтоварване")));

// The status texts of a quote are indexed in this order.
QUORVANE_ENUM(BaumitQuoteStatus, matched, missingRate, unmatched, ambiguous, unknownOrigin,
              missingStops);

QUORVANE_ENUM(BaumitTariffImportIssueType, duplicate, empty, fileTooLarge, formula, headers,
              invalidAmount, invalidDestination, invalidWorkbook, missingDestination, tooManyRows,
              unsupportedSheet);
QUORVANE_ENUM(BaumitTariffImportAction, newDestination, newVersion, correction, unchanged);
QUORVANE_ENUM(BaumitTariffSaveFailure, conflict, duplicate, versionExists);
QUORVANE_ENUM(BaumitReportWarningKind, missingPrice, unsupportedCurrency, unknownOrigin,
              multipleInvoices, missingLoadingDate, missingReference, unavailablePriceBreakdown);
QUORVANE_ENUM(BaumitWorkOrderPricingStatus, idle, loading, updated, failed);

} // namespace quorvane
