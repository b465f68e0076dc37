/*
 * Turns the order rows, expenses and excluded documents of a transport report into a
 * ReportDocument of cards, a summary band and tables. buildTransportReportDocument sums the
 * dataset once into Figures, then picks texts, cards and tables by the report kind, while the
 * table builders walk the same rows again and group them by their own keys. Cancelled orders
 * travel with the rest and are kept out of the money and distance sums by eligible(), so a new
 * total has to apply the same test. The ledger kind becomes a fleet overview when no truck is
 * chosen, and only that variant takes its total rows from Figures. Texts gives the builders one
 * way to translate and format, and reads the input by reference.
 */
#include "insights/reports/TransportReport.h"
#include "core/shell/CommonTexts.h"
#include "insights/reports/InsightsSharedTexts.h"
#include "insights/reports/ReportLabels.h"

#include "core/util/DateHelpers.h"
#include "core/util/PlateNumbers.h"
#include "core/util/SofiaTime.h"
#include "domain/catalogue/CostCategoryLabels.h"
#include "finance/api/FinanceSummary.h"
#include "work_orders/api/TripRevenue.h"

#include <QHash>

#include <algorithm>
#include <cmath>

namespace quorvane {

namespace {

using Align = ReportCellAlignment;
using namespace report_labels;

// Stands for a value that is not known, so that it can be told from a real zero in a printed cell.
constexpr QStringView kDash = u"—";
constexpr TextPair kOrder{"Order", "Поръчка"};
constexpr TextPair kKm{"Planned / actual km", "План / реални км"};
constexpr TextPair kOrders{"Orders", "Поръчки"};
constexpr TextPair kEntries{"Entries", "Записи"};
constexpr TextPair kWorkOrders{"Work orders", "Работни поръчки"};
constexpr TextPair kReportingCurrency{"Reporting currency", "Отчетна валута"};
constexpr TextPair kExcludedTitle{"Excluded from analytics (informational)", "Изключени от анализите (информационно)"};
// The English halves of this text and the next one are also the keys expenseType() matches entry
// types against. Rewording them would stop the match, and the types would print untranslated.
constexpr TextPair kOperatingExpense{"Operating expense", "Оперативен разход"};
constexpr TextPair kFinancialDocument{"Financial document", "Финансов документ"};

// Everything a table of one report asks: its texts and the value forms of the figures.
class Texts {
public:
    // Takes no copy of the input, which makes an instance cheap but ties it to the lifetime of
    // that object.
    explicit Texts(const TransportReportInput& input) : m_input(input) {}

    // Picks one half of the pair by the language of the report, so builders never choose a
    // language themselves.
    QString tx(TextPair text) const { return reportText(m_input.language, text); }
    ReportLanguage language() const { return m_input.language; }
    ReportColumn column(TextPair label, double flex, Align alignment) const { return {tx(label), flex, alignment}; }
    // The amount is cut, not rounded, to two decimals: 10.999 prints as 10.99 after the currency.
    // Since this happens per cell, printed rows can add up to less than a printed total: three
    // rows of 0.335 show 0.33 each, their total shows 1.00.
    QString money(double amount) const { return m_input.dataset.reportingCurrency + u' ' + formatReportAmount(amount); }
    // Expects a value already scaled to 0-100, not a fraction, and cuts it to one decimal: 66.67
    // gives "66.6%".
    static QString percent(double value) { return formatReportAmount(value, 1) + u'%'; }
    // Planned distance goes up to the next whole kilometre before printing, so 120.2 gives "121
    // km". Sums must be made on the raw values and passed here once, or the rounding would pile
    // up.
    static QString plannedKm(double km) { return formatReportAmount(std::ceil(km), 0) + u" km"_qs; }
    // Actual distance is cut to whole kilometres instead: 120.9 gives "120 km". It also takes
    // negative values, as the variance column needs.
    static QString actualKm(double km) { return formatReportAmount(km, 0) + u" km"_qs; }
    static QString count(qsizetype n) { return QString::number(n); }
    // Joins both distances with the rounding of plannedKm() and actualKm() but without the unit,
    // which the column heading carries: planned 120.2 and actual 98.7 give "121 / 98".
    static QString kmCell(const TransportReportRow& row)
    {
        // The flag decides, not the optional: without it the actual part is a dash even if a
        // number is present, and with it a missing number prints as 0.
        const QString actual = row.hasActualDistance ? formatReportAmount(row.actualKm.value_or(0), 0) : kDash.toString();
        return formatReportAmount(std::ceil(row.plannedKm), 0) + u" / "_qs + actual;
    }

    QString truck(const TransportReportRow& row) const { return transportTruckLabel(row.trip, language()); }
    QString driver(const TransportReportRow& row) const { return transportDriverLabel(row.trip, language()); }
    QString customer(const TransportReportRow& row) const { return transportCustomerLabel(row.trip, language()); }
    QString status(const TransportReportRow& row) const { return transportStatusLabel(row.trip, language()); }
    // The day is taken in Sofia time, so an instant at 22:30 UTC prints as the following day.
    static QString date(const Instant& instant) { return formatDateDotted(sofiaCalendarDay(instant)); }

    // Translates the two known types by their English wording and hands anything else back
    // unchanged. A text that is already translated therefore passes through a second call
    // unharmed, which the category tables rely on.
    QString expenseType(const QString& type) const
    {
        if (type == QLatin1StringView(kOperatingExpense.en))
            return tx(kOperatingExpense);
        if (type == QLatin1StringView(kFinancialDocument.en))
            return tx(kFinancialDocument);
        return type;
    }

    // Accepts a comma-separated list and translates it part by part. A part without a known label
    // keeps its own trimmed text, so free-form categories and expense types can be passed too.
    QString category(const QString& text) const
    {
        if (text.trimmed().isEmpty())
            return kDash.toString();
        QStringList parts;
        for (const QString& part : text.split(u',')) {
            const QString trimmed = part.trimmed();
            // Blank parts are dropped, so "a, , b" yields two labels and no doubled separator.
            if (!trimmed.isEmpty())
                parts.append(invoiceCategoryLabel(reportTextLanguage(language()), trimmed).value_or(trimmed));
        }
        return parts.join(u", "_qs);
    }

private:
    // Not owned: the input must outlive this object, which is why it is created inside the build
    // call and passed on by reference.
    const TransportReportInput& m_input;
};

// The one test for whether an order counts towards money and distance. Only the cancelled status
// fails it; tables also use its negation to mark a row as muted.
bool eligible(const TransportReportRow& row)
{
    return parseTripStatus(row.trip.status) != TripStatusEnum::cancelled;
}

// The order counted as ended, running (in progress too) or cancelled; any other status in none.
void countOrderStatus(const TransportReportRow& row, int& completed, int& active, int& cancelled)
{
    // The three counters need not add up to the number of rows, because a status outside these
    // branches raises none of them.
    const TripStatusEnum status = parseTripStatus(row.trip.status);
    if (status == TripStatusEnum::completed)
        ++completed;
    else if (status == TripStatusEnum::active || status == TripStatusEnum::inProgress)
        ++active;
    else if (status == TripStatusEnum::cancelled)
        ++cancelled;
}

// An order with its actual distance known counts as covered and adds its kilometres.
void addCoveredDistance(const TransportReportRow& row, int& covered, double& actual)
{
    // An order without an actual distance leaves both values alone, so it lowers the coverage
    // instead of adding a zero that would look measured.
    if (row.hasActualDistance) {
        ++covered;
        actual += row.actualKm.value_or(0);
    }
}

// Totals over the whole dataset. The status counters look at all rows, the sums from revenue to
// actual only at eligible ones, and income, expenses, profit and margin serve the ledger kind,
// where expenses come from the expense entries and not from the costs on the rows.
struct Figures {
    double revenue = 0;
    double recorded = 0;
    double estimated = 0;
    double planned = 0;
    double actual = 0;
    // The divisor of the coverage and the order count printed in the ledger's band and total rows;
    // cancelled orders are not in it.
    int eligibleRows = 0;
    int coveredRows = 0;
    // On a 0-100 scale, as is margin below.
    double coverage = 0;
    // Equals revenue unless the dataset brings an override, so the two must not be swapped for one
    // another.
    double income = 0;
    double expenses = 0;
    double profit = 0;
    double margin = 0;
    int completed = 0;
    int active = 0;
    int cancelled = 0;
};

// Sums the dataset in one pass over the orders and one over the expenses. Take a completed order
// of 1000 with actual distance, an active one of 500 without, a cancelled one of 300, and expenses
// of 900: revenue is 1500, eligibleRows 2, coverage 50, profit 600 and margin 40.
Figures figuresOf(const TransportReportDataset& dataset)
{
    Figures f;
    for (const TransportReportRow& row : dataset.rows) {
        // Must stay ahead of the eligibility test, which skips cancelled rows; after it the
        // cancelled counter would remain 0.
        countOrderStatus(row, f.completed, f.active, f.cancelled);
        if (!eligible(row))
            continue;
        ++f.eligibleRows;
        f.revenue += row.revenue;
        f.recorded += row.recordedCost;
        f.estimated += row.estimatedCost;
        f.planned += row.plannedKm;
        addCoveredDistance(row, f.coveredRows, f.actual);
    }
    // The cast makes this a floating-point division; with two ints, 3 covered of 4 would give 0
    // instead of 75. No eligible orders means 0, not a division by zero.
    f.coverage = f.eligibleRows == 0 ? 0 : double(f.coveredRows) / f.eligibleRows * 100;
    // The override replaces only the income used for profit and margin. The revenue sum keeps the
    // value added up from the rows.
    f.income = dataset.incomeOverride.value_or(f.revenue);
    // Gross is signed: an entry with a negative amount lowers the expenses.
    for (const TransportExpenseEntry& entry : dataset.expenses)
        f.expenses += entry.gross;
    f.profit = f.income - f.expenses;
    // Without income the margin is set to 0, even when expenses leave a loss.
    f.margin = f.income == 0 ? 0 : (f.income - f.expenses) / f.income * 100;
    return f;
}

// Percentage of profit in revenue, negative for a loss: revenue 200 and profit -50 give -25. Zero
// revenue gives 0, so an order with costs but no revenue shows a loss beside a margin of 0.0%.
double margin(double revenue, double profit)
{
    return revenue == 0 ? 0 : profit / revenue * 100;
}

// --- register and profitability ---

ReportTable registerTable(const TransportReportInput& input, const Texts& t)
{
    ReportTable table;
    table.title = t.tx({"Detailed period register", "Подробен регистър за периода"});
    table.note = t.tx({"Date basis L/A/C means loading, activity, or creation-date fallback.",
        "Основа на датата Т/Д/С означава товарене, дейност или дата на създаване."});
    // Counts the rows as listed, cancelled ones included, so it can be higher than the eligible
    // count.
    table.countLabel = transportRowCountLabel(input.dataset.rows.size(), input.language);
    // The labels here and the cells appended below are matched by position only; a column added,
    // moved or removed must be changed in both lists.
    table.columns = {t.column({"Date / basis", "Дата / основа"}, 1.3, Align::left), t.column(kOrder, 1, Align::left),
        t.column(commonTexts::truck, 1, Align::left), t.column(commonTexts::driver, 1.4, Align::left), t.column(commonTexts::customer, 1.5, Align::left),
        t.column(commonTexts::route, 2.5, Align::left), t.column(commonTexts::status, 1, Align::left), t.column(kKm, 1.5, Align::right),
        t.column({"Revenue", "Приход"}, 1, Align::right), t.column({"Exceptions", "Изключения"}, 2.2, Align::left)};
    // Cancelled orders stay in the register with their own revenue, but muted, since they are not
    // part of the totals.
    for (const TransportReportRow& row : input.dataset.rows) {
        table.rows.append(ReportRow{{Texts::date(row.reportDate) + u" / "_qs + transportDateBasisLetter(row.dateBasis, input.language),
                                        row.trip.tripNumber, t.truck(row), t.driver(row), t.customer(row), row.route, t.status(row),
                                        Texts::kmCell(row), t.money(row.revenue),
                                        transportExceptionFlags(row, input.period, input.language).join(u", "_qs)},
            false, !eligible(row)});
    }
    return table;
}

// Holds only what has to be added up; both profits are worked out from these sums when the row is
// written.
struct GroupTotals {
    int orders = 0;
    double revenue = 0;
    double recorded = 0;
    double estimated = 0;
};

// Builds one of the grouped tables under the profitability report. The key that keyOf returns is
// both the grouping value and the printed label, so orders whose labels are equal end up in one
// row.
ReportTable profitabilityGroupTable(const TransportReportInput& input, const Texts& t, TextPair title,
    const std::function<QString(const TransportReportRow&)>& keyOf)
{
    // QHash has no dependable order, so this list remembers the keys as they are first met and the
    // table prints in that order.
    QList<QString> keys;
    QHash<QString, GroupTotals> groups;
    for (const TransportReportRow& row : input.dataset.rows) {
        const QString key = keyOf(row);
        // The test has to come before groups[key], which inserts a missing key and would make the
        // check pass without the key ever being listed.
        if (!groups.contains(key))
            keys.append(key);
        // The group is created before the eligibility test, so a truck, customer or route with
        // cancelled orders only still gets a row, filled with zeros.
        GroupTotals& g = groups[key];
        if (!eligible(row))
            continue;
        ++g.orders;
        g.revenue += row.revenue;
        g.recorded += row.recordedCost;
        g.estimated += row.estimatedCost;
    }
    ReportTable table;
    table.title = t.tx(title);
    table.columns = {t.column(kGroup, 3, Align::left), t.column(kOrders, 1, Align::right), t.column({"Revenue", "Приход"}, 1, Align::right),
        t.column({"Recorded costs", "Записани разходи"}, 1, Align::right), t.column({"Estimated costs", "Прогнозни разходи"}, 1, Align::right),
        t.column({"Recorded profit", "Записана печалба"}, 1, Align::right),
        t.column({"Projected profit", "Прогнозна печалба"}, 1, Align::right)};
    for (const QString& key : keys) {
        const GroupTotals& g = groups[key];
        // The projected profit takes the estimated costs off on top of the recorded ones: revenue
        // 1000, recorded 600 and estimated 150 give 400 and 250.
        table.rows.append(ReportRow{{key, Texts::count(g.orders), t.money(g.revenue), t.money(g.recorded), t.money(g.estimated),
            t.money(g.revenue - g.recorded), t.money(g.revenue - g.recorded - g.estimated)}});
    }
    return table;
}

// Returns the per-order table first and then the same orders grouped by truck, by customer and by
// route. In the order table cancelled rows keep their figures and are muted, while the group
// tables leave their amounts out.
QList<ReportTable> profitabilityTables(const TransportReportInput& input, const Texts& t)
{
    ReportTable table;
    table.title = t.tx({"Profitability by work order", "Рентабилност по работна поръчка"});
    table.note = t.tx({"Recorded and projected margins are separate. Truck overhead is excluded from individual work-order margins.",
        "Маржовете по записани и прогнозни разходи са отделни. Общите разходи за камиона не участват в маржа на отделна поръчка."});
    table.countLabel = transportRowCountLabel(input.dataset.rows.size(), input.language);
    table.columns = {t.column(commonTexts::date, 1, Align::left), t.column(kOrder, 1, Align::left), t.column(commonTexts::truck, 1, Align::left),
        t.column(commonTexts::driver, 1.4, Align::left), t.column(commonTexts::customer, 1.5, Align::left), t.column(commonTexts::route, 2.4, Align::left),
        t.column(commonTexts::status, 1, Align::left), t.column({"Revenue", "Приход"}, 1.3, Align::right), t.column(kKm, 1.5, Align::right),
        t.column({"Recorded cost", "Записан разход"}, 1.4, Align::right), t.column({"Estimated cost", "Прогнозен разход"}, 1.4, Align::right),
        t.column({"Recorded profit / margin", "Записана печалба / марж"}, 1.6, Align::right),
        t.column({"Projected profit / margin", "Прогнозна печалба / марж"}, 1.6, Align::right)};
    for (const TransportReportRow& row : input.dataset.rows) {
        // Revenue 1000 with recorded cost 600 and estimated cost 150 gives 400 and then 250,
        // printed with margins of 40.0% and 25.0%. Both margins are measured against the full
        // revenue.
        const double recorded = row.revenue - row.recordedCost;
        const double projected = recorded - row.estimatedCost;
        table.rows.append(ReportRow{{Texts::date(row.reportDate), row.trip.tripNumber, t.truck(row), t.driver(row), t.customer(row),
                                        row.route, t.status(row), t.money(row.revenue), Texts::kmCell(row), t.money(row.recordedCost),
                                        t.money(row.estimatedCost), t.money(recorded) + u" / "_qs + Texts::percent(margin(row.revenue, recorded)),
                                        t.money(projected) + u" / "_qs + Texts::percent(margin(row.revenue, projected))},
            false, !eligible(row)});
    }
    // The lambdas borrow t and are called before profitabilityGroupTable returns, so the reference
    // cannot dangle.
    return {table, profitabilityGroupTable(input, t, {"By truck", "По камион"}, [&](const TransportReportRow& r) { return t.truck(r); }),
        profitabilityGroupTable(input, t, {"By customer", "По клиент"}, [&](const TransportReportRow& r) { return t.customer(r); }),
        profitabilityGroupTable(input, t, {"By route", "По маршрут"}, [](const TransportReportRow& r) { return r.route; })};
}

// --- activity ---

ReportTable activityTable(const TransportReportInput& input, const Texts& t, bool byDriver)
{
    // Sums for one driver or truck. orders counts all rows of the group, whereas eligible leaves
    // out the cancelled ones and is the divisor for coverage and the average.
    struct Activity {
        int orders = 0;
        int completed = 0;
        int active = 0;
        int cancelled = 0;
        int eligible = 0;
        int covered = 0;
        double planned = 0;
        double actual = 0;
    };
    // Keeps the order in which drivers or trucks first occur in the rows, which the hash beside it
    // would lose.
    QList<QString> keys;
    QHash<QString, Activity> groups;
    for (const TransportReportRow& row : input.dataset.rows) {
        // The printed label is the key, so rows that get the same label from the helper share one
        // line.
        const QString key = byDriver ? t.driver(row) : t.truck(row);
        if (!groups.contains(key))
            keys.append(key);
        Activity& a = groups[key];
        // Both counts are taken before cancelled orders are skipped; they feed the orders and
        // cancelled columns, while the distances below cover eligible orders only.
        ++a.orders;
        countOrderStatus(row, a.completed, a.active, a.cancelled);
        if (!eligible(row))
            continue;
        ++a.eligible;
        a.planned += row.plannedKm;
        addCoveredDistance(row, a.covered, a.actual);
    }
    ReportTable table;
    table.title = byDriver ? t.tx({"Activity by driver", "Активност по шофьор"}) : t.tx({"Activity by truck", "Активност по камион"});
    table.note = t.tx({"Actual km totals include only covered work orders; coverage shows covered eligible orders.",
        "Реалните километри включват само покритите поръчки; покритието показва покритите допустими поръчки."});
    // Here the label counts groups, not orders, because a row of this table is a driver or a
    // truck.
    table.countLabel = transportRowCountLabel(keys.size(), input.language);
    table.columns = {t.column({"Assignment", "Назначение"}, 2.2, Align::left), t.column(kOrders, 1, Align::right),
        t.column(commonTexts::completed, 1, Align::right), t.column(commonTexts::activePlural, 1, Align::right), t.column({"Cancelled", "Анулирани"}, 1, Align::right),
        t.column(commonTexts::plannedKm, 1.4, Align::right), t.column({"Actual km", "Реални км"}, 1.4, Align::right),
        t.column({"Coverage", "Покритие"}, 1, Align::right), t.column({"Variance", "Отклонение"}, 1, Align::right),
        t.column({"Avg km/order", "Ср. км/поръчка"}, 1.3, Align::right)};
    for (const QString& key : keys) {
        const Activity& a = groups[key];
        // A group of cancelled orders only has nothing to divide by and shows 0.0%. Otherwise 3
        // covered of 4 eligible gives "75.0%"; a cancelled fifth order would not change that.
        const QString coverage = a.eligible == 0 ? u"0.0%"_qs : Texts::percent(double(a.covered) / a.eligible * 100);
        // The average is planned distance per eligible order and is rounded up after the division:
        // 1000 km over 3 orders prints "334 km". It falls back to 0 when no order is eligible.
        table.rows.append(ReportRow{{key, Texts::count(a.orders), Texts::count(a.completed), Texts::count(a.active),
            Texts::count(a.cancelled), Texts::plannedKm(a.planned), Texts::actualKm(a.actual), coverage,
            Texts::actualKm(a.actual - a.planned), Texts::plannedKm(a.eligible == 0 ? 0 : a.planned / a.eligible)}});
    }
    return table;
}

// --- truck ledger ---

QString stopDateCell(const Trip& trip, TripActivityType type, const Texts& t)
{
    // Must start with Monday, because the lookup below turns QDate's day number straight into an
    // index.
    static constexpr std::array<TextPair, 7> kWeekdays{{{"Monday", "Понеделник"}, {"Tuesday", "Вторник"}, {"Wednesday", "Сряда"},
        {"Thursday", "Четвъртък"}, {"Friday", "Петък"}, {"Saturday", "Събота"}, {"Sunday", "Неделя"}}};
    // Stays empty until a stop of the wanted type is met. The result is the earliest stop for
    // loading and the latest for any other type, whatever the order of the activities.
    std::optional<Instant> chosen;
    for (const TripActivity& stop : trip.activities) {
        if (stop.type != type)
            continue;
        // With nothing chosen yet, a loading stop is compared with its own time plus one
        // microsecond, so the first one is taken. Comparisons are strict, so of two stops at the
        // same time the first found remains.
        const bool better = type == TripActivityType::loading ? stop.dateTime < chosen.value_or(stop.dateTime.addMicros(1))
                                                              : !chosen || stop.dateTime > *chosen;
        if (better)
            chosen = stop.dateTime;
    }
    // An order without a stop of this type gets the dash rather than a made-up date.
    if (!chosen)
        return kDash.toString();
    const QDate day = sofiaCalendarDay(*chosen);
    // QDate numbers Monday 1 to Sunday 7, hence the minus one: a Wednesday is 3 and reads index 2.
    // The line feed puts the weekday on a second line of the cell.
    return formatDateDotted(day) + u'\n' + t.tx(kWeekdays[std::size_t(day.dayOfWeek() - 1)]);
}

// Matches the stored English status exactly. An absent status, or any other text, becomes a dash,
// so the same literals must be used wherever invoice statuses are counted.
QString invoiceStatusCell(const std::optional<QString>& status, const Texts& t)
{
    if (status == u"Invoiced"_qs)
        return t.tx({"Invoiced", "Фактурирана"});
    if (status == u"Uninvoiced"_qs)
        return t.tx({"Uninvoiced", "Нефактурирана"});
    return kDash.toString();
}

// Lists the excluded documents for a single truck. Their sums appear only in the note and are
// added up here, apart from Figures, so they cannot reach the report's totals.
ReportTable excludedDocumentsTable(const TransportReportInput& input, const Texts& t)
{
    double income = 0;
    double expenses = 0;
    // The conditional yields the variable itself, so the amount is added to one of the two sums in
    // place.
    for (const TransportExcludedDocument& d : input.dataset.excludedDocuments)
        (d.isIncome ? income : expenses) += d.gross;
    ReportTable table;
    table.title = t.tx(kExcludedTitle);
    table.note = input.language == ReportLanguage::bulgarian
        ? u"Тези документи съответстват на избрания камион и период, но са ръчно изключени от анализите. Показани са за прозрачност и не участват в приходите, разходите, печалбата, маржа или сумите по-горе. Информационни суми — приходи: "_qs
            + t.money(income) + u"; разходи: "_qs + t.money(expenses) + u'.'
        : u"These documents match the selected truck and period but were manually excluded from analytics. They are shown for transparency and do not affect income, expenses, profit, margin, or any totals above. Informational totals — income: "_qs
            + t.money(income) + u"; expenses: "_qs + t.money(expenses) + u'.';
    table.countLabel = transportRowCountLabel(input.dataset.excludedDocuments.size(), input.language);
    table.columns = {t.column(commonTexts::date, 1, Align::left), t.column({"Document", "Документ"}, 1, Align::left),
        t.column({"Direction", "Посока"}, 1, Align::left), t.column({"Customer / vendor", "Клиент / доставчик"}, 2, Align::left),
        t.column(commonTexts::category, 1.5, Align::left), t.column(kNet, 1, Align::right), t.column(commonTexts::vat, 1, Align::right),
        t.column(kGross, 1, Align::right)};
    // All these rows are muted, as the amounts are shown but not counted.
    for (const TransportExcludedDocument& d : input.dataset.excludedDocuments)
        table.rows.append(ReportRow{{formatDateDotted(d.date), d.number, t.tx(d.isIncome ? insightsSharedTexts::income : commonTexts::expense),
                                        d.counterparty, t.category(d.categories), t.money(d.net), t.money(d.vat), t.money(d.gross)},
            false, true});
    return table;
}

// Builds the detailed ledger for a chosen truck: orders as income, expense entries, the same
// entries by category and, if there are any, the excluded documents.
QList<ReportTable> truckLedgerTables(const TransportReportInput& input, const Texts& t)
{
    ReportTable income;
    income.title = t.tx({"Work-order income", "Приходи по работни поръчки"});
    income.note = t.tx({"Income is assigned to the period by each work order's first loading date. Dates show first loading and last unloading; missing stops are shown as —.",
        "Приходът се отнася към периода според датата на първото товарене на поръчката. Датите показват първото товарене и последното разтоварване; липсващите спирки са отбелязани с —."});
    income.countLabel = transportRowCountLabel(input.dataset.rows.size(), input.language);
    income.columns = {t.column({"Loading date", "Дата на товарене"}, 1, Align::left),
        t.column({"Unloading date", "Дата на разтоварване"}, 1, Align::left), t.column(kOrder, 1, Align::left),
        t.column(commonTexts::customer, 1.7, Align::left), t.column(commonTexts::route, 2.5, Align::left), t.column(commonTexts::status, 1, Align::left),
        t.column({"Invoice status", "Статус на фактура"}, 1, Align::left), t.column(kKm, 1.5, Align::right),
        t.column({"Income", "Приход"}, 1.4, Align::right)};
    // First loading and last unloading both come from the order's stops through stopDateCell, so a
    // date can be a dash while the rest of the row is filled.
    for (const TransportReportRow& row : input.dataset.rows)
        income.rows.append(ReportRow{{stopDateCell(row.trip, TripActivityType::loading, t), stopDateCell(row.trip, TripActivityType::unloading, t),
            row.trip.tripNumber, t.customer(row), row.route, t.status(row), invoiceStatusCell(row.invoiceStatus, t), Texts::kmCell(row),
            t.money(row.revenue)}});

    ReportTable expenses;
    expenses.title = t.tx({"Truck expenses", "Разходи за камиона"});
    expenses.note = t.tx({"Finance expense documents include credit/debit-note adjustments. Operational expenses linked to the truck or its work orders are included once.",
        "Разходните документи от „Финанси“ включват корекциите с кредитни/дебитни известия. Оперативните разходи, свързани с камиона или поръчките му, се включват еднократно."});
    expenses.countLabel = transportRowCountLabel(input.dataset.expenses.size(), input.language);
    expenses.columns = {t.column(commonTexts::date, 1, Align::left), t.column({"Type", "Тип"}, 1.4, Align::left),
        t.column({"Reference / description", "Референция / описание"}, 2.2, Align::left), t.column({"Vendor", "Доставчик"}, 2, Align::left),
        t.column(commonTexts::category, 1.5, Align::left), t.column(kNet, 1, Align::right), t.column(commonTexts::vat, 1, Align::right),
        t.column(kGross, 1.3, Align::right)};
    // Categories are printed in the order they first occur among the expenses; the fleet overview
    // sorts them by amount instead.
    QList<QString> keys;
    QHash<QString, std::pair<int, double>> categories;
    for (const TransportExpenseEntry& e : input.dataset.expenses) {
        expenses.rows.append(ReportRow{{formatDateDotted(e.date), t.expenseType(e.type), e.reference, e.vendor, t.category(e.category),
            t.money(e.net), t.money(e.vat), t.money(e.gross)}});
        // The whole trimmed category text is the key, so "a, b" forms a group of its own beside
        // "a" and "b" and its amount is counted once. An entry without a category is grouped under
        // its type.
        const QString key = e.category.trimmed().isEmpty() ? e.type : e.category.trimmed();
        if (!categories.contains(key))
            keys.append(key);
        // The pair holds the number of entries and their gross sum. A new key starts at 0 and 0,
        // since operator[] value-initialises it.
        auto& group = categories[key];
        group.first += 1;
        group.second += e.gross;
    }
    ReportTable byCategory;
    byCategory.title = t.tx({"Expenses by category", "Разходи по категория"});
    byCategory.columns = {t.column(commonTexts::category, 3, Align::left), t.column(kEntries, 1, Align::right), t.column(kGross, 1, Align::right)};
    // The key may be a type or a category, so it goes through expenseType() first and then
    // category(), which keeps texts it has no label for.
    for (const QString& key : keys)
        byCategory.rows.append(ReportRow{{t.category(t.expenseType(key)), Texts::count(categories[key].first), t.money(categories[key].second)}});
    QList<ReportTable> tables{income, expenses, byCategory};
    // The table is added only when it has rows, so a period without exclusions does not print an
    // empty section.
    if (!input.dataset.excludedDocuments.isEmpty())
        tables.append(excludedDocumentsTable(input, t));
    return tables;
}

// --- fleet overview ---

QList<ReportTable> fleetOverviewTables(const TransportReportInput& input, const Texts& t, const Figures& figures)
{
    // One line of the overview by truck. The entry with an empty key gathers costs that belong to
    // no single truck.
    struct TruckTotals {
        int orders = 0;
        double income = 0;
        double expenses = 0;
    };
    // Filled from three sources, the fleet list, the orders and the expense allocations. Plates
    // are normalised in all three, since differing keys would split one truck over several rows.
    QHash<QString, TruckTotals> trucks;
    for (const QString& plate : input.dataset.fleetPlates) {
        // The lookup is made for its side effect: it inserts a zero entry, so a truck without
        // orders or expenses in the period still gets a row.
        if (!plate.trimmed().isEmpty())
            trucks[normalizePlateNumber(plate)];
    }
    for (const TransportReportRow& row : input.dataset.rows) {
        if (!eligible(row))
            continue;
        // A truck outside the fleet list is added here, so its income is not lost from the table.
        TruckTotals& truck = trucks[normalizePlateNumber(row.trip.truckPlateNumber)];
        ++truck.orders;
        truck.income += row.revenue;
    }
    for (const TransportExpenseEntry& e : input.dataset.expenses) {
        // An entry without an allocation is charged in full to the shared row. Otherwise the
        // allocated amounts are used as they are: 200 for one plate and 100 under an empty key put
        // 200 on that truck and 100 on the shared row.
        if (e.allocation.isEmpty()) {
            trucks[QString()].expenses += e.gross;
            continue;
        }
        for (auto it = e.allocation.cbegin(); it != e.allocation.cend(); ++it)
            trucks[it.key().isEmpty() ? QString() : normalizePlateNumber(it.key())].expenses += it.value();
    }
    // Keys come out of the hash in no set order, so they must be sorted for the report to look the
    // same from run to run.
    QList<QString> labels = trucks.keys();
    std::sort(labels.begin(), labels.end(), [](const QString& a, const QString& b) {
        // Puts the empty key last, so the shared costs stand right above the company total; the
        // plates before it are in plain string order.
        if (a.isEmpty() != b.isEmpty())
            return b.isEmpty();
        return a < b;
    });

    ReportTable overview;
    overview.title = t.tx({"Overview by truck", "Обобщение по камион"});
    overview.note = t.tx({"All amounts use the existing ledger rules. Shared / unassigned costs are included in company profit, but not charged to a truck. Select one truck for the detailed ledger. Expenses and profit include VAT where applicable.",
        "Сумите следват правилата на дневника. Общите / неразпределени разходи участват в печалбата на фирмата, но не се начисляват на камион. Изберете един камион за подробен дневник. Разходите и печалбата включват ДДС, когато е приложимо."});
    overview.columns = {t.column(commonTexts::truck, 2.2, Align::left), t.column(kOrders, 1, Align::right), t.column({"Income", "Приходи"}, 1.5, Align::right),
        t.column({"Expenses", "Разходи"}, 1.5, Align::right), t.column({"Profit", "Печалба"}, 1.5, Align::right),
        t.column({"Margin", "Марж"}, 1, Align::right)};
    // Also covers the shared row, which turns its costs into a negative profit when it has no
    // income.
    for (const QString& label : labels) {
        const TruckTotals& truck = trucks[label];
        const double profit = truck.income - truck.expenses;
        // A truck without income shows a dash for the margin, as no share can be worked out; the
        // company total prints 0.0% in that case.
        overview.rows.append(ReportRow{{label.isEmpty() ? t.tx({"Shared / unassigned", "Общи / неразпределени"}) : label,
            Texts::count(truck.orders), t.money(truck.income), t.money(truck.expenses), t.money(profit),
            truck.income == 0 ? kDash.toString() : Texts::percent(profit / truck.income * 100)}});
    }
    // Taken from Figures and not from the rows above, so it agrees with the headline cards. With
    // an income override the total income can differ from the sum of the truck rows.
    overview.rows.append(ReportRow{{t.tx({"Company total", "Общо за фирмата"}), Texts::count(figures.eligibleRows), t.money(figures.income),
                                       t.money(figures.expenses), t.money(figures.income - figures.expenses), Texts::percent(figures.margin)},
        true});

    // Collects keys in first-seen order; only eligible orders are visited, so a customer with
    // cancelled orders alone does not appear, unlike in the profitability groups.
    QList<QString> customerKeys;
    QHash<QString, std::pair<int, double>> customers;
    for (const TransportReportRow& row : input.dataset.rows) {
        if (!eligible(row))
            continue;
        const QString key = t.customer(row);
        if (!customers.contains(key))
            customerKeys.append(key);
        customers[key].first += 1;
        customers[key].second += row.revenue;
    }
    // Largest first; customers of equal income by name.
    std::stable_sort(customerKeys.begin(), customerKeys.end(), [&](const QString& a, const QString& b) {
        // Ranking by integers means amounts that rankedCents maps to the same value are treated as
        // equal and fall through to the name. The lookups insert nothing, as the keys were taken
        // from this very hash.
        const qint64 left = rankedCents(customers[a].second), right = rankedCents(customers[b].second);
        return left != right ? left > right : rankedNameBefore(a, b);
    });
    ReportTable byCustomer;
    byCustomer.title = t.tx({"Income by customer", "Приходи по клиент"});
    byCustomer.columns = {t.column(commonTexts::customer, 3, Align::left), t.column(kOrders, 1, Align::right), t.column({"Income", "Приходи"}, 1, Align::right)};
    for (const QString& key : customerKeys)
        byCustomer.rows.append(ReportRow{{key, Texts::count(customers[key].first), t.money(customers[key].second)}});
    // Uses the same figures as the company total, so both tables end with the same order count and
    // income.
    byCustomer.rows.append(ReportRow{{t.tx(commonTexts::total), Texts::count(figures.eligibleRows), t.money(figures.income)}, true});

    QList<QString> categoryKeys;
    QHash<QString, std::pair<int, double>> categories;
    for (const TransportExpenseEntry& e : input.dataset.expenses) {
        // The fallback type is translated already at this point, unlike in the truck ledger, so
        // that ties between equal amounts are ordered by the name the reader sees.
        const QString key = e.category.trimmed().isEmpty() ? t.expenseType(e.type) : e.category.trimmed();
        if (!categories.contains(key))
            categoryKeys.append(key);
        categories[key].first += 1;
        categories[key].second += e.gross;
    }
    // Largest first, whatever the sign; categories of equal amounts by name.
    std::stable_sort(categoryKeys.begin(), categoryKeys.end(), [&](const QString& a, const QString& b) {
        // The absolute value lets a large credit rank by its size: -500 comes before 300. The
        // printed amount keeps its sign.
        const qint64 left = rankedCents(std::abs(categories[a].second)), right = rankedCents(std::abs(categories[b].second));
        return left != right ? left > right : rankedNameBefore(a, b);
    });
    ReportTable byCategory;
    byCategory.title = t.tx({"Expenses by category", "Разходи по категория"});
    byCategory.note = t.tx({"Combined across all trucks, including signed credit/debit-note adjustments.",
        "Общо за всички камиони, включително корекциите с кредитни/дебитни известия."});
    byCategory.columns = {t.column(commonTexts::category, 3, Align::left), t.column(kEntries, 1, Align::right), t.column(kGross, 1, Align::right)};
    // Passing an already translated type through expenseType() again changes nothing, so both
    // kinds of key can share this line.
    for (const QString& key : categoryKeys)
        byCategory.rows.append(ReportRow{{t.category(t.expenseType(key)), Texts::count(categories[key].first), t.money(categories[key].second)}});
    // The expense entries all fall into some category above, so the entry counts and gross amounts
    // of the rows add up to this line.
    byCategory.rows.append(ReportRow{{t.tx(commonTexts::total), Texts::count(input.dataset.expenses.size()), t.money(figures.expenses)}, true});

    QList<ReportTable> tables{overview, byCustomer, byCategory};
    // The fleet view reduces the excluded documents to counts and gross sums by direction; the
    // single documents are listed in the truck ledger.
    if (!input.dataset.excludedDocuments.isEmpty()) {
        int incomeCount = 0;
        int expenseCount = 0;
        double incomeGross = 0;
        double expenseGross = 0;
        for (const TransportExcludedDocument& d : input.dataset.excludedDocuments) {
            (d.isIncome ? incomeCount : expenseCount) += 1;
            (d.isIncome ? incomeGross : expenseGross) += d.gross;
        }
        ReportTable excluded;
        excluded.title = t.tx(kExcludedTitle);
        excluded.note = t.tx({"Excluded documents are summarized separately and never affect the totals above. Select one truck for document details.",
            "Изключените документи са обобщени отделно и не участват в сумите по-горе. Изберете един камион за подробности."});
        excluded.columns = {t.column({"Direction", "Посока"}, 3, Align::left), t.column({"Documents", "Документи"}, 1, Align::right),
            t.column(kGross, 1, Align::right)};
        // Both directions are printed even if one has no documents, and both are muted because the
        // sums take no part in the totals.
        excluded.rows = {ReportRow{{t.tx({"Income", "Приходи"}), Texts::count(incomeCount), t.money(incomeGross)}, false, true},
            ReportRow{{t.tx({"Expenses", "Разходи"}), Texts::count(expenseCount), t.money(expenseGross)}, false, true}};
        tables.append(excluded);
    }
    return tables;
}

} // namespace

// True for the ledger kind when the truck label is absent or blank. The absence test comes first,
// so the label is read only when there is one.
bool isFleetOverview(const TransportReportInput& input)
{
    return input.kind == TransportReportType::truckWorkOrderLedger && (!input.truckLabel || input.truckLabel->trimmed().isEmpty());
}

// Entry point: computes the shared figures, then fills the document from its header to its tables.
// The kind is examined once for the cards and once for the tables, and a new kind needs a case in
// both, or those parts stay empty.
ReportDocument buildTransportReportDocument(const TransportReportInput& input)
{
    const Texts t(input);
    const Figures f = figuresOf(input.dataset);
    // Decided once and used for title, key, scope, card labels and tables, so that these agree
    // with one another.
    const bool fleet = isFleetOverview(input);
    const bool ledger = input.kind == TransportReportType::truckWorkOrderLedger;
    ReportDocument document;
    document.title = transportReportTitle(input.kind, fleet, input.language);
    document.key = transportReportKey(input.kind, fleet);
    document.periodText = formatDateDotted(input.period.start) + u" - "_qs + formatDateDotted(input.period.end);
    // Collects the filters that are set, in the order truck, driver, customer; blank ones are
    // skipped so no stray bullet is printed.
    QStringList scope;
    for (const std::optional<QString>& part : {input.truckLabel, input.driverName, input.customerName}) {
        if (part && !part->trimmed().isEmpty())
            scope.append(*part);
    }
    // Any chosen filter wins over the general wording. A fleet overview limited to one driver
    // therefore shows the driver's name and not "All trucks".
    document.scopeText = !scope.isEmpty() ? scope.join(u" • "_qs)
        : fleet                           ? t.tx({"All trucks", "Всички камиони"})
                                          : t.tx({"All work orders", "Всички работни поръчки"});
    if (ledger) {
        document.sourceNote = t.tx({"Source: work-order income by first loading date, plus Finance expense invoices, credit/debit-note adjustments, and linked operational expenses for the selected scope and period. Documents marked Exclude from analytics are disclosed separately and never affect totals.",
            "Източник: приходи от работни поръчки по дата на първо товарене, плюс разходни фактури от „Финанси“, корекции с кредитни/дебитни известия и свързани оперативни разходи за избрания обхват и период. Документите, маркирани „Изключи от анализите“, се показват отделно и не участват в сумите."});
        document.emptyText = t.tx({"No matching work-order income or truck expenses.", "Няма съответстващи приходи по поръчки или разходи за камиона."});
    } else {
        document.sourceNote = t.tx({"Source: work orders and linked operational-expense records only. The period uses first loading date, then earliest activity, then creation date. Cancelled work orders stay visible but do not affect revenue, distance, or profitability totals. Planned and GPS-backed actual distance are kept separate; tolls and missing-fuel amounts are disclosed estimates. No invoice or note data is used.",
            "Източник: само работни поръчки и свързани оперативни разходи. Периодът използва първата дата на товарене, след това най-ранната дейност и накрая датата на създаване. Анулираните поръчки остават видими, но не участват в приходите, дистанцията или рентабилността. Планираните и действителните GPS километри са отделни; пътните такси и липсващото гориво са ясно обозначени оценки. Не се използват фактури или известия."});
        document.emptyText = t.tx({"No matching work orders or operational expenses.", "Няма съответстващи работни поръчки или оперативни разходи."});
    }
    document.company = input.company;
    // Shared by the profit and margin cards of the ledger, so both change together; a profit of
    // exactly 0 is not yet shown as negative.
    const ReportMetricTone profitTone = f.profit >= 0 ? ReportMetricTone::accent : ReportMetricTone::negative;
    // Cancelled orders are included here, in contrast to f.eligibleRows.
    const qsizetype allRows = input.dataset.rows.size();
    switch (input.kind) {
    case TransportReportType::truckWorkOrderLedger:
        // The only cards built on income, which honours the override, and on the expense entries;
        // the others work from the order rows.
        document.headlineMetrics = {{t.tx({"Work-order income", "Приход по поръчки"}), t.money(f.income), ReportMetricTone::positive},
            {fleet ? t.tx({"Company expenses", "Разходи на фирмата"}) : t.tx({"Truck expenses", "Разходи за камиона"}), t.money(f.expenses),
                ReportMetricTone::negative},
            {fleet ? t.tx({"Company profit", "Печалба на фирмата"}) : t.tx({"Truck profit", "Печалба на камиона"}), t.money(f.profit), profitTone},
            {t.tx({"Profit margin", "Марж на печалбата"}), Texts::percent(f.margin), profitTone}};
        break;
    case TransportReportType::fleetDistanceActivity:
    case TransportReportType::driverWorkOrderActivity:
        // Fleet and driver activity differ only in how their table is grouped, so they share these
        // cards. Coverage turns positive at 80: 4 covered of 5 reaches it, 3 of 4 gives 75.0% and
        // a warning tone.
        document.headlineMetrics = {{t.tx(kWorkOrders), Texts::count(allRows), ReportMetricTone::neutral},
            {t.tx(commonTexts::plannedKm), Texts::plannedKm(f.planned), ReportMetricTone::neutral},
            {t.tx({"Covered actual km", "Покрити реални км"}), Texts::actualKm(f.actual), ReportMetricTone::accent},
            {t.tx({"Actual-distance coverage", "Покритие на реалните км"}), Texts::percent(f.coverage),
                f.coverage >= 80 ? ReportMetricTone::positive : ReportMetricTone::warning}};
        break;
    case TransportReportType::workOrderProfitability: {
        // Taken from the costs on the order rows, not from f.profit, which subtracts the expense
        // entries. The projected card then takes the estimated costs off this value.
        const double recordedProfit = f.revenue - f.recorded;
        document.headlineMetrics = {{t.tx({"Work-order revenue", "Приход по поръчки"}), t.money(f.revenue), ReportMetricTone::positive},
            {t.tx({"Recorded costs", "Записани разходи"}), t.money(f.recorded), ReportMetricTone::negative},
            {t.tx({"Recorded-cost profit", "Печалба по записани разходи"}), t.money(recordedProfit),
                recordedProfit >= 0 ? ReportMetricTone::accent : ReportMetricTone::negative},
            {t.tx({"Projected profit", "Прогнозна печалба"}), t.money(recordedProfit - f.estimated), ReportMetricTone::warning}};
        break;
    }
    case TransportReportType::workOrderRegister: {
        // Counts orders with at least one flag, not the flags: an order with three adds 1.
        // Cancelled orders are checked as well, as in the register's exceptions column.
        int exceptions = 0;
        for (const TransportReportRow& row : input.dataset.rows) {
            if (!transportExceptionFlags(row, input.period, input.language).isEmpty())
                ++exceptions;
        }
        document.headlineMetrics = {{t.tx({"Registered orders", "Регистрирани поръчки"}), Texts::count(allRows), ReportMetricTone::neutral},
            {t.tx(commonTexts::completed), Texts::count(f.completed), ReportMetricTone::positive},
            {t.tx(commonTexts::activePlural), Texts::count(f.active), ReportMetricTone::accent},
            {t.tx({"Exceptions", "Изключения"}), Texts::count(exceptions), ReportMetricTone::warning}};
        break;
    }
    }
    if (ledger) {
        // Counted over eligible orders. One without an invoice status, or with another text,
        // raises neither number, so the two can add up to less than the order count beside them.
        int invoiced = 0;
        int uninvoiced = 0;
        for (const TransportReportRow& row : input.dataset.rows) {
            if (!eligible(row))
                continue;
            if (row.invoiceStatus == u"Invoiced"_qs)
                ++invoiced;
            else if (row.invoiceStatus == u"Uninvoiced"_qs)
                ++uninvoiced;
        }
        // These metrics leave the tone out and take the neutral default. The excluded documents
        // are a plain count here, while their amounts stay in their own table.
        document.summaryMetrics = {{t.tx(kWorkOrders), Texts::count(f.eligibleRows)},
            {t.tx({"Total planned km", "Общо планирани км"}), Texts::plannedKm(f.planned)},
            {t.tx({"Invoiced", "Фактурирани"}), Texts::count(invoiced)}, {t.tx({"Uninvoiced", "Нефактурирани"}), Texts::count(uninvoiced)},
            {t.tx({"Excluded documents (display only)", "Изключени документи (само видими)"}), Texts::count(input.dataset.excludedDocuments.size())},
            {t.tx(kReportingCurrency), input.dataset.reportingCurrency}};
    } else {
        // Coverage is given as a pair of counts, such as 3/4, so that the orders behind a
        // percentage can be seen. Cancelled orders are stated here but are not in the second
        // number.
        document.summaryMetrics = {{t.tx(commonTexts::completed), Texts::count(f.completed)},
            {t.tx({"Active / in progress", "Активни / в изпълнение"}), Texts::count(f.active)},
            {t.tx({"Cancelled (display only)", "Анулирани (само видими)"}), Texts::count(f.cancelled)},
            {t.tx({"Actual distance covered", "Покрити реални дистанции"}), QString::number(f.coveredRows) + u'/' + QString::number(f.eligibleRows)},
            {t.tx(kReportingCurrency), input.dataset.reportingCurrency}};
    }
    switch (input.kind) {
    case TransportReportType::workOrderRegister:
        document.tables = {registerTable(input, t)};
        break;
    case TransportReportType::workOrderProfitability:
        document.tables = profitabilityTables(input, t);
        break;
    case TransportReportType::driverWorkOrderActivity:
        document.tables = {activityTable(input, t, true)};
        break;
    case TransportReportType::fleetDistanceActivity:
        document.tables = {activityTable(input, t, false)};
        break;
    case TransportReportType::truckWorkOrderLedger:
        // Only the overview needs the figures, for its total rows; the truck ledger prints no
        // total rows and leaves the totals to the cards.
        document.tables = fleet ? fleetOverviewTables(input, t, f) : truckLedgerTables(input, t);
        break;
    }
    document.language = input.language;
    return document;
}

} // namespace quorvane
