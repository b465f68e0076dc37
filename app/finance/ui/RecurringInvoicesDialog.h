#pragma once

// The company's recurring schedules, and one schedule's generated documents. Both read the
// recurring providers of the account and hold only the ids with an action in progress.

#include "domain/catalogue/FinanceRecords.h"

#include <QDialog>
#include <QSet>

#include <qcoro/qcorotask.h>

#include <memory>

class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace quorvane {

class ProviderContainer;
class ProviderSubscription;

class RecurringInvoicesDialog : public QDialog {
public:
    RecurringInvoicesDialog(ProviderContainer& account, QWidget* parent = nullptr);
    ~RecurringInvoicesDialog() override;

    // Add (none) or edit a schedule in the form; a saved one is announced while this is shown.
    QCoro::Task<void> openScheduleForm(std::optional<RecurringInvoiceSchedule> schedule);
    QCoro::Task<void> toggleActive(RecurringInvoiceSchedule schedule);

private:
    void rebuild();
    QWidget* card(const RecurringInvoiceSchedule& schedule);

    ProviderContainer& m_account;
    std::unique_ptr<ProviderSubscription> m_subscription;
    QSet<QString> m_busy;
    QStackedWidget* m_states = nullptr;
    QVBoxLayout* m_cards = nullptr;
};

class GeneratedDocumentsDialog : public QDialog {
public:
    GeneratedDocumentsDialog(ProviderContainer& account, RecurringInvoiceSchedule schedule, QWidget* parent = nullptr);
    ~GeneratedDocumentsDialog() override;

    QCoro::Task<void> resolveRun(RecurringInvoiceRun run, bool confirmSent);
    QCoro::Task<void> openRunInvoice(RecurringInvoiceRun run);

private:
    void rebuild();
    QWidget* row(const RecurringInvoiceRun& run);
    void showRecurringActionError();
    // A run's action ended: the failure said when it failed, the run no longer busy.
    void endRunAction(const QString& runId, bool failed);

    ProviderContainer& m_account;
    RecurringInvoiceSchedule m_schedule;
    std::unique_ptr<ProviderSubscription> m_subscription;
    QSet<QString> m_busy;
    QStackedWidget* m_states = nullptr;
    QVBoxLayout* m_rows = nullptr;
};

} // namespace quorvane
