#pragma once

// The dialogs of the advances workspace: the advance editor (a new advance with its repayment
// schedule, or the remaining schedule of one), the record-deduction dialog that allocates an
// amount to a driver's open instalments, and an advance's detail with its schedule and actions.
// Each saves through the advances procedures and reloads the workspace; a refusal keeps the
// dialog and its inputs (and its request id).

#ifndef Q_MOC_RUN
#include "domain/workers/AdvanceWorkspace.h"
#include "domain/workers/Worker.h"
#include "people/advances/AdvanceLedger.h"
#endif

#include <QDialog>
#include <optional>

class QLabel;
class QPushButton;
class QToolButton;

namespace quorvane {

// Whole euros, ".", two digits: 123405 gives "1234.05".
QString formatCentsPlain(qint64 cents);
// "€1,234.05".
QString formatEuroCents(qint64 cents);
// "March 2025" in the interface language.
QString formatSalaryMonth(const QDate& month, Language language);

// One driver from `workers`, found by a case-insensitive part of the name, the rows sorted by name.
class DriverPickerDialog : public QDialog {
    Q_OBJECT
public:
    DriverPickerDialog(QList<Worker> workers, QWidget* parent);
    const std::optional<Worker>& chosen() const { return m_chosen; }

private:
    void refill(const QString& query);

    QList<Worker> m_workers;
    std::optional<Worker> m_chosen;
    QWidget* m_rows = nullptr;
};

// The chosen driver, or none when the picker is closed.
QCoro::Task<std::optional<Worker>> pickDriver(QWidget* context, QList<Worker> workers);

// The twelve months of one year to pick a salary month from: the arrows move the year (from the
// earliest month's year, else 1900, up to 2200); a month before `earliest` cannot be picked. It opens
// at `initial`'s year (every caller opens it at the month it shows), else at the earliest's.
class SalaryMonthPickerDialog : public QDialog {
    Q_OBJECT
public:
    SalaryMonthPickerDialog(QDate initial, std::optional<QDate> earliest, QWidget* parent);
    // The first day of the month pressed; none until one is.
    const std::optional<QDate>& chosen() const { return m_chosen; }

private:
    void showYear();

    std::optional<QDate> m_earliest;
    int m_year = 0;
    std::optional<QDate> m_chosen;
    QToolButton* m_previous = nullptr;
    QToolButton* m_next = nullptr;
    QLabel* m_yearLabel = nullptr;
    QList<QPushButton*> m_months;
};

// The first day of the salary month picked, starting at the year of `initial`; none when the
// picker is cancelled or `context` went meanwhile.
QCoro::Task<std::optional<QDate>> pickSalaryMonth(QWidget* context, QDate initial, std::optional<QDate> earliest = std::nullopt);

// The message of a failed advance write: "changed elsewhere" for 40001, else the retained-changes one.
TextPair advanceWriteFailure(std::exception_ptr failure);

} // namespace quorvane
