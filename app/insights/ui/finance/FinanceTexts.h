/*
 * Holds the wording of the finance screens as constants, the English text first and the Bulgarian
 * second. Code passes a constant to AppStrings to get a plain string, so a screen changes language
 * by asking again when it is rebuilt. The order within a pair matters: swapped texts would still
 * compile and show the wrong language.
 */
#pragma once

#include "core/runtime/TextPair.h"

// The Finance tab's texts.
namespace quorvane::financeTexts {

inline constexpr TextPair hide{"Hide", "Скрий"};
inline constexpr TextPair show{"Show", "Покажи"};
inline constexpr TextPair invoicingText{"Create, manage, and track invoices", "Създаване, управление и проследяване на фактури"};
inline constexpr TextPair customersText{"Manage your customer database", "Управление на базата данни с клиенти"};
inline constexpr TextPair reportsText{"Invoices and debit/credit notes — not work orders.",
    "Фактури и дебитни/кредитни известия — без работни поръчки."};
inline constexpr TextPair revenueBreakdown{"Revenue Breakdown", "Разбивка на приходите"};
inline constexpr TextPair expenseBreakdown{"Expense Breakdown", "Разбивка на разходите"};
// This result is taken from the totals with VAT; the net amount beside it on the card has its
// label among the common texts.
inline constexpr TextPair grossProfit{"Gross profit", "Брутна печалба"};
inline constexpr TextPair vatBalance{"VAT Balance", "ДДС баланс"};
inline constexpr TextPair collections{"Collections & Tax", "Събираемост и данъци"};
inline constexpr TextPair outstanding{"Outstanding", "Неплатени"};
inline constexpr TextPair overdue{"Overdue", "Просрочени"};
inline constexpr TextPair cashFlow{"Cash Flow (30d)", "Паричен поток (30д)"};
inline constexpr TextPair vatPayable{"VAT Payable", "ДДС за плащане"};
inline constexpr TextPair vatRecoverable{"VAT Recoverable", "ДДС за възстановяване"};
// Ends in a colon and a space, so the error's own text can follow directly; both languages need
// that ending.
inline constexpr TextPair kpiError{"Error loading KPIs: ", "Грешка при зареждане на показатели: "};
inline constexpr TextPair orderStatus{"Order status", "Статус на заявките"};
// The month is decided by the first loading date: an order loaded on 31 January and delivered in
// February counts for January.
inline constexpr TextPair orderNote{
    "Revenue comes from work orders and is counted by the first loading date, even when loading is on the last day of the month.",
    "Приходите идват от заявки и се броят по първата дата на товарене, дори когато товаренето е в последния ден от месеца."};
// Stands in for the key of expenses without a truck. The truck search matches this wording too, so
// changing it changes what users can find by typing.
inline constexpr TextPair unassignedTruck{"Unassigned", "Неразпределени"};
// Serves as the title of both the truck card and the dialog it opens.
inline constexpr TextPair truckPerformance{"Truck Performance Details", "Детайли за представянето на камиона"};
inline constexpr TextPair noTruckFinance{"No finance data for this selection", "Няма финансови данни за тази селекция"};
inline constexpr TextPair chartUnavailable{"The chart cannot be shown: the charts component is missing or damaged.",
    "Графиката не може да бъде показана: компонентът за графики липсва или е повреден."};
inline constexpr TextPair noExpenses{"No expense data", "Няма данни за разходи"};
inline constexpr TextPair noUpcoming{"No upcoming payments", "Няма предстоящи плащания"};
// Money coming in from customers; the matching text for money going out to suppliers is toPayText.
inline constexpr TextPair toReceiveText{"Customer money due or overdue", "Плащания от клиенти към вас"};
inline constexpr TextPair noReceivables{"No customer payments due", "Няма дължими плащания от клиенти"};
inline constexpr TextPair toPayText{"Supplier/vendor money you owe", "Суми, които дължите на доставчици"};
inline constexpr TextPair noPayables{"No supplier payments due", "Няма дължими плащания към доставчици"};
inline constexpr TextPair noCustomers{"No customer data", "Няма данни за клиенти"};
// Starts with a space in both languages, so that it can be joined straight to a number, as in "5
// invoices".
inline constexpr TextPair invoices{" invoices", " фактури"};
inline constexpr TextPair noInvoices{"No invoices", "Няма фактури"};
inline constexpr TextPair noIncomeTypes{"No income types", "Няма типове приходи"};
inline constexpr TextPair noExpenseTypes{"No expense types", "Няма типове разходи"};
inline constexpr TextPair more{"more", "още"};
inline constexpr TextPair noUninvoiced{"No uninvoiced trips", "Няма нефактурирани курсове"};
inline constexpr TextPair searchAllTrucks{"Click to search all trucks", "Натиснете, за да потърсите всички камиони"};
// Passed to the truck dialog as its hint. An empty hint there means a list without a search field,
// so this text must not be empty.
inline constexpr TextPair searchTruck{"Search truck", "Търсене на камион"};
inline constexpr TextPair searchAllVendors{"Click to search all vendors", "Натиснете, за да потърсите всички доставчици"};
inline constexpr TextPair searchVendor{"Search vendor", "Търсене на доставчик"};
inline constexpr TextPair searchAllCustomers{"Click to search all customers", "Натиснете, за да потърсите всички клиенти"};
inline constexpr TextPair searchCustomer{"Search customer", "Търсене на клиент"};

} // namespace quorvane::financeTexts
