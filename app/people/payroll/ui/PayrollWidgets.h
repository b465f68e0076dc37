#pragma once

// The pieces the payroll screen and its creation dialog are built from. Each is made from its
// inputs alone and rebuilt by its owner on a change; none reads the backend.

#ifndef Q_MOC_RUN
#include "core/runtime/AsyncValue.h"
#include "domain/catalogue/PayrollRecords.h"
#include "domain/workers/Worker.h"
#endif

#include <QFrame>
#include <QWidget>
#include <functional>
#include <optional>

class QBoxLayout;

namespace quorvane {

// Slate for drafts and approved payslips (the approved darker), green for paid ones.
QColor payslipStatusColor(const QWidget* context, PayrollStatus status);

// The worker and status filters, with chips of the active ones and Clear Filters.
class PayrollFilterBar : public QWidget {
    Q_OBJECT
public:
    PayrollFilterBar(const AsyncValue<QList<Worker>>& workers, std::optional<QString> workerId,
        std::optional<PayrollStatus> status, std::function<void(std::optional<QString>)> onWorker,
        std::function<void(std::optional<PayrollStatus>)> onStatus, std::function<void()> onClear, QWidget* parent = nullptr);

    bool sideBySide() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QBoxLayout* m_dropdowns = nullptr;
};

// One payslip of the list: header, dates, statistics, amounts and its actions.
class PayslipCard : public QFrame {
    Q_OBJECT
public:
    // The action buttons the card shows.
    struct Buttons {
        bool approve = false;
        bool markPaid = false;
        bool openPdf = false;
    };
    PayslipCard(const PayrollPeriod& payslip, std::optional<QString> workerName, bool busy, Buttons buttons,
        QWidget* parent = nullptr);

Q_SIGNALS:
    void tapped();
    void approveClicked();
    void markPaidClicked();
    void openPdfClicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QBoxLayout* m_header = nullptr;
    QBoxLayout* m_amounts = nullptr;
};

} // namespace quorvane
