/*
 * Builds the report in two stages: work orders and invoice rows become sorted report rows with
 * warnings, and those rows become a workbook with one sheet a month. The first stage links
 * invoices to work orders, filters, takes the saved price and lets the tariff split it only when
 * both agree to the cent. The second stage groups rows by month and plant and writes formulas
 * together with the values computed here. Amounts stay in whole cents until a cell is written, and
 * an unknown amount stays empty through every total above it instead of counting as zero.
 */
#include "tariffs/logic/BaumitReport.h"

#include "core/runtime/AppErrors.h"
#include "core/util/SofiaTime.h"
#include "tariffs/logic/AustrotermTariffs.h"
#include "tariffs/logic/BaumitMatcher.h"
#include "tariffs/logic/PlaceNames.h"
#include "tariffs/logic/RowText.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace quorvane {

namespace {

using tariffRows::textOf;

// Numbers are kept in the order the invoices were read, while the ids show which invoices were
// already counted. The number of ids, not of numbers, later decides whether a work order has
// several invoices.
struct InvoiceLinks {
    QStringList numbers;
    QSet<QString> ids;
};

// Work order id -> the debit invoices of the company that name it in trip_ids or on a line.
QHash<QString, InvoiceLinks> invoiceLinksOf(const QList<Json>& rows, const QString& companyId)
{
    QHash<QString, InvoiceLinks> links;
    for (const Json& row : rows) {
        if (!row.is_object())
            continue;
        const QString id = textOf(row, "id");
        const QString number = textOf(row, "invoice_number");
        const QString status = textOf(row, "status").trimmed().toLower();
        const auto proforma = row.find("is_proforma");
        // An invoice needs both an id and a number to be linked. A proforma flag that is absent or
        // not a boolean counts as "not a proforma", and both spellings of cancelled are refused
        // after trimming and lower-casing the status.
        if (id.isEmpty() || number.isEmpty() || textOf(row, "company_id") != companyId || textOf(row, "payment_type") != u"debit"
            || (proforma != row.end() && proforma->is_boolean() && proforma->get<bool>()) || status == u"cancelled"
            || status == u"canceled")
            continue;
        QStringList tripIds;
        const auto add = [&](const Json& value) {
            if (!value.is_string())
                return;
            const QString trip = QString::fromStdString(value.get<std::string>()).trimmed();
            // A trip often stands both in trip_ids and on a line; collecting it once per invoice
            // keeps the list short, and blank ids are dropped so that they never become a key.
            if (!trip.isEmpty() && !tripIds.contains(trip))
                tripIds.append(trip);
        };
        if (const auto trips = row.find("trip_ids"); trips != row.end() && trips->is_array())
            for (const Json& trip : *trips)
                add(trip);
        if (const auto lines = row.find("invoice_line_items"); lines != row.end() && lines->is_array())
            for (const Json& line : *lines)
                if (line.is_object() && line.contains("trip_id"))
                    add(line.at("trip_id"));
        for (const QString& trip : std::as_const(tripIds)) {
            InvoiceLinks& link = links[trip];
            // The same invoice row may occur twice in the source, so the id guards the number from
            // being listed twice.
            if (!link.ids.contains(id)) {
                link.ids.insert(id);
                link.numbers.append(number);
            }
        }
    }
    return links;
}

// The saved price in euros as the work order keeps it, none when it has none.
std::optional<double> savedPrice(const Trip& workOrder, const QString& customerId)
{
    const std::optional<PricingConfiguration>& pricing = workOrder.pricingConfiguration;
    // When the report's customer is the supplier of the work order, the price lies on the supplier
    // side: the work order's own supplier price goes first, then the one in the pricing
    // configuration. A company that is both customer and supplier also ends up here.
    if (workOrder.supplierId == customerId) {
        if (workOrder.supplierPrice)
            return workOrder.supplierPrice;
        return pricing ? std::optional<double>(pricing->supplierPrice) : std::nullopt;
    }
    if (!pricing)
        return std::nullopt;
    // Tested before the pricing type, so a forwarder's order priced by kilometre still gives the
    // supplier price.
    if (pricing->isForwarder)
        return pricing->supplierPrice;
    // The product is not rounded here: 350 km at 1.20 gives 420 euros, and the caller rounds to
    // cents.
    if (pricing->pricingType == PricingType::kilometerBased)
        return pricing->totalKilometers * pricing->pricePerKilometer;
    return pricing->ratePrice;
}

// The trimmed address stands in when no place name can be extracted; an empty result is left out
// of the route.
QString placeOf(const QString& address)
{
    const QString place = extractPlaceName(address);
    return place.isEmpty() ? address.trimmed() : place;
}

QString routeText(const QList<TariffRouteStop>& stops)
{
    // Other kinds of stops are hidden only when there is a loading or unloading to show. A route
    // made up of other stops alone is shown whole, so it doesn't end as "No route".
    const bool hasLoadOrUnload = std::any_of(stops.cbegin(), stops.cend(), [](const TariffRouteStop& stop) {
        return stop.type == TripActivityType::loading || stop.type == TripActivityType::unloading;
    });
    QStringList names;
    for (const TariffRouteStop& stop : stops) {
        if (hasLoadOrUnload && stop.type != TripActivityType::loading && stop.type != TripActivityType::unloading)
            continue;
        const QString name = placeOf(stop.address);
        if (!name.isEmpty())
            names.append(name);
    }
    if (names.isEmpty())
        return QStringLiteral("No route");
    // A load that stays within one place reads "Ямбол" rather than "Ямбол - Ямбол". Repeats are
    // kept otherwise, so Ямбол, Варна, Ямбол stays a route of three names.
    if (std::all_of(names.cbegin(), names.cend(), [&](const QString& name) { return name == names.first(); }))
        return names.first();
    return names.join(QStringLiteral(" - "));
}

} // namespace

QString baumitReportReference(const Trip& workOrder)
{
    static const QRegularExpression unitNumber(QStringLiteral("тр\\s*\\.?\\s*ед\\s*\\.?\\s*(\\S+)"));
    QStringList references;
    if (workOrder.goods) {
        for (const Goods& line : *workOrder.goods) {
            QString note = line.additionalInfo.value_or(QString()).trimmed();
            if (note.isEmpty())
                continue;
            // The number runs to the next blank, so "тр. ед. 123 палети" gives "123". A note
            // without the marker is used whole.
            if (const QRegularExpressionMatch match = unitNumber.match(note); match.hasMatch())
                note = match.captured(1);
            // Compared after the number is taken out, so the notes "тр. ед. 123" and "123" give
            // one reference.
            if (!references.contains(note))
                references.append(note);
        }
    }
    return references.join(QStringLiteral(" / "));
}

// A work order must pass these tests in turn: first occurrence of its id, a linked invoice, the
// right customer, a valid loading date, a day inside the period. One dropped before the date test
// or by the period leaves no warning. Past them the row is kept whatever else is lacking, and the
// gaps become warnings.
BaumitReport buildBaumitReport(const QDate& end, const BaumitWorkOrderSet& source, const QDate& start,
    const BaumitDestinationMatcher* matcher, const QString& tariffCompanyId)
{
    if (!start.isValid() || !end.isValid() || end < start)
        throw ArgumentError(QStringLiteral("invalid-baumit-report-period"));
    BaumitReport report;
    report.userId = source.userId;
    report.customerId = source.customerId;
    report.start = start;
    report.end = end;
    const QHash<QString, InvoiceLinks> links = invoiceLinksOf(source.invoiceRows, tariffCompanyId);
    QSet<QString> seen;
    for (const Trip& workOrder : source.workOrders) {
        if (seen.contains(workOrder.id))
            continue;
        // The id is marked before the other tests, so a second copy is ignored even when the first
        // one is dropped.
        seen.insert(workOrder.id);
        const auto link = links.constFind(workOrder.id);
        if (link == links.cend())
            continue;
        if (workOrder.customerId != source.customerId && workOrder.supplierId != source.customerId)
            continue;
        const QString number = workOrder.tripNumber;
        const auto warn = [&](BaumitReportWarningKind kind) { report.warnings.append({number, kind}); };
        const QList<TariffRouteStop> stops = collectTariffRouteStops(workOrder);
        std::optional<TariffRouteStop> loading;
        int unloadingStops = 0;
        QString lastUnloading;
        for (const TariffRouteStop& stop : stops) {
            // The first loading stop gives the day and the plant, while the last unloading stop
            // gives the address to be priced. The stops in between count only towards the
            // extra-stop surcharge.
            if (stop.type == TripActivityType::loading && !loading)
                loading = stop;
            if (stop.type == TripActivityType::unloading) {
                ++unloadingStops;
                lastUnloading = stop.address;
            }
        }
        // Without a day the period can't be tested, so this warning also appears for work orders
        // that may belong to another period.
        if (!loading || !loading->dateTime || !loading->dateTime->isValid()) {
            warn(BaumitReportWarningKind::missingLoadingDate);
            continue;
        }
        // The calendar day is taken in Sofia, not in UTC: a loading at 22:30 UTC on 31 March falls
        // on 1 April and so into the next month's sheet.
        const QDate day = sofiaCalendarDay(Instant::fromDateTime(*loading->dateTime));
        if (day < start || day > end)
            continue;
        BaumitReportRow row;
        row.workOrderNumber = number;
        row.loadingDay = day;
        row.plant = plantOfLoadingAddress(loading->address);
        // The row is kept without a plant, and the workbook puts it in its last section.
        if (!row.plant)
            warn(BaumitReportWarningKind::unknownOrigin);
        row.reference = baumitReportReference(workOrder);
        row.route = routeText(stops);
        QStringList plates;
        for (const QString& plate : {workOrder.truckPlateNumber, workOrder.trailerPlateNumber.value_or(QString())})
            if (!plate.trimmed().isEmpty())
                plates.append(plate.trimmed());
        row.vehiclePlates = plates.join(u'/');
        row.invoiceNumbers = link->numbers;
        row.invoiceNumbers.sort();

        const std::optional<PricingConfiguration>& pricing = workOrder.pricingConfiguration;
        // Without a pricing configuration the currency counts as euro, so a lacking price is
        // reported as missing and not as a foreign currency.
        const bool isEur = !pricing || pricing->currency.trimmed().toUpper() == u"EUR";
        const std::optional<double> price = savedPrice(workOrder, source.customerId);
        // Rounding comes after the multiplication because a double seldom holds cents exactly;
        // 417.90 becomes 41790. Negative and non-finite prices leave the amount empty, which also
        // keeps them out of llround.
        if (isEur && price && std::isfinite(*price) && *price >= 0)
            row.amountCents = std::llround(*price * 100);
        if (matcher && row.amountCents) {
            const BaumitDestinationQuote quote =
                quoteBaumitDestination(*matcher, lastUnloading, day, row.plant, unloadingStops);
            // The tariff only explains the saved price and never replaces it. With a tariff total
            // of 40000 and two unloading stops the surcharge is 1790, so the parts are accepted
            // for a saved 41790 and refused for 41800.
            if (quote.price && quote.price->totalCents && quote.extraStopsCents
                && *quote.price->totalCents + *quote.extraStopsCents == *row.amountCents) {
                row.tollCents = quote.price->tollCents;
                row.extraAddressCents = quote.extraStopsCents;
            }
        }
        // Needs an amount, so it never appears together with the missing-price or currency warning
        // below. It is also raised when no matcher was given, or when the matched tariff price has
        // no toll.
        if (row.amountCents && (!row.tollCents || !row.extraAddressCents))
            warn(BaumitReportWarningKind::unavailablePriceBreakdown);
        if (!row.amountCents)
            warn(isEur ? BaumitReportWarningKind::missingPrice : BaumitReportWarningKind::unsupportedCurrency);
        // Ids are counted because two different invoices may carry the same number.
        if (link->ids.size() > 1)
            warn(BaumitReportWarningKind::multipleInvoices);
        if (row.reference.isEmpty())
            warn(BaumitReportWarningKind::missingReference);
        report.rows.append(std::move(row));
    }
    // Work orders equal in day, reference and number stay in source order, so the same input gives
    // the same report.
    std::stable_sort(report.rows.begin(), report.rows.end(), [](const BaumitReportRow& a, const BaumitReportRow& b) {
        return std::tie(a.loadingDay, a.reference, a.workOrderNumber) < std::tie(b.loadingDay, b.reference, b.workOrderNumber);
    });
    return report;
}

namespace {

const QString kFont = QStringLiteral("Times New Roman");
// Marks a cell whose amount or reference is unknown, and any total that is empty because of it.
const QString kMissingFill = QStringLiteral("#FFF2CC");
const QString kMoneyFormat = QStringLiteral("#,##0.00 \"EUR\"");

// The ids that the workbook hands out for registered styles. They belong to the workbook they were
// added to, so they can't be reused for another one.
struct ReportStyles {
    int title, period, header, section, date, text, data, money, textMissing, moneyMissing, total, totalMoney,
        totalMoneyMissing;
};

// The common look of the table cells. The callers vary the number format and then the fill or
// weight, so a change here reaches data and total cells alike.
SpreadsheetCellStyle dataStyle(const QString& numberFormat)
{
    SpreadsheetCellStyle style;
    style.fontName = kFont;
    style.fontSize = 11;
    style.numberFormat = numberFormat;
    style.wrap = true;
    style.verticallyCentred = true;
    style.thinBorders = true;
    style.borderColour = QStringLiteral("#BFBFBF");
    return style;
}

ReportStyles addReportStyles(SpreadsheetWorkbook& workbook)
{
    ReportStyles styles{};
    SpreadsheetCellStyle title;
    title.fontName = kFont;
    title.fontSize = 14;
    title.bold = true;
    title.horizontal = SpreadsheetCellStyle::Alignment::Centre;
    styles.title = workbook.addStyle(QStringLiteral("BaumitTitle"), title);
    SpreadsheetCellStyle period;
    period.fontName = kFont;
    period.fontSize = 10;
    period.horizontal = SpreadsheetCellStyle::Alignment::Centre;
    styles.period = workbook.addStyle(QStringLiteral("BaumitPeriod"), period);
    SpreadsheetCellStyle header;
    header.fontName = kFont;
    header.fontSize = 10;
    header.bold = true;
    header.wrap = true;
    header.horizontal = SpreadsheetCellStyle::Alignment::Centre;
    header.verticallyCentred = true;
    header.thinBorders = true;
    styles.header = workbook.addStyle(QStringLiteral("BaumitHeader"), header);
    SpreadsheetCellStyle section;
    section.fontName = kFont;
    section.fontSize = 12;
    section.bold = true;
    section.fillColour = QStringLiteral("#E7EEF8");
    section.verticallyCentred = true;
    styles.section = workbook.addStyle(QStringLiteral("BaumitSection"), section);
    styles.data = workbook.addStyle(QStringLiteral("BaumitData"), dataStyle(QStringLiteral("General")));
    styles.date = workbook.addStyle(QStringLiteral("BaumitDate"), dataStyle(QStringLiteral("dd/mm/yyyy")));
    styles.text = workbook.addStyle(QStringLiteral("BaumitText"), dataStyle(QStringLiteral("@")));
    styles.money = workbook.addStyle(QStringLiteral("BaumitMoney"), dataStyle(kMoneyFormat));
    // One style object is registered twice with a changed number format in between, so the order
    // of assignments and addStyle calls matters. The total styles below work the same way, the
    // fill being set last so that it stays out of the first two.
    SpreadsheetCellStyle missing = dataStyle(QStringLiteral("@"));
    missing.fillColour = kMissingFill;
    styles.textMissing = workbook.addStyle(QStringLiteral("BaumitTextMissing"), missing);
    missing.numberFormat = kMoneyFormat;
    styles.moneyMissing = workbook.addStyle(QStringLiteral("BaumitMoneyMissing"), missing);
    SpreadsheetCellStyle total = dataStyle(QStringLiteral("General"));
    total.bold = true;
    styles.total = workbook.addStyle(QStringLiteral("BaumitTotal"), total);
    total.numberFormat = kMoneyFormat;
    styles.totalMoney = workbook.addStyle(QStringLiteral("BaumitTotalMoney"), total);
    total.fillColour = kMissingFill;
    styles.totalMoneyMissing = workbook.addStyle(QStringLiteral("BaumitTotalMoneyMissing"), total);
    return styles;
}

const char* const kMonths[] = {"януари", "февруари", "март", "април", "май", "юни", "юли", "август", "септември",
    "октомври", "ноември", "декември"};
// Headers and widths are parallel to the sheet's columns 0 to 8. The formulas take columns 5 to 8
// (F to I) as the four amounts, so moving a column means changing the writing code, kLastColumn
// and the total rows as well.
const char* const kHeaders[] = {"дата на товарене", "тр. ед.", "Маршрут", "Номер камион", "Фактура Номер",
    "Цена по заявка без ДДС", "Сума с ДДС", "ТОЛ такси (вкл. в цената)", "Допълнителна цена за адрес (вкл. в цената)"};
constexpr double kWidths[] = {13, 14, 40, 28, 20, 24, 22, 24, 30};
constexpr int kLastColumn = 8;

// Serves both as the sheet name and as the grouping key. The year is part of it so that March of
// two years gives two sheets. The day must be valid, since its month indexes the table directly.
QString monthKey(const QDate& day)
{
    return QString::fromUtf8(kMonths[day.month() - 1]) + u' ' + QString::number(day.year());
}

// Holds for columns 0 to 25, a single letter; 5 gives "F".
QString columnLetter(int column)
{
    return QString(QChar(u'A' + column));
}

// Gross cents of a net amount at 20 % VAT, rounded to the cent as the sheet's ROUND does.
qint64 grossCents(qint64 net)
{
    // Adding 50 before the whole-number division rounds half up for amounts from zero: 1003 gives
    // 120360 + 50 = 120410, so 1204, where 1203.6 was exact.
    return (net * 120 + 50) / 100;
}

// Gives, for "F6:F8" and 3, =IF(COUNT(F6:F8)=3,ROUND(SUM(F6:F8),2),""). COUNT sees only numbers,
// so a single blank or "" cell leaves the total empty instead of a sum that is too small.
QString totalFormula(const QString& range, int count)
{
    return QStringLiteral("=IF(COUNT(") + range + QStringLiteral(")=") + QString::number(count) + QStringLiteral(",ROUND(SUM(")
           + range + QStringLiteral("),2),\"\")");
}

// A total of four money columns: the sum in cents of each, none when a part is unknown.
using Totals = std::array<std::optional<qint64>, 4>;

// Writes the label over columns 0 to 4 and the four totals into 5 to 8. Each formula is stored
// with the value worked out here, so the two must follow the same rule: a total is empty as soon
// as one part is unknown.
void writeTotalRow(SpreadsheetSheet& sheet, const ReportStyles& styles, int row, const QString& label,
    const std::array<QString, 4>& ranges, int count, const Totals& totals)
{
    sheet.mergeCells(row, 0, row, 4, label, styles.total);
    sheet.setRowHeight(row, 26);
    for (int i = 0; i < 4; ++i) {
        const QString formula = totalFormula(ranges[std::size_t(i)], count);
        if (const std::optional<qint64> cents = totals[std::size_t(i)])
            sheet.setFormula(row, 5 + i, formula, double(*cents) / 100, styles.totalMoney);
        else
            sheet.setFormula(row, 5 + i, formula, QString(), styles.totalMoneyMissing);
    }
}

// An unknown part only clears the flag and leaves the running sum as it is; the caller empties the
// sum after the last part. Testing the sum alone would not tell an unknown part from a zero.
void addCents(std::optional<qint64>& sum, const std::optional<qint64>& part, bool& known)
{
    if (!part)
        known = false;
    else if (sum)
        *sum += *part;
}

} // namespace

SpreadsheetWorkbook buildBaumitReportWorkbook(const BaumitReport& report)
{
    if (report.rows.isEmpty())
        throw ArgumentError(QStringLiteral("empty-baumit-report"));
    QList<BaumitReportRow> rows = report.rows;
    // Sorted again on a copy because the report is a plain struct that a caller may have filled or
    // reordered. The order of the sheets and of the rows within a section rests on it.
    std::stable_sort(rows.begin(), rows.end(), [](const BaumitReportRow& a, const BaumitReportRow& b) {
        return std::tie(a.loadingDay, a.reference, a.workOrderNumber) < std::tie(b.loadingDay, b.reference, b.workOrderNumber);
    });
    // Keeps the months in order of first appearance, as the hash has no order of its own. The rows
    // are sorted by day, so the sheets run from the oldest month on.
    QStringList months;
    QHash<QString, QList<BaumitReportRow>> byMonth;
    for (const BaumitReportRow& row : std::as_const(rows)) {
        const QString key = monthKey(row.loadingDay);
        if (!byMonth.contains(key))
            months.append(key);
        byMonth[key].append(row);
    }
    SpreadsheetWorkbook workbook;
    const ReportStyles styles = addReportStyles(workbook);
    const QString period = report.start.toString(QStringLiteral("dd.MM.yyyy")) + QStringLiteral(" – ")
                           + report.end.toString(QStringLiteral("dd.MM.yyyy")) + QStringLiteral(" · EUR");
    // Parallel to the section titles. The empty value matches rows whose plant was not recognised,
    // which go under "други".
    const std::optional<BaumitPlant> plants[] = {BaumitPlant::elinPelin, BaumitPlant::yambol, std::nullopt};
    const char* const sectionTitles[] = {"Елин Пелин", "Ямбол", "други"};
    for (const QString& month : std::as_const(months)) {
        SpreadsheetSheet sheet = workbook.addSheet(month);
        sheet.mergeCells(1, 0, 1, kLastColumn, QStringLiteral("ОПИС на фирма \"ТОРЛЕК ЛОГИСТИКС\" ЕООД"), styles.title);
        sheet.setRowHeight(1, 26);
        sheet.mergeCells(2, 0, 2, kLastColumn, period, styles.period);
        for (int column = 0; column <= kLastColumn; ++column)
            sheet.setColumnWidth(column, kWidths[column]);
        sheet.setLandscapeFittedTo(1, 1);
        // Row and column indexes count from 0, while the formulas use Excel's numbers from 1,
        // hence each "+ 1" put into a formula. Index 0 stays empty above the title and the period.
        int next = 3;
        std::array<QStringList, 4> sectionCells;
        Totals monthTotals{qint64(0), qint64(0), qint64(0), qint64(0)};
        std::array<bool, 4> monthKnown{true, true, true, true};
        for (int p = 0; p < 3; ++p) {
            QList<BaumitReportRow> section;
            for (const BaumitReportRow& row : byMonth.value(month))
                if (row.plant == plants[p])
                    section.append(row);
            // A skipped section adds no total cell, so the month total counts just the sections
            // written.
            if (section.isEmpty())
                continue;
            const QString title = QString::fromUtf8(sectionTitles[p]);
            sheet.mergeCells(next, 0, next, kLastColumn, title, styles.section);
            sheet.setRowHeight(next, 26);
            ++next;
            for (int column = 0; column <= kLastColumn; ++column)
                sheet.setText(next, column, QString::fromUtf8(kHeaders[column]), styles.header);
            sheet.setRowHeight(next, 60);
            ++next;
            // In the first section the title is at index 3, the headers at 4 and the first load at
            // 5, which is Excel row 6. Two loads then give the range F6:F7 and a section total in
            // F8.
            const int first = next;
            Totals totals{qint64(0), qint64(0), qint64(0), qint64(0)};
            std::array<bool, 4> known{true, true, true, true};
            for (const BaumitReportRow& row : std::as_const(section)) {
                const int r = next++;
                const QString excelRow = QString::number(r + 1);
                // Allows about 36 characters of the wrapped route to a line: 80 characters need 3
                // lines, so 45 points, and short routes keep the minimum of 24.
                sheet.setRowHeight(r, std::max(24.0, 15.0 * std::ceil(double(row.route.size()) / 36.0)));
                sheet.setDate(r, 0, row.loadingDay, styles.date);
                if (row.reference.isEmpty())
                    sheet.setBlank(r, 1, styles.textMissing);
                else
                    sheet.setText(r, 1, row.reference, styles.text);
                sheet.setText(r, 2, row.route, styles.data);
                sheet.setText(r, 3, row.vehiclePlates, styles.data);
                sheet.setText(r, 4, row.invoiceNumbers.join(QStringLiteral(", ")), styles.text);
                // An unknown amount is left blank rather than written as 0, since a zero would be
                // counted by the total formulas.
                const auto money = [&](int column, const std::optional<qint64>& cents) {
                    if (cents)
                        sheet.setNumber(r, column, double(*cents) / 100, styles.money);
                    else
                        sheet.setBlank(r, column, styles.moneyMissing);
                };
                money(5, row.amountCents);
                // For Excel row 6 this is =IF(ISNUMBER(F6),ROUND(F6*1.2,2),""). The stored value
                // comes from grossCents, so a changed VAT rate has to be changed in both places.
                const QString gross = QStringLiteral("=IF(ISNUMBER(F") + excelRow + QStringLiteral("),ROUND(F") + excelRow
                                      + QStringLiteral("*1.2,2),\"\")");
                const std::optional<qint64> grossAmount =
                    row.amountCents ? std::optional<qint64>(grossCents(*row.amountCents)) : std::nullopt;
                if (grossAmount)
                    sheet.setFormula(r, 6, gross, double(*grossAmount) / 100, styles.money);
                else
                    sheet.setFormula(r, 6, gross, QString(), styles.moneyMissing);
                money(7, row.tollCents);
                money(8, row.extraAddressCents);
                // In the order of columns 5 to 8, which the indexes of totals, ranges and
                // sectionCells follow too.
                const Totals parts{row.amountCents, grossAmount, row.tollCents, row.extraAddressCents};
                for (std::size_t i = 0; i < 4; ++i)
                    addCents(totals[i], parts[i], known[i]);
            }
            const int last = next - 1;
            std::array<QString, 4> ranges;
            for (std::size_t i = 0; i < 4; ++i) {
                const QString letter = columnLetter(5 + int(i));
                ranges[i] = letter + QString::number(first + 1) + u':' + letter + QString::number(last + 1);
                // Emptied before it is added to the month, so one unknown toll in a section also
                // empties the month's toll total, while the other three columns keep theirs.
                if (!known[i])
                    totals[i].reset();
                // Remembers the cell of the section total about to be written at this row, for the
                // month's formula.
                sectionCells[i].append(letter + QString::number(next + 1));
                addCents(monthTotals[i], totals[i], monthKnown[i]);
            }
            writeTotalRow(sheet, styles, next, QStringLiteral("Общо ") + title, ranges, int(section.size()), totals);
            // Passes the total row and leaves one blank row before the next section or the month
            // total.
            next += 2;
        }
        std::array<QString, 4> ranges;
        for (std::size_t i = 0; i < 4; ++i) {
            // The month adds up section totals, not loads: "F8,F14" with a count of 2 gives
            // =IF(COUNT(F8,F14)=2,...). Summing the whole column would count the loads twice.
            ranges[i] = sectionCells[i].join(u',');
            if (!monthKnown[i])
                monthTotals[i].reset();
        }
        // All four lists grow together, so the length of the first is the number of sections for
        // each column.
        writeTotalRow(sheet, styles, next, QStringLiteral("Общо за ") + month, ranges, int(sectionCells[0].size()), monthTotals);
    }
    return workbook;
}

QString baumitReportFileName(const BaumitReport& report, const QDateTime& localNow)
{
    // The milliseconds keep apart the names of two exports of one period made within the same
    // second.
    return QStringLiteral("baumit_") + report.start.toString(QStringLiteral("yyyyMMdd")) + u'_'
           + report.end.toString(QStringLiteral("yyyyMMdd")) + u'_' + localNow.toString(QStringLiteral("yyyyMMdd_HHmmss_zzz"))
           + QStringLiteral(".xlsx");
}

} // namespace quorvane
