#pragma once

// The fleet dashboard: "Current health" (the vehicles that need attention now) and "Vehicle cost
// analysis" (VehicleCostAnalysisView.h), one shown at a time by the host of the fleet overview.

#ifndef Q_MOC_RUN
#include "domain/catalogue/FleetRecords.h"
#include "domain/fleet/ServiceDue.h"
#include "fleet/logic/FleetHealth.h"
#endif

#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <qcoro/qcorotask.h>

class QHBoxLayout;
class QVBoxLayout;

namespace quorvane {

class AppRouter;
class ProviderContainer;
class ProviderSubscription;

// Which of the two views a company's dashboard shows; the one left is dropped with its state.
class FleetDashboardHost : public QWidget {
    Q_OBJECT
public:
    FleetDashboardHost(ProviderContainer* account, AppRouter* router, QString companyId, QWidget* parent = nullptr);
    void showCostAnalysis(bool show);

private:
    ProviderContainer* m_account;
    AppRouter* m_router;
    QString m_companyId;
    bool m_showCosts = false;
    QVBoxLayout* m_layout = nullptr;
    QPointer<QWidget> m_view;
};

class FleetHealthView : public QWidget {
    Q_OBJECT
public:
    FleetHealthView(ProviderContainer* account, AppRouter* router, QString companyId, std::function<void()> showCosts,
        QWidget* parent = nullptr);
    ~FleetHealthView() override;

    // Reads the four sources again and ends when each is back or failed; failures are only logged.
    QCoro::Task<void> refresh();
    // Opens the item's vehicle page at its section and refreshes once that page is closed.
    void open(const FleetHealthItem& item);

protected:
    void changeEvent(QEvent* event) override;

private:
    void rebuild();
    // The parts of the page: the title with cost analysis and refresh; a chip a kind of attention;
    // the list's heading; a card a vehicle that needs attention; the links to Transport and Finance.
    QHBoxLayout* makeHeader(const std::function<void()>& runRefresh);
    QWidget* makeChips(const QList<FleetHealthItem>& items);
    QHBoxLayout* makeListHeading();
    void addAttentionCards(QVBoxLayout* lines, const QList<QList<FleetHealthItem>>& groups);
    QHBoxLayout* makeLinks();

    ProviderContainer* m_account;
    AppRouter* m_router;
    QString m_companyId;
    std::function<void()> m_showCosts;
    std::vector<std::unique_ptr<ProviderSubscription>> m_subscriptions;
    std::optional<QList<Truck>> m_vehicles;
    std::optional<QList<ServiceDueSummary>> m_maintenance;
    std::optional<QList<TruckDocument>> m_documents;
    std::optional<QSet<QString>> m_links;
    std::optional<FleetAttentionKind> m_filter;
    QVBoxLayout* m_body = nullptr;
    QWidget* m_content = nullptr;
    QString m_openedRoute;
    bool m_rebuilding = false;
};

// Opens the item's vehicle page at the section of its kind on top of what is shown; `closed` runs
// once that page is closed.
void openFleetAttentionItem(AppRouter& router, const FleetHealthItem& item, QObject* context, std::function<void()> closed);

} // namespace quorvane
