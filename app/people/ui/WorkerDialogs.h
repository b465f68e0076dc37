#pragma once

// The worker dialogs: "Add Worker", "Edit Worker" with the pay rates, and the deletion question.
// All change workers only through the shared WorkerMutationController, so every listening screen
// sees the outcome.

#ifndef Q_MOC_RUN
#include "domain/workers/Worker.h"
#endif

#include "people/ui/DeleteWorkerDialog.h"

#include <QDialog>
#include <optional>
#include <qcoro/qcorotask.h>

class QLabel;
class QLineEdit;
class QPushButton;

namespace quorvane {

class ProviderContainer;

// A text field with its label above and its check's message below.
struct WorkerFormField {
    QLineEdit* edit = nullptr;
    QLabel* error = nullptr;
};

class WorkerFormDialog : public QDialog {
    Q_OBJECT
public:
    WorkerFormDialog(ProviderContainer& account, std::optional<QString> initialName,
        std::optional<QString> initialJobTitle, QWidget* parent = nullptr);

    const std::optional<Worker>& created() const { return m_created; }
    bool isSubmitting() const { return m_submitting; }
    // Runs the checks, then one create at a time; the dialog closes with the worker on success
    // and stays open with its values after a failure.
    void save();

public slots:
    void reject() override;

private:
    bool validate();
    void setSubmitting(bool submitting);

    ProviderContainer& m_account;
    WorkerFormField m_name, m_jobTitle, m_phone, m_email;
    QPushButton* m_add;
    QPushButton* m_cancel;
    bool m_submitting = false;
    std::optional<Worker> m_created;
};

class EditWorkerDialog : public QDialog {
    Q_OBJECT
public:
    EditWorkerDialog(ProviderContainer& account, Worker worker, QWidget* parent = nullptr);
    void save();

private:
    ProviderContainer& m_account;
    Worker m_worker;
    WorkerFormField m_name, m_jobTitle, m_phone, m_email, m_perKm, m_perDropoff, m_perDay;
};

// The created worker, or none when the dialog was cancelled.
QCoro::Task<std::optional<Worker>> showWorkerFormDialog(QWidget* context, ProviderContainer& account,
    std::optional<QString> initialName = std::nullopt, std::optional<QString> initialJobTitle = std::nullopt);
void openAddWorkerDialog(QWidget* context, ProviderContainer& account);
// Ends when the dialog has closed; the save's outcome is in the shared state.
QCoro::Task<void> openEditWorkerDialog(QWidget* context, ProviderContainer& account, Worker worker);
// True only when the worker was deleted; Cancel, a tap outside and a failed deletion answer false
// (the failure itself is in the shared state, which the workers screens report).
QCoro::Task<bool> confirmDeleteWorker(QWidget* context, ProviderContainer& account, Worker worker);

} // namespace quorvane
