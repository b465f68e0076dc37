#pragma once

// "Create Payroll Period": the worker, the period, the kilometre source, the calculation and its
// review, the editable earnings breakdown with a reason for adjustments, export and create. It
// draws a PayrollPeriodForm, which holds the state and the actions; the dialog redraws after
// every input and every action step.

#ifndef Q_MOC_RUN
#include "domain/workers/Worker.h"
#include "people/payroll/PayrollPeriodForm.h"
#endif

#include <QDialog>

#include <functional>
#include <memory>

class QComboBox;
class QHBoxLayout;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class QWidget;

namespace quorvane {

class PayLineEditor;
class ProviderContainer;
class ProviderSubscription;
class SystemOpener;

class CreatePayrollPeriodDialog : public QDialog, public PayrollFormHost {
    Q_OBJECT
public:
    // `onCreated` runs after a save or an unconfirmed one (the list reloads). Exports go to
    // `documentsFolder` (the user's documents folder when empty).
    CreatePayrollPeriodDialog(ProviderContainer& account, SystemOpener* opener, const Clock& clock,
        std::function<void()> onCreated, QWidget* parent, QString documentsFolder = {});
    ~CreatePayrollPeriodDialog() override;

    PayrollPeriodForm& form() { return *m_form; }
    // Redraws every part from the form's state.
    void refresh();
    // Refused while saving.
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

protected:
    // PayrollFormHost
    QCoro::Task<std::optional<QDate>> pickDate(QDate current, QDate earliest, QDate latest) override;
    QCoro::Task<std::optional<std::pair<QString, QString>>> reviewTruck() override;
    bool openFile(const QString& path) override;
    void showMessage(TextPair text, QString detail) override;
    void saved() override;
    QString documentsFolder() const override;

private:
    void build();
    // The dialog's parts, top to bottom: the worker; the pay rates, period and kilometre source;
    // the calculation's actions and notice; the review with the breakdown that can be edited; the
    // buttons.
    void buildWorkerPicker(QVBoxLayout* column, QWidget* content);
    void buildRatesAndPeriod(QVBoxLayout* column, QWidget* content);
    void buildActions(QVBoxLayout* column, QWidget* content);
    QWidget* buildReview(QWidget* content);
    QWidget* buildBreakdown();
    QHBoxLayout* buildFooter();
    void refreshWorkers();
    void syncBreakdown();
    void breakdownEdited();
    // Runs one of the form's actions and redraws as it starts and when it ends.
    void run(const char* name, std::function<QCoro::Task<void>()> action);
    QCoro::Task<void> runAction(std::function<QCoro::Task<void>()> action);

    ProviderContainer& m_account;
    SystemOpener* m_opener = nullptr;
    const Clock& m_clock;
    std::function<void()> m_onCreated;
    QString m_documentsFolder;
    std::unique_ptr<PayrollPeriodForm> m_form;
    std::unique_ptr<ProviderSubscription> m_workers;
    std::unique_ptr<ProviderSubscription> m_tachoLinks;
    qint64 m_tachoLinkRevision = 0;
    QList<Worker> m_workerList;
    double m_shownBonus = -1;

    QWidget* m_workersLoading = nullptr;
    QLabel* m_workersError = nullptr;
    QComboBox* m_worker = nullptr;
    QWidget* m_rates = nullptr;
    QLabel* m_rateKm = nullptr;
    QLabel* m_rateDropoff = nullptr;
    QLabel* m_rateDay = nullptr;
    QPushButton* m_start = nullptr;
    QPushButton* m_end = nullptr;
    QPushButton* m_tachoChip = nullptr;
    QPushButton* m_gpsChip = nullptr;
    QLabel* m_sourceText = nullptr;
    QPushButton* m_calculate = nullptr;
    QPushButton* m_movementDays = nullptr;
    QLabel* m_movement = nullptr;
    QLabel* m_sourceInfo = nullptr;
    QLabel* m_notice = nullptr;
    QWidget* m_review = nullptr;
    QLabel* m_noEvidence = nullptr;
    QPushButton* m_confirmTruck = nullptr;
    QLabel* m_incomplete = nullptr;
    QLabel* m_mismatch = nullptr;
    QLabel* m_breakdownHeading = nullptr;
    PayLineEditor* m_days = nullptr;
    PayLineEditor* m_km = nullptr;
    PayLineEditor* m_dropoffs = nullptr;
    QWidget* m_bonusSlot = nullptr;
    QWidget* m_reasonBlock = nullptr;
    QPlainTextEdit* m_reason = nullptr;
    QLabel* m_total = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_export = nullptr;
    QPushButton* m_create = nullptr;
    QScrollArea* m_scroll = nullptr;
};

// Shows the dialog; it ends by itself.
void openCreatePayrollPeriodDialog(QWidget* context, ProviderContainer& account, SystemOpener* opener, const Clock& clock,
    std::function<void()> onCreated);

} // namespace quorvane
