#pragma once

// What the finance report screens take from the finance area: the options dialog of a report kind
// with its defaults, and the fresh reads one report is built from. Offered by the finance module.

#include "core/models/CompanyRecords.h"
#include "core/runtime/MeetingPoint.h"
#include "core/runtime/ProviderContainer.h"
#include "finance/api/FinanceDocuments.h"
#include "finance/api/FinanceReportRequest.h"
#include "finance/api/VehicleReportRows.h"

#include <QList>
#include <QString>

#include <optional>

#include <qcoro/qcorotask.h>

class QWidget;

namespace quorvane {

// The company's documents as one report reads them, freshly.
struct FinanceReportData {
    QString companyName;
    QString logoUrl;
    // The analytics documents and the invoices issued in the period (up to its end for the aging,
    // whose come with what it shows alone: no party for what is paid or cancelled, and no line's
    // texts but what a chosen truck's share reads).
    QList<FinanceAnalyticsDocument> documents;
    QList<Invoice> invoices;
    QString reportingCurrency;
    // The chosen truck's plate and the documents' parts that fall to it; none and empty without a truck.
    std::optional<QString> truckPlate;
    QList<VehicleReportRow> scopedDocuments;
};

class FinanceReportEntry {
public:
    virtual ~FinanceReportEntry() = default;
    // The options dialog of the kind over `period`, opened with its defaults; none when cancelled.
    virtual QCoro::Task<std::optional<FinanceReportRequest>> askOptions(QWidget* context, ProviderContainer& account,
        ReportPeriod period, FinanceReportType type) const = 0;
    // The documents, invoices, currency and truck scope of `request`; throws the first failing
    // read's error. A missing company profile fails with its message.
    virtual QCoro::Task<FinanceReportData> read(ProviderContainer& account, FinanceReportRequest request) const = 0;
    // The company's currency, "EUR" whenever it cannot be read.
    virtual QCoro::Task<QString> reportingCurrency(ProviderContainer& account) const = 0;
    // The company profile the documents show; a missing profile fails with its message.
    virtual QCoro::Task<CompanyProfile> companyProfile(ProviderContainer& account) const = 0;
    // The parts of `documents` that fall to the request's truck in its period.
    virtual QCoro::Task<QList<VehicleReportRow>> scopeToTruck(ProviderContainer& account, FinanceReportRequest request,
        std::optional<QString> plate, QString reportingCurrency, QList<FinanceAnalyticsDocument> documents) const = 0;
};

inline const RequiredPoint<FinanceReportEntry> financeReportEntryPoint{"financeReportEntry"};

} // namespace quorvane
