#pragma once

// "Austroterm Excel": the saved Austroterm work orders of an inclusive period of loading days
// written to a one-sheet workbook in the documents folder and opened; the count of rows and the
// numbers of work orders with missing data are shown. Another sign-in locks it for good.

#ifndef Q_MOC_RUN
#include "tariffs/logic/AustrotermTariffs.h"
#endif

#include "tariffs/ui/TariffReportDialog.h"

#include <optional>

namespace quorvane {

class AustrotermReportDialog : public TariffReportDialog {
    Q_OBJECT
public:
    AustrotermReportDialog(ProviderContainer& account, WorkbookDestination destination, QWidget* parent = nullptr);
    ~AustrotermReportDialog() override;

    const std::optional<AustrotermReport>& lastReport() const { return m_report; }

protected:
    QCoro::Task<void> build(QDate first, QDate last, QString user, std::function<bool()> current) override;
    void forgetReport() override { m_report.reset(); }
    std::optional<ShownReport> shownReport(const AppStrings& strings) const override;

private:
    std::optional<AustrotermReport> m_report;
};

} // namespace quorvane
