#pragma once

// Saving a confirmed payroll calculation: the payslip PDF is stored first, then one procedure
// creates the period. The PDF is removed again only when the backend certainly did not create
// the period; when the answer was lost it stays, and the caller is told to check the list.

#include "core/runtime/TextPair.h"
#include "domain/catalogue/PayrollRecords.h"
#include "people/payroll/PayrollCalculation.h"

#include <QByteArray>
#include <QDate>
#include <QString>

#include <exception>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class PayrollRepository;
class PayslipStorage;

enum class PayrollSaveResult { created, overlap, failed, uncertain };

struct PayrollSaveOutcome {
    PayrollSaveResult result = PayrollSaveResult::failed;
    std::optional<PayrollPeriod> period;
    // What the form shows.
    TextPair message;
    // Whether the list must be reloaded and the form closed (created or uncertain).
    bool closesForm() const { return result == PayrollSaveResult::created || result == PayrollSaveResult::uncertain; }
};

// True for an answer by which the backend refused the creation: codes P0001, 42501, 22xxx, 23xxx.
bool isPayrollRejection(std::exception_ptr failure);

struct PayrollSaveRequest {
    PayrollCalculation calculation;
    QByteArray pdf;
    std::optional<QString> companyId;
    QString workerId;
    QString workerName;
    QDate periodStart;
    QDate periodEnd;
};

QCoro::Task<PayrollSaveOutcome> savePayrollPeriod(PayslipStorage& storage, PayrollRepository& repository,
                                                  PayrollSaveRequest request);

} // namespace quorvane
