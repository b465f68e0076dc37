#pragma once

// The page of "/finance": the period, the switch that hides amounts and refresh over the finance
// dashboard (the link cards, the key figure cards and the revenue and expenses chart). The wide
// page beside the side navigation from 600 px, the compact page over the bottom bar below (one
// overflow menu in place of its three actions below 360 px).

#ifndef Q_MOC_RUN
#include "core/enums/StartupEnums.h"
#include "core/models/DateTimeRange.h"
#include "core/shell/PageContext.h"
#include "core/ui/DateRangeControls.h"
#include "core/ui/MaterialIcons.h"
#include "domain/catalogue/FleetRecords.h"
#include "insights/ui/FinanceTruckFilter.h"
#include "insights/ui/finance/FinanceDashboardBody.h"
#include "insights/ui/finance/FinanceDashboardView.h"
#endif

#include <QEvent>
#include <QPointer>
#include <QResizeEvent>
#include <QWidget>
#include <memory>
#include <optional>

class QVBoxLayout;

namespace quorvane {

class DashboardTruckChip;
class DateRangePresetChip;
class ProviderSubscription;

class FinanceScreen : public QWidget {
    Q_OBJECT
public:
    explicit FinanceScreen(PageContext context, QWidget* parent = nullptr);
    ~FinanceScreen() override;

    bool isCompact() const { return m_compact; }
    DateTimeRange range() const { return m_range; }
    DateRangePreset preset() const { return m_preset; }
    FinanceDashboardBody* body() const { return m_body; }

    // The period chosen by the chip or the presets: every figure of the tab follows it.
    void setPeriod(DateTimeRange range, DateRangePreset preset);
    void toggleAmountsVisible();
    // Every finance figure read afresh.
    void refresh();
    // The finance reports of the tab's period: kind, options, then the PDF opened.
    void openReports();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void build();
    void scheduleRebuild();
    // The body and the header's chips follow the period and truck in place; a whole build when
    // there is no body yet.
    void scheduleRescope();
    FinanceDashboardView dashboardViewOfNow() const;
    void followAccount(ProviderContainer* account);
    // Takes the period and truck the finance screens share when they differ from the tab's;
    // whether anything changed.
    bool adoptSharedChoices();
    // Writes the tab's period and truck for the other finance screens.
    void shareChoices();
    QCoro::Task<> choosePeriod();
    QCoro::Task<> chooseTruck();
    QList<Truck> fleet() const;

    PageContext m_context;
    bool m_compact = false;
    bool m_veryNarrow = false;
    bool m_rebuildPending = false;
    bool m_rescopePending = false;
    bool m_amountsVisible = true;
    bool m_sharingChoices = false;
    DateTimeRange m_range;
    DateRangePreset m_preset = DateRangePreset::allTime;
    QString m_currency = QStringLiteral("EUR");
    // The truck every figure is kept to; none for all trucks.
    std::optional<QString> m_truckId;
    QPointer<QWidget> m_form;
    QPointer<FinanceDashboardBody> m_body;
    QPointer<DateRangePresetChip> m_periodChip;
    QPointer<DashboardTruckChip> m_truckChip;
    QVBoxLayout* m_layout;
    std::unique_ptr<ProviderSubscription> m_currencyListener;
    std::unique_ptr<ProviderSubscription> m_layoutListener;
    std::unique_ptr<ProviderSubscription> m_sharedPeriodListener;
    std::unique_ptr<ProviderSubscription> m_sharedTruckListener;
    QMetaObject::Connection m_fleetListener;
};

} // namespace quorvane
