#pragma once

// Before a finance report is written as a PDF: its period, its language and, for the register of
// financial documents, the truck-allocation filter. From 600 px a dialog titled with the report;
// narrower, it fills the window with a close icon.

// moc cannot read the record macros.
#ifndef Q_MOC_RUN
#include "finance/api/FinanceReportRequest.h"
#endif

#include <QDate>
#include <QDialog>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

class QComboBox;
class QPushButton;
class QRadioButton;

namespace quorvane {

struct FinanceReportPickers {
    std::function<QCoro::Task<std::optional<ReportPeriod>>(QWidget*, ReportPeriod initial, QDate first, QDate last)> range;
    std::function<QCoro::Task<std::optional<QDate>>(QWidget*, QDate initial, QDate first, QDate last)> day;
    // The company's today, from the account's clock; the period pickers ask nothing without it.
    std::function<QDate()> today;
};

class FinanceReportFilterDialog : public QDialog {
    Q_OBJECT
public:
    FinanceReportFilterDialog(FinanceReportRequest initial, QList<TruckAllocationOption> options,
        FinanceReportPickers pickers, QWidget* parent);
    FinanceReportRequest request() const { return m_request; }

private:
    void follow();
    QCoro::Task<void> pickPeriod();

    FinanceReportRequest m_request;
    QList<TruckAllocationOption> m_options;
    FinanceReportPickers m_pickers;
    QPushButton* m_period = nullptr;
    QComboBox* m_allocation = nullptr;
    QRadioButton* m_english = nullptr;
    QRadioButton* m_bulgarian = nullptr;
};

QCoro::Task<std::optional<FinanceReportRequest>> showFinanceReportFilterDialog(QWidget* context,
    FinanceReportRequest initial, QList<TruckAllocationOption> options, FinanceReportPickers pickers);

} // namespace quorvane
