#pragma once

// The payroll pieces in the account's container, for the payroll screen: the periods (of one
// worker, or of all for an empty id), the calculator, the payslip documents and their storage,
// and the repository behind them. Everything ends with the account.

#include "core/runtime/FutureProvider.h"
#include "domain/catalogue/PayrollRecords.h"

#include <QList>
#include <QString>

namespace quorvane {

class PayrollCalculator;
class PayrollRepository;
class PayslipDocumentService;
class PayslipStorage;

extern const Provider<PayrollRepository> payrollRepositoryProvider;
extern const Provider<PayslipStorage> payslipStorageProvider;
extern const Provider<PayslipDocumentService> payslipDocumentServiceProvider;
extern const Provider<PayrollCalculator> payrollCalculatorProvider;

// Newest start first; any failure fails the whole list.
extern const FutureProviderFamily<QList<PayrollPeriod>, QString> payrollPeriodsProvider;

} // namespace quorvane
