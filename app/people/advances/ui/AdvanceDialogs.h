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

// The message of a failed advance write: "changed elsewhere" for 40001, else the retained-changes one.
TextPair advanceWriteFailure(std::exception_ptr failure);

} // namespace quorvane
