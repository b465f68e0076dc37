/*
 * Uploads the payslip PDF, creates the period that refers to it, and reports the result as an
 * outcome with a bilingual message. A failure is kept as an exception_ptr, and two facts then
 * decide what happens: whether the upload had finished, and whether the backend refused the
 * request. The helpers rethrow the exception to learn its type, and only a BackendException can
 * match.
 */
#include "people/payroll/PayrollSaving.h"

#include "core/backend/BackendErrors.h"
#include "core/runtime/FailureText.h"
#include "people/payroll/PayrollRepository.h"
#include "people/payroll/PayslipStorage.h"

#include <QLoggingCategory>

namespace quorvane {
namespace {

Q_LOGGING_CATEGORY(lcPayrollSaving, "quorvane.payroll.saving")

constexpr TextPair kCreated{"Payroll period created", "Периодът за заплати е създаден"};
constexpr TextPair kUncertain{
    "The save could not be confirmed. Check the refreshed payslip list before creating this period again. Its PDF has been preserved.",
    "Записването не е потвърдено. Провери обновения списък с фишове, преди да създадеш периода отново. PDF файлът е запазен."};
constexpr TextPair kOverlap{"This worker already has a payslip for part of this period. Choose dates that do not overlap.",
    "Работникът вече има фиш за част от този период. Избери дати без припокриване."};
constexpr TextPair kFailed{"The payslip could not be saved. Try again.", "Фишът не може да се запише. Опитай отново."};
constexpr TextPair kWorkerMissing{"This worker is not one of your company's workers any more. Nothing was saved.",
    "Този работник вече не е от работниците на фирмата. Нищо не е записано."};

// The failure must not be null, since std::rethrow_exception requires an exception to throw.
bool hasCode(std::exception_ptr failure, QStringView wanted)
{
    try {
        std::rethrow_exception(failure);
    } catch (const BackendException& error) {
        return error.code() == wanted;
    } catch (...) {
        return false;
    }
}

// The search is case-sensitive and depends on the wording of the backend's message, so a change of
// that text would turn an overlap into a general failure.
bool mentionsOverlap(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const BackendException& error) {
        return error.message().contains(QStringLiteral("overlap"));
    } catch (...) {
        return false;
    }
}

} // namespace

bool isPayrollRejection(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const BackendException& error) {
        // The prefixes 22 and 23 cover whole classes, so 23505 and 23P01 both count. Any other
        // code or exception type leaves it open whether the period was created.
        const QString& code = error.code();
        // P0002: the worker is unknown or another company's; the procedure wrote nothing.
        return code == u"P0001" || code == u"P0002" || code == u"42501" || code.startsWith(u"22") || code.startsWith(u"23");
    } catch (...) {
        return false;
    }
}

// The request is taken by value and lives in the coroutine's frame across the awaits; the storage
// and repository are references and must outlive the task.
QCoro::Task<PayrollSaveOutcome> savePayrollPeriod(PayslipStorage& storage, PayrollRepository& repository,
                                                  PayrollSaveRequest request)
{
    // Declared outside the try block because the steps after it need it: a value here means that
    // the upload finished.
    std::optional<StoredPayslipPdf> stored;
    std::exception_ptr failure;
    PayrollSaveOutcome outcome;
    try {
        stored = co_await storage.uploadPayslipPdf(request.companyId, request.pdf, request.periodEnd, request.periodStart,
            request.workerId, request.workerName);
        outcome.period = co_await repository.createPayrollPeriodWithEvidence(request.calculation, stored->fileName,
            stored->generatedAt, stored->storagePath, request.periodEnd, request.periodStart, request.workerId);
        outcome.result = PayrollSaveResult::created;
        outcome.message = kCreated;
        co_return outcome;
    } catch (...) {
        // C++ does not allow co_await inside a catch handler, so the exception is kept and the
        // cleanup runs after the block.
        failure = std::current_exception();
    }
    const bool rejected = isPayrollRejection(failure);
    // After a lost connection, for instance, the period may exist and refer to this PDF; deleting
    // the file would leave that payslip without its document.
    if (stored && !rejected) {
        outcome.result = PayrollSaveResult::uncertain;
        outcome.message = kUncertain;
        co_return outcome;
    }
    if (stored) {
        // A failed cleanup is only logged, so the user still gets the message for the original
        // failure.
        try {
            co_await storage.deletePayslipPdf(stored->storagePath);
        } catch (...) {
            qCDebug(lcPayrollSaving).noquote() << "Payroll PDF cleanup failed: " + failureText(std::current_exception());
        }
    }
    // P0001 with "overlap" in its message gives the overlap result, P0002 without it gives failed
    // with the missing-worker text, and a broken upload gives failed with the general text.
    const bool overlap = rejected && mentionsOverlap(failure);
    outcome.result = overlap ? PayrollSaveResult::overlap : PayrollSaveResult::failed;
    if (overlap)
        outcome.message = kOverlap;
    else if (rejected && hasCode(failure, u"P0002"))
        outcome.message = kWorkerMissing;
    else
        outcome.message = kFailed;
    co_return outcome;
}

} // namespace quorvane
