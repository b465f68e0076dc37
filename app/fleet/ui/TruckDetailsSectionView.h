#pragma once

// moc cannot expand the record macros.
#ifndef Q_MOC_RUN
#include "core/runtime/Instant.h"
#include "domain/catalogue/FleetRecords.h"
#include "fleet/logic/FleetVehicleRows.h"
#include "fleet/ui/NextFullServiceCard.h"
#include "fleet/ui/TruckFactCards.h"
#endif

#include "fleet/ui/FleetSectionTabBar.h"

#include <QObject>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class QStackedWidget;
class QVBoxLayout;

namespace quorvane {

class AppRouter;
class AppStrings;
class MaintenanceActionsNotifier;
class MaintenanceHistoryPanel;
class MaintenanceStatusPanel;
class NextFullServiceCard;
class ProviderContainer;
class ProviderSubscription;
class TruckGpsLinkPanel;
class VehicleSpecificationsCard;
class VehicleSummaryHeader;
class VehicleSystemsPanel;
struct VehicleComponentCatalogEntry;

// What a truck's page shows of one vehicle, read from the account's lists: the truck, its fleet
// row, the live odometer of its GPS vehicle, and its view model (built from the maintenance rows
// once they are loaded, else from the truck alone).
struct TruckPageData {
    std::optional<Truck> truck;
    std::optional<FleetVehicleRow> row;
    std::optional<double> liveOdometerKm;
    TruckViewModel model;
    NextFullServiceCard::State maintenance = NextFullServiceCard::State::loading;
    QDate today;
    Instant now;
};
TruckPageData readTruckPageData(ProviderContainer& account, const QString& truckId);

// The section a truck's pages show: the per-truck providers' value, or, on a visit opened with a
// section, the visit's own, which starts at that section and leaves the providers alone.
class TruckPageSection : public QObject {
    Q_OBJECT
public:
    TruckPageSection(ProviderContainer* account, QString truckId, std::optional<TruckDetailsTab> visit, QObject* parent);
    ~TruckPageSection() override;

    TruckDetailsTab desktop() const;
    void setDesktop(TruckDetailsTab tab);
    MobileTruckDetailsTab mobile() const;
    void setMobile(MobileTruckDetailsTab tab);

signals:
    void changed();

private:
    ProviderContainer* m_account;
    QString m_truckId;
    std::optional<TruckDetailsTab> m_visitDesktop;
    std::optional<MobileTruckDetailsTab> m_visitMobile;
    std::vector<std::unique_ptr<ProviderSubscription>> m_subscriptions;
};

// The sections a truck's page offers, in order. The 3-D model waits for the vehicle inspector, so
// its section is not offered; asked for, it shows the overview.
QList<TruckDetailsTab> offeredTruckSections();
// Their tabs: icon, label and the section as an int.
QList<FleetSectionTabBar::Item> truckSectionItems(const AppStrings& strings);

// The wide page's content under its app bar: the vehicle summary, the section tabs and the
// section, each section built once when first shown.
class TruckDetailsSectionView : public QWidget {
    Q_OBJECT
public:
    TruckDetailsSectionView(ProviderContainer* account, AppRouter* router, QString truckId, TruckPageSection* section,
        QWidget* parent = nullptr);
    ~TruckDetailsSectionView() override;

    void setData(const TruckPageData& data);
    TruckDetailsTab shownSection() const { return m_shown; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void showSection();
    void retranslate();
    QWidget* buildSection(TruckDetailsTab tab);
    void updateSections();
    void recordMaintenance();
    void configureSchedules();
    void recordServiceForEntry(const VehicleComponentCatalogEntry& entry);

    ProviderContainer* m_account;
    AppRouter* m_router;
    QString m_truckId;
    TruckPageSection* m_section;
    TruckPageData m_data;
    VehicleSummaryHeader* m_header = nullptr;
    FleetSectionTabBar* m_tabs = nullptr;
    QStackedWidget* m_stack = nullptr;
    QHash<int, QWidget*> m_built;
    TruckDetailsTab m_shown = TruckDetailsTab::overview;
    VehicleSpecificationsCard* m_specifications = nullptr;
    TruckGpsLinkPanel* m_gps = nullptr;
    NextFullServiceCard* m_service = nullptr;
    MaintenanceStatusPanel* m_status = nullptr;
    MaintenanceActionsNotifier* m_maintenance = nullptr;
    QVBoxLayout* m_historyColumn = nullptr;
    MaintenanceHistoryPanel* m_history = nullptr;
    QVBoxLayout* m_modelColumn = nullptr;
    VehicleSystemsPanel* m_systems = nullptr;
};

} // namespace quorvane
