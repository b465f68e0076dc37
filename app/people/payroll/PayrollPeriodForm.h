#pragma once

// The state and actions of the form that creates a payroll period, without widgets: the screen
// draws it and supplies the seams (the date picker, the truck review dialog, opening a file,
// showing a message, PayrollFormHost). Calculating, saving and exporting exclude each other; a calculation that
// ends after the inputs changed is dropped.

#include "core/runtime/TextPair.h"
#include "domain/catalogue/WorkerEnums.h"
#include "people/payroll/PayrollBreakdown.h"
#include "people/payroll/PayrollCalculation.h"

#include <QDate>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class Clock;
class PayrollCalculator;
class PayrollRepository;
class PayslipDocumentService;
class PayslipStorage;

// What the screen that draws the form supplies.
class PayrollFormHost {
public:
    virtual ~PayrollFormHost() = default;
    // The platform's date picker at `current` between the two days; none when dismissed.
    virtual QCoro::Task<std::optional<QDate>> pickDate(QDate current, QDate earliest, QDate latest) = 0;
    // The "Confirm truck for this period" dialog: the truck id and the trimmed reason, or none.
    virtual QCoro::Task<std::optional<std::pair<QString, QString>>> reviewTruck() = 0;
    // Opens a local file with the system's application.
    virtual bool openFile(const QString& path) = 0;
    // A message for 4 s; `detail` follows the text (an error's own words), empty for none.
    virtual void showMessage(TextPair text, QString detail) = 0;
    // After a save (or an unconfirmed one): the list reloads and the form closes.
    virtual void saved() = 0;
    // Where exports go (the user's documents folder).
    virtual QString documentsFolder() const = 0;
};

class PayrollPeriodForm {
public:
    PayrollPeriodForm(PayrollCalculator& calculator, PayslipDocumentService& documents, PayslipStorage& storage,
                      PayrollRepository& repository, const Clock& clock, PayrollFormHost& host, QString language);

    void selectWorker(std::optional<Worker> worker);
    void setDates(QDate start, QDate end);
    // The kilometre source of the next calculation; a change asks for a new one.
    void setKilometerSource(KilometerSource source);
    bool saving() const { return m_saving; }
    bool exporting() const { return m_exporting; }
    bool calculating() const { return m_calculating; }
    bool loadingMovementDays() const { return m_loadingMovementDays; }
    // Any input change after a calculation asks for a new one.
    void invalidateCalculation();

    QCoro::Task<void> runPayrollCalculation(PayrollKilometerSource source);
    // Counts the days the worker's truck moved in the period (GPS), kept as movement evidence.
    QCoro::Task<void> loadVehicleMovementDays();
    QCoro::Task<void> reviewTruckForPeriod();
    QCoro::Task<void> pickPayrollDate(bool isStart);
    QCoro::Task<void> createPayrollPeriod();
    QCoro::Task<void> exportPayrollPdf();

    // A current calculation of the selected worker, nothing pending or busy, valid inputs, and a
    // reason when the figures were adjusted.
    bool canSavePayroll() const;
    bool busy() const { return m_calculating || m_saving || m_exporting || m_loadingMovementDays; }

    PayrollBreakdownInputs inputs;
    const std::optional<PayrollCalculation>& calculation() const { return m_calculation; }
    const std::optional<Worker>& worker() const { return m_worker; }
    QDate periodStart() const { return m_start; }
    QDate periodEnd() const { return m_end; }
    KilometerSource kilometerSource() const { return m_source; }
    bool needsRecalculation() const { return m_needsRecalculation; }

private:
    struct Confirmed;
    Confirmed confirmed() const;

    PayrollCalculator& m_calculator;
    PayslipDocumentService& m_documents;
    PayslipStorage& m_storage;
    PayrollRepository& m_repository;
    const Clock& m_clock;
    PayrollFormHost& m_host;
    QString m_language;
    std::optional<Worker> m_worker;
    QDate m_start;
    QDate m_end;
    KilometerSource m_source = KilometerSource::gpsTotal;
    std::optional<PayrollCalculation> m_calculation;
    bool m_needsRecalculation = false;
    bool m_calculating = false;
    bool m_saving = false;
    bool m_exporting = false;
    bool m_loadingMovementDays = false;
    quint64 m_token = 0;
    // Cleared when the form goes, so that late answers touch nothing.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);

public:
    ~PayrollPeriodForm() { *m_alive = false; }
};

} // namespace quorvane
