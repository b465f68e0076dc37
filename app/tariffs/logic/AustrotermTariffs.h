#pragma once

// The Austroterm tariff: per loading factory (Sofia, Aytos), destinations with dated versions of
// three net prices in euro cents (40 m³ below 70 m³, 80 m³ from 70 m³, 80 m³ with two addresses);
// an unknown price is none. Also the report rows of the Austroterm work orders and the order
// numbers written in their goods.

#include "core/runtime/Json.h"
#include "core/spreadsheet/SpreadsheetWorkbook.h"
#include "domain/catalogue/TariffEnums.h"
#include "domain/catalogue/WorkOrderRecords.h"
#include "domain/catalogue/WorkOrderRouteStops.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace quorvane {

struct AustrotermTariffVersion {
    QDate validFrom;
    std::array<std::optional<qint64>, 3> prices;
};

struct AustrotermDestination {
    QString id;
    AustrotermOrigin origin = AustrotermOrigin::sofia;
    QString name;
    qint64 revision = 0;
    // In the backend's order.
    QList<AustrotermTariffVersion> versions;

    // The version in force on `day`, none when every version starts later.
    std::optional<AustrotermTariffVersion> versionAt(const QDate& day) const;
};

// The answer of get_austroterm_tariff_catalogue: FormatError "invalid-austroterm-catalogue" for
// another shape or another company, "invalid-austroterm-price" for a negative price; an unknown
// origin or a field of the wrong type fails too.
QList<AustrotermDestination> parseAustrotermTariffCatalogue(const Json& document, const QString& tariffCompanyId);
// " 1 234,5 " -> 1234.5; none for what is no finite amount of at least 0.
std::optional<double> parseNonNegativeAmount(const QString& text);

// One row of the Austroterm report: a work order of the customer in the period.
struct AustrotermReportRow {
    QString tripNumber;
    QDate loadingDay;
    QString orderNumbers;
    QString destination;
    QString vehicles;
    std::optional<qint64> priceCents;
};

struct AustrotermReport {
    QString userId;
    QDate startDay;
    QDate endDay;
    QList<AustrotermReportRow> rows;
    // Numbers of the work orders that lack data.
    QStringList warnings;
};

// ArgumentError "invalid-report-period" when `endDay` is before `startDay`.
AustrotermReport buildAustrotermReport(const QString& customerId, const QString& userId, const QDate& startDay,
    const QDate& endDay, const QList<Trip>& workOrders);
// One sheet "Аустротерм": the rows numbered from 1 under Bulgarian headings, every missing value a
// highlighted blank. ArgumentError "empty-austroterm-report" without rows.
SpreadsheetWorkbook buildAustrotermWorkbook(const AustrotermReport& report);
// "austroterm_" + first day + "_" + last day (yyyy-MM-dd) + "_" + the time stamp + ".xlsx".
QString austrotermReportFileName(const AustrotermReport& report, qint64 microsSinceEpoch);
QString austrotermDestinationLabel(const Trip& workOrder);
QStringList tripAustrotermOrderNumbers(const Trip& workOrder);
QStringList austrotermOrderNumbers(const QString& text);
QString normalizeOrderNumber(const QString& number);
QString austrotermPlaceName(const QString& address);

// A work order's stops as the tariffs read them: the editor's rows first (matched to the stored
// stops by stop id, else by type and address), then the stored stops no row took.
using TariffRouteStop = WorkOrderRouteStop;
QList<TariffRouteStop> collectTariffRouteStops(const Trip& workOrder);

} // namespace quorvane
