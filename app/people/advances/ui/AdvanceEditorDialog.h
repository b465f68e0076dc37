/*
 * Declares two dialogs that AdvancesScreen opens over itself, one taking the workers and an
 * optional advance, the other a list of open installments. Both receive that data by value, so a
 * workspace read again while a dialog is open does not change what it was given. The date and
 * month pickers and the saves are coroutines, so the members have to stay consistent across their
 * suspensions.
 */
#pragma once

// The dialogs that write an advance: the editor of an advance and the record of a deduction.

#ifndef Q_MOC_RUN
#include "domain/workers/AdvanceWorkspace.h"
#include "domain/workers/Worker.h"
#include "people/advances/AdvanceLedger.h"
#endif

#include <QDialog>
#include <optional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace quorvane {

class ProviderContainer;

class AdvanceEditorDialog : public QDialog {
    Q_OBJECT
public:
    // A new advance without `advance`; else the reschedule of its remaining balance and schedule.
    AdvanceEditorDialog(ProviderContainer& account, QList<Worker> drivers, QDate today, std::optional<DriverAdvance> advance,
        qint64 remainingCents, QList<ScheduleEntry> remainingSchedule, QWidget* parent);
    void reject() override;

private:
    qint64 targetCents() const;
    void rebuildEvenly();
    void showSchedule(const QList<ScheduleEntry>& schedule);
    void refreshTotal();
    void setSaving(bool saving);
    void showPaidOut();
    QCoro::Task<void> pickPaidOut();
    QCoro::Task<void> pickFirstMonth();
    // Another salary month for one schedule entry; the amounts stay as they are.
    QCoro::Task<void> pickEntryMonth(int index);
    void showFirstMonth();
    QCoro::Task<void> save();

    // Held by reference, so the container has to outlive the dialog.
    ProviderContainer& m_account;
    QList<Worker> m_drivers;
    QDate m_today;
    std::optional<DriverAdvance> m_advance;
    qint64 m_remaining = 0;
    QString m_requestId;
    QDate m_paidOut;
    QDate m_firstMonth;
    bool m_saving = false;
    bool m_monthsByHand = false;
    QPushButton* m_paidOutButton = nullptr;
    QPushButton* m_firstMonthButton = nullptr;
    QPushButton* m_driver = nullptr;
    std::optional<Worker> m_selectedDriver;
    QLineEdit* m_amount = nullptr;
    QLabel* m_amountError = nullptr;
    QLineEdit* m_months = nullptr;
    QLabel* m_firstMonthText = nullptr;
    QWidget* m_schedule = nullptr;
    // The field pointers own nothing: code that deletes the fields has to replace this list as
    // well, or it is left with dangling pointers.
    QList<std::pair<QDate, QLineEdit*>> m_entries;
    QLabel* m_total = nullptr;
    QPlainTextEdit* m_note = nullptr;
    QLabel* m_error = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_save = nullptr;
    QToolButton* m_close = nullptr;
};

class RecordDeductionDialog : public QDialog {
    Q_OBJECT
public:
    // Both callers return early on an empty `open`, so the dialog gets at least one installment.
    // The early repayment passes installments of several salary months, earliest first.
    RecordDeductionDialog(ProviderContainer& account, QString workerId, QString driverName, QList<DueInstallment> open,
        QDate salaryMonth, QDate today, QWidget* parent);
    void reject() override;

private:
    void reallocate();
    void showDates();
    QCoro::Task<void> pickDeductedOn();
    QCoro::Task<void> pickMonth();
    QCoro::Task<void> save();

    ProviderContainer& m_account;
    QString m_workerId;
    QList<DueInstallment> m_open;
    QDate m_salaryMonth;
    QDate m_deductedOn;
    QDate m_today;
    QString m_requestId;
    bool m_saving = false;
    QDate m_earliestPayout;
    QPushButton* m_dateButton = nullptr;
    QPushButton* m_monthButton = nullptr;
    QLineEdit* m_amount = nullptr;
    QList<QLineEdit*> m_allocations;
    QLabel* m_error = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_cancel = nullptr;
    QToolButton* m_close = nullptr;
};

} // namespace quorvane
