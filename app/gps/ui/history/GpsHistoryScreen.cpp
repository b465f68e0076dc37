#include "gps/ui/history/GpsHistoryScreen.h"

#include "core/runtime/BackgroundTask.h"
#include "core/runtime/ProviderContainer.h"
#include "core/shell/AppRouter.h"
#include "core/shell/AppStrings.h"
#include "core/ui/MessageHost.h"
#include "core/util/SofiaTime.h"
#include "gps/history/screen/GpsHistoryController.h"
#include "gps/history/screen/GpsHistoryRules.h"
#include "gps/history/screen/GpsHistoryScreenState.h"
#include "gps/live/GpsLiveController.h"
#include "gps/live/GpsLiveProviders.h"
#include "gps/ui/history/GpsHistoryViews.h"

#include <QEvent>
#include <QResizeEvent>
#include <QTimer>
#include <QUrlQuery>
#include <QVBoxLayout>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

QString gpsHistoryLocation(const std::optional<QString>& vehicleKey)
{
    if (!vehicleKey)
        return kGpsHistoryRoute;
    QUrlQuery query;
    query.addQueryItem(u"vehicle"_s, *vehicleKey);
    return kGpsHistoryRoute + u'?' + query.toString(QUrl::FullyEncoded);
}

void openGpsHistoryForVehicle(AppRouter& router, const QString& vehicleKey)
{
    router.push(gpsHistoryLocation(vehicleKey));
}

GpsHistoryScreen::GpsHistoryScreen(Services services, std::optional<QString> preferredVehicleKey, QWidget* parent)
    : QWidget(parent), m_services(std::move(services)), m_preferredKey(std::move(preferredVehicleKey))
{
    setObjectName(u"gps-history-screen"_s);
    if (!m_services.now)
        m_services.now = [] { return Instant::nowUtc(); };
    m_controller = std::make_unique<GpsHistoryController>(
        m_services.clients ? m_services.clients : gpsHistoryClientLookup(*m_services.account));
    m_memorySubscription = m_services.account->listen(gpsHistorySelectionProvider);
    GpsHistorySelectionMemory& memory = m_services.account->read(gpsHistorySelectionProvider);
    // Opened for another vehicle than the remembered one: a fresh search for it.
    if (m_preferredKey && memory.selection.vehicleKey != m_preferredKey)
        memory.selection = GpsHistorySelection{};
    m_state = std::make_unique<GpsHistoryScreenState>(*m_controller, memory, m_services.now);

    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    GpsHistorySearchBar::Actions bar;
    bar.selectVehicle = [this](QString key) { m_state->selectVehicleKey(key); };
    bar.selectPreset = [this](std::optional<DateRange> preset) {
        if (!m_state->selectPreset(preset))
            openRangePicker();
    };
    bar.openRangePicker = [this] { openRangePicker(); };
    bar.liveLocation = [this] {
        if (m_services.liveLocation)
            m_services.liveLocation();
    };
    m_searchBar = new GpsHistorySearchBar(std::move(bar), this);
    GpsHistoryWorkspace::Actions actions;
    actions.retry = [this] { m_state->reload(true); };
    actions.clearViewingRange = [this] { m_state->clearViewingRange(); };
    actions.selectRange = [this](std::optional<GpsDrivingRange> range) { m_state->selectRange(range); };
    m_workspace = new GpsHistoryWorkspace(*m_services.tiles, std::move(actions), this);
    m_column->addWidget(m_searchBar);
    m_column->addWidget(m_workspace, 1);

    m_controller->onChanged = [this] { rebuild(); };
    m_state->onChanged = [this] { rebuild(); };
    m_state->onRefused = [this](const QString& text) { showErrorSnackMessage(this, text); };

    m_liveSubscription = m_services.account->listen(gpsLiveStateProvider, [this] { readLiveVehicles(); });
    readLiveVehicles();
    // The vehicles of the signed-in accounts, once, without the live map's refresh.
    if (dynamic_cast<ScopedGpsAccountRegistry*>(&m_services.account->read(gpsAccountRegistryProvider)))
        startOwnedTask(this, u"gpsHistoryVehicles"_s,
            [live = &m_services.account->read(gpsLiveControllerProvider)] { return live->start(false); });
    m_state->reload();
    rebuild();
}

GpsHistoryScreen::~GpsHistoryScreen()
{
    m_controller->onChanged = {};
    m_state->onChanged = {};
}

void GpsHistoryScreen::readLiveVehicles()
{
    const GpsLiveState& live = m_services.account->read(gpsLiveStateProvider);
    m_state->setVehicles(live.vehicles, live.providers);
    if (!m_state->selectedVehicle() && !m_autoSelectPending && !m_state->historyVehicles().isEmpty()) {
        m_autoSelectPending = true;
        QTimer::singleShot(0, this, [this] {
            m_autoSelectPending = false;
            m_state->autoSelectVehicle(m_preferredKey);
        });
    }
}

void GpsHistoryScreen::openRangePicker()
{
    const GpsHistorySelection& selection = m_state->selection();
    const Instant now = m_services.now();
    const QDate today = sofiaCalendarDay(now.toUtc());
    GpsDateRangeSheet::Inputs inputs;
    inputs.initialFrom = selection.from ? truncateToSofiaMinute(*selection.from) : sofiaDateTimeToUtc(today, 0, 0);
    inputs.initialTo = selection.to ? truncateToSofiaMinute(*selection.to) : sofiaDateTimeToUtc(today, 23, 59);
    inputs.firstDate = QDate(2020, 1, 1);
    inputs.lastDate = today;
    inputs.vehicles = m_state->historyVehicles();
    inputs.vehicleKey = selection.vehicleKey;
    inputs.preset = selection.preset;
    inputs.now = m_services.now;
    GpsDateRangeSheet sheet(std::move(inputs), this);
    if (m_services.showRangeSheet)
        m_services.showRangeSheet(sheet);
    else
        sheet.exec();
    if (sheet.choice()) {
        GpsHistoryScreenState::RangeChoice choice = *sheet.choice();
        // An end the user left unchanged keeps its exact earlier value.
        if (selection.from && truncateToSofiaMinute(*selection.from) == choice.from)
            choice.from = *selection.from;
        if (selection.to && truncateToSofiaMinute(*selection.to) == choice.to)
            choice.to = *selection.to;
        m_state->applyRange(choice);
    }
}

void GpsHistoryScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    rebuild();
}

void GpsHistoryScreen::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
}

void GpsHistoryScreen::rebuild()
{
    if (!m_workspace)
        return;
    m_searchBar->setInputs(m_state->historyVehicles(), m_state->selection());
    const std::optional<int> tooLarge = m_state->rangeTooLargeDays();
    if (tooLarge) {
        if (!m_tooLarge) {
            m_tooLarge = makeGpsHistoryRangeTooLargeView(*tooLarge, this);
            m_column->addWidget(m_tooLarge, 1);
        }
        m_workspace->hide();
        m_searchBar->hide();
        return;
    }
    if (m_tooLarge)
        m_tooLarge->deleteLater();
    m_searchBar->show();
    m_workspace->show();
    const GpsHistorySelection& selection = m_state->selection();
    GpsHistoryWorkspace::Inputs inputs;
    inputs.history = &m_controller->state();
    inputs.wideLayout = width() >= kWideFrom;
    inputs.vehicleKey = selection.vehicleKey;
    inputs.from = selection.from;
    inputs.to = selection.to;
    inputs.viewingRange = m_state->viewingRange();
    inputs.vehicleLabel = m_state->vehicleLabel(AppStrings::of(this).language());
    m_workspace->setInputs(inputs);
}

} // namespace quorvane
