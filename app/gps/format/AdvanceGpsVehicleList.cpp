/*
 * Reads a vehicle-list answer into typed rows by matching header names against a fixed column
 * table. The CSV reader supplies header and cells, the header is resolved once into table indexes,
 * and each row then follows those indexes. A table entry holds a member pointer whose type decides
 * whether the cell becomes a text, a number or a flag.
 */
#include "gps/format/AdvanceGpsVehicleList.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <variant>

namespace quorvane {

namespace {

using Fields = AdvanceGpsVehicleFields;
using TextField = std::optional<QString> Fields::*;
using NumberField = std::optional<double> Fields::*;
using FlagField = bool Fields::*;

struct VehicleColumn {
    const char* name;
    std::variant<TextField, NumberField, FlagField> field;
};

// Names are compared exactly, case included, with the trimmed header cells. A header name not
// listed here is skipped.
const VehicleColumn kVehicleColumns[] = {
    {"VEHICLE ID", &Fields::vehicleId},
    {"DBID", &Fields::dbid},
    {"REG NUMBER", &Fields::regNumber},
    {"MODEL", &Fields::model},
    {"LAT", &Fields::latitude},
    {"LON", &Fields::longitude},
    {"SPEED", &Fields::speed},
    {"DIRECTION", &Fields::direction},
    {"LAST REPORT", &Fields::lastReport},
    {"LAST REPORT UTC", &Fields::lastReportUtc},
    {"OBDIIVIS", &Fields::obdVisibility},
    {"OBDIIERR3", &Fields::obdError3},
    {"OBDIIERR7", &Fields::obdError7},
    {"ODOMETER", &Fields::odometer},
    {"TEMPERATURE1", &Fields::temperature1},
    {"TEMPERATURE2", &Fields::temperature2},
    {"IGNITION", &Fields::ignition},
    {"FUEL", &Fields::fuel},
    {"DRIVER", &Fields::driver},
    {"DRIVER2", &Fields::driver2},
    {"DEVICE TYPE", &Fields::deviceType},
    {"TOTAL_FUEL", &Fields::totalFuel},
    {"ADDRESS", &Fields::address},
    {"WEIGHT", &Fields::weight},
    {"TAHO_D1_PRESENT", &Fields::driver1CardPresent},
    {"TAHO_D2_PRESENT", &Fields::driver2CardPresent},
    {"DRIVER_CARD", &Fields::driverCard},
    {"TAHO_D1_WORK_STATE", &Fields::driver1WorkState},
    {"TAHO_D1_REL_STATE", &Fields::driver1RelState},
    {"TACHO.CDDT.DR1", &Fields::tachoCddt},
    {"TACHO.CWDT.DR1", &Fields::tachoCwdt},
    {"TACHO.RTNB.DR1", &Fields::tachoRtnb},
    {"TACHO.RCDT.DR1", &Fields::tachoRcdt},
    {"TACHO.RDTCS.DR1", &Fields::tachoRdtcs},
    {"TACHO.RDTCW.DR1", &Fields::tachoRdtcw},
};
constexpr qsizetype kVehicleColumnCount = qsizetype(std::size(kVehicleColumns));

std::optional<double> finiteCellNumber(const QString& cell)
{
    bool ok = false;
    const double value = cell.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// Picks the conversion by the member pointer's type. Each overload assigns even when the cell is
// unusable, so with lastCell a later unreadable number resets an earlier one to none, and a later
// "0" clears a flag. It holds references and must not outlive the visit.
struct CellInto {
    Fields& fields;
    const QString& cell;
    void operator()(TextField text) const { fields.*text = cell; }
    void operator()(NumberField number) const { fields.*number = finiteCellNumber(cell); }
    void operator()(FlagField flag) const { fields.*flag = cell == QLatin1String("1"); }
};

} // namespace

AdvanceGpsVehicleList readAdvanceGpsVehicleList(const QString& text, AdvanceGpsQuotes quotes, AdvanceGpsRepeatedColumn repeated)
{
    const AdvanceGpsCsv csv = readAdvanceGpsCsv(text, quotes);
    AdvanceGpsVehicleList list;
    list.namesVehicleId = csv.header.contains(QLatin1String("VEHICLE ID"));
    // Which known column each header position is; -1 for the others.
    QList<qsizetype> known(csv.header.size(), -1);
    for (qsizetype i = 0; i < csv.header.size(); ++i) {
        for (qsizetype c = 0; c < kVehicleColumnCount; ++c) {
            if (csv.header[i] == QLatin1String(kVehicleColumns[c].name)) {
                known[i] = c;
                break;
            }
        }
    }
    list.rows.reserve(csv.rows.size());
    for (const QStringList& cells : csv.rows) {
        Fields fields;
        bool taken[kVehicleColumnCount] = {};
        // Rows may be shorter or longer than the header; the smaller count keeps both known[i] and
        // cells[i] in range.
        const qsizetype reach = std::min(cells.size(), csv.header.size());
        for (qsizetype i = 0; i < reach; ++i) {
            const qsizetype c = known[i];
            // With the header LAT,LAT and the row 1,2, firstCell gives 1 and lastCell 2; the row 1
            // gives 1 either way. A column counts as taken even if its cell was empty or
            // unreadable.
            if (c < 0 || (taken[c] && repeated == AdvanceGpsRepeatedColumn::firstCell))
                continue;
            taken[c] = true;
            std::visit(CellInto{fields, cells[i]}, kVehicleColumns[c].field);
        }
        list.rows.append(std::move(fields));
    }
    return list;
}

} // namespace quorvane
