#pragma once

// "Baumit Excel": the invoiced Baumit loads of a period by loading date, with the saved work-order
// prices and 20 % VAT; the rows' count and every warning are shown and, when there are rows, the
// workbook is written to the documents folder and opened. Another sign-in empties it for good.

#ifndef Q_MOC_RUN
#include "tariffs/logic/BaumitReport.h"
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

class BaumitReportDialog : public QDialog {
    Q_OBJECT
public:
    BaumitReportDialog(ProviderContainer& account, WorkbookDestination destination, QWidget* parent = nullptr);
    ~BaumitReportDialog() override;

    // A new period, as a picked range sets it: the shown report goes.
    void setPeriod(QDate first, QDate last);
    QDate firstDay() const { return m_first; }
    QDate lastDay() const { return m_last; }
    void generate();
    bool busy() const { return m_busy; }
    bool saved() const { return m_saved; }
    const std::optional<BaumitReport>& report() const { return m_report; }

    void reject() override;

protected:
    void changeEvent(QEvent* event) override;

private:
    void pickPeriod();
    void accountChanged();
    void present();

    ProviderContainer& m_account;
    WorkbookDestination m_destination;
    std::optional<QString> m_screenUser;
    QDate m_first;
    QDate m_last;
    bool m_busy = false;
    bool m_saved = false;
    QString m_error;
    std::optional<BaumitReport> m_report;
    int m_generation = 0;
    std::unique_ptr<ProviderSubscription> m_accountWatch;
    QLabel* m_intro = nullptr;
    QPushButton* m_period = nullptr;
    QProgressBar* m_progress = nullptr;
    QLabel* m_errorLabel = nullptr;
    QLabel* m_summary = nullptr;
    QLabel* m_savedLabel = nullptr;
    QLabel* m_warningsHeading = nullptr;
    QWidget* m_warnings = nullptr;
    QVBoxLayout* m_warningLines = nullptr;
    QPushButton* m_close = nullptr;
    QPushButton* m_generate = nullptr;
};

} // namespace quorvane
