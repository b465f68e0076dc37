#pragma once

// The payslip dialogs of the payroll screen: the confirmation of a status change (with the review
// of the calculation evidence when a draft awaiting review is approved), and a period's detail
// with its figures, saved evidence, saved payslip and the next step of its approval.

#ifndef Q_MOC_RUN
#include "core/runtime/TextPair.h"
#include "domain/catalogue/PayrollRecords.h"
#endif

#include <QDialog>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace quorvane {

class CompanyDocumentStorage;
class DocumentFileSource;
class PdfPageView;
class SystemOpener;

class PayslipStatusDialog : public QDialog {
    Q_OBJECT
public:
    PayslipStatusDialog(const PayrollPeriod& period, TextPair actionLabel, bool reviewRequired, QWidget* parent);
    // The trimmed reason (empty without a review).
    QString reason() const;

private:
    bool m_reviewRequired = false;
    QPlainTextEdit* m_reason = nullptr;
    QPushButton* m_confirm = nullptr;
};

// The confirmed reason, or none when cancelled.
QCoro::Task<std::optional<QString>> showPayslipStatusDialog(QWidget* context, PayrollPeriod period, TextPair actionLabel,
    bool reviewRequired);

class PayrollPeriodDetailDialog : public QDialog {
    Q_OBJECT
public:
    struct Services {
        CompanyDocumentStorage* storage = nullptr;
        DocumentFileSource* files = nullptr;
        SystemOpener* opener = nullptr;
    };
    // `approve` and `markPaid` run after the dialog closed; none where the user may not.
    PayrollPeriodDetailDialog(PayrollPeriod period, std::optional<QString> workerName, bool pending, Services services,
        std::function<void()> approve, std::function<void()> markPaid, QWidget* parent);

private:
    void startSigning();
    QCoro::Task<void> sign(quint64 attempt);

    PayrollPeriod m_period;
    std::optional<QString> m_workerName;
    Services m_services;
    quint64 m_attempt = 0;
    QStackedWidget* m_payslip = nullptr;
    QVBoxLayout* m_ready = nullptr;
    PdfPageView* m_preview = nullptr;
};

} // namespace quorvane
