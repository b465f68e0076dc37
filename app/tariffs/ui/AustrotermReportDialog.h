#pragma once

// "Austroterm Excel": the saved Austroterm work orders of an inclusive period of loading days
// written to a one-sheet workbook in the documents folder and opened; the count of rows and the
// numbers of work orders with missing data are shown. Another sign-in locks it for good.

#ifndef Q_MOC_RUN
#include "tariffs/logic/AustrotermTariffs.h"
#endif

#include "core/spreadsheet/WorkbookFiles.h"

#include <QDate>
#include <QDialog>

#include <memory>
#include <optional>

class QLabel;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

namespace quorvane {

class ProviderContainer;
class ProviderSubscription;

class AustrotermReportDialog : public QDialog {
    Q_OBJECT
public:
    AustrotermReportDialog(ProviderContainer& account, WorkbookDestination destination, QWidget* parent = nullptr);
    ~AustrotermReportDialog() override;

    void setPeriod(QDate first, QDate last);
    QDate firstDay() const { return m_first; }
    QDate lastDay() const { return m_last; }
    void exportReport();
    bool exporting() const { return m_exporting; }
    bool accountChanged() const { return m_accountChanged; }
    const std::optional<AustrotermReport>& lastReport() const { return m_report; }

    void reject() override;

protected:
    void changeEvent(QEvent* event) override;

private:
    void pickPeriod();
    void lock();
    void present();

    ProviderContainer& m_account;
    WorkbookDestination m_destination;
    std::optional<QString> m_screenUser;
    QDate m_first;
    QDate m_last;
    bool m_exporting = false;
    bool m_accountChanged = false;
    QString m_error;
    std::optional<AustrotermReport> m_report;
    std::unique_ptr<ProviderSubscription> m_accountWatch;
    QLabel* m_explanation = nullptr;
    QPushButton* m_period = nullptr;
    QProgressBar* m_progress = nullptr;
    QLabel* m_errorLabel = nullptr;
    QLabel* m_summary = nullptr;
    QLabel* m_warningText = nullptr;
    QWidget* m_warnings = nullptr;
    QVBoxLayout* m_warningLines = nullptr;
    QPushButton* m_close = nullptr;
    QPushButton* m_export = nullptr;
};

} // namespace quorvane
