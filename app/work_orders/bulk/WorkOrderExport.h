#pragma once

// The spreadsheet of work orders: one sheet of 13 columns (number, parties, truck, driver, status,
// date, currency, price, VAT, total, distance) with English or Bulgarian headers, written to the
// documents folder under a time-stamped name and handed to the system's default application.

#include "core/runtime/ProviderContainer.h"
#include "core/spreadsheet/SpreadsheetWorkbook.h"
#include "core/spreadsheet/WorkbookFiles.h"
#include "domain/catalogue/CustomerRecords.h"
#include "domain/catalogue/WorkOrderRecords.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

#include <qcoro/qcorotask.h>

namespace quorvane {

struct ExcelExportOptions {
    // Headers and sheet name in Bulgarian.
    bool useBulgarian = false;
};

inline constexpr char workOrderExportHeaderStyle[] = "WorkOrderHeaderStyle";
inline constexpr char workOrderExportBaseName[] = "work_orders_export";
// Every work order's VAT is counted at this rate, whatever its currency.
inline constexpr double workOrderExportVatRate = 0.2;

// The VAT numbers the sheet shows, read from the company's customers.
class WorkOrderExportService {
public:
    // The customers of the given ids that are not deleted.
    using CustomerLoader = std::function<QCoro::Task<QList<Customer>>(QList<QString>)>;
    explicit WorkOrderExportService(CustomerLoader loadCustomers) : m_loadCustomers(std::move(loadCustomers)) {}

    // Customer id -> VAT number for the customers of `trips` that have one; no read at all when no
    // work order has a customer.
    QCoro::Task<QHash<QString, QString>> fetchCustomerVatNumbers(QList<Trip> trips);

private:
    CustomerLoader m_loadCustomers;
};

extern const Provider<WorkOrderExportService> workOrderExportServiceProvider;

// The 13 header texts.
QStringList workOrderExportHeaders(const ExcelExportOptions& options);
// Creates the header style and writes row 1.
void writeWorkOrderExportHeader(SpreadsheetSheet& sheet, SpreadsheetWorkbook& workbook, const ExcelExportOptions& options);
// Rows 2 onward, one per work order in the given order.
void writeWorkOrderExportSheet(SpreadsheetSheet& sheet, SpreadsheetWorkbook& workbook, const QList<Trip>& trips,
                               const QHash<QString, QString>& vatNumbers);
void setWorkOrderExportColumnWidths(SpreadsheetSheet& sheet);

// The price a work order is exported with, from its pricing block only: none -> 0; marked
// forwarded -> its supplier price; rate-based -> its rate; otherwise kilometres times price per km.
double workOrderExportPrice(const Trip& trip);

// The whole workbook; `languageCode` starting with "bg" (any case) gives Bulgarian.
SpreadsheetWorkbook buildWorkOrderExportWorkbook(const QList<Trip>& trips, const QHash<QString, QString>& vatNumbers,
                                                 const QString& languageCode);

// Reads the VAT numbers, writes the workbook and saves it with `saveWorkbookToDocuments`; the
// written file's full path.
QCoro::Task<QString> exportWorkOrdersToExcel(WorkOrderExportService& service, QList<Trip> trips, QString languageCode,
                                             WorkbookDestination destination);

} // namespace quorvane
