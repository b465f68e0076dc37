/*
 * Drives one payroll period from chosen inputs through calculation to a saved or exported payslip.
 * Input changes go through invalidateCalculation(), which raises `m_token`; calculations and
 * movement-day counts take the token before waiting and apply their answer only if it still
 * matches. Saving and exporting both start at canSavePayroll(), freeze the figures with
 * confirmed(), then render the PDF. Coroutines that wait copy the `m_alive` pointer into their
 * frame and check it before touching a member again, because the form may be destroyed meanwhile.
 */
#include "people/payroll/PayrollPeriodForm.h"

#include "core/runtime/Clock.h"
#include "core/runtime/FailureText.h"
#include "core/shell/CommonTexts.h"
#include "core/util/SofiaTime.h"
#include "people/payroll/PayrollCalculator.h"
#include "people/payroll/PayrollSaving.h"
#include "people/payroll/PayslipPdf.h"
#include "people/payroll/PayslipStorage.h"

namespace quorvane {
namespace {

constexpr TextPair kInvalidDate{"Please enter a valid date", "Моля въведете валидна дата"};
// Ends in a colon and a space because the host puts the error's own words after the text.
constexpr TextPair kCalculationFailed{"Error calculating: ", "Грешка при изчисление: "};
constexpr TextPair kNoTruck{"Worker has no assigned truck", "Служителят няма назначен камион"};
constexpr TextPair kMovementDaysFailed{"Error fetching GPS days: ", "Грешка при извличане на GPS дни: "};
constexpr TextPair kExported{"PDF exported successfully", "PDF е експортиран успешно"};
constexpr TextPair kExportFailed{"Error exporting PDF: ", "Грешка при експортиране на PDF: "};

} // namespace

// The figures of one save or export, held by value in the coroutine's frame, so that rendering
// does not read the live inputs while it waits.
struct PayrollPeriodForm::Confirmed {
    PayrollCalculation calculation;
    Worker worker;
    PayrollPeriod preview;
    PayslipBreakdown breakdown;
};

PayrollPeriodForm::PayrollPeriodForm(PayrollCalculator& calculator, PayslipDocumentService& documents, PayslipStorage& storage,
                                     PayrollRepository& repository, const Clock& clock, PayrollFormHost& host, QString language)
    : m_calculator(calculator), m_documents(documents), m_storage(storage), m_repository(repository), m_clock(clock),
      m_host(host), m_language(std::move(language))
{
}

// The old result is dropped before the invalidation, so `m_needsRecalculation` ends up false: with
// a new worker there is nothing to recalculate, only a first calculation to run.
void PayrollPeriodForm::selectWorker(std::optional<Worker> worker)
{
    m_worker = std::move(worker);
    m_calculation.reset();
    invalidateCalculation();
}

void PayrollPeriodForm::setDates(QDate start, QDate end)
{
    m_start = start;
    m_end = end;
    invalidateCalculation();
}

void PayrollPeriodForm::setKilometerSource(KilometerSource source)
{
    // Ignored while a payslip is being saved or exported, but allowed during a calculation, whose
    // answer the raised token then discards.
    if (m_saving || m_exporting)
        return;
    m_source = source;
    invalidateCalculation();
}

// Also forgets the movement days and the reviewed truck, which belonged to the previous inputs. An
// existing calculation stays readable but is marked outdated, which blocks saving;
// `adjustmentReason` is kept.
void PayrollPeriodForm::invalidateCalculation()
{
    ++m_token;
    inputs.vehicleMovementDays.reset();
    inputs.reviewedTruckId.reset();
    m_needsRecalculation = m_calculation.has_value();
}

bool PayrollPeriodForm::canSavePayroll() const
{
    if (!m_calculation || !m_worker || m_calculation->workerId != m_worker->id || m_needsRecalculation || busy())
        return false;
    if (!breakdownInputsValid(inputs))
        return false;
    // Unadjusted figures need no reason. Adjusted ones need more than blanks: a reason of three
    // spaces trims to empty and refuses the save.
    return !breakdownAdjusted(inputs, *m_calculation, *m_worker) || !inputs.adjustmentReason.trimmed().isEmpty();
}

// Needs both a calculation and a worker, since it dereferences them unchecked; callers establish
// this with canSavePayroll(). The breakdown and the preview are built from the confirmed
// calculation, not the raw one.
PayrollPeriodForm::Confirmed PayrollPeriodForm::confirmed() const
{
    Confirmed c;
    c.calculation = buildConfirmedCalculation(inputs, *m_calculation, *m_worker);
    c.worker = workerWithEnteredRates(inputs, *m_worker);
    c.preview = buildPayslipPreviewPeriod(c.calculation, *m_worker, m_start, m_end);
    c.breakdown = buildPayslipBreakdown(inputs, c.calculation);
    return c;
}

QCoro::Task<void> PayrollPeriodForm::runPayrollCalculation(PayrollKilometerSource source)
{
    if (!m_worker || busy())
        co_return;
    // A one-day period, with start equal to end, is accepted.
    if (!m_start.isValid() || !m_end.isValid() || m_end < m_start) {
        m_host.showMessage(kInvalidDate, {});
        co_return;
    }
    const std::shared_ptr<bool> alive = m_alive;
    const quint64 token = m_token;
    m_calculating = true;
    PayrollCalculationRequest request{*m_worker, source, m_start, m_end, inputs.reviewedTruckId, std::nullopt};
    // The reason goes along only with a reviewed truck; a reason typed for adjusted figures alone
    // is not sent to the calculator.
    if (inputs.reviewedTruckId)
        request.reviewReason = inputs.adjustmentReason;
    try {
        QCoro::Task<PayrollCalculation> running = m_calculator.calculate(std::move(request));
        PayrollCalculation result = co_await std::move(running);
        // `*alive` comes first because `m_token` can't be read once the form is gone. Example: a
        // run starts at token 4, setDates() raises it to 5, and the result is dropped without a
        // message.
        if (*alive && token == m_token) {
            m_calculation = std::move(result);
            // The form's source follows the one actually calculated, which may differ from the
            // selected one, as after a truck review.
            m_source = source == PayrollKilometerSource::tachograph ? KilometerSource::tachograph : KilometerSource::gpsTotal;
            m_needsRecalculation = false;
            fillBreakdownFromCalculation(inputs, *m_calculation, *m_worker);
        }
    } catch (...) {
        if (*alive && token == m_token)
            m_host.showMessage(kCalculationFailed, failureText(std::current_exception()));
    }
    // Outside the token check: an outdated run must also release the flag, or busy() would stay
    // true and block further actions.
    if (*alive)
        m_calculating = false;
}

QCoro::Task<void> PayrollPeriodForm::loadVehicleMovementDays()
{
    if (busy())
        co_return;
    if (!m_worker || !m_worker->truckId || m_worker->truckId->isEmpty()) {
        m_host.showMessage(kNoTruck, {});
        co_return;
    }
    if (!m_start.isValid() || !m_end.isValid() || m_end < m_start) {
        m_host.showMessage(kInvalidDate, {});
        co_return;
    }
    const std::shared_ptr<bool> alive = m_alive;
    const quint64 token = m_token;
    m_loadingMovementDays = true;
    try {
        QCoro::Task<VehicleMovementDays> counting = m_calculator.countVehicleMovementDays(*m_worker->truckId, m_start, m_end);
        const VehicleMovementDays counted = co_await std::move(counting);
        if (*alive && token == m_token) {
            // Tests whether a count exists, not its value, so 0 days is stored as a valid result.
            if (counted.days)
                inputs.vehicleMovementDays = *counted.days;
            else
                m_host.showMessage(counted.failure, counted.detail);
        }
    } catch (...) {
        if (*alive && token == m_token)
            m_host.showMessage(kMovementDaysFailed, failureText(std::current_exception()));
    }
    if (*alive)
        m_loadingMovementDays = false;
}

QCoro::Task<void> PayrollPeriodForm::reviewTruckForPeriod()
{
    if (!m_worker || busy())
        co_return;
    const std::shared_ptr<bool> alive = m_alive;
    std::optional<std::pair<QString, QString>> choice;
    try {
        choice = co_await m_host.reviewTruck();
    } catch (...) {
        if (*alive)
            m_host.showMessage(commonTexts::errorLoadingTrucks, {});
        co_return;
    }
    if (!*alive || !choice)
        co_return;
    // Must come before the two assignments, since it clears `reviewedTruckId`. It also raises the
    // token before runPayrollCalculation() takes its copy, so the new run isn't discarded as
    // outdated.
    invalidateCalculation();
    inputs.reviewedTruckId = choice->first;
    inputs.adjustmentReason = choice->second;
    co_await runPayrollCalculation(PayrollKilometerSource::gpsOdometer);
}

QCoro::Task<void> PayrollPeriodForm::pickPayrollDate(bool isStart)
{
    if (m_saving || m_exporting)
        co_return;
    const std::shared_ptr<bool> alive = m_alive;
    const QDate today = sofiaCalendarDay(m_clock.now());
    QDate current = m_end;
    if (isStart)
        current = m_start;
    // The latest selectable day is 365 days after today in Sofia: on 10 May 2025 that is 10 May
    // 2026.
    const std::optional<QDate> picked = co_await m_host.pickDate(current, QDate(2020, 1, 1), today.addDays(365));
    if (!*alive || !picked)
        co_return;
    // An unset other end accepts any day, and equal days pass. With an end of 31 March, a start of
    // 31 March is taken, while 2 April is refused and leaves the period and calculation unchanged.
    const bool inOrder = isStart ? !(m_end.isValid() && *picked > m_end) : !(m_start.isValid() && *picked < m_start);
    if (!inOrder) {
        m_host.showMessage(kInvalidDate, {});
        co_return;
    }
    if (isStart)
        m_start = *picked;
    else
        m_end = *picked;
    invalidateCalculation();
}

QCoro::Task<void> PayrollPeriodForm::createPayrollPeriod()
{
    if (!canSavePayroll())
        co_return;
    const std::shared_ptr<bool> alive = m_alive;
    // Set only after canSavePayroll(), which refuses while busy() is true; from here a second save
    // or an export is turned away.
    m_saving = true;
    const Confirmed c = confirmed();
    PayrollSaveOutcome outcome;
    try {
        QCoro::Task<QByteArray> rendering = m_documents.renderPayslipPdf(m_language, c.preview, c.breakdown, c.worker);
        const QByteArray pdf = co_await std::move(rendering);
        // The form (and the account's storage and payroll it saves to) went while the payslip was drawn.
        if (!*alive)
            co_return;
        QCoro::Task<PayrollSaveOutcome> saving = savePayrollPeriod(m_storage, m_repository,
            PayrollSaveRequest{c.calculation, pdf, c.preview.companyId, c.worker.id, c.worker.name, m_start, m_end});
        outcome = co_await std::move(saving);
    } catch (...) {
        // Rendering failed: nothing was stored.
        outcome.result = PayrollSaveResult::failed;
        outcome.message = {"The payslip could not be saved. Try again.", "Фишът не може да се запише. Опитай отново."};
    }
    // Checked again because the form may also have gone during the save; the failure path passes
    // here too.
    if (!*alive)
        co_return;
    m_saving = false;
    if (outcome.closesForm())
        m_host.saved();
    m_host.showMessage(outcome.message, {});
}

QCoro::Task<void> PayrollPeriodForm::exportPayrollPdf()
{
    if (!canSavePayroll())
        co_return;
    const std::shared_ptr<bool> alive = m_alive;
    m_exporting = true;
    const Confirmed c = confirmed();
    try {
        QCoro::Task<QByteArray> rendering = m_documents.renderPayslipPdf(m_language, c.preview, c.breakdown, c.worker);
        const QByteArray pdf = co_await std::move(rendering);
        // The folder is the host's: nothing is written once the form went.
        if (!*alive)
            co_return;
        const QString path = writePayslipExport(m_host.documentsFolder(), payslipExportFileName(c.worker.name, m_start, m_end), pdf);
        m_host.openFile(path);
        m_host.showMessage(kExported, {});
    } catch (...) {
        // A failure in rendering or in writing the file arrives here, and is shown only if the
        // form still exists.
        if (*alive)
            m_host.showMessage(kExportFailed, failureText(std::current_exception()));
    }
    if (*alive)
        m_exporting = false;
}

} // namespace quorvane
