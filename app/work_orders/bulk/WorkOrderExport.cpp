/*
 * Builds a workbook with one row per work order and saves it. exportWorkOrdersToExcel first awaits
 * the customers' VAT numbers, then fills the sheet without further waits, then hands the workbook
 * over for saving. The column table drives the headers and widths, while the row writer addresses
 * its cells by fixed indexes, so the two have to change together.
 */
#include "work_orders/bulk/WorkOrderExport.h"

#include "core/util/NumberText.h"
#include "core/util/SofiaTime.h"
#include "domain/customers/CustomerDataProviders.h"
#include "domain/customers/CustomersRepository.h"

#include <QSet>

#include <array>

namespace quorvane {

namespace {

struct ExportColumn {
    const char16_t* english;
    const char16_t* bulgarian;
    double width;
};

const std::array<ExportColumn, 13>& exportColumns()
{
    // An entry's position is its sheet column, counted from 0. Moving or inserting one means
    // renumbering the cells in writeWorkOrderExportSheet, and the array size of 13 has to follow.
    static const std::array<ExportColumn, 13> columns{{
        {u"Work Order Number", u"Номер на заявка", 20},
        {u"Customer", u"Клиент", 20},
        {u"Customer VAT Number", u"ДДС номер на клиента", 20},
        {u"Contractor", u"Изпълнител", 20},
        {u"Truck", u"Камион", 15},
        {u"Driver", u"Шофьор", 20},
        {u"Status", u"Статус", 12},
        {u"Created Date", u"Дата на създаване", 12},
        {u"Currency", u"Валута", 10},
        {u"Price (excl. VAT)", u"Цена (без ДДС)", 18},
        {u"VAT (20%)", u"ДДС (20%)", 15},
        {u"Total (incl. VAT)", u"Общо (с ДДС)", 18},
        {u"Distance (km)", u"Разстояние (км)", 15},
    }};
    return columns;
}

// Adds the style to the given workbook and returns its number there, so it is called once per
// sheet rather than once per cell. 1234.5 is shown with two decimals and a thousands separator.
int amountStyle(SpreadsheetWorkbook& workbook)
{
    SpreadsheetCellStyle amount;
    amount.numberFormat = u"#,##0.00"_qs;
    return workbook.addStyle(u"WorkOrderAmountStyle"_qs, amount);
}

} // namespace

QCoro::Task<QHash<QString, QString>> WorkOrderExportService::fetchCustomerVatNumbers(QList<Trip> trips)
{
    // A set, so a customer shared by several work orders is asked for once.
    QSet<QString> wanted;
    for (const Trip& trip : trips) {
        if (trip.customerId)
            wanted.insert(*trip.customerId);
    }
    QHash<QString, QString> numbers;
    // Without customers to ask for, or without a loader, the result is empty and the VAT column
    // stays blank.
    if (wanted.isEmpty() || !m_loadCustomers)
        co_return numbers;
    const QList<Customer> customers = co_await m_loadCustomers(QList<QString>(wanted.cbegin(), wanted.cend()));
    for (const Customer& customer : customers) {
        // Customers that were not asked for are ignored. One without a VAT number gets no entry,
        // which the sheet shows as an empty cell.
        if (wanted.contains(customer.id) && customer.vatNumber)
            numbers.insert(customer.id, *customer.vatNumber);
    }
    co_return numbers;
}

const Provider<WorkOrderExportService> workOrderExportServiceProvider{"workOrderExportService", ProviderScope::account,
    [](Ref& ref) {
        // The loader keeps this pointer, so the repository must stay alive as long as the service
        // can be asked for VAT numbers.
        CustomersRepository* customers = &ref.watch(customersRepositoryProvider);
        return std::make_unique<WorkOrderExportService>([customers](QList<QString> ids) { return customers->customersByIds(std::move(ids)); });
    }};

QStringList workOrderExportHeaders(const ExcelExportOptions& options)
{
    QStringList headers;
    for (const auto& column : exportColumns())
        headers.append(QString::fromUtf16(options.useBulgarian ? column.bulgarian : column.english));
    return headers;
}

void writeWorkOrderExportHeader(SpreadsheetSheet& sheet, SpreadsheetWorkbook& workbook, const ExcelExportOptions& options)
{
    SpreadsheetCellStyle header;
    header.bold = true;
    header.fillColour = u"#4472C4"_qs;
    header.fontColour = u"#FFFFFF"_qs;
    header.horizontal = SpreadsheetCellStyle::Alignment::Centre;
    const int style = workbook.addStyle(QString::fromLatin1(workOrderExportHeaderStyle), header);
    const QStringList headers = workOrderExportHeaders(options);
    // Rows and columns count from 0 here, so row 0 is the first row of the sheet.
    for (int column = 0; column < headers.size(); ++column)
        sheet.setText(0, column, headers[column], style);
}

double workOrderExportPrice(const Trip& trip)
{
    if (!trip.pricingConfiguration)
        return 0;
    const PricingConfiguration& pricing = *trip.pricingConfiguration;
    // The forwarder mark is tested before the pricing type: a rate-based block with a rate of
    // 1000, a supplier price of 800 and the mark set gives 800.
    if (pricing.isForwarder)
        return pricing.supplierPrice;
    if (pricing.pricingType == PricingType::rateBased)
        return pricing.ratePrice;
    // 250 km at 1.20 per km gives 300.
    return pricing.totalKilometers * pricing.pricePerKilometer;
}

void writeWorkOrderExportSheet(SpreadsheetSheet& sheet, SpreadsheetWorkbook& workbook, const QList<Trip>& trips,
                               const QHash<QString, QString>& vatNumbers)
{
    const int amount = amountStyle(workbook);
    for (int i = 0; i < trips.size(); ++i) {
        const Trip& trip = trips[i];
        // Row 0 holds the headers, so the first work order goes to row 1.
        const int row = i + 1;
        // A price of 300 gives a VAT of 60 and a total of 360.
        const double price = workOrderExportPrice(trip);
        // VAT and total come from the uncut price and are cut afterwards.
        const double vat = price * workOrderExportVatRate;
        sheet.setText(row, 0, trip.tripNumber);
        sheet.setText(row, 1, trip.customerName.value_or(QString()));
        // An id that is not in the hash yields an empty string, the same as a work order without a
        // customer.
        sheet.setText(row, 2, trip.customerId ? vatNumbers.value(*trip.customerId) : QString());
        sheet.setText(row, 3, trip.contractorName.value_or(QString()));
        sheet.setText(row, 4, trip.truckPlateNumber);
        sheet.setText(row, 5, trip.driverName.value_or(QString()));
        sheet.setText(row, 6, trip.status.toUpper());
        // The date is written as text, for example "02.03.2024", not as a date value.
        sheet.setText(row, 7, sofiaCalendarDay(trip.createdAt).toString(u"dd.MM.yyyy"_qs));
        // EUR stands in only when the whole pricing block is missing; an empty currency inside an
        // existing block is written as it is.
        sheet.setText(row, 8, trip.pricingConfiguration ? trip.pricingConfiguration->currency : u"EUR"_qs);
        sheet.setNumber(row, 9, truncateDecimals(price), amount);
        sheet.setNumber(row, 10, truncateDecimals(vat), amount);
        sheet.setNumber(row, 11, truncateDecimals(price + vat), amount);
        // The stored distance is divided by 1000 for the km column, so 152000 becomes 152; a
        // missing distance is written as 0.
        sheet.setNumber(row, 12, truncateDecimals(trip.totalDistance.value_or(0) / 1000), amount);
    }
}

void setWorkOrderExportColumnWidths(SpreadsheetSheet& sheet)
{
    const auto& columns = exportColumns();
    for (int column = 0; column < static_cast<int>(columns.size()); ++column)
        sheet.setColumnWidth(column, columns[static_cast<std::size_t>(column)].width);
}

SpreadsheetWorkbook buildWorkOrderExportWorkbook(const QList<Trip>& trips, const QHash<QString, QString>& vatNumbers,
                                                 const QString& languageCode)
{
    // Any code that does not start with "bg", an empty one included, gives English.
    const ExcelExportOptions options{languageCode.toLower().startsWith(u"bg")};
    SpreadsheetWorkbook workbook;
    SpreadsheetSheet sheet = workbook.addSheet(options.useBulgarian ? u"Работни поръчки"_qs : u"Work Orders"_qs);
    writeWorkOrderExportHeader(sheet, workbook, options);
    writeWorkOrderExportSheet(sheet, workbook, trips, vatNumbers);
    setWorkOrderExportColumnWidths(sheet);
    return workbook;
}

QCoro::Task<QString> exportWorkOrdersToExcel(WorkOrderExportService& service, QList<Trip> trips, QString languageCode,
                                             WorkbookDestination destination)
{
    // Tasks are named before their wait: GCC 12 destroys a by-value argument of an awaited call twice.
    QCoro::Task<QHash<QString, QString>> lookup = service.fetchCustomerVatNumbers(trips);
    // If the lookup throws, the exception leaves here and no file is written. The rows need the
    // finished hash, so building cannot start earlier.
    const QHash<QString, QString> vatNumbers = co_await lookup;
    SpreadsheetWorkbook workbook = buildWorkOrderExportWorkbook(trips, vatNumbers, languageCode);
    QCoro::Task<QString> save = saveWorkbookToDocuments(std::move(workbook), QString::fromLatin1(workOrderExportBaseName),
                                                        std::move(destination));
    co_return co_await save;
}

} // namespace quorvane
