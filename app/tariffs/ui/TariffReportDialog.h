#pragma once

// A customer's tariff report: the saved work orders of an inclusive period of loading days built
// into a workbook in the documents folder and opened; the count of rows and the warnings of the
// report are shown. What differs between customers is their profile and their report.

#ifndef Q_MOC_RUN
#include "tariffs/ui/TariffReportProfile.h"
#endif

#include "core/spreadsheet/WorkbookFiles.h"

#include <QDate>
#include <QDialog>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

namespace quorvane {

class AppStrings;
class ProviderContainer;
class ProviderSubscription;

class TariffReportDialog : public QDialog {
    Q_OBJECT
public:
    ~TariffReportDialog() override;

    // A new period, as a picked range sets it: the shown report goes.
    void setPeriod(QDate first, QDate last);
    QDate firstDay() const { return m_first; }
    QDate lastDay() const { return m_last; }
    // The period's report built and, when it has rows, its workbook written and opened.
    void run();
    bool running() const { return m_running; }
    // Another account signed in since the dialog opened.
    bool accountChanged() const { return m_accountChanged; }
    // The last report's workbook was written.
    bool saved() const { return m_saved; }

    void reject() override;

protected:
    // What the dialog shows of the report it holds: the count line and a line per warning.
    struct ShownReport {
        QString summary;
        QStringList warnings;
    };

    // The customer's dialog presents itself once it is built.
    TariffReportDialog(ProviderContainer& account, WorkbookDestination destination, TariffReportProfile profile,
        QWidget* parent);

    // Builds the customer's report of the period for `user`; while `current` holds, keeps and
    // shows it, and writes its workbook when it has rows (then `markSaved`). Throws on failure.
    virtual QCoro::Task<void> build(QDate first, QDate last, QString user, std::function<bool()> current) = 0;
    virtual void forgetReport() = 0;
    // None while the dialog holds no report.
    virtual std::optional<ShownReport> shownReport(const AppStrings& strings) const = 0;

    ProviderContainer& account() const { return m_account; }
    const WorkbookDestination& destination() const { return m_destination; }
    void markSaved() { m_saved = true; }
    void present();

    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;

private:
    void layOutColumn();
    void layOutScrolling();
    void addActions(QVBoxLayout* layout);
    void pickPeriod();
    void anotherSignIn();
    bool locked() const { return m_profile.locksOnAnotherSignIn && m_accountChanged; }
    bool canRun() const;

    ProviderContainer& m_account;
    WorkbookDestination m_destination;
    TariffReportProfile m_profile;
    std::optional<QString> m_screenUser;
    QDate m_first;
    QDate m_last;
    bool m_running = false;
    bool m_accountChanged = false;
    bool m_saved = false;
    int m_generation = 0;
    QString m_error;
    std::unique_ptr<ProviderSubscription> m_accountWatch;
    QLabel* m_intro = nullptr;
    QPushButton* m_period = nullptr;
    QProgressBar* m_progress = nullptr;
    QLabel* m_errorLabel = nullptr;
    QLabel* m_summary = nullptr;
    QLabel* m_savedLabel = nullptr;
    QLabel* m_warningsText = nullptr;
    QWidget* m_warnings = nullptr;
    QVBoxLayout* m_warningLines = nullptr;
    QPushButton* m_close = nullptr;
    QPushButton* m_run = nullptr;
};

} // namespace quorvane
