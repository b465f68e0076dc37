/*
 * Gathers what a truck's page shows of one vehicle, keeps which section is open, and draws the
 * wide page's content. readTruckPageData makes a snapshot of the account's lists in the form
 * setData takes; the view copies it and feeds the sections built so far. A click on a tab goes to
 * TruckPageSection, not to the stack: its changed signal runs showSection, which builds the
 * section on first use, feeds it the held data and raises it. Panels that need the truck itself
 * are added by updateSections, so the data and the sections may arrive in either order.
 */
#include "fleet/ui/TruckDetailsSectionView.h"

#include "core/runtime/BackgroundTask.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/MessageHost.h"
#include "core/ui/ThemeAccess.h"
#include "core/util/SofiaTime.h"
#include "domain/fleet/FleetLiveLists.h"
#include "fleet/logic/FleetProviders.h"
#include "fleet/logic/FleetSharedTexts.h"
#include "fleet/logic/TruckDetailsTabs.h"
#include "fleet/logic/TruckViewModels.h"
#include "fleet/ui/FleetAvailabilityWidgets.h"
#include "fleet/ui/FleetSectionTabBar.h"
#include "fleet/ui/NextFullServiceCard.h"
#include "fleet/ui/RepairHistoryPanel.h"
#include "fleet/ui/TruckDocumentsTab.h"
#include "fleet/ui/TruckFactCards.h"
#include "fleet/ui/TruckGpsLinkPanel.h"
#include "fleet/ui/VehicleSummaryHeader.h"
#include "fleet/ui/inspector/VehicleSystemsPanel.h"
#include "fleet/ui/maintenance/MaintenanceActions.h"
#include "fleet/ui/maintenance/MaintenanceHistoryPanel.h"
#include "fleet/ui/maintenance/MaintenanceStatusPanels.h"

#include <QBoxLayout>
#include <QEvent>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedWidget>

namespace quorvane {

namespace {
constexpr TextPair kThreeDModel{"3D model", "3D модел"};
constexpr char16_t kInfoOutline = materialIcon::infoOutline;

// The specifications card and the GPS link panel side by side (6 to 5) from 1000 px, else stacked.
class FactsRow : public QWidget {
public:
    // The layout takes the two widgets over as children of the row. They go in as items 0 and 1,
    // the indexes resizeEvent uses for their stretch, so nothing may be inserted before them.
    FactsRow(QWidget* left, QWidget* right, QWidget* parent) : QWidget(parent), m_left(left), m_right(right)
    {
        setObjectName(QStringLiteral("truckFactsRow"));
        m_layout = new QBoxLayout(QBoxLayout::LeftToRight, this);
        m_layout->setContentsMargins(0, 0, 0, 0);
        m_layout->setSpacing(16);
        m_layout->addWidget(left, 6, Qt::AlignTop);
        m_layout->addWidget(right, 5, Qt::AlignTop);
    }

protected:
    // Picks the arrangement again at each change of width. At 1100 px the 16 px gap leaves 1084
    // px, which 6 to 5 splits into about 591 and 493 if the cards' own minimum widths allow it; at
    // 999 px the left card stands above the right one.
    void resizeEvent(QResizeEvent* event) override
    {
        const bool wide = event->size().width() >= 1000;
        m_layout->setDirection(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
        // Once the row is vertical a stretch would share out height instead of width, so the
        // factors go to 0, and the top alignment, which keeps a shorter card from being pulled to
        // its neighbour's height, is dropped as well.
        m_layout->setStretch(0, wide ? 6 : 0);
        m_layout->setStretch(1, wide ? 5 : 0);
        m_layout->setAlignment(m_left, wide ? Qt::AlignTop : Qt::Alignment());
        m_layout->setAlignment(m_right, wide ? Qt::AlignTop : Qt::Alignment());
        QWidget::resizeEvent(event);
    }

private:
    QWidget* m_left;
    QWidget* m_right;
    QBoxLayout* m_layout;
};

// Wraps a section so that it scrolls on its own. The area takes ownership of `content`, which may
// therefore be made without a parent; being resizable, it lets the content follow the width of the
// page instead of keeping its own size.
QScrollArea* scrolling(const QString& objectName, QWidget* content, QWidget* parent)
{
    auto* area = new QScrollArea(parent);
    area->setObjectName(objectName);
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidget(content);
    return area;
}

// The section of a page opened at a section of its own, or without an account, is the visit's;
// any other page shows the truck's remembered section.
template <typename Tab, typename Remembered>
Tab sectionShown(const std::optional<Tab>& visit, ProviderContainer* account, const Remembered& remembered, Tab first)
{
    // Without an account there is nothing remembered to read, so an unset visit falls back to
    // `first`.
    if (visit || !account)
        return visit.value_or(first);
    return account->read(remembered);
}

// Shows `tab` on the page: the visit's own section changes in place (true: the caller tells the
// page); the truck's remembered one changes in the account, whose listeners tell it.
template <typename Tab, typename Remembered>
bool keepSection(std::optional<Tab>& visit, ProviderContainer* account, const Remembered& remembered, Tab tab)
{
    if (visit || !account) {
        // For a page without an account this also fills an unset visit, so the next sectionShown
        // returns the chosen tab rather than the first one.
        visit = tab;
        return true;
    }
    account->set(remembered, tab);
    return false;
}

} // namespace

// Fills the snapshot from the surest source down: the truck, its fleet row, the GPS odometer, then
// the view model. A truck that is not in the list, or a list without a value yet, gives a result
// with no truck, an empty model and the maintenance state still at loading, so callers must test
// `truck` first.
TruckPageData readTruckPageData(ProviderContainer& account, const QString& truckId)
{
    TruckPageData data;
    // The day is derived from the same reading of the clock as the instant, so the two cannot fall
    // on different sides of midnight.
    data.now = account.clock().now();
    data.today = sofiaCalendarDay(data.now);
    if (const QList<Truck>* vehicles = account.read(fleetTrucksStreamProvider).valueOrNull()) {
        for (const Truck& vehicle : *vehicles) {
            if (vehicle.id == truckId) {
                data.truck = vehicle;
                break;
            }
        }
    }
    if (!data.truck)
        return data;
    for (const FleetVehicleRow& row : account.read(fleetVehicleRowsProvider)) {
        if (row.truck.id == truckId) {
            data.row = row;
            break;
        }
    }
    // The odometer stays unset when the truck has no fleet row, when the row has no GPS vehicle,
    // or when that vehicle reports none; an unset value is not the same as 0 km.
    if (data.row && data.row->gpsVehicle)
        data.liveOdometerKm = data.row->gpsVehicle->odometerKm;
    // The truck's own service-due items once they are read; the fleet's rows until then.
    const AsyncValue<TruckViewModel> own = account.read(truckMaintenanceWarningsProvider(truckId));
    // `model` points into `own`, which this function holds by value, so it is copied into the
    // result before returning.
    if (const TruckViewModel* model = own.valueOrNull()) {
        data.maintenance = NextFullServiceCard::State::loaded;
        data.model = *model;
        return data;
    }
    const AsyncValue<QList<ServiceDueSummary>>& maintenance = account.read(fleetMaintenanceOverviewProvider);
    if (const QList<ServiceDueSummary>* rows = maintenance.valueOrNull()) {
        data.maintenance = NextFullServiceCard::State::loaded;
        // A truck without a row in the overview keeps an empty list here, and its model is still
        // built and marked as loaded: no items due is an answer, unlike rows that have not been
        // read.
        QList<ServiceDueItem> items;
        for (const ServiceDueSummary& row : *rows) {
            if (row.truck.id == truckId)
                items = row.items;
        }
        FleetGpsFacts gps;
        gps.odometerKm = data.liveOdometerKm;
        // Having a GPS vehicle and having a stored link are passed separately: a row can have a
        // match whose link source is something other than persisted.
        gps.hasMatch = data.row && data.row->gpsVehicle;
        gps.persistedLink = data.row && data.row->linkSource == FleetGpsLinkSource::persisted;
        data.model = buildTruckViewModel(*data.truck, gps, items);
    } else {
        // Reached when neither source has a value. An error and a wait look different on the
        // service card, but both get a model made from the truck and its odometer alone, so the
        // rest of the page can still be filled.
        data.maintenance = maintenance.hasError() ? NextFullServiceCard::State::failed : NextFullServiceCard::State::loading;
        data.model = fallbackTruckViewModel(*data.truck, data.liveOdometerKm);
    }
    return data;
}

// With a `visit` both widths start at that section, and each then keeps its own copy: a later
// setDesktop does not move the section mobile() returns.
TruckPageSection::TruckPageSection(ProviderContainer* account, QString truckId, std::optional<TruckDetailsTab> visit, QObject* parent)
    : QObject(parent), m_account(account), m_truckId(std::move(truckId)), m_visitDesktop(visit)
{
    // The number is carried over from one enum to the other, so the two must give the same section
    // the same value.
    if (visit)
        m_visitMobile = MobileTruckDetailsTab(int(*visit));
    if (!m_account)
        return;
    // Listening keeps each truck's remembered section while its page is shown.
    m_subscriptions.push_back(m_account->listen(truckDetailsTabProvider(m_truckId), [this] { emit changed(); }));
    m_subscriptions.push_back(m_account->listen(mobileTruckDetailsTabProvider(m_truckId), [this] { emit changed(); }));
}

// Defined here because destroying the subscriptions needs ProviderSubscription as a complete type,
// which the header only declares.
TruckPageSection::~TruckPageSection() = default;

TruckDetailsTab TruckPageSection::desktop() const
{
    return sectionShown(m_visitDesktop, m_account, truckDetailsTabProvider(m_truckId), TruckDetailsTab::overview);
}

// Emits changed itself only for a section held by the visit. For a remembered one the listener
// made in the constructor emits it, and emitting here too would announce one change twice.
void TruckPageSection::setDesktop(TruckDetailsTab tab)
{
    if (keepSection(m_visitDesktop, m_account, truckDetailsTabProvider(m_truckId), tab))
        emit changed();
}

MobileTruckDetailsTab TruckPageSection::mobile() const
{
    return sectionShown(m_visitMobile, m_account, mobileTruckDetailsTabProvider(m_truckId), MobileTruckDetailsTab::overview);
}

void TruckPageSection::setMobile(MobileTruckDetailsTab tab)
{
    if (keepSection(m_visitMobile, m_account, mobileTruckDetailsTabProvider(m_truckId), tab))
        emit changed();
}

// One list serves both the tab bar and the check in showSection, so a section left out here gets
// no tab and cannot be opened through a remembered value either. The order is that of the tabs.
QList<TruckDetailsTab> offeredTruckSections()
{
    return {TruckDetailsTab::overview, TruckDetailsTab::history, TruckDetailsTab::model, TruckDetailsTab::documents};
}

QList<FleetSectionTabBar::Item> truckSectionItems(const AppStrings& strings)
{
    // Each item carries the section's enum value as its int, not its position; the tab bar hands
    // that int back to the view's callback, so reordering the list does not change what a tab
    // opens.
    QList<FleetSectionTabBar::Item> items;
    for (TruckDetailsTab tab : offeredTruckSections()) {
        switch (tab) {
        case TruckDetailsTab::overview:
            items.append({kInfoOutline, strings(fleetSharedTexts::overview), int(tab)});
            break;
        case TruckDetailsTab::history:
            items.append({materialIcon::build, strings(commonTexts::maintenance), int(tab)});
            break;
        case TruckDetailsTab::model:
            items.append({materialIcon::viewInAr, strings(kThreeDModel), int(tab)});
            break;
        case TruckDetailsTab::documents:
            items.append({materialIcon::folder, strings(commonTexts::documents), int(tab)});
            break;
        }
    }
    return items;
}

// The header, the tabs and the stack have to exist before showSection runs, and retranslate comes
// first so that the bar has its items when a tab is selected. `section` is used without a null
// check and must live as long as the view can show sections; `account` may be null.
TruckDetailsSectionView::TruckDetailsSectionView(ProviderContainer* account, AppRouter* router, QString truckId,
    TruckPageSection* section, QWidget* parent)
    : QWidget(parent), m_account(account), m_router(router), m_truckId(std::move(truckId)), m_section(section)
{
    setObjectName(QStringLiteral("truckDetailsSectionView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 8, 0, 0);
    layout->setSpacing(12);
    m_header = new VehicleSummaryHeader(this);
    layout->addWidget(m_header);
    m_tabs = new FleetSectionTabBar(QStringLiteral("truckSection"), [this](const QVariant& value) {
        m_section->setDesktop(TruckDetailsTab(value.toInt()));
    }, this);
    layout->addWidget(m_tabs);
    m_stack = new QStackedWidget(this);
    m_stack->setObjectName(QStringLiteral("truckSectionContent"));
    layout->addWidget(m_stack, 1);
    connect(m_section, &TruckPageSection::changed, this, &TruckDetailsSectionView::showSection);
    // Without an account the notifier stays null, and the recording actions and the maintenance
    // history are left out.
    if (m_account) {
        m_maintenance = pageMaintenanceNotifier(this, *m_account);
    }
    retranslate();
    showSection();
}

TruckDetailsSectionView::~TruckDetailsSectionView() = default;

// Keeps a copy, because a section opened later is filled from it. When the new data has no truck,
// the header and the sections keep what they last showed.
void TruckDetailsSectionView::setData(const TruckPageData& data)
{
    m_data = data;
    if (m_data.truck)
        m_header->setVehicle(*m_data.truck, m_data.model, m_data.row ? &*m_data.row : nullptr, m_data.now);
    updateSections();
}

// Brings the tabs and the stack in line with the section object; runs at construction and at each
// of its changes. A remembered section that is not offered is shown as the overview without being
// overwritten.
void TruckDetailsSectionView::showSection()
{
    TruckDetailsTab tab = m_section->desktop();
    if (!offeredTruckSections().contains(tab))
        tab = TruckDetailsTab::overview;
    m_shown = tab;
    m_tabs->setSelected(int(tab));
    // A section not built yet gives a null pointer here. The key is the enum value, the same
    // number the tabs use.
    QWidget* page = m_built.value(int(tab));
    if (!page) {
        page = buildSection(tab);
        m_built.insert(int(tab), page);
        // The page joins the stack before updateSections, because that call may make further
        // panels inside it, and these take their language from the window they are in.
        m_stack->addWidget(page);
        updateSections();
    }
    m_stack->setCurrentWidget(page);
}

// Makes the widgets of one section and keeps pointers to those that need data; they are still
// empty when it returns. showSection must call it once per section, since a second call would
// redirect the pointers to the new widgets and leave the old page without updates.
QWidget* TruckDetailsSectionView::buildSection(TruckDetailsTab tab)
{
    // A section is made apart from the window and joins it afterwards: what it writes as it is made
    // ("Repair history") is in the window's language.
    const AppStrings::BuildingIn building(this);
    switch (tab) {
    case TruckDetailsTab::history: {
        auto* content = new QWidget;
        auto* column = new QVBoxLayout(content);
        column->setContentsMargins(0, 4, 4, 16);
        column->setSpacing(16);
        m_service = new NextFullServiceCard(content);
        connect(m_service, &NextFullServiceCard::recordRequested, this, &TruckDetailsSectionView::recordMaintenance);
        connect(m_service, &NextFullServiceCard::configureRequested, this, &TruckDetailsSectionView::configureSchedules);
        column->addWidget(m_service);
        // Every schedule of the truck as it stands, not only the full service: an oil change due
        // shows here too.
        if (m_account) {
            m_status = new MaintenanceStatusPanel(*m_account, m_truckId, content);
            connect(m_status, &MaintenanceStatusPanel::recordRequested, this, &TruckDetailsSectionView::recordMaintenance);
            column->addWidget(m_status);
        }
        // Kept so that updateSections can put the maintenance history into this column once there
        // is a truck to make it for.
        m_historyColumn = column;
        if (m_account)
            column->addWidget(new RepairHistoryPanel(*m_account, m_truckId, content));
        column->addStretch(1);
        return scrolling(QStringLiteral("truck-history-") + m_truckId, content, m_stack);
    }
    case TruckDetailsTab::documents: {
        auto* documents = new TruckDocumentsTab(m_account, m_truckId, m_stack);
        documents->setProperty("sectionKey", QStringLiteral("documents-") + m_truckId);
        return documents;
    }
    case TruckDetailsTab::model: {
        auto* content = new QWidget;
        m_modelColumn = new QVBoxLayout(content);
        m_modelColumn->setContentsMargins(0, 4, 4, 16);
        // The column holds nothing but the stretch until updateSections inserts the systems panel
        // above it.
        m_modelColumn->addStretch(1);
        return scrolling(QStringLiteral("truck-model-") + m_truckId, content, m_stack);
    }
    case TruckDetailsTab::overview:
        break;
    }
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 4, 4, 16);
    column->setSpacing(16);
    column->addWidget(new TruckAvailabilityPanel(m_account, m_truckId, content));
    m_specifications = new VehicleSpecificationsCard(m_account, content);
    m_gps = new TruckGpsLinkPanel(m_account, m_router, false, content);
    column->addWidget(new FactsRow(m_specifications, m_gps, content));
    column->addStretch(1);
    return scrolling(QStringLiteral("truck-overview-") + m_truckId, content, m_stack);
}

void TruckDetailsSectionView::recordMaintenance()
{
    if (m_account && m_maintenance && m_data.truck)
        startRecordingMaintenance(this, *m_account, *m_maintenance, *m_data.truck, m_data.model);
}

// Takes the best odometer at hand: the live GPS value, else the model's mileage, else the truck's
// stored one, else 0. With 120500 live and 119000 in the model, the service starts from 120500.
void TruckDetailsSectionView::recordServiceForEntry(const VehicleComponentCatalogEntry& entry)
{
    if (!m_account || !m_maintenance || !m_data.truck)
        return;
    double odometer = 0;
    if (m_data.liveOdometerKm)
        odometer = *m_data.liveOdometerKm;
    else if (m_data.model.hasMileage)
        odometer = m_data.model.mileage;
    else if (m_data.truck->mileage)
        odometer = *m_data.truck->mileage;
    startRecordingServiceForEntry(this, *m_account, *m_maintenance, *m_data.truck, odometer, entry);
}

void TruckDetailsSectionView::configureSchedules()
{
    if (m_account)
        startConfiguringSchedules(this, *m_account, m_truckId);
}

// Passes the held data to the sections that exist. A null pointer means that its section has not
// been opened yet; showSection calls this again after building one, so nothing is missed.
void TruckDetailsSectionView::updateSections()
{
    if (!m_data.truck)
        return;
    if (m_specifications)
        m_specifications->setModel(m_data.model);
    if (m_gps)
        m_gps->setRow(m_data.row ? &*m_data.row : nullptr);
    if (m_service)
        m_service->setFigures(m_data.maintenance, m_data.model, m_data.liveOdometerKm, m_data.today);
    if (m_status)
        m_status->setModel(m_data.model);
    if (m_modelColumn && m_account) {
        // Made on the first pass that has both the section and a truck, then only updated, so that
        // new data does not replace the panel the user is working in.
        if (!m_systems) {
            m_systems = new VehicleSystemsPanel(*m_account, *m_data.truck,
                [this](const VehicleComponentCatalogEntry& entry) { recordServiceForEntry(entry); }, m_modelColumn->parentWidget());
            m_modelColumn->insertWidget(0, m_systems);
        } else {
            m_systems->setTruck(*m_data.truck);
        }
    }
    if (m_historyColumn && m_account && m_maintenance) {
        if (!m_history) {
            // Made in its place: what it writes as it is made (a first page already held) is in
            // the page's language.
            m_history = new MaintenanceHistoryPanel(*m_account, *m_maintenance, *m_data.truck, m_historyColumn->parentWidget());
            // Placed right after the status panel: with the service card at 0 and the status at 1
            // it goes in at 2, ahead of the repair history and the stretch.
            m_historyColumn->insertWidget(m_historyColumn->indexOf(m_status ? static_cast<QWidget*>(m_status) : m_service) + 1, m_history);
        } else {
            m_history->setTruck(*m_data.truck);
        }
    }
}

// Sets the labels of the tabs only; the header and the sections are separate widgets and are not
// touched here.
void TruckDetailsSectionView::retranslate()
{
    m_tabs->setItems(truckSectionItems(AppStrings::of(this)));
}

void TruckDetailsSectionView::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

} // namespace quorvane
