#pragma once

#include "gps/format/AdvanceGpsCsv.h"

#include <QList>
#include <QString>

#include <optional>

namespace quorvane {

// Which cell a row gives for a column its header names twice. The server has always taken the
// first such column; the application's clients the last one the row reaches.
enum class AdvanceGpsRepeatedColumn {
    firstCell,
    lastCell,
};

// The fields of one row of the CGI's vehicle list ("api_get_users"), under the header's names.
// A field is none where the header does not name its column or the row ends before it; a cell is
// trimmed as the CSV reader gives it. A number is none where its cell is not a finite number; a
// flag is set only by a cell of "1". The report times stay as sent: each side reads them with its
// own clock.
struct AdvanceGpsVehicleFields {
    // "VEHICLE ID", "DBID", "REG NUMBER", "MODEL".
    std::optional<QString> vehicleId;
    std::optional<QString> dbid;
    std::optional<QString> regNumber;
    std::optional<QString> model;
    // "LAT", "LON", "SPEED", "DIRECTION".
    std::optional<double> latitude;
    std::optional<double> longitude;
    std::optional<double> speed;
    std::optional<double> direction;
    // "LAST REPORT" (the provider's wall clock) and "LAST REPORT UTC".
    std::optional<QString> lastReport;
    std::optional<QString> lastReportUtc;
    // "OBDIIVIS", "OBDIIERR3", "OBDIIERR7".
    std::optional<QString> obdVisibility;
    std::optional<QString> obdError3;
    std::optional<QString> obdError7;
    // "ODOMETER", "TEMPERATURE1", "TEMPERATURE2", "IGNITION", "FUEL".
    std::optional<double> odometer;
    std::optional<double> temperature1;
    std::optional<double> temperature2;
    bool ignition = false;
    std::optional<double> fuel;
    // "DRIVER", "DRIVER2", "DEVICE TYPE", "TOTAL_FUEL", "ADDRESS", "WEIGHT".
    std::optional<QString> driver;
    std::optional<QString> driver2;
    std::optional<QString> deviceType;
    std::optional<double> totalFuel;
    std::optional<QString> address;
    std::optional<double> weight;
    // "TAHO_D1_PRESENT", "TAHO_D2_PRESENT": a card in the tachograph's slot.
    bool driver1CardPresent = false;
    bool driver2CardPresent = false;
    // "DRIVER_CARD", "TAHO_D1_WORK_STATE", "TAHO_D1_REL_STATE".
    std::optional<QString> driverCard;
    std::optional<QString> driver1WorkState;
    std::optional<QString> driver1RelState;
    // The first driver's tachograph counters as sent: "TACHO.CDDT.DR1" (driven today),
    // "TACHO.CWDT.DR1" (this week), "TACHO.RTNB.DR1" (to the next break), "TACHO.RCDT.DR1",
    // "TACHO.RDTCS.DR1", "TACHO.RDTCW.DR1".
    std::optional<QString> tachoCddt;
    std::optional<QString> tachoCwdt;
    std::optional<QString> tachoRtnb;
    std::optional<QString> tachoRcdt;
    std::optional<QString> tachoRdtcs;
    std::optional<QString> tachoRdtcw;
};

// A vehicle-list answer: whether its header names "VEHICLE ID" (a refused login answers a line of
// text instead of the table) and the fields of each row that is not blank, in order.
struct AdvanceGpsVehicleList {
    bool namesVehicleId = false;
    QList<AdvanceGpsVehicleFields> rows;
};
AdvanceGpsVehicleList readAdvanceGpsVehicleList(const QString& text, AdvanceGpsQuotes quotes, AdvanceGpsRepeatedColumn repeated);

} // namespace quorvane
