#pragma once

#include "core/runtime/TextPair.h"

// The Finance tab's texts.
namespace quorvane::financeTexts {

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

} // namespace quorvane::financeTexts
