#pragma once

// The transport report documents: the five kinds (the truck ledger without a truck becoming the
// fleet income and cost overview) built from an assembled dataset. Pure and synchronous.

#include "insights/reports/TransportReportData.h"

namespace quorvane {

struct TransportReportInput {
    ReportCompany company;
    TransportReportType kind = TransportReportType::workOrderRegister;
    ReportPeriod period;
    TransportReportDataset dataset;
    ReportLanguage language = ReportLanguage::english;
    std::optional<QString> truckLabel;
    std::optional<QString> driverName;
    std::optional<QString> customerName;
};

// The truck ledger kind without a truck (no plate, or a blank one).
bool isFleetOverview(const TransportReportInput& input);

ReportDocument buildTransportReportDocument(const TransportReportInput& input);

} // namespace quorvane
