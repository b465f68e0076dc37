/*
 * Holds the English and Bulgarian wording as compile-time pairs, the English text first and the
 * Bulgarian second. A caller passes the whole pair on, as workerRateLabel does, or takes one side
 * with pick(language), as workerRateText does. Being `inline constexpr`, each pair is one object
 * however many sources include the header.
 */
#pragma once

#include "core/runtime/TextPair.h"

// The texts that several screens of people show alike, each once with its English and Bulgarian form.
namespace quorvane::peopleSharedTexts {

inline constexpr TextPair addWorker{"Add Worker", "Добави служител"};
inline constexpr TextPair advancePaidOut{"Advance paid out", "Изплатен аванс"};
inline constexpr TextPair allWorkers{"All Workers", "Всички служители"};
inline constexpr TextPair approved{"Approved", "Одобрен"};
// The wording promises that recording a deduction leaves payroll alone, so it must change together
// with that behaviour.
inline constexpr TextPair confirmHere{
    "Confirm actual deductions here. These records do not change payroll.",
    "Записвайте действителните удръжки тук. Тези записи не променят ведомостите за заплати."};
inline constexpr TextPair createPayrollPeriod{"Create Payroll Period", "Създай период за заплащане"};
inline constexpr TextPair datePaidOut{"Date paid out", "Дата на изплащане"};
inline constexpr TextPair deductFrom{"Deduct from", "Удръжка от"};
inline constexpr TextPair draft{"Draft", "Чернова"};
inline constexpr TextPair dropoffs{"Dropoffs", "Разтоварвания"};
inline constexpr TextPair editRemainingSchedule{"Edit remaining schedule", "Промени оставащия план"};
// States a payment rule to the user: the salary for March is due by 5 April, and an installment
// still unpaid after that day moves on.
inline constexpr TextPair footer{
    "Salary is paid by the 5th of the following month. Unpaid installments carry forward after that date.",
    "Заплатата се изплаща до 5-о число на следващия месец. След тази дата непогасените вноски се прехвърлят."};
inline constexpr TextPair jobTitle{"Job Title", "Длъжност"};
inline constexpr TextPair km{"KM", "КМ"};
// Both forms end in a colon and a space, so that a detail can follow directly.
inline constexpr TextPair loadingWorkersFailed{"Error loading workers: ", "Грешка при зареждане на служители: "};
inline constexpr TextPair newAdvance{"New advance", "Нов аванс"};
inline constexpr TextPair noContactInformation{"No contact information", "Няма контакт"};
inline constexpr TextPair noJobTitle{"No job title", "Без длъжност"};
inline constexpr TextPair paid{"Paid", "Платен"};
inline constexpr TextPair paymentBy{"Payment by", "Плащане до"};
inline constexpr TextPair payRates{"Pay Rates", "Ставки за заплащане"};
inline constexpr TextPair payroll{"Payroll", "Заплати"};
inline constexpr TextPair perDayRate{"Per Day Rate", "Ставка на ден"};
inline constexpr TextPair periodEnd{"Period End", "Край на период"};
inline constexpr TextPair periodStart{"Period Start", "Начало на период"};
// workerRateLabel also falls back to this label for a kind it does not know.
inline constexpr TextPair perKilometerRate{"Per Kilometer Rate", "Ставка на км"};
inline constexpr TextPair recordDeduction{"Record deduction", "Запиши удръжка"};
inline constexpr TextPair remaining{"Remaining", "Остатък"};
inline constexpr TextPair repaymentSchedule{"Repayment schedule", "План за удръжки"};
// Fits only where the form keeps the user's input after a failure, because the text says so.
inline constexpr TextPair retained{"Could not complete the operation. Your changes are retained. Try again.",
                                   "Операцията не бе завършена. Промените са запазени във формата. Опитайте отново."};
inline constexpr TextPair salaryMonth{"Salary month", "Месец на заплата"};
inline constexpr TextPair searchDrivers{"Search drivers", "Търсене на шофьор"};
inline constexpr TextPair searchHint{"Search workers (name, job title, email, phone, etc.)",
                                     "Търсене на служители (име, длъжност, имейл, телефон)"};
// Begins with a slash and no space because workerRateText appends it straight to the amount, as in
// "€12.50/dropoff".
inline constexpr TextPair unitDropoff{"/dropoff", "/разтоварване"};

} // namespace quorvane::peopleSharedTexts
