#include "insights/ui/FinanceScreen.h"

#include "core/auth/AccountSession.h"
#include "core/format/NumberFormat.h"
#include "core/runtime/BackgroundTask.h"
#include "core/runtime/FailureText.h"
#include "core/shell/AppStrings.h"
#include "core/shell/PageClock.h"
#include "core/ui/CompactPageScaffold.h"
#include "core/ui/DateSelection.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/NavigationModel.h"
#include "core/ui/NavigationState.h"
#include "core/ui/FigureRows.h"
#include "core/ui/FlowLayout.h"
#include "core/ui/RankedAmountRow.h"
#include "core/ui/RefreshablePage.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "core/ui/WidePageScaffold.h"
#include "core/util/DateRangePresets.h"
#include "domain/fleet/FleetDataProviders.h"
#include "domain/fleet/FleetRepositories.h"
#include "domain/home/HomeDashboardProviders.h"
#include "core/util/SofiaTime.h"
#include "domain/catalogue/CostCategoryLabels.h"
#include "finance/api/FinanceAmountsVisible.h"
#include "finance/api/FinanceReportEntry.h"
#include "finance/api/FinanceScreenChoices.h"
#include "finance/api/VehicleScopeAllocation.h"
#include "insights/finance/FinanceDashboardRules.h"
#include "insights/ui/FinanceCardGrid.h"
#include "insights/ui/FinanceChartDrawing.h"
#include "insights/ui/FinanceReportFlow.h"
#include "insights/ui/FinanceTruckFilter.h"

#include <QBoxLayout>
#include <QDialog>
#include <QLineEdit>
#include "core/util/PlateNumbers.h"
#include "core/ui/FontSizes.h"
#include <QPushButton>
#include <QUrl>
#include <QDir>
#include <QEvent>

#include <cmath>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QProgressBar>
#include <QResizeEvent>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>

namespace quorvane {

namespace financeTexts {
inline constexpr TextPair title{"Finance", "Финанси"};
inline constexpr TextPair hide{"Hide", "Скрий"};
inline constexpr TextPair show{"Show", "Покажи"};
inline constexpr TextPair selectRange{"Select Date Range", "Изберете период"};
inline constexpr TextPair refresh{"Refresh", "Обнови"};
inline constexpr TextPair invoicing{"Invoicing", "Фактуриране"};
inline constexpr TextPair invoicingText{"Create, manage, and track invoices", "Създаване, управление и проследяване на фактури"};
inline constexpr TextPair customers{"Customers", "Клиенти"};
inline constexpr TextPair customersText{"Manage your customer database", "Управление на базата данни с клиенти"};
inline constexpr TextPair reports{"Reports", "Отчети"};
inline constexpr TextPair reportsText{"Invoices and debit/credit notes — not work orders.",
    "Фактури и дебитни/кредитни известия — без работни поръчки."};
inline constexpr TextPair revenueBreakdown{"Revenue Breakdown", "Разбивка на приходите"};
inline constexpr TextPair expenseBreakdown{"Expense Breakdown", "Разбивка на разходите"};
inline constexpr TextPair revenue{"Revenue", "Приходи"};
inline constexpr TextPair expenses{"Expenses", "Разходи"};
inline constexpr TextPair gross{" (gross)", " (брутно)"};
inline constexpr TextPair netAmount{"Net Amount", "Сума без ДДС"};
inline constexpr TextPair vat{"VAT", "ДДС"};
inline constexpr TextPair netProfit{"Net Profit", "Нетна печалба"};
inline constexpr TextPair grossProfit{"Gross profit", "Брутна печалба"};
inline constexpr TextPair vatBalance{"VAT Balance", "ДДС баланс"};
inline constexpr TextPair collections{"Collections & Tax", "Събираемост и данъци"};
inline constexpr TextPair outstanding{"Outstanding", "Неплатени"};
inline constexpr TextPair overdue{"Overdue", "Просрочени"};
inline constexpr TextPair cashFlow{"Cash Flow (30d)", "Паричен поток (30д)"};
inline constexpr TextPair vatPayable{"VAT Payable", "ДДС за плащане"};
inline constexpr TextPair vatRecoverable{"VAT Recoverable", "ДДС за възстановяване"};
inline constexpr TextPair totalVat{"Total VAT", "Общо ДДС"};
inline constexpr TextPair kpiError{"Error loading KPIs: ", "Грешка при зареждане на показатели: "};
inline constexpr TextPair orderStatus{"Order status", "Статус на заявките"};
inline constexpr TextPair invoiced{"Invoiced", "Фактурирано"};
inline constexpr TextPair uninvoiced{"Uninvoiced", "Нефактурирано"};
inline constexpr TextPair total{"Total", "Общо"};
inline constexpr TextPair orderNote{
    "Revenue comes from work orders and is counted by the first loading date, even when loading is on the last day of the month.",
    "Приходите идват от заявки и се броят по първата дата на товарене, дори когато товаренето е в последния ден от месеца."};
inline constexpr TextPair error{"Error: ", "Грешка: "};
inline constexpr TextPair unassignedTruck{"Unassigned", "Неразпределени"};
inline constexpr TextPair incomeType{"Income", "Приход"};
inline constexpr TextPair expenseType{"Expense", "Разход"};
inline constexpr TextPair truckPerformance{"Truck Performance Details", "Детайли за представянето на камиона"};
inline constexpr TextPair noTruckFinance{"No finance data for this selection", "Няма финансови данни за тази селекция"};
inline constexpr TextPair revenueVsExpenses{"Revenue vs Expenses", "Приходи срещу Разходи"};
inline constexpr TextPair noData{"No data available", "Няма налични данни"};
inline constexpr TextPair chartUnavailable{"The chart cannot be shown: the charts component is missing or damaged.",
    "Графиката не може да бъде показана: компонентът за графики липсва или е повреден."};
inline constexpr TextPair vendors{"Expenses by Vendor", "Разходи по доставчик"};
inline constexpr TextPair noExpenses{"No expense data", "Няма данни за разходи"};
inline constexpr TextPair oneDocument{"1 document", "1 документ"};
inline constexpr TextPair documents{" documents", " документа"};
inline constexpr TextPair upcoming{"Upcoming Payments", "Предстоящи плащания"};
inline constexpr TextPair noUpcoming{"No upcoming payments", "Няма предстоящи плащания"};
inline constexpr TextPair toReceive{"To receive", "За получаване"};
inline constexpr TextPair toReceiveText{"Customer money due or overdue", "Плащания от клиенти към вас"};
inline constexpr TextPair noReceivables{"No customer payments due", "Няма дължими плащания от клиенти"};
inline constexpr TextPair toPay{"To pay", "За плащане"};
inline constexpr TextPair toPayText{"Supplier/vendor money you owe", "Суми, които дължите на доставчици"};
inline constexpr TextPair noPayables{"No supplier payments due", "Няма дължими плащания към доставчици"};
inline constexpr TextPair topCustomers{"Top Customers by Revenue", "Топ клиенти по приходи"};
inline constexpr TextPair noCustomers{"No customer data", "Няма данни за клиенти"};
inline constexpr TextPair invoices{" invoices", " фактури"};
inline constexpr TextPair invoiceStatus{"Invoice Status Distribution", "Разпределение по статус на фактури"};
inline constexpr TextPair noInvoices{"No invoices", "Няма фактури"};
inline constexpr TextPair type{"Type", "Тип"};
inline constexpr TextPair noIncomeTypes{"No income types", "Няма типове приходи"};
inline constexpr TextPair noExpenseTypes{"No expense types", "Няма типове разходи"};
inline constexpr TextPair sourceDocuments{"View source documents", "Преглед на изходните документи"};
inline constexpr TextPair more{"more", "още"};
inline constexpr TextPair less{"Less", "По-малко"};
inline constexpr TextPair aging{"Uninvoiced trips aged by days", "Нефактурирани курсове по давност"};
inline constexpr TextPair noUninvoiced{"No uninvoiced trips", "Няма нефактурирани курсове"};
inline constexpr TextPair close{"Close", "Затвори"};
inline constexpr TextPair fuel{"Fuel expenditure by truck", "Разход за гориво по камиони"};
inline constexpr TextPair fuelSubtitle{"Net fuel purchases from finance documents in the selected period.",
    "Нетни покупки на гориво от финансовите документи за избрания период."};
inline constexpr TextPair noFuel{"No litre-based fuel purchases were found for the selected period.",
    "Няма покупки на гориво в литри за избрания период."};
inline constexpr TextPair searchAllTrucks{"Click to search all trucks", "Натиснете, за да потърсите всички камиони"};
inline constexpr TextPair searchTruck{"Search truck", "Търсене на камион"};
inline constexpr TextPair searchAllVendors{"Click to search all vendors", "Натиснете, за да потърсите всички доставчици"};
inline constexpr TextPair searchVendor{"Search vendor", "Търсене на доставчик"};
inline constexpr TextPair searchAllCustomers{"Click to search all customers", "Натиснете, за да потърсите всички клиенти"};
inline constexpr TextPair searchCustomer{"Search customer", "Търсене на клиент"};
} // namespace financeTexts

namespace {

constexpr int kWideWindow = 900;
constexpr int kVeryNarrow = 360;
const QString kMasked = QStringLiteral("••••");

// The chart's drawing module, its view to be laid out in the chart's column; when the module
// cannot be loaded, null and a notice in the column in its place, named after the chart with
// "Unavailable".
const ChartEngineCalls* drawingInColumn(QWidget* chart)
{
    auto* column = new QVBoxLayout(chart);
    column->setContentsMargins(0, 0, 0, 0);
    const ChartEngineCalls* drawing = financeChartDrawing();
    if (!drawing) {
        QLabel* text = plainTextLabel(AppStrings::of(chart)(financeTexts::chartUnavailable),
            chart->objectName() + u"Unavailable"_qs, chart);
        text->setAlignment(Qt::AlignCenter);
        text->setWordWrap(true);
        column->addWidget(text);
    }
    return drawing;
}
// The series colours of the revenue and expenses chart.
const QColor kRevenueColour(0x2F, 0xA5, 0x6A);
const QColor kExpensesColour(0xD0, 0x4B, 0x4B);

void later(QObject* owner, bool& pending, std::function<void()> work)
{
    if (pending)
        return;
    pending = true;
    QTimer::singleShot(0, owner, [&pending, work = std::move(work)] {
        pending = false;
        work();
    });
}

// Calls `onTap` on a left-button release inside `widget`; the release goes no further.
class TapFilter : public QObject {
public:
    TapFilter(QWidget* widget, std::function<void()> onTap) : QObject(widget), m_onTap(std::move(onTap))
    {
        widget->installEventFilter(this);
        widget->setCursor(Qt::PointingHandCursor);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::MouseButtonRelease)
            return false;
        auto* release = static_cast<QMouseEvent*>(event);
        auto* widget = static_cast<QWidget*>(watched);
        if (release->button() != Qt::LeftButton || !widget->rect().contains(release->position().toPoint()))
            return false;
        m_onTap();
        return true;
    }

private:
    std::function<void()> m_onTap;
};

void onTap(QWidget* widget, std::function<void()> tap)
{
    new TapFilter(widget, std::move(tap));
}

std::function<void()> drilldownTap(const FinanceDashboardView& view, FinanceDrilldownArguments arguments)
{
    return [view, arguments] { openFinanceDrilldown(view, arguments); };
}

QString amountText(double amount, const FinanceDashboardView& view)
{
    return view.amountsHidden ? kMasked : formatAmountWithCurrency(amount, view.currency);
}

// The key of the expenses that name no truck, in the screen's language; a plate as it is.
QString truckFinanceName(const AppStrings& strings, const QString& vehicleKey)
{
    return vehicleKey == QLatin1String(kUnassignedVehicleKey) ? strings(financeTexts::unassignedTruck) : vehicleKey;
}

// A line type as the screen names it: the fixed categories, and the side's name that a line without
// a type is counted under, in the screen's language; any other type as it is stored (it stays the
// key its documents are opened by).
QString financeTypeName(const AppStrings& strings, const QString& type)
{
    if (type == u"Income"_qs)
        return strings(financeTexts::incomeType);
    if (type == u"Expense"_qs)
        return strings(financeTexts::expenseType);
    return localizeCostCategoryName(strings.language(), type);
}

QString percentText(double amount, double base, const FinanceDashboardView& view)
{
    return view.amountsHidden ? kMasked : financeSharePercentText(financeSharePercent(amount, base));
}

QFrame* outlinedCard(const QString& objectName, QWidget* parent)
{
    auto* card = new QFrame(parent);
    card->setObjectName(objectName);
    const AppTheme& theme = themeOf(parent);
    card->setStyleSheet(QStringLiteral("#%1 { border: 1px solid %2; border-radius: 12px; background: %3; }")
                            .arg(objectName, cssColor(theme.scheme.outlineVariant), cssColor(theme.scheme.surface)));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(8);
    return card;
}

QLabel* boldLabel(const QString& text, const QString& objectName, QWidget* parent)
{
    QLabel* label = plainTextLabel(text, objectName, parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
    return label;
}

QLabel* mutedLabel(const QString& text, const QString& objectName, QWidget* parent)
{
    QLabel* label = plainTextLabel(text, objectName, parent);
    label->setWordWrap(true);
    QFont font = label->font();
    font = scaledBy(font, 0.85);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent; border: none;")
                             .arg(cssColor(themeOf(parent).scheme.onSurfaceVariant)));
    return label;
}

void colourLabel(QLabel* label, const QColor& colour)
{
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent; border: none;").arg(cssColor(colour)));
}

QFrame* tintedBox(const QString& objectName, const QColor& colour, QWidget* parent)
{
    auto* box = new QFrame(parent);
    box->setObjectName(objectName);
    QColor tint = colour;
    tint.setAlphaF(0.07);
    box->setStyleSheet(QStringLiteral("#%1 { background: %2; border: none; border-radius: 8px; }").arg(objectName, cssColor(tint)));
    return box;
}

// A card's header: the icon in the card's colour on a tinted square, then the bold title.
QWidget* cardHeader(char16_t icon, const QColor& colour, const QString& title, const QString& name, QWidget* parent)
{
    auto* header = new QWidget(parent);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    if (icon) {
        QFrame* badge = tintedBox(name + u"Badge"_qs, colour, header);
        auto* badgeRow = new QHBoxLayout(badge);
        badgeRow->setContentsMargins(6, 6, 6, 6);
        auto* glyph = new MaterialIconLabel(icon, 18, badge);
        glyph->setObjectName(name + u"Icon"_qs);
        glyph->setColor(colour);
        badgeRow->addWidget(glyph);
        row->addWidget(badge);
    }
    row->addWidget(boldLabel(title, name + u"Title"_qs, header), 1);
    return header;
}

// A share of a breakdown: the label and the amount, the percent under them.
QWidget* shareRow(const QString& name, const QString& label, double amount, double percentOf, const QColor& colour,
    const FinanceDashboardView& view, QWidget* parent)
{
    QFrame* box = tintedBox(name, colour, parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(10, 6, 10, 6);
    column->setSpacing(2);
    auto* line = new QHBoxLayout;
    QLabel* text = plainTextLabel(label, name + u"Label"_qs, box);
    text->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
    line->addWidget(text, 1);
    QLabel* value = boldLabel(amountText(amount, view), name + u"Amount"_qs, box);
    colourLabel(value, colour);
    line->addWidget(value);
    column->addLayout(line);
    column->addWidget(mutedLabel(percentText(amount, percentOf, view), name + u"Percent"_qs, box));
    return box;
}

// A result of the net profit card: the label at the left, the amount above the percent at the right.
QWidget* profitRow(const QString& name, const QString& label, double amount, double base, const QColor& colour,
    const FinanceDashboardView& view, QWidget* parent)
{
    QFrame* box = tintedBox(name, colour, parent);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(10, 6, 10, 6);
    QLabel* text = plainTextLabel(label, name + u"Label"_qs, box);
    text->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
    row->addWidget(text, 1);
    auto* values = new QVBoxLayout;
    values->setSpacing(2);
    QLabel* value = boldLabel(amountText(amount, view), name + u"Amount"_qs, box);
    colourLabel(value, colour);
    value->setAlignment(Qt::AlignRight);
    values->addWidget(value);
    QLabel* percent = mutedLabel(percentText(amount, base, view), name + u"Percent"_qs, box);
    percent->setAlignment(Qt::AlignRight);
    values->addWidget(percent);
    row->addLayout(values);
    return box;
}

// A square in the row's colour, the label, and the value in bold in that colour.
QWidget* legendRow(const QString& name, const QString& label, const QString& value, const QColor& colour, QWidget* parent)
{
    auto* row = new QWidget(parent);
    row->setObjectName(name);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 2, 0, 2);
    auto* square = new QFrame(row);
    square->setFixedSize(10, 10);
    square->setStyleSheet(QStringLiteral("background: %1; border-radius: 2px;").arg(cssColor(colour)));
    line->addWidget(square);
    QLabel* text = plainTextLabel(label, name + u"Label"_qs, row);
    text->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
    line->addWidget(text, 1);
    QLabel* amount = boldLabel(value, name + u"Amount"_qs, row);
    colourLabel(amount, colour);
    line->addWidget(amount);
    return row;
}

// A row of the status list: a box in the lightest neutral with a light border, the status's
// square, its label in semi-bold and the count with its share in small muted text.
QWidget* invoiceStatusRow(const QString& name, const QString& label, const QString& value, const QColor& colour, QWidget* parent)
{
    const AppTheme& theme = themeOf(parent);
    auto* row = new QFrame(parent);
    row->setObjectName(name);
    // By a property, not by name: a status key may hold any character.
    row->setProperty("statusRow", true);
    row->setStyleSheet(QStringLiteral("QFrame[statusRow=\"true\"] { background: %1; border: 1px solid %2; border-radius: 8px; }")
                           .arg(cssColor(theme.palette.neutral50), cssColor(theme.palette.neutral200)));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(12, 8, 12, 8);
    line->setSpacing(8);
    auto* square = new QFrame(row);
    square->setFixedSize(10, 10);
    square->setStyleSheet(QStringLiteral("background: %1; border-radius: 2px;").arg(cssColor(colour)));
    line->addWidget(square);
    QLabel* text = plainTextLabel(label, name + u"Label"_qs, row);
    QFont font = text->font();
    font.setWeight(QFont::DemiBold);
    text->setFont(font);
    text->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
    line->addWidget(text, 1);
    line->addWidget(mutedLabel(value, name + u"Amount"_qs, row));
    return row;
}

QColor success(const QWidget* w) { return themeOf(w).palette.success; }
QColor danger(const QWidget* w) { return themeOf(w).scheme.error; }
QColor warning(const QWidget* w) { return themeOf(w).palette.warning; }
QColor info(const QWidget* w) { return themeOf(w).palette.info; }
QColor slate(const QWidget* w) { return themeOf(w).scheme.onSurface; }
QColor teal(const QWidget* w) { return themeOf(w).palette.accent; }

QWidget* breakdownCard(const QString& name, const QString& title, char16_t icon, const QColor& colour,
    const QString& label, double grossTotal, double net, double vatAmount, PaymentType direction,
    const FinanceDashboardView& view, QWidget* parent)
{
    const AppStrings& strings = AppStrings::of(parent);
    QFrame* card = outlinedCard(name, parent);
    auto* column = static_cast<QVBoxLayout*>(card->layout());
    column->addWidget(cardHeader(icon, colour, title, name, card));
    // The gross total opens its documents.
    auto* gross = new SourceDocumentsLink(drilldownTap(view, {.paymentType = direction}),
        shareRow(name + u"Gross"_qs, label + strings(financeTexts::gross), grossTotal, grossTotal, colour, view, card), card);
    gross->setObjectName(name + u"GrossLink"_qs);
    gross->layout()->setContentsMargins(0, 0, 0, 0);
    column->addWidget(gross);
    column->addWidget(shareRow(name + u"Net"_qs, strings(financeTexts::netAmount), net, grossTotal, slate(parent), view, card));
    column->addWidget(shareRow(name + u"Vat"_qs, strings(financeTexts::vat), vatAmount, grossTotal, warning(parent), view, card));
    column->addStretch(1);
    return card;
}

QWidget* netProfitCard(const FinanceSummary& s, const FinanceDashboardView& view, QWidget* parent)
{
    const AppStrings& strings = AppStrings::of(parent);
    const double grossProfit = s.totalRevenue - s.totalExpenses;
    const double netAmount = s.totalRevenueWithoutVat - s.totalExpensesWithoutVat;
    const double vatBalance = s.totalRevenueVat - s.totalExpensesVat;
    const QString name = u"financeNetProfit"_qs;
    QFrame* card = outlinedCard(name, parent);
    auto* column = static_cast<QVBoxLayout*>(card->layout());
    column->addWidget(cardHeader(materialIcon::trendingUp, grossProfit >= 0 ? success(parent) : danger(parent),
        strings(financeTexts::netProfit), name, card));
    auto* gross = new SourceDocumentsLink(drilldownTap(view, {.kind = FinanceDashboardDrilldownKind::netProfit}),
        profitRow(name + u"Gross"_qs, strings(financeTexts::grossProfit), grossProfit, s.totalRevenue,
            grossProfit >= 0 ? success(parent) : danger(parent), view, card),
        card);
    gross->setObjectName(name + u"GrossLink"_qs);
    gross->layout()->setContentsMargins(0, 0, 0, 0);
    column->addWidget(gross);
    column->addWidget(profitRow(name + u"Net"_qs, strings(financeTexts::netAmount), netAmount, s.totalRevenueWithoutVat,
        netAmount >= 0 ? success(parent) : danger(parent), view, card));
    column->addWidget(profitRow(name + u"Vat"_qs, strings(financeTexts::vatBalance), vatBalance, s.totalRevenueVat,
        vatBalance >= 0 ? warning(parent) : success(parent), view, card));
    column->addStretch(1);
    return card;
}

QWidget* collectionsCard(const FinanceSummary& s, const FinanceDashboardView& view, QWidget* parent)
{
    const AppStrings& strings = AppStrings::of(parent);
    const QString name = u"financeCollections"_qs;
    QFrame* card = outlinedCard(name, parent);
    auto* column = static_cast<QVBoxLayout*>(card->layout());
    column->addWidget(boldLabel(strings(financeTexts::collections), name + u"Title"_qs, card));
    column->addWidget(legendRow(name + u"Outstanding"_qs, strings(financeTexts::outstanding),
        amountText(s.outstandingAmount, view), info(parent), card));
    column->addWidget(legendRow(name + u"Overdue"_qs, strings(financeTexts::overdue), amountText(s.overdueAmount, view),
        danger(parent), card));
    column->addWidget(legendRow(name + u"CashFlow"_qs, strings(financeTexts::cashFlow),
        amountText(s.projectedCashFlow, view), teal(parent), card));
    const FinanceVatPosition vatPosition = financeVatPosition(s);
    column->addWidget(legendRow(name + u"Vat"_qs,
        strings(vatPosition.payable ? financeTexts::vatPayable : financeTexts::vatRecoverable),
        amountText(vatPosition.amount, view), vatPosition.payable ? warning(parent) : success(parent), card));
    column->addSpacing(4);
    column->addWidget(mutedLabel(strings(financeTexts::totalVat) + u": "_qs + amountText(s.totalVat, view),
        name + u"TotalVat"_qs, card));
    column->addStretch(1);
    return card;
}

QWidget* orderStatusCard(const TripInvoicingSummary& s, const FinanceDashboardView& view, QWidget* parent)
{
    const AppStrings& strings = AppStrings::of(parent);
    const QString name = u"financeOrderStatus"_qs;
    QFrame* card = outlinedCard(name, parent);
    auto* column = static_cast<QVBoxLayout*>(card->layout());
    column->addWidget(boldLabel(strings(financeTexts::orderStatus), name + u"Title"_qs, card));
    const auto countAmount = [&view](int count, double amount) {
        return view.amountsHidden ? kMasked : QString::number(count) + u" • "_qs + formatAmountWithCurrency(amount, view.currency);
    };
    column->addWidget(legendRow(name + u"Invoiced"_qs, strings(financeTexts::invoiced),
        countAmount(s.invoicedCount, s.invoicedRevenue), success(parent), card));
    column->addWidget(legendRow(name + u"Uninvoiced"_qs, strings(financeTexts::uninvoiced),
        countAmount(s.uninvoicedCount, s.uninvoicedRevenue), warning(parent), card));
    column->addWidget(legendRow(name + u"Total"_qs, strings(financeTexts::total),
        countAmount(s.invoicedCount + s.uninvoicedCount, s.invoicedRevenue + s.uninvoicedRevenue), slate(parent), card));
    column->addWidget(mutedLabel(strings(financeTexts::orderNote), name + u"Note"_qs, card));
    column->addStretch(1);
    return card;
}

// One truck's result: its plate and profit (green from zero up, red below), then its revenue and
// expenses; masked, the profit and the second line read "••••".
QWidget* truckFinanceTile(const QString& name, const TruckFinance& row, const FinanceDashboardView& view, QWidget* parent)
{
    const AppStrings& strings = AppStrings::of(parent);
    QFrame* box = tintedBox(name, slate(parent), parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(10, 8, 10, 8);
    column->setSpacing(2);
    auto* line = new QHBoxLayout;
    QLabel* plate = boldLabel(truckFinanceName(strings, row.vehicleKey), name + u"Truck"_qs, box);
    plate->setWordWrap(true);
    plate->setMaximumHeight(plate->fontMetrics().lineSpacing() * 2 + 2);
    line->addWidget(plate, 1);
    const double profit = row.revenue - row.expenses;
    QLabel* result = boldLabel(amountText(profit, view), name + u"Profit"_qs, box);
    QFont heavy = result->font();
    heavy.setWeight(QFont::ExtraBold);
    result->setFont(heavy);
    colourLabel(result, profit >= 0 ? success(parent) : danger(parent));
    line->addWidget(result, 0, Qt::AlignTop);
    column->addLayout(line);
    const QString figures = view.amountsHidden ? kMasked
        : strings(financeTexts::revenue) + u": "_qs + formatAmountWithCurrency(row.revenue, view.currency) + u" • "_qs
            + strings(financeTexts::expenses) + u": "_qs + formatAmountWithCurrency(row.expenses, view.currency);
    column->addWidget(mutedLabel(figures, name + u"Figures"_qs, box));
    return box;
}

// "Truck Performance Details": the five most profitable trucks in one tappable area that opens all
// of them in a search.
QWidget* truckFinanceCard(const QList<TruckFinance>& rows, const FinanceDashboardView& view, QWidget* parent)
{
    const AppStrings& strings = AppStrings::of(parent);
    const QString name = u"financeTruckFinance"_qs;
    QFrame* card = outlinedCard(name, parent);
    auto* column = static_cast<QVBoxLayout*>(card->layout());
    column->addWidget(boldLabel(strings(financeTexts::truckPerformance), name + u"Title"_qs, card));
    if (rows.isEmpty()) {
        column->addWidget(mutedLabel(strings(financeTexts::noTruckFinance), name + u"Empty"_qs, card));
        column->addStretch(1);
        return card;
    }
    auto* area = new QWidget(card);
    area->setObjectName(name + u"Tiles"_qs);
    area->setCursor(Qt::PointingHandCursor);
    auto* tiles = new QVBoxLayout(area);
    tiles->setContentsMargins(0, 0, 0, 0);
    tiles->setSpacing(6);
    for (qsizetype i = 0; i < rows.size() && i < 5; ++i)
        tiles->addWidget(truckFinanceTile(name + u"Tile_"_qs + QString::number(i + 1), rows[i], view, area));
    QPointer<QWidget> anchor(card);
    onTap(area, [anchor, rows, view] {
        if (anchor)
            showTruckFinanceDialog(anchor, rows, view);
    });
    column->addWidget(area);
    column->addStretch(1);
    return card;
}

// A thin indefinite progress bar.
QProgressBar* loadingBar(const QString& name, QWidget* parent)
{
    auto* progress = new QProgressBar(parent);
    progress->setObjectName(name);
    progress->setRange(0, 0);
    progress->setTextVisible(false);
    progress->setFixedHeight(4);
    return progress;
}

// The loading card (an indefinite progress bar) or the error card of one figure.
template<typename T>
QWidget* stateCard(const QString& name, const AsyncValue<T>* state, const TextPair& errorPrefix, QWidget* parent)
{
    QFrame* card = outlinedCard(name, parent);
    auto* column = static_cast<QVBoxLayout*>(card->layout());
    if (!state || state->isLoading()) {
        column->addStretch(1);
        column->addWidget(loadingBar(name + u"Loading"_qs, card));
        column->addStretch(1);
        card->setMinimumHeight(120);
    } else {
        QLabel* text = plainTextLabel(AppStrings::of(parent)(errorPrefix) + failureText(state->error()), name + u"Error"_qs, card);
        text->setWordWrap(true);
        colourLabel(text, danger(parent));
        column->addWidget(text);
    }
    return card;
}

} // namespace

// -------------------------------------------------------------------------------------------------
FinanceLinkCard::FinanceLinkCard(const QString& objectName, char16_t icon, const QColor& accent, const QString& title,
    const QString& description, std::function<void()> onTap, QWidget* parent)
    : QFrame(parent), m_onTap(std::move(onTap))
{
    setObjectName(objectName);
    const AppTheme& theme = themeOf(parent);
    setStyleSheet(QStringLiteral("#%1 { border: 1px solid %2; border-radius: 12px; background: %3; }")
                      .arg(objectName, cssColor(theme.scheme.outlineVariant), cssColor(theme.scheme.surface)));
    setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(12);
    QFrame* badge = tintedBox(objectName + u"Badge"_qs, accent, this);
    QColor tint = accent;
    tint.setAlphaF(0.2);
    badge->setStyleSheet(QStringLiteral("#%1 { background: %2; border-radius: 20px; }").arg(badge->objectName(), cssColor(tint)));
    auto* badgeRow = new QHBoxLayout(badge);
    badgeRow->setContentsMargins(9, 9, 9, 9);
    auto* glyph = new MaterialIconLabel(icon, 22, badge);
    glyph->setColor(accent);
    badgeRow->addWidget(glyph);
    row->addWidget(badge, 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    QLabel* heading = plainTextLabel(title, objectName + u"Title"_qs, this);
    QFont font = heading->font();
    font.setWeight(QFont::DemiBold);
    heading->setFont(font);
    heading->setWordWrap(true);
    heading->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
    texts->addWidget(heading);
    if (!description.isEmpty())
        texts->addWidget(mutedLabel(description, objectName + u"Description"_qs, this));
    row->addLayout(texts, 1);
    auto* arrow = new MaterialIconLabel(materialIcon::chevronRight, 22, this);
    arrow->setColor(accent);
    row->addWidget(arrow, 0, Qt::AlignVCenter);
    if (!m_onTap) {
        setEnabled(false);
        setToolTip(AppStrings::of(parent)(navigationTexts::notAvailable));
    }
}

void FinanceLinkCard::mouseReleaseEvent(QMouseEvent* event)
{
    QFrame::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap)
        m_onTap();
}

// -------------------------------------------------------------------------------------------------
FinanceKpiSection::FinanceKpiSection(ProviderContainer* account, FinanceDashboardView view, QWidget* parent)
    : QWidget(parent), m_account(account), m_view(std::move(view))
{
    setObjectName(QStringLiteral("financeKpiSection"));
    m_grid = new QGridLayout(this);
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setSpacing(12);
    listen();
    rebuild();
}

FinanceKpiSection::~FinanceKpiSection() = default;

void FinanceKpiSection::listen()
{
    m_summary.reset();
    m_coverage.reset();
    m_trucks.reset();
    if (!m_account || !m_view.sources)
        return;
    m_summary = m_account->listen(m_view.sources->summary()(m_view.scope),
        [this] { later(this, m_pending, [this] { rebuild(); }); });
    m_coverage = m_account->listen(m_view.sources->invoicingCoverage()(m_view.scope),
        [this] { later(this, m_pending, [this] { rebuild(); }); });
    m_trucks = m_account->listen(m_view.sources->truckFinance()(m_view.scope),
        [this] { later(this, m_pending, [this] { rebuild(); }); });
}

void FinanceKpiSection::setView(FinanceDashboardView view)
{
    m_view = std::move(view);
    listen();
    later(this, m_pending, [this] { rebuild(); });
}

void FinanceKpiSection::setWide(bool wide)
{
    if (wide == m_wide && !m_cards.isEmpty())
        return;
    m_wide = wide;
    rebuild();
}

void FinanceKpiSection::rebuild()
{
    for (const QPointer<QWidget>& card : m_cards)
        delete card.data();
    m_cards.clear();
    const AppStrings& strings = AppStrings::of(this);
    const bool readable = m_account && m_view.sources;
    const AsyncValue<FinanceSummary>* summary = readable ? &m_account->read(m_view.sources->summary()(m_view.scope)) : nullptr;
    const AsyncValue<TripInvoicingSummary>* coverage =
        readable ? &m_account->read(m_view.sources->invoicingCoverage()(m_view.scope)) : nullptr;
    const FinanceSummary* s = summary ? summary->valueOrNull() : nullptr;
    const auto summaryCard = [&](const QString& name, auto make) -> QWidget* {
        return s ? make(*s) : stateCard(name, summary, financeTexts::kpiError, this);
    };
    m_cards.append(summaryCard(u"financeRevenueBreakdown"_qs, [&](const FinanceSummary& v) {
        return breakdownCard(u"financeRevenueBreakdown"_qs, strings(financeTexts::revenueBreakdown), materialIcon::trendingUp,
            success(this), strings(financeTexts::revenue), v.totalRevenue, v.totalRevenueWithoutVat, v.totalRevenueVat, PaymentType::debit, m_view, this);
    }));
    m_cards.append(summaryCard(u"financeExpenseBreakdown"_qs, [&](const FinanceSummary& v) {
        return breakdownCard(u"financeExpenseBreakdown"_qs, strings(financeTexts::expenseBreakdown), materialIcon::trendingDown,
            danger(this), strings(financeTexts::expenses), v.totalExpenses, v.totalExpensesWithoutVat, v.totalExpensesVat, PaymentType::credit, m_view, this);
    }));
    m_cards.append(summaryCard(u"financeNetProfit"_qs, [&](const FinanceSummary& v) { return netProfitCard(v, m_view, this); }));
    m_cards.append(summaryCard(u"financeCollections"_qs, [&](const FinanceSummary& v) { return collectionsCard(v, m_view, this); }));
    const TripInvoicingSummary* c = coverage ? coverage->valueOrNull() : nullptr;
    m_cards.append(c ? orderStatusCard(*c, m_view, this) : stateCard(u"financeOrderStatus"_qs, coverage, financeTexts::error, this));
    const AsyncValue<QList<TruckFinance>>* trucks =
        readable ? &m_account->read(m_view.sources->truckFinance()(m_view.scope)) : nullptr;
    const QList<TruckFinance>* t = trucks ? trucks->valueOrNull() : nullptr;
    m_cards.append(t ? truckFinanceCard(*t, m_view, this) : stateCard(u"financeTruckFinance"_qs, trucks, financeTexts::error, this));
    const int columns = m_wide ? 3 : 1;
    for (int i = 0; i < m_cards.size(); ++i)
        m_grid->addWidget(m_cards[i], i / columns, i % columns);
    for (int c2 = 0; c2 < 3; ++c2)
        m_grid->setColumnStretch(c2, c2 < columns ? 1 : 0);
}

// -------------------------------------------------------------------------------------------------
FinanceFigureCard::FinanceFigureCard(const QString& objectName, const QString& title, ProviderContainer* account,
    FinanceDashboardView view, QWidget* parent)
    : QFrame(parent), m_account(account), m_view(std::move(view))
{
    setObjectName(objectName);
    QFrame* frame = outlinedCard(objectName, parent);
    setStyleSheet(frame->styleSheet());
    delete frame;
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(16, 12, 16, 12);
    m_column->setSpacing(8);
    m_column->addWidget(boldLabel(title, objectName + u"Title"_qs, this));
}

FinanceFigureCard::~FinanceFigureCard() = default;

void FinanceFigureCard::setView(FinanceDashboardView view)
{
    m_view = std::move(view);
    m_subscription.reset();
    if (m_listen)
        m_subscription = m_listen();
    scheduleRebuild();
}

void FinanceFigureCard::scheduleRebuild()
{
    later(this, m_pending, [this] { rebuild(); });
}

QVBoxLayout* FinanceFigureCard::freshContent(const QString& objectName)
{
    for (const QPointer<QWidget>& kept : m_kept) {
        if (kept && m_content && m_content->isAncestorOf(kept)) {
            kept->hide();
            kept->setParent(this);
        }
    }
    delete m_content;
    m_content = new QWidget(this);
    m_content->setObjectName(objectName);
    m_column->addWidget(m_content);
    auto* column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    return column;
}

void FinanceFigureCard::keepAcrossRebuilds(QWidget* widget)
{
    m_kept.removeAll(nullptr);
    if (!m_kept.contains(widget))
        m_kept.append(widget);
}

RevenueExpensesCard::RevenueExpensesCard(ProviderContainer* account, FinanceDashboardView view,
    FinanceDashboardCardVariant variant, QWidget* parent)
    : FinanceFigureCard(u"financeRevenueExpenses"_qs, AppStrings::of(parent)(financeTexts::revenueVsExpenses), account,
          std::move(view), parent),
      m_variant(variant)
{
    follow(&FinanceDashboardSources::summary);
}

void RevenueExpensesCard::rebuild()
{
    QVBoxLayout* column = freshContent(u"financeRevenueExpensesBody"_qs);
    QWidget* body = content();
    body->setFixedHeight(250 + 28);
    const AppStrings& strings = AppStrings::of(this);
    const auto* state = stateOf(&FinanceDashboardSources::summary);
    const FinanceSummary* summary = state ? state->valueOrNull() : nullptr;
    if (!summary) {
        if (!state || state->isLoading()) {
            column->addWidget(loadingBar(u"financeRevenueExpensesLoading"_qs, body), 1, Qt::AlignVCenter);
        } else {
            QLabel* text = plainTextLabel(strings(financeTexts::error) + failureText(state->error()),
                u"financeRevenueExpensesError"_qs, body);
            text->setAlignment(Qt::AlignCenter);
            text->setWordWrap(true);
            column->addWidget(text, 1);
        }
    } else if (summary->monthlyData.isEmpty()) {
        QLabel* text = plainTextLabel(strings(financeTexts::noData), u"financeRevenueExpensesEmpty"_qs, body);
        text->setAlignment(Qt::AlignCenter);
        column->addWidget(text, 1);
    } else if (m_variant == FinanceDashboardCardVariant::list) {
        column->addWidget(new MonthlyFinanceList(summary->monthlyData, m_view, body), 1);
    } else {
        auto* chart = new RevenueExpensesChart(summary->monthlyData, m_view.amountsHidden, body, m_view.currency);
        connect(chart, &RevenueExpensesChart::pointTapped, this, [view = m_view, months = summary->monthlyData](int line, int month) {
            if (month < 0 || month >= months.size())
                return;
            openFinanceDrilldown(view, {.paymentType = line == 0 ? PaymentType::debit : PaymentType::credit,
                                           .month = months[month].month});
        });
        column->addWidget(chart, 1);
    }
    // The legend, whatever the state.
    auto* legend = new QHBoxLayout;
    legend->addStretch(1);
    for (const auto& [name, text, colour] : {std::tuple{u"financeLegendRevenue"_qs, strings(financeTexts::revenue), kRevenueColour},
             std::tuple{u"financeLegendExpenses"_qs, strings(financeTexts::expenses), kExpensesColour}}) {
        auto* square = new QFrame(body);
        square->setFixedSize(10, 10);
        square->setStyleSheet(QStringLiteral("background: %1; border-radius: 2px;").arg(cssColor(colour)));
        legend->addWidget(square);
        QLabel* entry = mutedLabel(text, name, body);
        onTap(entry, drilldownTap(m_view,
                         {.paymentType = name == u"financeLegendRevenue" ? PaymentType::debit : PaymentType::credit}));
        legend->addWidget(entry);
        legend->addSpacing(12);
    }
    legend->addStretch(1);
    column->addLayout(legend);
}

// -------------------------------------------------------------------------------------------------
RevenueExpensesChart::RevenueExpensesChart(QList<MonthlyFinancial> months, bool amountsHidden, QWidget* parent,
    QString currency)
    : QWidget(parent), m_months(std::move(months)), m_amountsHidden(amountsHidden), m_currency(std::move(currency))
{
    setObjectName(QStringLiteral("financeRevenueExpensesChart"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    const bool single = m_months.size() == 1;
    for (const auto& [seriesName, colour, revenueSide] :
        {std::tuple{u"revenue"_qs, kRevenueColour, true}, std::tuple{u"expenses"_qs, kExpensesColour, false}}) {
        ChartCurve curve{.name = seriesName, .colour = colour, .width = 3, .pointsVisible = single};
        for (qsizetype i = 0; i < m_months.size(); ++i)
            curve.points.append(QPointF(double(i), revenueSide ? m_months[i].revenue : m_months[i].expenses));
        curve.areaFill = colour;
        curve.areaFill.setAlpha(26);
        m_figure.curves.append(curve);
    }
    const QColor grey(0x9E, 0x9E, 0x9E);
    m_figure.gridColour = grey;
    m_figure.gridColour.setAlphaF(0.2);
    m_figure.yLabelColour = grey;
    m_figure.xLabelColour = themeOf(parent).scheme.onSurfaceVariant;
    m_figure.labelPixels = 10;
    const RevenueChartRange range = revenueChartRange(m_months);
    m_figure.minX = range.minX;
    m_figure.maxX = range.maxX;
    m_figure.minY = range.minY;
    m_figure.maxY = range.maxY;
    // The left axis: a line and a label at every grid step.
    const double step = revenueChartGridStep(range.minY, range.maxY);
    int index = 0;
    for (double y = std::ceil(range.minY / step) * step; y <= range.maxY; y += step, ++index) {
        // Each label of an axis must differ: masked ones carry invisible marks of their own.
        const double value = y == 0 ? 0.0 : y; // never "-0k"
        const QString label = m_amountsHidden ? kMasked + QString(index, QChar(0x200B)) : formatThousandsLabel(value);
        m_figure.yLabels.append({label, y});
    }
    relabelMonths(width());
    const ChartEngineCalls* drawing = drawingInColumn(this);
    if (!drawing)
        return;
    m_engine = drawing->createLineChart(this, m_figure);
    m_engine->onPointer([this](const QMouseEvent& event) { pointer(event); });
    m_engine->onResized([this](int width) {
        relabelMonths(width);
        m_engine->setXLabels(m_figure.xLabels);
    });
    layout()->addWidget(m_engine->widget());
}

void RevenueExpensesChart::relabelMonths(int width)
{
    const int n = int(m_months.size());
    const int k = revenueChartLabelInterval(n, width);
    if (k == m_labelInterval)
        return;
    m_labelInterval = k;
    m_figure.xLabels.clear();
    for (int i = 0; i < n; i += k)
        m_figure.xLabels.append({m_months[i].month, double(i)});
}

QWidget* RevenueExpensesChart::surface() const
{
    return m_engine ? m_engine->surface() : nullptr;
}

QPointF RevenueExpensesChart::positionOf(int line, int month) const
{
    if (!m_engine)
        return {};
    return m_engine->widget()->mapTo(this, m_engine->positionOf(line, month));
}

std::optional<std::pair<int, int>> RevenueExpensesChart::pointNear(const QPointF& position) const
{
    std::optional<std::pair<int, int>> nearest;
    if (!m_engine)
        return nearest;
    double best = 10.0;
    for (int line = 0; line < m_figure.curves.size(); ++line) {
        for (int i = 0; i < m_figure.curves[line].points.size(); ++i) {
            const QPointF at = positionOf(line, i);
            const double distance = std::hypot(at.x() - position.x(), at.y() - position.y());
            if (distance <= best) {
                best = distance;
                nearest = std::pair{line, i};
            }
        }
    }
    return nearest;
}

QString RevenueExpensesChart::tooltipNear(const QPointF& position) const
{
    const auto point = pointNear(position);
    if (!point)
        return {};
    const auto [line, month] = *point;
    const double value = line == 0 ? m_months[month].revenue : m_months[month].expenses;
    const QString amount = m_amountsHidden ? kMasked : formatAmountWithCurrency(value, m_currency);
    return QStringLiteral("<div style=\"text-align:center; color:%1; font-weight:bold;\">%2</div>")
        .arg(cssColor(line == 0 ? kRevenueColour : kExpensesColour), amount.toHtmlEscaped());
}

void RevenueExpensesChart::showTooltipAt(const QPointF& position)
{
    const QString tip = tooltipNear(position);
    QWidget* view = m_engine->widget();
    if (tip.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(view->mapToGlobal(view->mapFrom(this, position.toPoint())), tip, view, view->rect());
}

void RevenueExpensesChart::pointer(const QMouseEvent& event)
{
    // The view's viewport fills the view: its positions are the view's.
    const QPointF position = m_engine->widget()->mapTo(this, event.position());
    if (event.type() == QEvent::MouseButtonPress) {
        if (event.button() == Qt::LeftButton)
            showTooltipAt(position);
    } else if (event.type() == QEvent::MouseMove) {
        if (event.buttons() & Qt::LeftButton)
            showTooltipAt(position);
    } else if (event.type() == QEvent::MouseButtonRelease && event.button() == Qt::LeftButton) {
        if (const auto point = pointNear(position))
            emit pointTapped(point->first, point->second);
    }
}

// -------------------------------------------------------------------------------------------------
MonthlyFinanceRow::MonthlyFinanceRow(const MonthlyFinancial& month, const FinanceDashboardView& view, QWidget* parent)
    : QFrame(parent)
{
    setObjectName(u"financeMonthRow_"_qs + month.month);
    const AppTheme& theme = themeOf(parent);
    const AppStrings& strings = AppStrings::of(parent);
    setStyleSheet(QStringLiteral("#%1 { background: %2; border: 1px solid %3; border-radius: 8px; }")
                      .arg(objectName(), cssColor(theme.scheme.surface), cssColor(theme.scheme.outlineVariant)));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 12, 8);
    QLabel* name = boldLabel(month.month, objectName() + u"Month"_qs, this);
    name->setFixedWidth(72);
    row->addWidget(name);
    auto* lines = new QVBoxLayout;
    lines->setSpacing(2);
    const auto line = [&](const QString& suffix, const TextPair& label, double amount) {
        const QString text = view.amountsHidden ? kMasked : strings(label) + u": "_qs + amountText(amount, view);
        QLabel* value = plainTextLabel(text, objectName() + suffix, this);
        value->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
        // Each amount line opens its own side of the month; the rest of the row the month's net.
        onTap(value, drilldownTap(view, {.paymentType = suffix == u"Revenue" ? PaymentType::debit : PaymentType::credit,
                                            .month = month.month}));
        lines->addWidget(value);
    };
    onTap(this, drilldownTap(view, {.kind = FinanceDashboardDrilldownKind::netProfit, .month = month.month}));
    line(u"Revenue"_qs, financeTexts::revenue, month.revenue);
    line(u"Expenses"_qs, financeTexts::expenses, month.expenses);
    row->addLayout(lines, 1);
    const double net = month.revenue - month.expenses;
    QLabel* netLabel = boldLabel(amountText(net, view), objectName() + u"Net"_qs, this);
    colourLabel(netLabel, net >= 0 ? theme.palette.success : theme.scheme.error);
    row->addWidget(netLabel);
}

MonthlyFinanceList::MonthlyFinanceList(const QList<MonthlyFinancial>& months, const FinanceDashboardView& view, QWidget* parent)
    : QScrollArea(parent)
{
    setObjectName(u"revenue-expense-list"_qs);
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* host = new QWidget;
    auto* column = new QVBoxLayout(host);
    column->setContentsMargins(0, 0, 8, 0);
    column->setSpacing(8);
    for (const MonthlyFinancial& month : months)
        column->addWidget(new MonthlyFinanceRow(month, view, host));
    column->addStretch(1);
    setWidget(host);
}

// -------------------------------------------------------------------------------------------------
VendorExpensesCard::VendorExpensesCard(ProviderContainer* account, FinanceDashboardView view, QWidget* parent)
    : FinanceFigureCard(u"financeVendorExpenses"_qs, AppStrings::of(parent)(financeTexts::vendors), account, std::move(view),
          parent)
{
    follow(&FinanceDashboardSources::vendorExpenses);
}

void VendorExpensesCard::rebuild()
{
    QVBoxLayout* column = freshContent(u"financeVendorExpensesBody"_qs);
    QWidget* body = content();
    const AppStrings& strings = AppStrings::of(this);
    const auto* state = stateOf(&FinanceDashboardSources::vendorExpenses);
    const QList<CounterpartyTotal>* rows = state ? state->valueOrNull() : nullptr;
    if (!rows) {
        if (!state || state->isLoading()) {
            column->addWidget(loadingBar(u"financeVendorExpensesLoading"_qs, body));
        } else {
            QLabel* text = plainTextLabel(strings(financeTexts::error) + failureText(state->error()),
                u"financeVendorExpensesError"_qs, body);
            text->setAlignment(Qt::AlignCenter);
            text->setWordWrap(true);
            column->addWidget(text);
        }
        return;
    }
    if (rows->isEmpty()) {
        QLabel* text = plainTextLabel(strings(financeTexts::noExpenses), u"financeVendorExpensesEmpty"_qs, body);
        text->setAlignment(Qt::AlignCenter);
        column->addWidget(text);
        return;
    }
    for (qsizetype i = 0; i < rows->size() && i < 5; ++i) {
        const CounterpartyTotal& vendor = rows->at(i);
        const QString count = m_view.amountsHidden ? kMasked
            : vendor.documentCount == 1           ? strings(financeTexts::oneDocument)
                                                  : QString::number(vendor.documentCount) + strings(financeTexts::documents);
        auto* row = new RankedAmountRow(int(i + 1), drilldownTap(m_view, {.paymentType = PaymentType::credit, .entity = vendor.name}),
            vendor.name, count, vendor.amount, m_view.amountsHidden,
            m_view.currency, body);
        row->setObjectName(u"financeVendor_"_qs + QString::number(i + 1));
        column->addWidget(row);
    }
    const QList<CounterpartyTotal> all = *rows;
    const FinanceDashboardView view = m_view;
    auto* search = new QPushButton(strings(financeTexts::searchAllVendors), body);
    search->setObjectName(u"financeVendorSearchAll"_qs);
    search->setFlat(true);
    connect(search, &QPushButton::clicked, this, [this, all, view] {
        showCounterpartyTotalsDialog(this, u"financeVendorDialog"_qs, financeTexts::vendors, financeTexts::searchVendor, all, view,
            [](const CounterpartyTotal& vendor, const AppStrings& strings) { return fuelDocumentsText(vendor.documentCount, strings); },
            [view](const CounterpartyTotal& vendor) {
                openFinanceDrilldown(view, {.paymentType = PaymentType::credit, .entity = vendor.name});
            });
    });
    column->addWidget(search, 0, Qt::AlignLeft);
}

// -------------------------------------------------------------------------------------------------
// The figure's loading bar or error in `column`; true when the value is there.
template<typename State>
bool showFigureState(const State* state, const QString& name, QVBoxLayout* column, QWidget* body)
{
    if (state && state->valueOrNull())
        return true;
    if (!state || state->isLoading()) {
        column->addWidget(loadingBar(name + u"Loading"_qs, body));
    } else {
        QLabel* text = plainTextLabel(AppStrings::of(body)(financeTexts::error) + failureText(state->error()),
            name + u"Error"_qs, body);
        text->setAlignment(Qt::AlignCenter);
        text->setWordWrap(true);
        column->addWidget(text);
    }
    return false;
}

UpcomingPaymentsCard::UpcomingPaymentsCard(ProviderContainer* account, FinanceDashboardView view, QWidget* parent)
    : FinanceFigureCard(u"financeUpcoming"_qs, AppStrings::of(parent)(financeTexts::upcoming), account, std::move(view), parent)
{
    follow(&FinanceDashboardSources::summary);
}

void UpcomingPaymentsCard::rebuild()
{
    QVBoxLayout* column = freshContent(u"financeUpcomingBody"_qs);
    QWidget* body = content();
    const AppStrings& strings = AppStrings::of(this);
    const auto* state = stateOf(&FinanceDashboardSources::summary);
    if (!showFigureState(state, u"financeUpcoming"_qs, column, body))
        return;
    const QList<UpcomingPayment>& payments = state->valueOrNull()->upcomingPayments;
    if (payments.isEmpty()) {
        QLabel* none = plainTextLabel(strings(financeTexts::noUpcoming), u"financeUpcomingEmpty"_qs, body);
        none->setAlignment(Qt::AlignCenter);
        column->addWidget(none);
        return;
    }
    for (const bool receivable : {true, false}) {
        QList<UpcomingPayment> section;
        double total = 0;
        for (const UpcomingPayment& payment : payments) {
            if (std::isnan(payment.amount) || (payment.amount >= 0) != receivable)
                continue;
            section.append(payment);
            total += std::abs(payment.amount);
        }
        const QString name = receivable ? u"financeUpcomingReceive"_qs : u"financeUpcomingPay"_qs;
        const QColor colour = receivable ? QColor(0x4C, 0xAF, 0x50) : QColor(0xF4, 0x43, 0x36);
        QFrame* header = tintedBox(name, colour, body);
        auto* headerRow = new QHBoxLayout(header);
        headerRow->setContentsMargins(10, 6, 10, 6);
        auto* dot = new QFrame(header);
        dot->setFixedSize(8, 8);
        dot->setStyleSheet(QStringLiteral("background: %1; border-radius: 4px;").arg(cssColor(colour)));
        headerRow->addWidget(dot);
        auto* titles = new QVBoxLayout;
        titles->setSpacing(0);
        titles->addWidget(boldLabel(strings(receivable ? financeTexts::toReceive : financeTexts::toPay), name + u"Title"_qs, header));
        titles->addWidget(mutedLabel(strings(receivable ? financeTexts::toReceiveText : financeTexts::toPayText),
            name + u"Subtitle"_qs, header));
        headerRow->addLayout(titles, 1);
        QLabel* sum = boldLabel(amountText(total, m_view), name + u"Total"_qs, header);
        colourLabel(sum, colour);
        headerRow->addWidget(sum);
        column->addWidget(header);
        if (section.isEmpty()) {
            column->addWidget(mutedLabel(strings(receivable ? financeTexts::noReceivables : financeTexts::noPayables),
                name + u"Empty"_qs, body));
            continue;
        }
        onTap(header, drilldownTap(m_view, {.kind = FinanceDashboardDrilldownKind::upcoming, .incoming = receivable}));
        for (qsizetype i = 0; i < section.size() && i < 3; ++i) {
            const UpcomingPayment& payment = section[i];
            auto* row = new QWidget(body);
            row->setObjectName(name + u"_"_qs + QString::number(i + 1));
            auto* line = new QHBoxLayout(row);
            line->setContentsMargins(4, 2, 4, 2);
            const QColor due = dueColor(payment.daysUntilDue);
            QLabel* badge = plainTextLabel(dueLabel(payment.daysUntilDue, strings), row->objectName() + u"Due"_qs, row);
            QColor badgeGround = due;
            badgeGround.setAlphaF(0.2);
            badge->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 4px; padding: 2px 6px; font-size: 10px;"
                                                " font-weight: 600;")
                                     .arg(cssColor(due), cssColor(badgeGround)));
            line->addWidget(badge);
            auto* texts = new QVBoxLayout;
            texts->setSpacing(0);
            texts->addWidget(boldLabel(payment.invoiceNumber.value_or(QString()), row->objectName() + u"Number"_qs, row));
            texts->addWidget(mutedLabel(payment.customerName, row->objectName() + u"Customer"_qs, row));
            line->addLayout(texts, 1);
            line->addWidget(boldLabel(amountText(std::abs(payment.amount), m_view), row->objectName() + u"Amount"_qs, row));
            onTap(row, drilldownTap(m_view, {.kind = FinanceDashboardDrilldownKind::upcoming,
                                                .incoming = payment.amount >= 0, .document = payment.documentKey}));
            column->addWidget(row);
        }
    }
}

FinancePieChart::FinancePieChart(const QString& objectName, double holeShare, QWidget* parent) : QWidget(parent)
{
    setObjectName(objectName);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    const ChartEngineCalls* drawing = drawingInColumn(this);
    if (!drawing)
        return;
    m_engine = drawing->createPieChart(this, {.holeShare = holeShare, .animationMs = 150, .gapWidth = 2,
                                                 .titleColour = Qt::white, .titlePixels = 12, .titleBold = true});
    m_engine->onSectionTapped([this](int index) { emit sectionTapped(index); });
    layout()->addWidget(m_engine->widget());
}

void FinancePieChart::setSections(const QList<FinancePieSection>& sections)
{
    m_sections = sections;
    if (!m_engine)
        return;
    const QColor gap = themeOf(this).scheme.surface;
    QList<PieChartSection> drawn;
    for (const FinancePieSection& section : sections)
        drawn.append({section.title, section.value, section.colour, gap});
    m_engine->setSections(drawn);
}

PieChartDrawn FinancePieChart::drawn() const
{
    if (!m_engine)
        return {};
    PieChartDrawn drawn = m_engine->drawn();
    drawn.plot.translate(m_engine->widget()->pos());
    return drawn;
}

QWidget* FinancePieChart::surface() const
{
    return m_engine ? m_engine->surface() : nullptr;
}

InvoiceStatusPie::InvoiceStatusPie(QWidget* parent) : FinancePieChart(u"financeInvoiceStatusPie"_qs, 40.0 / 60.0, parent)
{
    connect(this, &FinancePieChart::sectionTapped, this, [this](int index) {
        if (index >= 0 && index < m_keys.size())
            emit statusTapped(m_keys[index]);
    });
}

void InvoiceStatusPie::setCounts(const QMap<QString, qint64>& counts, bool amountsHidden)
{
    m_keys = counts.keys();
    QList<FinancePieSection> sections;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        sections.append({amountsHidden ? kMasked : QString::number(it.value()), double(it.value()), invoiceStatusColor(it.key())});
    setSections(sections);
}

InvoiceStatusCard::InvoiceStatusCard(ProviderContainer* account, FinanceDashboardView view,
    FinanceDashboardCardVariant variant, QWidget* parent)
    : FinanceFigureCard(u"financeInvoiceStatus"_qs, AppStrings::of(parent)(financeTexts::invoiceStatus), account,
          std::move(view), parent),
      m_variant(variant)
{
    follow(&FinanceDashboardSources::summary);
}

void InvoiceStatusCard::rebuild()
{
    QVBoxLayout* column = freshContent(u"financeInvoiceStatusBody"_qs);
    QWidget* body = content();
    const AppStrings& strings = AppStrings::of(this);
    const auto* state = stateOf(&FinanceDashboardSources::summary);
    auto* area = new QWidget(body);
    area->setFixedHeight(250);
    auto* areaColumn = new QVBoxLayout(area);
    areaColumn->setContentsMargins(0, 0, 0, 0);
    column->addWidget(area);
    if (!showFigureState(state, u"financeInvoiceStatus"_qs, areaColumn, area))
        return;
    const QMap<QString, qint64>& counts = state->valueOrNull()->invoiceStatusCounts;
    const FinanceDashboardView view = m_view;
    const auto open = [view](const QString& key) {
        return drilldownTap(view, {.kind = FinanceDashboardDrilldownKind::status, .status = key});
    };
    if (counts.isEmpty()) {
        QLabel* none = plainTextLabel(strings(financeTexts::noInvoices), u"financeInvoiceStatusEmpty"_qs, area);
        none->setAlignment(Qt::AlignCenter);
        areaColumn->addWidget(none, 1);
    } else if (m_variant == FinanceDashboardCardVariant::chart) {
        if (!m_pie) {
            m_pie = new InvoiceStatusPie(area);
            keepAcrossRebuilds(m_pie);
            connect(m_pie, &InvoiceStatusPie::statusTapped, this, [this](const QString& key) {
                openFinanceDrilldown(m_view, {.kind = FinanceDashboardDrilldownKind::status, .status = key});
            });
        }
        areaColumn->addWidget(m_pie, 1);
        m_pie->show();
        m_pie->setCounts(counts, view.amountsHidden);
    } else {
        QList<std::pair<QString, qint64>> rows;
        qint64 total = 0;
        for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
            rows.append({it.key(), it.value()});
            total += it.value();
        }
        std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
        areaColumn->setSpacing(6);
        for (const auto& [key, count] : rows) {
            const QString value = view.amountsHidden
                ? kMasked
                : QString::number(count) + u" · "_qs + QString::number(invoiceStatusPercent(count, total)) + u"%"_qs;
            QWidget* row = invoiceStatusRow(u"financeInvoiceStatusRow_"_qs + key, invoiceStatusKeyLabel(key, strings.language()),
                value, invoiceStatusColor(key), area);
            onTap(row, open(key));
            areaColumn->addWidget(row);
        }
        areaColumn->addStretch(1);
    }
    // The legend, whatever the variant: its entries wrap onto further lines in a narrow card.
    auto* legend = new QWidget(body);
    legend->setObjectName(u"financeInvoiceStatusLegend"_qs);
    auto* entries = new FlowLayout(legend, 12, 4);
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        auto* item = new QWidget(legend);
        auto* line = new QHBoxLayout(item);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(6);
        auto* square = new QFrame(item);
        square->setFixedSize(10, 10);
        square->setStyleSheet(QStringLiteral("background: %1; border-radius: 2px;").arg(cssColor(invoiceStatusColor(it.key()))));
        line->addWidget(square);
        QLabel* entry = mutedLabel(invoiceStatusKeyLabel(it.key(), strings.language()), u"financeInvoiceStatusLegend_"_qs + it.key(), item);
        onTap(entry, open(it.key()));
        line->addWidget(entry);
        entries->addWidget(item);
    }
    column->addWidget(legend);
}

TopCustomersCard::TopCustomersCard(ProviderContainer* account, FinanceDashboardView view, QWidget* parent)
    : FinanceFigureCard(u"financeTopCustomers"_qs, AppStrings::of(parent)(financeTexts::topCustomers), account, std::move(view),
          parent)
{
    follow(&FinanceDashboardSources::customerRevenue);
}

void TopCustomersCard::rebuild()
{
    QVBoxLayout* column = freshContent(u"financeTopCustomersBody"_qs);
    QWidget* body = content();
    const AppStrings& strings = AppStrings::of(this);
    const auto* state = stateOf(&FinanceDashboardSources::customerRevenue);
    auto* search = new QPushButton(strings(financeTexts::searchAllCustomers), body);
    search->setObjectName(u"financeTopCustomersSearchAll"_qs);
    search->setFlat(true);
    const QList<CounterpartyTotal>* customers = state ? state->valueOrNull() : nullptr;
    search->setEnabled(customers != nullptr);
    const auto subtitle = [](const CounterpartyTotal& customer, const AppStrings& texts) {
        return QString::number(customer.documentCount) + texts(financeTexts::invoices);
    };
    if (!showFigureState(state, u"financeTopCustomers"_qs, column, body)) {
        column->addWidget(search, 0, Qt::AlignLeft);
        return;
    }
    if (customers->isEmpty()) {
        QLabel* none = plainTextLabel(strings(financeTexts::noCustomers), u"financeTopCustomersEmpty"_qs, body);
        none->setAlignment(Qt::AlignCenter);
        column->addWidget(none);
    }
    for (qsizetype i = 0; i < customers->size() && i < 5; ++i) {
        const CounterpartyTotal& customer = customers->at(i);
        auto* row = new RankedAmountRow(int(i + 1), drilldownTap(m_view, {.paymentType = PaymentType::debit, .entity = customer.name}),
            customer.name, m_view.amountsHidden ? kMasked : subtitle(customer, strings), customer.amount, m_view.amountsHidden,
            m_view.currency, body);
        row->setObjectName(u"financeTopCustomer_"_qs + QString::number(i + 1));
        column->addWidget(row);
    }
    const QList<CounterpartyTotal> all = *customers;
    const FinanceDashboardView view = m_view;
    connect(search, &QPushButton::clicked, this, [this, all, view, subtitle] {
        showCounterpartyTotalsDialog(this, u"financeCustomerDialog"_qs, financeTexts::topCustomers, financeTexts::searchCustomer,
            all, view, subtitle, [view](const CounterpartyTotal& customer) {
                openFinanceDrilldown(view, {.paymentType = PaymentType::debit, .entity = customer.name});
            });
    });
    column->addWidget(search, 0, Qt::AlignLeft);
}

// -------------------------------------------------------------------------------------------------
std::optional<FinanceDashboardDrilldown> financeDrilldownOf(const FinanceDashboardView& view,
    const FinanceDrilldownArguments& arguments)
{
    FinanceDashboardDrilldown drilldown;
    drilldown.range = view.scope.range;
    if (arguments.month) {
        const std::optional<DateTimeRange> month = monthRangeWithin(*arguments.month, view.scope.range);
        if (!month)
            return std::nullopt;
        drilldown.range = *month;
    }
    drilldown.direction = arguments.paymentType;
    drilldown.kind = arguments.kind;
    drilldown.status = arguments.status;
    drilldown.incoming = arguments.incoming;
    if (arguments.kind == FinanceDashboardDrilldownKind::upcoming && view.clock)
        drilldown.dueBefore = view.clock->now().addMicros(std::int64_t(30) * 24 * 3600 * 1000000);
    drilldown.document = arguments.document;
    drilldown.fuelTruck = arguments.fuelTruck;
    drilldown.vehicleIdentity = arguments.vehicleIdentity;
    drilldown.type = arguments.type;
    drilldown.entity = arguments.entity;
    drilldown.truck = view.scope.truckId;
    if (view.scope.truckId)
        drilldown.plate = view.scope.plate;
    return drilldown;
}

void openFinanceDrilldown(const FinanceDashboardView& view, const FinanceDrilldownArguments& arguments)
{
    if (!view.navigate)
        return;
    if (const std::optional<FinanceDashboardDrilldown> drilldown = financeDrilldownOf(view, arguments))
        view.navigate(buildFinanceDrilldownLocation(*drilldown), true);
}

// -------------------------------------------------------------------------------------------------
// -------------------------------------------------------------------------------------------------
namespace {

// A list dialog of the tab (a separate window): its title, a search field when it has a hint, a
// scrolling list that `fill` builds for the trimmed, lower-cased search text (again on every
// change), then Close. Built again in a new theme or language, the search text kept.
class FinanceListDialog : public QDialog {
public:
    using Texts = std::function<std::pair<QString, QString>(const AppStrings&)>;
    using Fill = std::function<QWidget*(QDialog* dialog, const QString& needle, QWidget* parent)>;

    FinanceListDialog(QWidget* parent, const QString& objectName, Texts texts, Fill fill)
        : QDialog(parent ? parent->window() : nullptr), m_texts(std::move(texts)), m_fill(std::move(fill))
    {
        setObjectName(objectName);
        setAttribute(Qt::WA_DeleteOnClose);
        setModal(true);
        m_column = new QVBoxLayout(this);
        build();
    }

protected:
    void changeEvent(QEvent* event) override
    {
        QDialog::changeEvent(event);
        if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange)
            later(this, m_pending, [this] { build(); });
    }

private:
    void build()
    {
        delete m_content;
        m_content = new QWidget(this);
        m_column->addWidget(m_content);
        auto* column = new QVBoxLayout(m_content);
        column->setContentsMargins(0, 0, 0, 0);
        const AppStrings& strings = AppStrings::of(this);
        const auto [title, hint] = m_texts(strings);
        const QString name = objectName();
        setWindowTitle(title);
        column->addWidget(boldLabel(title, name + u"Title"_qs, m_content));
        auto* scroll = new QScrollArea(m_content);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        const auto refill = [this, scroll](const QString& text) {
            m_search = text;
            QWidget* list = m_fill(this, text.trimmed().toLower(), scroll);
            delete scroll->takeWidget();
            scroll->setWidget(list);
        };
        if (!hint.isEmpty()) {
            auto* search = new QLineEdit(m_search, m_content);
            search->setObjectName(name + u"Search"_qs);
            search->setPlaceholderText(hint);
            search->addAction(materialIconOf(materialIcon::search, themeOf(this).scheme.onSurfaceVariant, 18),
                QLineEdit::LeadingPosition);
            connect(search, &QLineEdit::textChanged, this, refill);
            column->addWidget(search);
        }
        refill(m_search);
        column->addWidget(scroll, 1);
        auto* footer = new QHBoxLayout;
        footer->addStretch(1);
        auto* close = new QPushButton(strings(financeTexts::close), m_content);
        close->setObjectName(name + u"Close"_qs);
        connect(close, &QPushButton::clicked, this, &QDialog::close);
        footer->addWidget(close);
        column->addLayout(footer);
    }

    Texts m_texts;
    Fill m_fill;
    QVBoxLayout* m_column;
    QPointer<QWidget> m_content;
    QString m_search;
    bool m_pending = false;
};

const QList<QColor>& slateTones()
{
    static const QList<QColor> tones{QColor(0x47, 0x55, 0x69), QColor(0x64, 0x74, 0x8B), QColor(0x94, 0xA3, 0xB8),
        QColor(0xCB, 0xD5, 0xE1)};
    return tones;
}

// "+3 more" while collapsed, "less" while expanded; none when nothing is cut.
QWidget* moreToggle(const QString& name, qsizetype hiddenRows, bool expanded, std::function<void()> toggle, QWidget* parent)
{
    const AppStrings& strings = AppStrings::of(parent);
    auto* button = new QPushButton(expanded ? strings(financeTexts::less)
                                            : u"+"_qs + QString::number(hiddenRows) + u' ' + strings(financeTexts::more),
        parent);
    button->setObjectName(name);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    QObject::connect(button, &QPushButton::clicked, parent, std::move(toggle));
    return button;
}

QWidget* emptyText(const QString& text, const QString& name, QWidget* parent)
{
    QLabel* label = mutedLabel(text, name, parent);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

} // namespace

FinanceTypeDonutPanel::FinanceTypeDonutPanel(const QString& objectName, const QString& title, QList<FinanceTypeTotal> rows,
    QList<QColor> colours, const QString& emptyText, const FinanceDashboardView& view,
    std::function<void(const FinanceTypeTotal&)> onTap, QWidget* parent)
    : QFrame(parent), m_title(title), m_rows(std::move(rows)), m_colours(std::move(colours)), m_emptyText(emptyText),
      m_view(view), m_onTap(std::move(onTap))
{
    setObjectName(objectName);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    // The donut stays while the header and the rows are built again, so that another set of types
    // (or the types shown after "+n more") moves its sections.
    m_donut = new FinancePieChart(objectName + u"Donut"_qs, 24.0 / 38.0, this);
    m_donut->setFixedHeight(104);
    m_donut->hide();
    connect(m_donut, &FinancePieChart::sectionTapped, this, [this](int index) {
        if (index >= 0 && index < m_shown.size())
            m_onTap(m_shown[index]);
    });
    rebuild();
}

FinancePieChart* FinanceTypeDonutPanel::donut() const
{
    return m_donut->isHidden() ? nullptr : m_donut;
}

void FinanceTypeDonutPanel::setRows(QList<FinanceTypeTotal> rows, const FinanceDashboardView& view)
{
    m_rows = std::move(rows);
    m_view = view;
    rebuild();
}

void FinanceTypeDonutPanel::rebuild()
{
    delete m_header;
    delete m_body;
    auto* column = static_cast<QVBoxLayout*>(layout());
    m_header = new QWidget(this);
    column->insertWidget(0, m_header);
    auto* header = new QHBoxLayout(m_header);
    header->setContentsMargins(0, 0, 0, 0);
    const QString name = objectName();
    const QList<FinanceTypeTotal> shown = m_expanded ? m_rows : m_rows.mid(0, 3);
    QList<double> amounts;
    double total = 0;
    for (const FinanceTypeTotal& row : shown) {
        amounts.append(row.amount);
        total += row.amount;
    }
    if (shown.isEmpty() || total <= 0) {
        m_shown.clear();
        m_donut->hide();
        m_donut->setSections({});
        auto* lines = new QVBoxLayout;
        lines->addWidget(boldLabel(m_title, name + u"Title"_qs, m_header));
        lines->addWidget(emptyText(m_emptyText, name + u"Empty"_qs, m_header), 1);
        header->addLayout(lines);
        column->setStretchFactor(m_header, 1);
        return;
    }
    column->setStretchFactor(m_header, 0);
    header->addWidget(boldLabel(m_title, name + u"Title"_qs, m_header), 1);
    header->addWidget(boldLabel(amountText(total, m_view), name + u"Total"_qs, m_header));
    const QList<double> shares = financeTypeShares(amounts);
    m_shown = shown;
    QList<FinancePieSection> sections;
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const QString percent = QString::number(std::lround(shares[i] * 100)) + u"%"_qs;
        sections.append({m_view.amountsHidden ? QString() : percent, shown[i].amount, m_colours.value(i % m_colours.size())});
    }
    if (column->indexOf(m_donut) < 0)
        column->addWidget(m_donut);
    m_donut->show();
    m_donut->setSections(sections);
    m_body = new QWidget(this);
    column->addWidget(m_body, 1, Qt::AlignTop);
    auto* rowsColumn = new QVBoxLayout(m_body);
    rowsColumn->setContentsMargins(0, 0, 0, 0);
    rowsColumn->setSpacing(8);
    const AppStrings& strings = AppStrings::of(this);
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const QColor colour = m_colours.value(i % m_colours.size());
        auto* row = new QWidget(m_body);
        row->setObjectName(name + u'_' + QString::number(i + 1));
        row->setMinimumHeight(44);
        row->setToolTip(strings(financeTexts::sourceDocuments));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(4, 0, 4, 0);
        auto* dot = new QFrame(row);
        dot->setFixedSize(10, 10);
        dot->setStyleSheet(QStringLiteral("background: %1; border-radius: 5px;").arg(cssColor(colour)));
        line->addWidget(dot);
        line->addWidget(boldLabel(financeTypeName(strings, shown[i].label), u"financeTypeName"_qs, row), 1);
        line->addWidget(mutedLabel(m_view.amountsHidden ? kMasked : QString::number(std::lround(shares[i] * 100)) + u"%"_qs,
            u"financeTypeShare"_qs, row));
        line->addWidget(mutedLabel(amountText(shown[i].amount, m_view), u"financeTypeAmount"_qs, row));
        onTap(row, [this, type = shown[i]] { m_onTap(type); });
        rowsColumn->addWidget(row);
    }
    if (m_rows.size() > 3)
        rowsColumn->addWidget(moreToggle(name + u"More"_qs, m_rows.size() - 3, m_expanded, [this] {
            m_expanded = !m_expanded;
            QTimer::singleShot(0, this, [this] { rebuild(); });
        }, m_body));
}

FinanceTypeRankedPanel::FinanceTypeRankedPanel(const QString& objectName, const QString& title, QList<FinanceTypeTotal> rows,
    QColor colour, const QString& emptyText, const FinanceDashboardView& view,
    std::function<void(const FinanceTypeTotal&)> onTap, QWidget* parent)
    : QFrame(parent), m_title(title), m_rows(std::move(rows)), m_colour(colour), m_emptyText(emptyText), m_view(view),
      m_onTap(std::move(onTap))
{
    setObjectName(objectName);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    rebuild();
}

void FinanceTypeRankedPanel::rebuild()
{
    delete m_body;
    m_body = new QWidget(this);
    layout()->addWidget(m_body);
    auto* column = new QVBoxLayout(m_body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    const QString name = objectName();
    column->addWidget(boldLabel(m_title, name + u"Title"_qs, m_body));
    if (m_rows.isEmpty()) {
        column->addWidget(emptyText(m_emptyText, name + u"Empty"_qs, m_body));
        return;
    }
    const AppStrings& strings = AppStrings::of(this);
    const QList<FinanceTypeTotal> shown = m_expanded ? m_rows : m_rows.mid(0, 5);
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const FinanceTypeTotal& type = shown[i];
        auto* row = new QWidget(m_body);
        row->setObjectName(name + u'_' + QString::number(i + 1));
        row->setMinimumHeight(44);
        row->setToolTip(strings(financeTexts::sourceDocuments));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(4, 0, 4, 0);
        QFrame* badge = tintedBox(name + u"Badge"_qs + QString::number(i + 1), m_colour, row);
        badge->setFixedSize(28, 28);
        auto* badgeRow = new QHBoxLayout(badge);
        badgeRow->setContentsMargins(0, 0, 0, 0);
        QLabel* rank = boldLabel(QString::number(i + 1), u"financeTypeRank"_qs, badge);
        colourLabel(rank, m_colour);
        rank->setAlignment(Qt::AlignCenter);
        badgeRow->addWidget(rank);
        line->addWidget(badge);
        line->addWidget(boldLabel(financeTypeName(strings, type.label), u"financeTypeName"_qs, row), 1);
        line->addWidget(mutedLabel(m_view.amountsHidden
                                       ? kMasked
                                       : QString::number(type.count) + u" · "_qs + formatAmountWithCurrency(type.amount, m_view.currency),
            u"financeTypeAmount"_qs, row));
        onTap(row, [this, type] { m_onTap(type); });
        column->addWidget(row);
    }
    if (m_rows.size() > 5)
        column->addWidget(moreToggle(name + u"More"_qs, m_rows.size() - 5, m_expanded, [this] {
            m_expanded = !m_expanded;
            QTimer::singleShot(0, this, [this] { rebuild(); });
        }, m_body));
}

FinanceTypesCard::FinanceTypesCard(ProviderContainer* account, FinanceDashboardView view, FinanceDashboardCardVariant variant,
    QWidget* parent)
    : FinanceFigureCard(u"financeTypes"_qs, AppStrings::of(parent)(financeTexts::type), account, std::move(view), parent),
      m_variant(variant)
{
    follow(&FinanceDashboardSources::typeBreakdown);
}

void FinanceTypesCard::rebuild()
{
    QVBoxLayout* column = freshContent(u"financeTypesBody"_qs);
    QWidget* body = content();
    const AppStrings& strings = AppStrings::of(this);
    const auto* state = stateOf(&FinanceDashboardSources::typeBreakdown);
    if (!showFigureState(state, u"financeTypes"_qs, column, body))
        return;
    const FinanceTypeBreakdown& breakdown = *state->valueOrNull();
    const FinanceDashboardView view = m_view;
    const auto tap = [view](PaymentType direction) {
        return [view, direction](const FinanceTypeTotal& row) {
            openFinanceDrilldown(view, {.paymentType = direction, .type = row.label});
        };
    };
    if (m_variant == FinanceDashboardCardVariant::list) {
        column->addWidget(new FinanceTypeRankedPanel(u"financeTypesIncome"_qs, strings(financeTexts::revenue),
            breakdown.incomeTypes, success(this), strings(financeTexts::noIncomeTypes), view, tap(PaymentType::debit), body));
        column->addSpacing(12);
        column->addWidget(new FinanceTypeRankedPanel(u"financeTypesExpense"_qs, strings(financeTexts::expenses),
            breakdown.expenseTypes, danger(this), strings(financeTexts::noExpenseTypes), view, tap(PaymentType::credit), body));
        return;
    }
    if (m_chart) {
        // The same panels move their donuts to this scope's types.
        m_income->setRows(breakdown.incomeTypes, view);
        m_expense->setRows(breakdown.expenseTypes, view);
    } else {
        m_chart = new QWidget(body);
        m_chart->setObjectName(u"financeTypesChart"_qs);
        m_chart->setFixedHeight(300);
        keepAcrossRebuilds(m_chart);
        auto* sides = new QHBoxLayout(m_chart);
        sides->setContentsMargins(0, 0, 0, 0);
        sides->setSpacing(16);
        QList<QColor> income{success(this)};
        income.append(slateTones());
        QList<QColor> expense{danger(this)};
        expense.append(slateTones());
        // Each side opens its documents in the scope of the card's view at the time of the tap.
        const auto tapNow = [this](PaymentType direction) {
            return [this, direction](const FinanceTypeTotal& row) {
                openFinanceDrilldown(m_view, {.paymentType = direction, .type = row.label});
            };
        };
        m_income = new FinanceTypeDonutPanel(u"financeTypesIncome"_qs, strings(financeTexts::revenue), breakdown.incomeTypes,
            income, strings(financeTexts::noIncomeTypes), view, tapNow(PaymentType::debit), m_chart);
        m_expense = new FinanceTypeDonutPanel(u"financeTypesExpense"_qs, strings(financeTexts::expenses),
            breakdown.expenseTypes, expense, strings(financeTexts::noExpenseTypes), view, tapNow(PaymentType::credit), m_chart);
        sides->addWidget(m_income, 1);
        sides->addWidget(m_expense, 1);
    }
    column->addWidget(m_chart);
    m_chart->show();
}

// -------------------------------------------------------------------------------------------------
namespace {

void openWorkOrder(const FinanceDashboardView& view, const QString& tripId)
{
    if (view.navigate)
        view.navigate(u"/transport/work-orders/edit-trip/"_qs + QString::fromLatin1(QUrl::toPercentEncoding(tripId)), true);
}

QFrame* borderedRow(const QString& name, QWidget* parent)
{
    auto* box = new QFrame(parent);
    box->setObjectName(name);
    const AppTheme& theme = themeOf(parent);
    // By class, not by name: a bucket's name holds a "+".
    box->setStyleSheet(QStringLiteral(".QFrame { border: 1px solid %1; border-radius: 8px; background: %2; }")
                           .arg(cssColor(theme.scheme.outlineVariant), cssColor(theme.scheme.surface)));
    return box;
}

// The work orders as ranked rows; a tap runs `onRow`, else opens the work order.
QWidget* agingTripList(const QList<UninvoicedTrip>& trips, const FinanceDashboardView& view,
    std::function<void(const UninvoicedTrip&)> onRow, QWidget* parent)
{
    auto* list = new QWidget(parent);
    list->setObjectName(u"financeAgingTrips"_qs);
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    if (trips.isEmpty()) {
        column->addWidget(mutedLabel(AppStrings::of(parent)(financeTexts::noUninvoiced), u"financeAgingTripsEmpty"_qs, list));
        return list;
    }
    for (qsizetype i = 0; i < trips.size(); ++i) {
        const UninvoicedTrip& trip = trips[i];
        QFrame* row = borderedRow(u"financeAgingTrip_"_qs + QString::number(i + 1), list);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(8, 6, 8, 6);
        QLabel* rank = boldLabel(QString::number(i + 1), u"financeAgingTripRank"_qs, row);
        rank->setFixedWidth(34);
        line->addWidget(rank);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(0);
        texts->addWidget(plainTextLabel(trip.tripNumber, u"financeAgingTripNumber"_qs, row));
        texts->addWidget(mutedLabel(trip.customerName, u"financeAgingTripCustomer"_qs, row));
        line->addLayout(texts, 1);
        line->addWidget(boldLabel(view.amountsHidden ? kMasked
                                                     : QString::number(trip.ageDays) + u"d  "_qs
                                                         + formatCompactAmount(trip.revenue, view.currency),
            u"financeAgingTripValue"_qs, row));
        onTap(row, [view, onRow, trip] {
            if (onRow)
                onRow(trip);
            else
                openWorkOrder(view, trip.tripId);
        });
        column->addWidget(row);
    }
    return list;
}

} // namespace

void showAgingBucketTripsDialog(QWidget* parent, const QString& bucket, const QList<UninvoicedTrip>& trips,
    const FinanceDashboardView& view)
{
    QList<UninvoicedTrip> inBucket;
    for (const UninvoicedTrip& trip : trips)
        if (agingBucketLabel(trip.ageDays) == bucket)
            inBucket.append(trip);
    auto* dialog = new FinanceListDialog(parent, u"financeAgingDialog"_qs,
        [bucket](const AppStrings& strings) { return std::pair(strings(financeTexts::aging) + u" · "_qs + bucket, QString()); },
        [inBucket, view](QDialog* dialog, const QString&, QWidget* parent) {
            QPointer<QDialog> guard(dialog);
            return agingTripList(inBucket, view, [guard, view](const UninvoicedTrip& trip) {
                if (guard)
                    guard->close();
                openWorkOrder(view, trip.tripId);
            }, parent);
        });
    dialog->resize(640, 480);
    dialog->show();
}

UninvoicedTripAgingCard::UninvoicedTripAgingCard(ProviderContainer* account, FinanceDashboardView view,
    FinanceDashboardCardVariant variant, QWidget* parent)
    : FinanceFigureCard(u"financeAging"_qs, AppStrings::of(parent)(financeTexts::aging), account, std::move(view), parent),
      m_variant(variant)
{
    follow(&FinanceDashboardSources::uninvoicedAging);
}

void UninvoicedTripAgingCard::rebuild()
{
    QVBoxLayout* column = freshContent(u"financeAgingBody"_qs);
    QWidget* body = content();
    const auto* state = stateOf(&FinanceDashboardSources::uninvoicedAging);
    // The title only over figures.
    if (QWidget* title = findChild<QWidget*>(u"financeAgingTitle"_qs, Qt::FindDirectChildrenOnly))
        title->setVisible(state && state->valueOrNull());
    if (!showFigureState(state, u"financeAging"_qs, column, body))
        return;
    const UninvoicedTripAging& aging = *state->valueOrNull();
    const FinanceDashboardView view = m_view;
    if (m_variant == FinanceDashboardCardVariant::list) {
        column->addWidget(agingTripList(aging.oldestTrips.mid(0, 5), view, {}, body));
        return;
    }
    double scale = 0;
    for (const UninvoicedAgingBucket& bucket : aging.buckets)
        scale = std::max(scale, bucket.revenue);
    const QList<UninvoicedTrip> trips = aging.trips.isEmpty() ? aging.oldestTrips : aging.trips;
    for (const UninvoicedAgingBucket& bucket : aging.buckets) {
        QFrame* row = borderedRow(u"financeAgingBucket_"_qs + bucket.label, body);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(8, 6, 8, 6);
        QLabel* label = plainTextLabel(bucket.label, u"financeAgingBucketLabel"_qs, row);
        label->setFixedWidth(52);
        line->addWidget(label);
        auto* bar = new QProgressBar(row);
        bar->setObjectName(u"financeAgingBucketBar"_qs);
        bar->setTextVisible(false);
        bar->setFixedHeight(8);
        bar->setRange(0, 1000);
        bar->setValue(scale > 0 ? int(std::lround(bucket.revenue / scale * 1000)) : 0);
        line->addWidget(bar, 1);
        line->addWidget(plainTextLabel(view.amountsHidden ? kMasked : QString::number(bucket.count),
            u"financeAgingBucketCount"_qs, row));
        line->addWidget(boldLabel(view.amountsHidden ? kMasked : formatCompactAmount(bucket.revenue, view.currency),
            u"financeAgingBucketAmount"_qs, row));
        if (bucket.count > 0)
            onTap(row, [this, view, label = bucket.label, trips] { showAgingBucketTripsDialog(this, label, trips, view); });
        column->addWidget(row);
    }
}

// -------------------------------------------------------------------------------------------------
namespace {

void openFuelDocuments(const FinanceDashboardView& view, const QList<Truck>& fleet, const QString& vehicleKey)
{
    std::optional<QString> identity;
    const QString key = normalizePlateNumber(vehicleKey);
    for (const Truck& truck : fleet)
        if (normalizePlateNumber(truck.plateNumber) == key) {
            if (truck.vehicleIdentityId && !truck.vehicleIdentityId->trimmed().isEmpty())
                identity = truck.vehicleIdentityId->trimmed();
            break;
        }
    openFinanceDrilldown(view, {.kind = FinanceDashboardDrilldownKind::fuel, .fuelTruck = vehicleKey, .vehicleIdentity = identity});
}

QWidget* truckFuelRow(const QString& name, const TruckFuelExpenditure& row, const FinanceDashboardView& view,
    std::function<void()> tap, QWidget* parent)
{
    const AppStrings& strings = AppStrings::of(parent);
    auto* box = new QFrame(parent);
    box->setObjectName(name);
    const AppTheme& theme = themeOf(parent);
    box->setStyleSheet(QStringLiteral(".QFrame { border: 1px solid %1; border-radius: 8px; background: %2; }")
                           .arg(cssColor(theme.scheme.outlineVariant), cssColor(theme.scheme.surfaceVariant)));
    auto* line = new QHBoxLayout(box);
    line->setContentsMargins(8, 6, 8, 6);
    QFrame* badge = tintedBox(name + u"Badge"_qs, theme.scheme.primary, box);
    badge->setFixedSize(32, 32);
    auto* badgeRow = new QHBoxLayout(badge);
    badgeRow->setContentsMargins(0, 0, 0, 0);
    QLabel* icon = plainTextLabel(QString(QChar(materialIcon::localGasStation)), u"financeFuelIcon"_qs, badge);
    icon->setFont(materialIconFont(18));
    colourLabel(icon, theme.scheme.primary);
    icon->setAlignment(Qt::AlignCenter);
    badgeRow->addWidget(icon);
    line->addWidget(badge);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    texts->addWidget(boldLabel(row.truckKey, u"financeFuelTruck"_qs, box));
    texts->addWidget(mutedLabel(view.amountsHidden ? kMasked
                                                   : fuelLitresText(row.litres) + u" · "_qs
                                                       + fuelDocumentsText(row.documentCount, strings),
        u"financeFuelLitres"_qs, box));
    line->addLayout(texts, 1);
    auto* figures = new QVBoxLayout;
    figures->setSpacing(0);
    QLabel* spend = boldLabel(amountText(row.spend, view), u"financeFuelSpend"_qs, box);
    spend->setAlignment(Qt::AlignRight);
    spend->setMaximumWidth(150);
    figures->addWidget(spend);
    QLabel* price = mutedLabel(view.amountsHidden ? kMasked
                                                  : formatAmountWithCurrency(row.pricedLitres > 0 ? row.spend / row.pricedLitres : 0,
                                                        view.currency) + u"/L"_qs,
        u"financeFuelPrice"_qs, box);
    price->setAlignment(Qt::AlignRight);
    price->setMaximumWidth(150);
    figures->addWidget(price);
    line->addLayout(figures);
    onTap(box, std::move(tap));
    return box;
}

} // namespace

namespace {

QVBoxLayout* listColumn(QWidget* list)
{
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    return column;
}

} // namespace

void showCounterpartyTotalsDialog(QWidget* parent, const QString& objectName, const TextPair& title, const TextPair& searchHint,
    const QList<CounterpartyTotal>& rows, const FinanceDashboardView& view, std::function<QString(const CounterpartyTotal&, const AppStrings&)> subtitle,
    std::function<void(const CounterpartyTotal&)> onSelect)
{
    auto* dialog = new FinanceListDialog(parent, objectName, [title, searchHint](const AppStrings& strings) { return std::pair(strings(title), strings(searchHint)); },
        [rows, view, subtitle, onSelect, objectName](QDialog* dialog, const QString& needle, QWidget* parent) {
            auto* list = new QWidget(parent);
            QVBoxLayout* column = listColumn(list);
            QPointer<QDialog> guard(dialog);
            int shown = 0;
            for (const CounterpartyTotal& row : rows) {
                if (!needle.isEmpty() && !row.name.toLower().contains(needle))
                    continue;
                ++shown;
                auto* ranked = new RankedAmountRow(shown, [guard, onSelect, row] {
                    if (guard)
                        guard->close();
                    onSelect(row);
                }, row.name, view.amountsHidden ? kMasked : subtitle(row, AppStrings::of(parent)), row.amount, view.amountsHidden, view.currency, list);
                ranked->setObjectName(objectName + u"Row_"_qs + QString::number(shown));
                column->addWidget(ranked);
            }
            column->addStretch(1);
            return list;
        });
    dialog->resize(560, 520);
    dialog->show();
}

void showTruckFinanceDialog(QWidget* parent, const QList<TruckFinance>& rows, const FinanceDashboardView& view)
{
    auto* dialog = new FinanceListDialog(parent, u"financeTruckFinanceDialog"_qs,
        [](const AppStrings& strings) {
            return std::pair(strings(financeTexts::truckPerformance), strings(financeTexts::searchTruck));
        },
        [rows, view](QDialog*, const QString& needle, QWidget* parent) {
            auto* list = new QWidget(parent);
            QVBoxLayout* column = listColumn(list);
            int shown = 0;
            const AppStrings& strings = AppStrings::of(parent);
            for (const TruckFinance& row : rows) {
                if (!needle.isEmpty() && !truckFinanceName(strings, row.vehicleKey).toLower().contains(needle))
                    continue;
                ++shown;
                column->addWidget(truckFinanceTile(u"financeTruckFinanceDialogRow_"_qs + QString::number(shown), row, view, list));
            }
            column->addStretch(1);
            return list;
        });
    dialog->resize(560, 520);
    dialog->show();
}

void showTruckFuelDialog(QWidget* parent, const QList<TruckFuelExpenditure>& rows, const QList<Truck>& fleet,
    const FinanceDashboardView& view)
{
    auto* dialog = new FinanceListDialog(parent, u"financeFuelDialog"_qs,
        [](const AppStrings& strings) { return std::pair(strings(financeTexts::fuel), strings(financeTexts::searchTruck)); },
        [rows, fleet, view](QDialog* dialog, const QString& needle, QWidget* parent) {
            auto* list = new QWidget(parent);
            QVBoxLayout* column = listColumn(list);
            QPointer<QDialog> guard(dialog);
            int shown = 0;
            for (const TruckFuelExpenditure& row : rows) {
                if (!needle.isEmpty() && !row.truckKey.toLower().contains(needle))
                    continue;
                ++shown;
                column->addWidget(truckFuelRow(u"financeFuelDialogRow_"_qs + QString::number(shown), row, view,
                    [guard, view, fleet, key = row.truckKey] {
                        if (guard)
                            guard->close();
                        openFuelDocuments(view, fleet, key);
                    },
                    list));
            }
            if (shown == 0)
                column->addWidget(emptyText(AppStrings::of(parent)(financeTexts::noData), u"financeFuelDialogEmpty"_qs, list));
            column->addStretch(1);
            return list;
        });
    // 65 % of the window's height.
    const QWidget* top = parent ? parent->window() : nullptr;
    dialog->resize(680, top ? std::max(320, int(top->height() * 0.65)) : 520);
    dialog->show();
}

FuelExpenditureCard::FuelExpenditureCard(ProviderContainer* account, FinanceDashboardView view, QWidget* parent)
    : FinanceFigureCard(u"financeFuel"_qs, AppStrings::of(parent)(financeTexts::fuel), account, std::move(view), parent)
{
    // The fleet as the tab has it: a truck's plate names its vehicle for the drill-down.
    if (account)
        m_fleet = account->read(trucksNotifierProvider).trucks();
    follow(&FinanceDashboardSources::fuelByTruck);
}

void FuelExpenditureCard::rebuild()
{
    QVBoxLayout* column = freshContent(u"financeFuelBody"_qs);
    QWidget* body = content();
    const AppStrings& strings = AppStrings::of(this);
    column->addWidget(mutedLabel(strings(financeTexts::fuelSubtitle), u"financeFuelSubtitle"_qs, body));
    const auto* state = stateOf(&FinanceDashboardSources::fuelByTruck);
    if (!showFigureState(state, u"financeFuel"_qs, column, body))
        return;
    const QList<TruckFuelExpenditure>& rows = *state->valueOrNull();
    if (rows.isEmpty()) {
        column->addWidget(emptyText(strings(financeTexts::noFuel), u"financeFuelEmpty"_qs, body));
        return;
    }
    const FinanceDashboardView view = m_view;
    const QList<Truck> fleet = m_fleet;
    for (qsizetype i = 0; i < rows.size() && i < 5; ++i)
        column->addWidget(truckFuelRow(u"financeFuelRow_"_qs + QString::number(i + 1), rows[i], view,
            [view, fleet, key = rows[i].truckKey] { openFuelDocuments(view, fleet, key); }, body));
    auto* all = new QPushButton(strings(financeTexts::searchAllTrucks), body);
    all->setObjectName(u"financeFuelSearchAll"_qs);
    all->setFlat(true);
    connect(all, &QPushButton::clicked, this, [this, rows, fleet, view] { showTruckFuelDialog(this, rows, fleet, view); });
    column->addWidget(all, 0, Qt::AlignLeft);
}

QWidget* buildFinanceDashboardCard(FinanceDashboardCardId id, FinanceDashboardCardVariant variant,
    ProviderContainer* account, const FinanceDashboardView& view, QWidget* parent)
{
    switch (id) {
    case FinanceDashboardCardId::revenueExpenses:
        return new RevenueExpensesCard(account, view, variant, parent);
    case FinanceDashboardCardId::expenseBreakdown:
        return new VendorExpensesCard(account, view, parent);
    case FinanceDashboardCardId::paymentCalendar:
        return new UpcomingPaymentsCard(account, view, parent);
    case FinanceDashboardCardId::invoiceStatus:
        return new InvoiceStatusCard(account, view, variant, parent);
    case FinanceDashboardCardId::topCustomers:
        return new TopCustomersCard(account, view, parent);
    case FinanceDashboardCardId::financeTypes:
        return new FinanceTypesCard(account, view, variant, parent);
    case FinanceDashboardCardId::fuelExpenditureByTruck:
        return new FuelExpenditureCard(account, view, parent);
    case FinanceDashboardCardId::uninvoicedTripAging:
        return new UninvoicedTripAgingCard(account, view, variant, parent);
    default:
        return nullptr;
    }
}

// -------------------------------------------------------------------------------------------------
FinanceDashboardBody::FinanceDashboardBody(PageContext context, FinanceDashboardView view, bool compact, bool veryNarrow,
    QWidget* parent, std::function<void()> openReports)
    : QWidget(parent), m_context(std::move(context)), m_view(std::make_shared<FinanceDashboardView>(view)),
      m_compact(compact)
{
    setObjectName(QStringLiteral("financeDashboardBody"));
    const AppStrings& strings = AppStrings::of(parent);
    auto* column = new QVBoxLayout(this);
    const int gap = compact && veryNarrow ? 12 : compact ? 16 : 24;
    if (compact)
        column->setContentsMargins(16, veryNarrow ? 4 : 8, 16, 88);
    else
        column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(gap);
    const auto push = [navigate = m_context.navigate](const QString& location) {
        return [navigate, location] {
            if (navigate)
                navigate(location, true);
        };
    };
    const QColor blue(0x21, 0x96, 0xF3);
    const QColor green(0x4C, 0xAF, 0x50);
    const QColor purple(0x9C, 0x27, 0xB0);
    auto* invoicing = new FinanceLinkCard(u"financeLinkInvoicing"_qs, materialIcon::receipt, blue,
        strings(financeTexts::invoicing), compact ? QString() : strings(financeTexts::invoicingText),
        push(u"/finance/invoicing"_qs), this);
    auto* customers = new FinanceLinkCard(u"financeLinkCustomers"_qs, materialIcon::people, green,
        strings(financeTexts::customers), compact ? QString() : strings(financeTexts::customersText),
        push(u"/people/customers"_qs), this);
    auto* reports = new FinanceLinkCard(u"financeLinkReports"_qs, materialIcon::barChart, purple,
        strings(financeTexts::reports), compact && veryNarrow ? QString() : strings(financeTexts::reportsText),
        std::move(openReports), this);
    if (compact) {
        auto* pair = new QHBoxLayout;
        pair->setSpacing(8);
        pair->addWidget(invoicing, 1);
        pair->addWidget(customers, 1);
        auto* tiles = new QVBoxLayout;
        tiles->setSpacing(8);
        tiles->addLayout(pair);
        tiles->addWidget(reports);
        column->addLayout(tiles);
    } else {
        m_links = new QBoxLayout(QBoxLayout::LeftToRight);
        m_links->setSpacing(12);
        for (QWidget* link : {static_cast<QWidget*>(invoicing), static_cast<QWidget*>(customers), static_cast<QWidget*>(reports)})
            m_links->addWidget(link, 1);
        column->addLayout(m_links);
    }
    m_kpi = new FinanceKpiSection(m_context.account, view, this);
    column->addWidget(m_kpi);
    FinanceDashboardLayoutStore* layout =
        m_context.account ? &m_context.account->read(financeDashboardLayoutProvider) : nullptr;
    m_grid = new FinanceDashboardCardGrid(layout,
        [account = m_context.account, current = m_view](FinanceDashboardCardId id, FinanceDashboardCardVariant variant,
            QWidget* parent) { return buildFinanceDashboardCard(id, variant, account, *current, parent); },
        this);
    column->addWidget(m_grid);
    column->addStretch(1);
}

void FinanceDashboardBody::setView(FinanceDashboardView view)
{
    *m_view = view;
    m_kpi->setView(view);
    for (FinanceFigureCard* card : m_grid->findChildren<FinanceFigureCard*>())
        card->setView(view);
}

void FinanceDashboardBody::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    arrange();
}

void FinanceDashboardBody::arrange()
{
    // Wide means the window, not the body: the side panel takes part of it.
    const QWidget* top = window();
    const bool wide = (top ? top->width() : width()) > kWideWindow;
    if (m_links)
        m_links->setDirection(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    m_kpi->setWide(wide);
}

// -------------------------------------------------------------------------------------------------
FinanceScreen::FinanceScreen(PageContext context, QWidget* parent)
    : QWidget(parent), m_context(std::move(context))
{
    setObjectName(QStringLiteral("financeScreen"));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    const Clock& clock = pageClock(m_context);
    m_range = dateRangeForPreset(DateRangePreset::allTime, clock.now());
    if (AccountSession* session = m_context.session) {
        // Another account: nothing of the one before is read again, and the tab starts afresh.
        connect(session, &AccountSession::accountChanged, this, [this, session] {
            m_amountsVisible = true;
            m_truckId.reset();
            followAccount(session->container());
            if (m_form)
                build();
        });
        if (!m_context.account)
            m_context.account = session->container();
    }
    followAccount(m_context.account);
    // The first form is built once the screen has its width: a wide form held by a narrow window
    // would widen it.
}

FinanceScreen::~FinanceScreen() = default;

void FinanceScreen::followAccount(ProviderContainer* account)
{
    m_currencyListener.reset();
    m_layoutListener.reset();
    m_sharedPeriodListener.reset();
    m_sharedTruckListener.reset();
    disconnect(m_fleetListener);
    m_context.account = account;
    m_currency = QStringLiteral("EUR");
    if (!account)
        return;
    m_amountsVisible = account->read(financeAmountsVisibleProvider);
    // The period and truck another finance screen left (the truck's cost view does before it
    // opens the tab), and later ones while the tab is open.
    adoptSharedChoices();
    const auto followShared = [this] {
        // The tab's own writes are no news to it (the second is told before it is written).
        if (!m_sharingChoices && adoptSharedChoices())
            scheduleRescope();
    };
    m_sharedPeriodListener = account->listen(financeReportPeriodProvider, followShared);
    m_sharedTruckListener = account->listen(financeTruckFilterProvider, followShared);
    // The layout is the company's: once the profile names it, the grid follows that layout.
    m_layoutListener = account->listen(financeDashboardLayoutProvider, [this] { scheduleRebuild(); });
    // The truck chip names the fleet's trucks once they are read.
    TrucksNotifier& trucks = account->read(trucksNotifierProvider);
    m_fleetListener = connect(&trucks, &TrucksNotifier::stateChanged, this, [this] { scheduleRebuild(); });
    startOwnedTask(this, QStringLiteral("financeFleet"), [&trucks] { return trucks.loadOnce(); });
    // "EUR" while the company's currency loads or cannot be read.
    m_currencyListener = account->listen(companyCurrencyProvider, [this] {
        if (!m_context.account)
            return;
        const QString* currency = m_context.account->read(companyCurrencyProvider).valueOrNull();
        const QString next = currency && !currency->trimmed().isEmpty() ? currency->trimmed() : QStringLiteral("EUR");
        if (next != m_currency) {
            m_currency = next;
            scheduleRebuild();
        }
    });
    if (const QString* currency = account->read(companyCurrencyProvider).valueOrNull(); currency && !currency->trimmed().isEmpty())
        m_currency = currency->trimmed();
}

namespace {

bool sameDays(const DateTimeRange& a, const DateTimeRange& b)
{
    return sofiaCalendarDay(a.start) == sofiaCalendarDay(b.start) && sofiaCalendarDay(a.end) == sofiaCalendarDay(b.end);
}

// The preset whose period has these days today, else custom.
DateRangePreset presetWithDays(const DateTimeRange& range, Instant now)
{
    for (const DateRangePreset preset : enumValues<DateRangePreset>())
        if (preset != DateRangePreset::custom && sameDays(dateRangeForPreset(preset, now), range))
            return preset;
    return DateRangePreset::custom;
}

} // namespace

bool FinanceScreen::adoptSharedChoices()
{
    if (!m_context.account)
        return false;
    bool changed = false;
    if (const std::optional<FinanceReportPeriod> period = m_context.account->read(financeReportPeriodProvider)) {
        // The tab's periods are local midnights of Bulgarian days, whatever form the writer used.
        const DateTimeRange shared{localMidnight(sofiaCalendarDay(period->start)), localMidnight(sofiaCalendarDay(period->end))};
        if (!sameDays(shared, m_range)) {
            const Clock& clock = pageClock(m_context);
            m_range = shared;
            m_preset = presetWithDays(shared, clock.now());
            changed = true;
        }
    }
    std::optional<QString> truck = m_context.account->read(financeTruckFilterProvider);
    if (truck && truck->trimmed().isEmpty())
        truck.reset();
    if (truck != m_truckId) {
        m_truckId = truck;
        changed = true;
    }
    return changed;
}

void FinanceScreen::shareChoices()
{
    if (!m_context.account)
        return;
    m_sharingChoices = true;
    m_context.account->set(financeReportPeriodProvider, std::optional<FinanceReportPeriod>(FinanceReportPeriod{m_range.start, m_range.end}));
    m_context.account->set(financeTruckFilterProvider, m_truckId);
    m_sharingChoices = false;
}

void FinanceScreen::setPeriod(DateTimeRange range, DateRangePreset preset)
{
    m_range = range;
    m_preset = preset;
    shareChoices();
    scheduleRescope();
}

void FinanceScreen::toggleAmountsVisible()
{
    m_amountsVisible = !m_amountsVisible;
    // The documents a figure opens mask their amounts with the tab.
    if (m_context.account)
        m_context.account->set(financeAmountsVisibleProvider, m_amountsVisible);
    scheduleRebuild();
}

void FinanceScreen::refresh()
{
    if (m_context.account && m_context.app)
        m_context.app->read(financeDashboardSourcesPoint).refresh(*m_context.account);
}

void FinanceScreen::openReports()
{
    if (!m_context.account || !m_context.app)
        return;
    const FinanceReportEntry* entry = &m_context.app->read(financeReportEntryPoint);
    const ReportPeriod period{sofiaCalendarDay(m_range.start), sofiaCalendarDay(m_range.end)};
    ReportFlowContext flow{m_context, QDir::tempPath()};
    startOwnedTask(this, QStringLiteral("financeReports"), [this, flow, entry, period] {
        return openFinanceReports(this, flow, *entry, period);
    });
}

QCoro::Task<> FinanceScreen::choosePeriod()
{
    QPointer<FinanceScreen> self(this);
    const Clock& clock = pageClock(m_context);
    QCoro::Task<std::optional<DateRangeSelection>> asking = showDateRangePresetDialog(this, m_preset, m_range, clock);
    const std::optional<DateRangeSelection> selection = co_await std::move(asking);
    if (self && selection)
        self->setPeriod(selection->range, selection->preset);
}

QList<Truck> FinanceScreen::fleet() const
{
    return m_context.account ? m_context.account->read(trucksNotifierProvider).trucks() : QList<Truck>();
}

QCoro::Task<> FinanceScreen::chooseTruck()
{
    QPointer<FinanceScreen> self(this);
    QCoro::Task<std::optional<QString>> asking = pickDashboardTruck(this, fleet(), m_truckId);
    const std::optional<QString> picked = co_await std::move(asking);
    if (!self)
        co_return;
    // Only a different choice is stored; every figure then follows it.
    if (const std::optional<std::optional<QString>> next = nextDashboardTruck(self->m_truckId, picked)) {
        self->m_truckId = *next;
        self->shareChoices();
        self->scheduleRescope();
    }
}

void FinanceScreen::scheduleRebuild()
{
    if (m_rebuildPending)
        return;
    m_rebuildPending = true;
    QTimer::singleShot(0, this, [this] {
        m_rebuildPending = false;
        if (m_form)
            build();
    });
}

void FinanceScreen::scheduleRescope()
{
    later(this, m_rescopePending, [this] {
        // A whole build on its way takes the scope with it.
        if (!m_form || m_rebuildPending)
            return;
        if (!m_body) {
            build();
            return;
        }
        // Building the whole page again took longer than a frame; the cards follow the scope in
        // place instead, each on a turn of its own.
        if (m_periodChip)
            m_periodChip->setValue(m_range, m_preset);
        if (m_truckChip)
            m_truckChip->setChoice(m_truckId, fleet());
        m_body->setView(dashboardViewOfNow());
    });
}

FinanceDashboardView FinanceScreen::dashboardViewOfNow() const
{
    const FinanceDashboardSources* sources = m_context.app ? &m_context.app->read(financeDashboardSourcesPoint) : nullptr;
    const QList<Truck> trucks = fleet();
    std::optional<QString> plate;
    if (const Truck* truck = dashboardTruckOf(m_truckId, trucks))
        plate = truck->plateNumber;
    return FinanceDashboardView{sources, FinanceScope{m_range, m_truckId, plate}, !m_amountsVisible, m_currency,
        m_context.navigate, m_context.clock ? m_context.clock : m_context.account ? &m_context.account->clock() : nullptr};
}

void FinanceScreen::build()
{
    delete m_form;
    const AppStrings& strings = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    const QList<Truck> trucks = fleet();
    FinanceDashboardView view = dashboardViewOfNow();
    std::function<void()> openReports;
    if (m_context.app)
        openReports = [this] { this->openReports(); };
    auto* body = new FinanceDashboardBody(m_context, view, m_compact, m_veryNarrow, this, std::move(openReports));
    m_body = body;
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("financeScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    const Clock& clock = pageClock(m_context);
    // Made inside the screen, so that they read its language and theme from the start.
    auto* chip = new DateRangePresetChip(m_range, m_preset, clock, this);
    chip->setObjectName(QStringLiteral("financePeriodChip"));
    connect(chip, &DateRangePresetChip::changed, this, &FinanceScreen::setPeriod);
    m_periodChip = chip;
    auto* truckChip = new DashboardTruckChip(this);
    truckChip->setChoice(m_truckId, trucks);
    m_truckChip = truckChip;
    connect(truckChip, &QPushButton::clicked, this, [this] {
        startOwnedTask(this, QStringLiteral("financeTruck"), [this] { return chooseTruck(); });
    });
    const char16_t eye = m_amountsVisible ? materialIcon::visibilityOff : materialIcon::visibility;
    const QString eyeText = strings(m_amountsVisible ? financeTexts::hide : financeTexts::show);
    auto* amounts = iconToolButton(u"financeAmountsToggle"_qs, eye, theme.scheme.onSurface, eyeText, nullptr);
    connect(amounts, &QToolButton::clicked, this, &FinanceScreen::toggleAmountsVisible);
    auto* refresh = iconToolButton(u"financeRefresh"_qs, materialIcon::refresh, theme.scheme.onSurface,
        m_compact ? strings(financeTexts::refresh) : QString(), nullptr);
    connect(refresh, &QToolButton::clicked, this, &FinanceScreen::refresh);
    QToolButton* customize = customizeDashboardButton(
        m_context.account ? &m_context.account->read(financeDashboardLayoutProvider) : nullptr, this);
    const auto pull = [self = QPointer<FinanceScreen>(this)]() -> QCoro::Task<> {
        if (self)
            self->refresh();
        co_return;
    };
    QWidget* form;
    if (m_compact) {
        // The period chip above the tiles; the actions in the bar (or its overflow menu).
        auto* holder = new QWidget;
        auto* holderColumn = new QVBoxLayout(holder);
        holderColumn->setContentsMargins(16, m_veryNarrow ? 4 : 8, 16, 0);
        auto* chips = new QHBoxLayout;
        chips->setSpacing(8);
        chips->addWidget(chip);
        chips->addWidget(truckChip);
        chips->addWidget(customize);
        chips->addStretch(1);
        holderColumn->addLayout(chips);
        holderColumn->addWidget(body);
        body->layout()->setContentsMargins(0, m_veryNarrow ? 12 : 16, 0, 88);
        scroll->setWidget(holder);
        QList<QWidget*> actions;
        if (m_veryNarrow) {
            delete amounts;
            delete refresh;
            auto* overflow = iconToolButton(u"financeOverflow"_qs, materialIcon::moreVert, theme.scheme.onSurface, QString(), nullptr);
            overflow->setPopupMode(QToolButton::InstantPopup);
            auto* menu = new QMenu(overflow);
            menu->setObjectName(QStringLiteral("financeOverflowMenu"));
            QAction* toggle = menu->addAction(eyeText, this, &FinanceScreen::toggleAmountsVisible);
            toggle->setObjectName(QStringLiteral("toggle_privacy"));
            QAction* period = menu->addAction(strings(financeTexts::selectRange), this, [this] {
                startOwnedTask(this, QStringLiteral("financePeriod"), [this] { return choosePeriod(); });
            });
            period->setObjectName(QStringLiteral("date_range"));
            QAction* again = menu->addAction(strings(financeTexts::refresh), this, &FinanceScreen::refresh);
            again->setObjectName(QStringLiteral("refresh"));
            overflow->setMenu(menu);
            actions = {overflow};
        } else {
            auto* calendar = iconToolButton(u"financeSelectRange"_qs, materialIcon::calendarToday, theme.scheme.onSurface,
                strings(financeTexts::selectRange), nullptr);
            connect(calendar, &QToolButton::clicked, this, [this] {
                startOwnedTask(this, QStringLiteral("financePeriod"), [this] { return choosePeriod(); });
            });
            actions = {amounts, calendar, refresh};
        }
        CompactPageScaffold::Options options;
        options.body = scroll;
        options.showNavigation = true;
        options.title = strings(financeTexts::title);
        options.showBackButton = false;
        options.actions = actions;
        options.onRefresh = pull;
        form = new CompactPageScaffold(std::move(options), m_context.router, m_context.navigation, this);
    } else {
        scroll->setWidget(body);
        auto* refreshable = new RefreshablePage(pull, scroll);
        form = new WidePageScaffold({refreshable, strings(financeTexts::title), QStringLiteral("financeTitle"),
                                        {chip, truckChip, customize, amounts, refresh}},
            m_context.router, m_context.navigation, this);
    }
    form->setObjectName(m_compact ? u"financeCompact"_qs : u"financeWide"_qs);
    m_form = form;
    m_layout->addWidget(form);
    form->show();
}

void FinanceScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int width = event->size().width();
    const bool compact = width < navigationMetrics::compactBreakpoint;
    const bool veryNarrow = width < kVeryNarrow;
    if (!m_form || compact != m_compact || veryNarrow != m_veryNarrow) {
        m_compact = compact;
        m_veryNarrow = veryNarrow;
        build();
    }
}

void FinanceScreen::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange)
        scheduleRebuild();
}

} // namespace quorvane
