#include "gps/dashboard/GpsDashboardScreen.h"
#include "core/shell/CommonTexts.h"
#include "gps/api/GpsSharedTexts.h"
#include "gps/links/GpsActiveOrders.h"

#include "gps/history/screen/GpsDaySummary.h"

#include "core/enums/EnumSupport.h"
#include "core/runtime/BackgroundTask.h"
#include "core/runtime/FailureText.h"
#include "core/runtime/ProviderContainer.h"
#include "core/ui/ModalDialogs.h"
#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/shell/AppTheme.h"
#include "core/ui/MessageHost.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "gps/accounts/GpsVehicleMerge.h"
#include "gps/dashboard/CompactVehicleCard.h"
#include "gps/dashboard/GpsCompactDetailsSheet.h"
#include "gps/dashboard/GpsCompactVehicleSheet.h"
#include "gps/dashboard/GpsMobileWorkspaceBar.h"
#include "gps/dashboard/GpsDashboardFigures.h"
#include "gps/dashboard/GpsDashboardHeader.h"
#include "gps/dashboard/GpsDashboardLayout.h"
#include "gps/eta/EtaProviders.h"
#include "gps/dashboard/GpsDashboardTexts.h"
#include "gps/dashboard/GpsDashboardVehicles.h"
#include "gps/dashboard/GpsGeofenceWorkspace.h"
#include "gps/dashboard/GpsRoutePlannerPanel.h"
#include "gps/dashboard/GpsSelectedVehicleReads.h"
#include "gps/dashboard/GpsVehicleFolderPanel.h"
#include "gps/dashboard/LiveFleetMapView.h"
#include "gps/geofences/GeofenceWorkspace.h"
#include "gps/geofences/ui/CreateGeofenceHereDialog.h"
#include "gps/links/GpsLinkProviders.h"
#include "gps/links/GpsVehicleSync.h"
#include "gps/live/GpsDashboardDeepLinks.h"
#include "gps/live/GpsDashboardSelection.h"
#include "gps/live/GpsLiveController.h"
#include "gps/live/GpsLiveProviders.h"
#include "gps/live/GpsShownVehicles.h"
#include "gps/live/GpsVehicleSyncTrigger.h"
#include "domain/home/HomeDashboardProviders.h"
#include "domain/ui/DashboardFiltersButton.h"
#include "gps/ui/history/GpsHistoryScreen.h"
#include "gps/ui/vehicle/GpsVehicleBrowser.h"
#include "gps/ui/vehicle/GpsVehicleInspector.h"
#include "domain/fleet/FleetDataProviders.h"
#include "domain/fleet/FleetLiveLists.h"
#include "domain/fleet/FleetRows.h"
#include "gps/planner/GpsRoutePlanner.h"
#include "gps/planner/GpsTruckImport.h"
#include "settings/api/GpsMapModeSetting.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

namespace {

// The side panel keeps left of the map's zoom buttons (32 px wide, 8 px in from the map's right
// edge), with as much room again.
constexpr int kDockedPanelRightGap = 8 + 32 + 8;

constexpr TextPair kDashboardLoadError{"Error loading vehicles", "Грешка при зареждане на превозните средства"};
constexpr TextPair kNotifiedVehicleMissing{"The notified vehicle is not available in your connected GPS accounts.",
    "Автомобилът от известието не е наличен в свързаните Ви GPS профили."};

constexpr int kWidePanelWidth = 320;


} // namespace

GpsDashboardScreen::GpsDashboardScreen(const PageContext& context, GpsDashboardRouteArguments arguments, QWidget* parent)
    : QWidget(parent), m_context(context), m_arguments(std::move(arguments)), m_account(*context.account), m_deepLinks(m_arguments)
{
    setObjectName(u"gpsDashboardScreen"_s);
    setFocusPolicy(Qt::StrongFocus);
    // The history view of the route is the history page, as the header's History switch leads.
    if (m_arguments.view == GpsViewMode::history && m_context.navigate) {
        QTimer::singleShot(0, this, [self = QPointer<GpsDashboardScreen>(this)] {
            if (self && self->m_context.navigate)
                self->go(gpsHistoryLocation(self->m_arguments.vehicleKey));
        });
    }
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_header = new GpsDashboardHeader(m_account, this);
    column->addWidget(m_header);
    connect(&m_account.read(dashboardFiltersProvider), &DashboardFiltersNotifier::stateChanged, this, [this] { refresh(); });
    connect(m_header, &GpsDashboardHeader::pageActionRequested, this, &GpsDashboardScreen::runPageAction);
    connect(m_header, &GpsDashboardHeader::historyRequested, this, [this] {
        if (m_context.navigate)
            go(gpsHistoryLocation(m_selection.key()));
    });
    connect(m_header, &GpsDashboardHeader::newGeofenceRequested, this, [this] {
        m_header->setGeofenceWorkspaceOpen(m_workspace->isOpen());
        // Wide, the workspace beside the map opens and closes; narrower, the geofence page.
        if (m_layout == GpsDashboardLayout::wide) {
            if (!m_workspace->isOpen())
                m_workspace->openCreate();
            else
                startOwnedTask(this, u"gpsGeofenceWorkspaceClose"_s, [w = m_workspace] { return w->closeWorkspace(); });
        } else if (m_context.navigate) {
            go(u"/gps/geofences"_s);
        }
    });
    buildBody(column);
    buildPanels();
    buildMap();
    m_reads = new GpsSelectedVehicleReads(m_account, [this](const QString& key) { return findGpsVehicleByKey(m_shown, key); }, this);
    connect(m_reads, &GpsSelectedVehicleReads::changed, this, &GpsDashboardScreen::placeDetails);
    connect(m_reads, &GpsSelectedVehicleReads::trailChanged, m_map, &LiveFleetMapView::setTrail);
    buildDetails();
    buildPlanner();
    column->addWidget(m_body, 1);

    m_controller = &m_account.read(gpsLiveControllerProvider);
    m_controllerHold = m_account.listen(gpsLiveControllerProvider, [] {});
    m_liveSubscription = m_account.listen(gpsLiveStateProvider, [this] { refresh(); });
    // The selected vehicle's fleet truck follows the fleet's trucks and the stored links.
    // The trucks also decide which vehicles the filters keep.
    m_trucksHold = m_account.listen(fleetTrucksStreamProvider, [this] { refresh(); });
    // The links decide which record of a plate is shown, the vehicles' trucks and the deep links.
    m_linksHold = m_account.listen(truckProviderLinksProvider, [this] { refresh(); });
    m_accountsHold = m_account.listen(geofenceAccountsProvider, [this] {
        m_workspace->setVehicles(m_shown, vehicleTrucks());
        if (const GpsLiveState* live = m_controller->data())
            runDeepLinks(*live);
    });
    // The company's active geofences on the map; a geofence screen's change reads them again.
    m_geofencesHold = m_account.listen(activeGeofencesProvider, [this] { showGeofences(); });
    showGeofences();
    retranslate();
    refresh();
    // The first frame shows before the live controller starts.
    QTimer::singleShot(0, this, [this] { startLive(); });
}

void GpsDashboardScreen::buildBody(QVBoxLayout* column)
{
    m_banner = plainTextLabel(QString(), u"gpsCachedDataNotice"_s, this);
    m_banner->setWordWrap(true);
    m_banner->hide();
    column->addWidget(m_banner);

    m_body = new QStackedWidget(this);
    m_body->setObjectName(u"gpsDashboardBody"_s);
    m_loading = plainTextLabel(u"…"_s, u"gpsDashboardLoading"_s, m_body);
    static_cast<QLabel*>(m_loading)->setAlignment(Qt::AlignCenter);
    m_body->addWidget(m_loading);
    m_error = new QWidget(m_body);
    m_error->setObjectName(u"gpsLiveLoadError"_s);
    auto* errorColumn = new QVBoxLayout(m_error);
    errorColumn->addStretch(1);
    m_errorText = plainTextLabel(QString(), u"gpsLiveLoadErrorText"_s, m_error);
    m_errorText->setAlignment(Qt::AlignCenter);
    m_errorText->setWordWrap(true);
    errorColumn->addWidget(m_errorText);
    auto* retry = new QPushButton(m_error);
    retry->setObjectName(u"gpsLiveRetry"_s);
    connect(retry, &QPushButton::clicked, this, [this] {
        if (m_controller)
            startOwnedTask(this, u"gpsDashboardRetry"_s, [c = m_controller] { return c->refresh(); });
    });
    errorColumn->addWidget(retry, 0, Qt::AlignCenter);
    errorColumn->addStretch(1);
    m_body->addWidget(m_error);

    m_content = new QStackedWidget(m_body);
    m_body->addWidget(m_content);
    m_wide = new QWidget(m_content);
    m_wide->setObjectName(u"gpsDashboardWide"_s);
    auto* wideRow = new QHBoxLayout(m_wide);
    wideRow->setContentsMargins(0, 0, 0, 0);
    wideRow->setSpacing(0);
    m_content->addWidget(m_wide);
    m_tabs = new QTabWidget(m_content);
    m_tabs->setObjectName(u"gpsDashboardTabs"_s);
    m_tabs->setDocumentMode(true);
    m_content->addWidget(m_tabs);
    // Below 600 px the map fills the page and the vehicle cards are a sheet over its bottom.
    m_compact = new QWidget(m_content);
    m_compact->setObjectName(u"gpsDashboardCompact"_s);
    auto* compactColumn = new QVBoxLayout(m_compact);
    compactColumn->setContentsMargins(0, 0, 0, 0);
    compactColumn->setSpacing(0);
    // The live map, the history or the geofences: the map is this page.
    m_workspaceBar = new GpsMobileWorkspaceBar(GpsMobileWorkspace::live, m_compact);
    compactColumn->addWidget(m_workspaceBar);
    connect(m_workspaceBar, &GpsMobileWorkspaceBar::chosen, this, [this](GpsMobileWorkspace workspace) {
        if (!m_context.navigate || workspace == GpsMobileWorkspace::live)
            return;
        go(workspace == GpsMobileWorkspace::history ? gpsHistoryLocation(m_selection.key()) : u"/gps/geofences"_s);
    });
    m_content->addWidget(m_compact);
}

void GpsDashboardScreen::buildPanels()
{
    m_panel = new GpsVehicleFolderPanel(m_account, m_wide);
    connect(m_panel, &GpsVehicleFolderPanel::vehicleSelected, this, &GpsDashboardScreen::vehicleTapped);
    connect(m_panel, &GpsVehicleFolderPanel::selectionCleared, this, &GpsDashboardScreen::clearSelection);
    connect(m_panel, &GpsVehicleFolderPanel::detailsRequested, this, &GpsDashboardScreen::openVehicleDetails);
    connect(m_panel, &GpsVehicleFolderPanel::shareRequested, this, &GpsDashboardScreen::shareVehicle);
    connect(m_panel, &GpsVehicleFolderPanel::geofencesRequested, this, &GpsDashboardScreen::createGeofenceFor);
    // From 600 to 1200 px the Vehicles tab: a card per vehicle, or the selected one's details with
    // "Import to Fleet".
    ProviderContainer* account = &m_account;
    m_browser = new GpsVehicleBrowserCard(
        [self = QPointer<GpsDashboardScreen>(this), account](GpsVehicle vehicle) -> QCoro::Task<bool> {
            TrucksRepository* trucks = &account->read(trucksRepositoryProvider);
            if (!self)
                co_return false;
            // The account may end (a sign-out) while the import waits.
            const AsyncGuard::Ticket alive = account->lifetimeTicket();
            auto importing = importGpsVehicleToFleet(self.data(), std::move(vehicle),
                [trucks](QString plate) { return trucks->plateExists(std::move(plate)); },
                [trucks](VehicleValues values) { return trucks->createTruck(std::move(values)); });
            const bool created = co_await std::move(importing);
            if (created && alive)
                account->invalidate(fleetTrucksStreamProvider);
            co_return created;
        },
        m_account.clock(), m_content);
    m_browser->hide();
    connect(m_browser, &GpsVehicleBrowserCard::vehicleSelected, this,
        [this](const GpsVehicle& vehicle) { vehicleTapped(gpsVehicleKey(vehicle)); });
    connect(m_browser, &GpsVehicleBrowserCard::backRequested, this, &GpsDashboardScreen::clearSelection);
    m_workspace = new GpsGeofenceWorkspace(m_account, m_wide);
    m_workspace->setFixedWidth(GpsGeofenceWorkspace::kWidth);
    m_workspace->hide();
    connect(m_workspace, &GpsGeofenceWorkspace::changed, this, &GpsDashboardScreen::workspaceChanged);
    // The compact layout's vehicles: a card per vehicle in the sheet; a card's details open over it.
    m_cards = new CompactVehicleList(m_content);
    m_cards->hide();
    connect(m_cards, &CompactVehicleList::vehicleTapped, this, &GpsDashboardScreen::vehicleTapped);
    connect(m_cards, &CompactVehicleList::detailsRequested, this, &GpsDashboardScreen::openDetailsSheet);
    connect(m_cards, &CompactVehicleList::planRouteRequested, this, [this](const QString& key) {
        if (m_selection.isSelected(key))
            planInSheet();
    });
}

void GpsDashboardScreen::buildMap()
{
    m_mapArea = new QWidget(m_wide);
    m_mapArea->setObjectName(u"gpsMapArea"_s);
    m_mapArea->installEventFilter(this);
    LiveFleetMap::Dependencies dependencies = liveFleetMapDependencies(m_account, m_context.opener);
    // The camera's moves and the markers' glides are the page's own timers.
    if (m_context.clock)
        dependencies.clock = m_context.clock;
    m_map = new LiveFleetMapView(dependencies, m_mapArea);
    m_sheet = new GpsCompactVehicleSheet(m_mapArea);
    m_sheet->hide();
    connect(m_sheet, &GpsCompactVehicleSheet::shareChanged, this, &GpsDashboardScreen::placeDetails);
    connect(m_map, &LiveFleetMapView::vehicleTapped, this, &GpsDashboardScreen::vehicleTapped);
    connect(m_map, &LiveFleetMapView::mapTapped, this, [this](LatLng at) { m_workspace->placeCentre(at); });
    // "Create Geofence Here": a name and a radius for a circle at the clicked point, for every truck.
    connect(m_map, &LiveFleetMapView::createGeofenceRequested, this, [this](LatLng at) {
        QPointer<GpsDashboardScreen> self(this);
        startOwnedTask(this, u"gpsCreateGeofenceHere"_s, [self, at]() -> QCoro::Task<void> {
            // The account may end (a sign-out) while the dialog is open: nothing is stored in it then.
            const AsyncGuard::Ticket alive = AsyncGuard::ticketFor(self.data()) & self->m_account.lifetimeTicket();
            auto showing = showCreateGeofenceHereDialog(self.data(), at.latitude, at.longitude);
            const std::optional<Geofence> made = co_await std::move(showing);
            if (!made || !alive)
                co_return;
            auto creating = self->m_workspace->createDashboardGeofence(*made);
            co_await std::move(creating);
        });
    });
    connect(m_map, &LiveFleetMapView::geofenceTapped, this, [this](const QString& id) {
        // The workspace stands beside the map in the wide layout only.
        if (m_layout == GpsDashboardLayout::wide)
            m_workspace->focusGeofence(id);
    });
    connect(m_map, &LiveFleetMapView::noticeRequested, this, [this](const QString& text) {
        // The map's hint takes the place of whatever floating message shows.
        if (MessageHost* host = MessageHost::of(this)) {
            host->dismissCurrent();
            host->showMessage(text, MessageHost::Tone::floating, std::chrono::seconds(3));
        }
    });
    // The user's default map mode, once the device's store answered, after the first frame.
    whenGpsDefaultMapModeKnown(m_account, this, [this](const QString& mode) {
        QPointer<GpsDashboardScreen> self(this);
        QTimer::singleShot(0, this, [self, mode] {
            if (self && self->isVisible())
                self->m_map->applyDefaultMapMode(mode);
        });
    });
}

void GpsDashboardScreen::buildDetails()
{
    m_details = new GpsVehicleInspector(m_mapArea);
    m_details->hide();
    connect(m_details, &GpsVehicleInspector::closeRequested, this, &GpsDashboardScreen::clearSelection);
    connect(m_details, &GpsVehicleInspector::toggleMinimizedRequested, this, [this] {
        m_selection.toggleCollapsed();
        placeDetails();
    });
    connect(m_details, &GpsVehicleInspector::detailsRequested, this, [this] {
        if (m_selectedVehicle)
            openVehicleDetails(*m_selectedVehicle);
    });
    connect(m_details, &GpsVehicleInspector::shareLocationRequested, this, [this] {
        if (m_selectedVehicle)
            shareVehicle(*m_selectedVehicle);
    });
    connect(m_details, &GpsVehicleInspector::openTruckRequested, this, [this] {
        if (m_selectedTruckId && m_context.navigate)
            go(u"/transport/fleet/trucks/"_s + *m_selectedTruckId);
    });
    // The active work order's next stop (and its pencil) opens the order in its editor.
    connect(m_details, &GpsVehicleInspector::editWorkOrderRequested, this, [this] {
        if (const std::optional<ActiveWorkOrderSummary>& order = m_details->input().activeOrder)
            go(u"/transport/work-orders/edit-trip/"_s + order->trip.id);
    });
    connect(m_details, &GpsVehicleInspector::createTruck40TRequested, this, &GpsDashboardScreen::createTruckForSelected);
    connect(m_details, &GpsVehicleInspector::assignTruckRequested, this, &GpsDashboardScreen::assignTruckForSelected);
}


GpsDashboardScreen::~GpsDashboardScreen()
{
    // Its reads ask for the shown vehicles: they end before this screen's lists do.
    delete m_reads;
    m_plannerState->removeListener(m_plannerListener);
    // The sheet's planner edits the account's planner, which goes with this screen's hold on it.
    delete m_plannerSheet.data();
    // Out of the panel while closed, the planner is this screen's to delete.
    if (m_planner && !m_planner->parent())
        delete m_planner;
    if (m_started && m_controller && m_controllerHold)
        m_controller->pauseLiveUpdates();
}

void GpsDashboardScreen::startLive()
{
    m_started = true;
    startOwnedTask(this, u"gpsDashboardStart"_s, [c = m_controller] { return c->start(true); });
}

void GpsDashboardScreen::refresh()
{
    const AsyncValue<GpsLiveState>& state = m_controller->state();
    const GpsLiveState* live = m_controller->data();
    m_header->refresh();
    if (!live) {
        if (state.hasError()) {
            const AppStrings& s = AppStrings::of(this);
            setLabelText(m_errorText, s(kDashboardLoadError) + u"\n"_s + s(commonTexts::errorPrefix) + failureText(state.error()));
            m_body->setCurrentWidget(m_error);
        } else {
            m_body->setCurrentWidget(m_loading);
        }
        return;
    }
    if (live->initialLoadDone && live->enabledAccounts.isEmpty() && live->disabledAccounts.isEmpty()) {
        // No account at all: the connect page, once, after this frame.
        // Only while this page is the one shown: a page the user already left sends nobody away.
        if (!m_redirected && m_context.navigate && isVisible()) {
            m_redirected = true;
            QPointer<GpsDashboardScreen> self(this);
            QTimer::singleShot(0, this, [self] {
                if (self && self->isVisible())
                    self->go(u"/gps"_s);
            });
        }
        m_body->setCurrentWidget(m_loading);
        return;
    }
    m_body->setCurrentWidget(live->initialLoadDone || !live->vehicles.isEmpty() ? static_cast<QWidget*>(m_content) : m_loading);
    const AppStrings& s = AppStrings::of(this);
    m_banner->setVisible(live->warning.has_value());
    if (live->warning)
        setLabelText(m_banner, s(*live->warning));
    QList<Truck> fleet;
    if (const QList<Truck>* loaded = m_account.read(fleetTrucksStreamProvider).valueOrNull())
        fleet = *loaded;
    const GpsShownVehicles shown = gpsShownVehicles(*live, linkedTruckIds(), fleet, m_account.read(dashboardFiltersProvider).state().truckIds,
        m_arguments.truckId);
    m_shown = shown.vehicles;
    const std::optional<GpsVehicle>& selected = shown.selected;
    m_selection.follow(selected ? std::optional(gpsVehicleKey(*selected)) : std::nullopt);
    m_map->setVehicles(m_shown, m_selection.key());
    m_panel->setVehicles(m_shown, m_selection.key());
    m_workspace->setVehicles(m_shown, vehicleTrucks());
    m_selectedVehicle = selected;
    feedBrowser();
    placeDetails();
    if (!m_layoutApplied)
        applyLayout();
    runDeepLinks(*live);
    syncVehicles(*live);
}

void GpsDashboardScreen::syncVehicles(const GpsLiveState& live)
{
    if (!m_sync.start(live))
        return;
    QPointer<GpsDashboardScreen> self(this);
    QTimer::singleShot(0, this, [self, accounts = live.enabledAccounts, vehicles = live.vehicles] {
        if (!self)
            return;
        GpsVehicleSyncService* service = &self->m_account.read(gpsVehicleSyncServiceProvider);
        // A sync cut short because the account ended (a sign-out) is no fault to report.
        const AsyncGuard::Ticket alive = AsyncGuard::ticketFor(self.data()) & self->m_account.lifetimeTicket();
        startOwnedTask(alive, u"gpsVehicleSync"_s, [self, service, accounts, vehicles]() -> QCoro::Task<void> {
            auto syncing = service->syncProviderVehicles(accounts, vehicles);
            co_await std::move(syncing);
            if (self)
                self->m_sync.finished();
        });
    });
}

QHash<QString, QString> GpsDashboardScreen::linkedTruckIds() const
{
    // Only a stored link counts: a plate that happens to match is not the notified vehicle.
    const QList<GpsVehicle>& vehicles = m_controller->data() ? m_controller->data()->vehicles : QList<GpsVehicle>{};
    return m_account.read(fleetGpsLinkResolverProvider)
        .linkedTruckIdsByVehicleKey(loadedListOrEmpty(m_account.read(truckProviderLinksProvider)), vehicles);
}

void GpsDashboardScreen::runDeepLinks(const GpsLiveState& live)
{
    // Asked only for a notified truck's check.
    const bool sourcesLoaded = m_arguments.truckId && m_account.read(fleetTrucksStreamProvider).hasValue()
                               && m_account.read(truckProviderLinksProvider).hasValue() && m_account.read(geofenceAccountsProvider).hasValue();
    const GpsDashboardDeepLinks::Steps steps = m_deepLinks.next(live, linkedTruckIds(), sourcesLoaded);
    QPointer<GpsDashboardScreen> self(this);
    // The workspace beside the map opens on the geofence; it stands there in the wide layout only.
    if (steps.focusGeofenceId)
        QTimer::singleShot(0, this, [self, id = *steps.focusGeofenceId] {
            if (self && self->m_layout == GpsDashboardLayout::wide)
                self->m_workspace->focusGeofence(id);
        });
    if (steps.notifiedVehicleMissing)
        QTimer::singleShot(0, this, [self] {
            if (!self)
                return;
            if (MessageHost* host = MessageHost::of(self.data()))
                host->showMessage(AppStrings::of(self.data())(kNotifiedVehicleMissing), MessageHost::Tone::floating, std::chrono::seconds(4));
        });
    if (steps.selectVehicleKey)
        QTimer::singleShot(0, this, [self, key = *steps.selectVehicleKey] {
            if (!self)
                return;
            self->selectVehicle(key);
            self->m_map->zoomToVehicle(key, self->selectedFocusOffset());
        });
}

void GpsDashboardScreen::retranslate()
{
    const AppStrings& s = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, theme.scheme.surface);
    setPalette(background);
    m_plannerCard->setText(s(gpsSharedTexts::planRoute));
    m_plannerCard->setIcon(materialIconOf(materialIcon::route, theme.scheme.primary, 18));
    m_plannerCard->setStyleSheet(u"QPushButton { background: %1; border: 1px solid %2; border-radius: 12px; padding: 8px 14px; font-weight: 600; }"_s.arg(
        cssColor(theme.scheme.surface), cssColor(theme.scheme.outlineVariant)));
    if (auto* retry = m_error->findChild<QPushButton*>(u"gpsLiveRetry"_s))
        retry->setText(s(commonTexts::retry));
    m_banner->setStyleSheet(u"background: "_s + cssColor(theme.scheme.errorContainer) + u"; color: "_s
                            + cssColor(theme.scheme.onErrorContainer) + u"; padding: 6px 12px; border-radius: 8px;"_s);
    // The tabs' glyphs follow the theme as their texts do (drawn once, they kept the colour of the
    // theme they were laid out in).
    for (int i = 0; i < m_tabs->count(); ++i) {
        const bool map = m_tabs->widget(i) == m_mapArea;
        m_tabs->setTabText(i, s(map ? commonTexts::map : commonTexts::vehicles));
        m_tabs->setTabIcon(i, materialIconOf(map ? materialIcon::map : materialIcon::list, theme.scheme.onSurface, 18));
    }
}

void GpsDashboardScreen::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (m_plannerCard && (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange)) {
        retranslate();
        refresh();
    }
}

bool GpsDashboardScreen::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_mapArea && event->type() == QEvent::Resize)
        placeDetails();
    else if (watched == m_directions && event->type() == QEvent::LayoutRequest && m_directions->isVisible())
        placeMapPlanner(!m_selectedVehicle.has_value());
    return QWidget::eventFilter(watched, event);
}

void GpsDashboardScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    refresh();
}

void GpsDashboardScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    applyLayout();
}

void GpsDashboardScreen::applyLayout()
{
    const GpsDashboardLayout wanted = gpsDashboardLayoutFor(width());
    const bool wideNow = wanted == GpsDashboardLayout::wide;
    m_header->applyDensity();
    m_header->setCompact(wanted == GpsDashboardLayout::compact);
    m_map->setHeaderMode(wanted == GpsDashboardLayout::compact ? GpsMapHeaderMode::compactControlsOnly : GpsMapHeaderMode::full);
    if (m_layoutApplied && m_layout == wanted) {
        placeDetails();
        return;
    }
    m_layoutApplied = true;
    m_layout = wanted;
    const AppStrings& s = AppStrings::of(this);
    if (wanted != GpsDashboardLayout::compact && !m_sheet->isHidden()) {
        m_sheet->hide();
        m_sheet->setBody(nullptr);
    }
    if (wanted != GpsDashboardLayout::compact && m_detailsSheet)
        m_detailsSheet->dismiss();
    if (wideNow) {
        m_tabs->clear();
        m_cards->hide();
        m_cards->setParent(m_content);
        m_browser->hide();
        m_browser->setParent(m_content);
        auto* row = static_cast<QHBoxLayout*>(m_wide->layout());
        m_panel->setParent(m_wide);
        m_mapArea->setParent(m_wide);
        m_panel->setFixedWidth(kWidePanelWidth);
        row->removeWidget(m_workspace);
        row->addWidget(m_panel);
        row->addWidget(m_mapArea, 1);
        row->addWidget(m_workspace);
        // The open geofence workspace takes the vehicle panel's place.
        m_panel->setVisible(!m_workspace->isOpen());
        m_workspace->setVisible(m_workspace->isOpen());
        m_mapArea->show();
        m_content->setCurrentWidget(m_wide);
    } else if (wanted == GpsDashboardLayout::compact) {
        // Below 600 px the map fills the page with the vehicle cards in a sheet over it; a new
        // compact layout places its cards afresh and opens its sheet at its first height.
        m_tabs->clear();
        m_panel->hide();
        m_panel->setParent(m_content);
        m_browser->hide();
        m_browser->setParent(m_content);
        m_mapArea->setParent(m_compact);
        static_cast<QVBoxLayout*>(m_compact->layout())->addWidget(m_mapArea, 1);
        m_mapArea->show();
        m_compactOrder = {};
        m_sheet->setBody(m_cards);
        m_sheet->setShare(kCompactSheetInitial);
        m_sheet->show();
        feedBrowser();
        m_content->setCurrentWidget(m_compact);
    } else {
        // Up to 1200 px the map and the vehicle cards are tabs.
        const int current = m_tabs->count() > 0 ? m_tabs->currentIndex() : 0;
        m_tabs->clear();
        m_panel->hide();
        m_panel->setParent(m_content);
        m_cards->hide();
        m_cards->setParent(m_content);
        m_tabs->addTab(m_mapArea, materialIconOf(materialIcon::map, themeOf(this).scheme.onSurface, 18), s(commonTexts::map));
        m_tabs->addTab(m_browser, materialIconOf(materialIcon::list, themeOf(this).scheme.onSurface, 18), s(commonTexts::vehicles));
        m_tabs->setCurrentIndex(current);
        m_content->setCurrentWidget(m_tabs);
    }
    placeDetails();
}

void GpsDashboardScreen::feedVehicleList()
{
    if (!m_layoutApplied || m_layout != GpsDashboardLayout::medium)
        return;
    // The shown vehicles in the dashboard's order; the selected one with its running work order
    // and today's figures, once read.
    m_browser->setVehicles(m_shown);
    m_browser->showVehicle(m_selectedVehicle);
    const std::optional<ActiveWorkOrderSummary>& order = m_reads->activeOrder();
    m_browser->setActiveWorkOrder(m_selectedVehicle && order ? std::optional(order->trip) : std::nullopt);
    std::optional<qint64> drivingMinutes;
    std::optional<Instant> workPeriodStart;
    if (const VehicleDaySummary* today = m_selectedVehicle ? m_reads->daySummary() : nullptr) {
        if (today->drivingMinutes)
            drivingMinutes = qint64(*today->drivingMinutes);
        workPeriodStart = today->workPeriodStart;
    }
    m_browser->setDaySummary(drivingMinutes, workPeriodStart);
}

void GpsDashboardScreen::placeDetails()
{
    feedVehicleList();
    const QSize area = m_mapArea->size();
    m_map->setGeometry(QRect(QPoint(0, 0), area));
    // The compact sheet covers the bottom of the map; the vehicle's figures dock above it.
    int sheetTop = area.height();
    if (!m_sheet->isHidden()) {
        m_sheet->place();
        m_sheet->raise();
        sheetTop = m_sheet->y();
    }
    const bool panelShown = m_selectedVehicle.has_value();
    // Below 600 px the selected vehicle's panel opens from its card, in a sheet of its own.
    m_details->setVisible(panelShown && m_layout != GpsDashboardLayout::compact);
    placeMapPlanner(!panelShown);
    const GpsDetailsDocking docking = gpsDetailsDocking(area.width(), true, m_selection.detailsCollapsed());
    m_map->setDockedPanelWidth(panelShown && !docking.atBottom ? docking.panelWidth + kDockedPanelRightGap : 0);
    // Where the panel docks follows the area's size and its collapse, not only the tap that
    // selected the vehicle: the map brings the vehicle again into what the panel leaves free.
    m_map->setFocusOffset(gpsDetailsDocking(area.width(), panelShown, m_selection.detailsCollapsed()).focusOffset);
    if (!panelShown) {
        feedCards(std::nullopt);
        showRemainingRoute();
        return;
    }
    GpsVehicleInspectorInput input;
    input.vehicle = *m_selectedVehicle;
    input.dockedBottom = docking.atBottom;
    input.minimized = m_selection.detailsCollapsed();
    input.now = m_account.clock().now();
    input.fleetLink = selectedFleetTruck();
    m_selectedTruckId.reset();
    if (input.fleetLink->truck)
        m_selectedTruckId = input.fleetLink->truck->id;
    input.offersOpenTruck = m_selectedTruckId.has_value();
    input.offersCreateTruck40T = !m_selectedTruckId && !m_creatingTruck;
    input.routePlannerOpen = m_selection.plannerOpen();
    input.distanceCurrentWeekKm = m_reads->weekDistanceKm();
    // Today's figures of the vehicle, once its day summary has them.
    if (const VehicleDaySummary* today = m_reads->daySummary()) {
        if (today->drivingMinutes)
            input.drivingMinutes = *today->drivingMinutes;
        input.workPeriodStart = today->workPeriodStart;
        input.distanceTodayKm = today->odometerDistanceKm;
    }
    input.activeOrder = m_reads->activeOrder();
    if (m_reads->etaKey()) {
        // Followed in every layout; shown by the wide one's panel.
        input.showEta = m_layout == GpsDashboardLayout::wide;
        input.etaLoading = m_reads->readEta();
        if (const std::optional<EtaPrediction>& last = m_reads->lastEta()) {
            input.etaPrediction = *last;
            // The server follows the truck's live route and stores its state with the prediction.
            if (input.activeOrder)
                input.activeOrder->liveRouteStatus = liveRouteStatusOf(*last);
        }
    }
    showRemainingRoute();
    m_planner->setTruck(input.fleetLink->truck);
    if (m_detailsSheet)
        m_detailsSheet->place(input);
    feedCards(input.activeOrder ? std::optional(input.activeOrder->liveRouteStatus) : std::nullopt);
    m_details->setInput(std::move(input));
    if (docking.atBottom) {
        const int height = std::min({330, m_details->sizeHint().height(), sheetTop});
        m_details->setGeometry(0, sheetTop - height, area.width(), height);
    } else {
        // Open, the panel takes the height of the map (it scrolls inside); minimized, its bar.
        const int height = m_selection.detailsCollapsed() ? std::min(area.height() - 32, m_details->sizeHint().height()) : area.height() - 32;
        m_details->setGeometry(area.width() - docking.panelWidth - kDockedPanelRightGap, 16, docking.panelWidth, height);
    }
    m_details->raise();
}

void GpsDashboardScreen::showRemainingRoute()
{
    const std::optional<ActiveWorkOrderSummary>& order = m_reads->activeOrder();
    if (!m_selectedVehicle || !order) {
        m_map->setRemainingRoute(std::nullopt, std::nullopt);
        return;
    }
    // The followed truck's remaining route to its target stop as the server last followed it;
    // before the server has one, the planned route to the next stop cut at the truck's place.
    const Trip& trip = order->trip;
    const std::optional<EtaPrediction>& lastEta = m_reads->lastEta();
    const std::optional<int> next = gpsTripProgress(trip).nextStopIndex;
    std::optional<int> target = next;
    QList<LatLng> route;
    if (m_reads->etaKey() && lastEta && lastEta->remainingRoute.size() >= 2) {
        route = lastEta->remainingRoute;
        target = lastEta->targetActivityIndex;
    } else {
        for (const QList<double>& point : trimRouteAtPosition(plannedRouteToNextStop(trip, next), m_selectedVehicle->position))
            route.append(LatLng{point[0], point[1]});
    }
    if (route.size() < 2) {
        m_map->setRemainingRoute(std::nullopt, std::nullopt);
        return;
    }
    // Every stop of the work order as a marker, the target marked.
    QList<MapRouteWaypoint> waypoints;
    for (const GpsActiveOrderStop& stop : gpsActiveOrderStops(trip, target))
        waypoints.append(MapRouteWaypoint{stop.lat, stop.lng, storedValue(stop.type), stop.address, stop.completed, stop.isNext});
    m_map->setRemainingRoute(route, waypoints);
}

void GpsDashboardScreen::feedBrowser()
{
    // The cards keep the places they first got while the compact layout lives.
    m_ordered = assignCompactVehicleOrder(m_shown, m_compactOrder);
    m_sheet->setCount(int(m_shown.size()));
    m_reads->follow(m_selectedVehicle);
}

void GpsDashboardScreen::feedCards(std::optional<GpsRoutePreviewStatus> liveRouteStatus)
{
    if (m_layout != GpsDashboardLayout::compact)
        return;
    std::optional<QString> tripNumber;
    if (m_reads->activeOrder() && m_selectedVehicle)
        tripNumber = m_reads->activeOrder()->trip.tripNumber;
    const std::optional<QString> selected = m_selectedVehicle ? std::optional(gpsVehicleKey(*m_selectedVehicle)) : std::nullopt;
    // The sheet's drag places the details on every step: the cards are built again only when what
    // they show changed.
    QStringList shown;
    for (const GpsVehicle& vehicle : m_ordered)
        shown.append(gpsVehicleKey(vehicle) + u'\x1f' + vehicle.name + u'\x1f' + storedValue(vehicle.provider) + u'\x1f'
            + (vehicle.ignition ? QString::number(int(*vehicle.ignition)) : u"-"_s) + u'\x1f'
            + (vehicle.speed ? QString::number(*vehicle.speed) : u"-"_s));
    shown.append(selected.value_or(QString()) + u'\x1f' + tripNumber.value_or(u"-"_s) + u'\x1f'
        + (liveRouteStatus ? QString::number(int(*liveRouteStatus)) : u"-"_s));
    const QString fingerprint = shown.join(u'\x1e');
    if (fingerprint == m_cardsFingerprint)
        return;
    m_cardsFingerprint = fingerprint;
    m_cards->setVehicles(m_ordered, selected, tripNumber, liveRouteStatus);
}

void GpsDashboardScreen::openDetailsSheet(const QString& key)
{
    // The details are of the selected vehicle: its fleet truck, work order and arrival are read for it.
    if (!m_selection.isSelected(key)) {
        if (!findGpsVehicleByKey(m_shown, key))
            return;
        selectVehicle(key);
    }
    if (!m_selectedVehicle)
        return;
    m_detailsSheet->open(*m_selectedVehicle);
    placeDetails();
}

void GpsDashboardScreen::selectVehicle(const QString& key)
{
    m_controller->setSelectedVehicle(key);
    // Its further details (a driver's tachograph state, say) are asked at once.
    startOwnedTask(this, u"gpsRefreshSelectedVehicle"_s, [controller = m_controller] { return controller->refreshSelectedVehicle(); });
}

void GpsDashboardScreen::vehicleTapped(const QString& key)
{
    if (!m_selection.tapped(key)) {
        // Tapped again: bring it into view again.
        m_map->zoomToVehicle(key, selectedFocusOffset());
        return;
    }
    selectVehicle(key);
    if (m_layout == GpsDashboardLayout::compact)
        // The sheet goes low to uncover the map.
        m_sheet->animateTo(0.15, 300);
    m_map->zoomToVehicle(key, selectedFocusOffset());
}

QPoint GpsDashboardScreen::selectedFocusOffset() const
{
    return gpsDetailsDocking(m_mapArea->width(), true, m_selection.detailsCollapsed()).focusOffset;
}

void GpsDashboardScreen::workspaceChanged()
{
    const bool open = m_workspace->isOpen();
    m_header->setGeofenceWorkspaceOpen(open);
    if (m_layout == GpsDashboardLayout::wide) {
        m_panel->setVisible(!open);
        m_workspace->setVisible(open);
    }
    m_map->setTakesTaps(open);
    m_map->setFocusedGeofence(open ? m_workspace->focusedGeofenceId() : std::nullopt, m_workspace->focusRequest());
    showGeofences();
}

void GpsDashboardScreen::showGeofences()
{
    if (const QList<Geofence>* geofences = m_account.read(activeGeofencesProvider).valueOrNull())
        m_map->setGeofences(m_workspace->mapGeofences(*geofences));
}

QHash<QString, QString> GpsDashboardScreen::vehicleTrucks() const
{
    const QList<GpsVehicle>& vehicles = m_controller->data() ? m_controller->data()->vehicles : QList<GpsVehicle>{};
    return m_account.read(fleetGpsLinkResolverProvider).buildVehicleTruckMap(loadedListOrEmpty(m_account.read(truckProviderLinksProvider)),
        loadedListOrEmpty(m_account.read(fleetTrucksStreamProvider)), vehicles);
}

void GpsDashboardScreen::clearSelection()
{
    m_selection.cleared();
    showPlannedRoute();
    m_controller->setSelectedVehicle(std::nullopt);
}

void GpsDashboardScreen::go(const QString& location)
{
    if (m_context.navigate)
        m_context.navigate(location, false);
}

void GpsDashboardScreen::createGeofenceFor(const QString& key)
{
    // Wide, a circle for the vehicle in the workspace; narrower, the geofence page.
    if (m_layout == GpsDashboardLayout::wide)
        m_workspace->openCreate(key);
    else if (m_context.navigate)
        go(u"/gps/geofences"_s);
}

void GpsDashboardScreen::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && m_layout == GpsDashboardLayout::wide) {
        // The open geofence workspace first, then the open planner; nothing else.
        const GpsDashboardSelection::Escape step = m_selection.escape(true, m_workspace->isOpen());
        if (step == GpsDashboardSelection::Escape::closeWorkspace) {
            startOwnedTask(this, u"gpsGeofenceWorkspaceClose"_s, [w = m_workspace] { return w->closeWorkspace(); });
            return;
        }
        if (step == GpsDashboardSelection::Escape::closePlanner) {
            placeDetails();
            showPlannedRoute();
            return;
        }
    }
    QWidget::keyPressEvent(event);
}

} // namespace quorvane
