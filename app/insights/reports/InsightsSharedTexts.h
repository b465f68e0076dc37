/*
 * Defines fixed labels as inline constexpr pairs, so each name stands for one object across the
 * source files that include it, and a changed wording reaches every use of that name. In each pair
 * the English text comes first; a swapped pair would still compile and show the wrong language.
 */
#pragma once

#include "core/runtime/TextPair.h"

// The texts that several screens of insights show alike, each once with its English and Bulgarian form.
namespace quorvane::insightsSharedTexts {

inline constexpr TextPair aging{"Uninvoiced trips aged by days", "Нефактурирани курсове по давност"};
inline constexpr TextPair expensesByVendor{"Expenses by Vendor", "Разходи по доставчик"};
inline constexpr TextPair income{"Income", "Приход"};
inline constexpr TextPair noDataAvailable{"No data available", "Няма налични данни"};
inline constexpr TextPair revenueVsExpenses{"Revenue vs Expenses", "Приходи срещу Разходи"};
inline constexpr TextPair topCustomersByRevenue{"Top Customers by Revenue", "Топ клиенти по приходи"};
inline constexpr TextPair transportPickerNotice{
    "Transport reports use work orders and linked operational expenses. The truck income and cost ledger also reconciles Finance expenses and note adjustments.",
    "Транспортните отчети използват работни поръчки и свързани оперативни разходи. Дневникът за приходи и разходи по камион включва и разходите от „Финанси“ и корекциите с известия."};

} // namespace quorvane::insightsSharedTexts
