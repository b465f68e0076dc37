#pragma once

// "Baumit Excel": the invoiced Baumit loads of a period by loading date, with the saved work-order
// prices and 20 % VAT; the rows' count and every warning are shown and, when there are rows, the
// workbook is written to the documents folder and opened. Another sign-in empties it for good.

#ifndef Q_MOC_RUN
#include "tariffs/logic/BaumitReport.h"
#endif

#include "tariffs/ui/TariffReportDialog.h"

#include <optional>

namespace quorvane {

class BaumitReportDialog : public TariffReportDialog {
    Q_OBJECT
public:
    BaumitReportDialog(ProviderContainer& account, WorkbookDestination destination, QWidget* parent = nullptr);
    ~BaumitReportDialog() override;

    const std::optional<BaumitReport>& report() const { return m_report; }

protected:
    QCoro::Task<void> build(QDate first, QDate last, QString user, std::function<bool()> current) override;
    void forgetReport() override { m_report.reset(); }
    std::optional<ShownReport> shownReport(const AppStrings& strings) const override;

private:
    std::optional<BaumitReport> m_report;
};

} // namespace quorvane
