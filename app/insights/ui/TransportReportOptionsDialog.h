#pragma once

// Before a transport report is written as a PDF: its period, the truck, driver and customer it is
// kept to where the kind allows, and its language. From 600 px a dialog titled with the kind;
// narrower, it fills the window with a close button above and the actions below.

#ifndef Q_MOC_RUN
#include "domain/catalogue/WorkOrderEnums.h"
#include "finance/api/FinanceReportRequest.h"
#endif

#include <QDate>
#include <QDialog>
#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

#include <qcoro/qcorotask.h>

class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace quorvane {

// One driver or customer the report can be kept to.
struct TransportReportOption {
    std::optional<QString> id;
    QString label;
    friend bool operator==(const TransportReportOption&, const TransportReportOption&) = default;
};

struct TransportReportTruck {
    QString id;
    QString plate;
    friend bool operator==(const TransportReportTruck&, const TransportReportTruck&) = default;
};

struct TransportReportOptions {
    TransportReportType kind = TransportReportType::workOrderRegister;
    ReportPeriod period;
    ReportLanguage language = ReportLanguage::english;
    std::optional<TransportReportTruck> truck;
    std::optional<TransportReportOption> driver;
    std::optional<TransportReportOption> customer;
};

// Which scope pickers a kind shows.
struct TransportReportScopes {
    bool truck = false;
    bool driver = false;
    bool customer = false;
    friend bool operator==(const TransportReportScopes&, const TransportReportScopes&) = default;
};
TransportReportScopes transportReportScopesOf(TransportReportType kind);

// The first and last day the report period picker offers: 1 January 2000 to 31 December five
// years after `today`'s year.
std::pair<QDate, QDate> transportReportRangeBounds(QDate today);

struct TransportReportDialogInputs {
    TransportReportType kind = TransportReportType::workOrderRegister;
    ReportPeriod initialPeriod;
    ReportLanguage language = ReportLanguage::english;
    QList<TransportReportTruck> trucks;
    QList<TransportReportOption> drivers;
    QList<TransportReportOption> customers;
    // The period picker over the current period within the bounds; none when dismissed.
    std::function<QCoro::Task<std::optional<ReportPeriod>>(QWidget*, ReportPeriod current)> pickRange;
};

class TransportReportOptionsDialog : public QDialog {
    Q_OBJECT
public:
    TransportReportOptionsDialog(TransportReportDialogInputs inputs, QWidget* parent);
    // The kind and the current choices.
    TransportReportOptions options() const;

private:
    QWidget* makeContent();
    void follow();
    QCoro::Task<void> pickPeriod();

    TransportReportDialogInputs m_inputs;
    TransportReportOptions m_options;
    QPushButton* m_period = nullptr;
    QComboBox* m_truck = nullptr;
    QLabel* m_overviewNote = nullptr;
    QComboBox* m_driver = nullptr;
    QComboBox* m_customer = nullptr;
    QRadioButton* m_english = nullptr;
    QRadioButton* m_bulgarian = nullptr;
};

// The dialog opened over `context`; its options once "Generate PDF" was pressed, none otherwise.
QCoro::Task<std::optional<TransportReportOptions>> showTransportReportOptionsDialog(QWidget* context,
    TransportReportDialogInputs inputs);

} // namespace quorvane
