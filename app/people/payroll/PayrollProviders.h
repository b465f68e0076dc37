#pragma once

// The payroll pieces in the account's container, for the payroll screen: the list's first page
// and tiles (of a filter), the calculator, the payslip documents and their storage,
// and the repository behind them. Everything ends with the account.

#include "core/runtime/FutureProvider.h"
#include "domain/catalogue/PayrollRecords.h"
#include "people/payroll/PayrollRepository.h"

#include <QList>
#include <QString>

namespace quorvane {

class PayrollCalculator;
class PayslipDocumentService;
class PayslipStorage;

extern const Provider<PayrollRepository> payrollRepositoryProvider;
extern const Provider<PayslipStorage> payslipStorageProvider;
extern const Provider<PayslipDocumentService> payslipDocumentServiceProvider;
extern const Provider<PayrollCalculator> payrollCalculatorProvider;

// The first page of the filter's periods, newest start first, and its tiles; either failing
// fails both. The screen reads the further pages from the repository as the list scrolls.
extern const FutureProviderFamily<PayrollPeriodList, PayrollPeriodFilter> payrollPeriodListProvider;

} // namespace quorvane
