/*
 * Builds the wide geofence page and keeps its map, list and side panel in step with the stored
 * geofences and the draft. A change in the geofence list runs showGeofences, which hands the new
 * state to the list, the map and the Create button. Edits change m_draft first, and
 * buildCreateSection then draws the rows of the Create tab again from it. Dialogs, saving and
 * refreshing run as tasks, so a method that waits must check that the screen still exists before
 * it goes on. On a resize chooseLayout puts the narrow workspace in or takes it out, while the
 * wide widgets are just hidden.
 */
#include "gps/geofences/ui/GeofenceScreens.h"

#include "core/shell/CommonTexts.h"
#include "gps/api/GpsSharedTexts.h"
#include "gps/geofences/ui/GeofenceScreenParts.h"
#include "gps/geofences/ui/GeofenceListView.h"
#include "gps/geofences/ui/MobileGeofenceWorkspace.h"
#include "core/auth/AccountProviders.h"
#include "core/enums/EnumSupport.h"
#include "core/runtime/BackgroundTask.h"
#include "core/runtime/Clock.h"
#include "core/runtime/FailureText.h"
#include "core/runtime/ProviderContainer.h"
#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/shell/AppTheme.h"
#include "core/ui/ItemDelegate.h"
#include "core/ui/ItemListView.h"
#include "core/ui/ItemPainting.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/MessageHost.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/ScreenState.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "core/ui/TileMapWidget.h"
#include "domain/fleet/FleetDataProviders.h"
#include "domain/fleet/FleetRepositories.h"
#include "domain/ui/RecipientsEditor.h"
#include "gps/geofences/ui/CreateGeofenceHereDialog.h"
#include "gps/geofences/ui/GeofenceCreateForm.h"
#include "gps/geofences/ui/GeofenceWorkspacePanel.h"
#include "gps/live/GpsLiveController.h"
#include "gps/live/GpsLiveProviders.h"
#include "gps/ui/GpsAccountChip.h"
#include "gps/ui/GpsConnectScreens.h"
#include "gps/ui/GpsGeofencingIntegrations.h"
#include "gps/ui/GpsUiTexts.h"
#include "gps/ui/SheetToggleHandle.h"
#include "settings/api/GmailProviders.h"
#include "settings/api/GmailService.h"
#include "core/ui/FontSizes.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

// --- management screen ------------------------------------------------------------------------------

GeofenceManagementScreen::GeofenceManagementScreen(ProviderContainer& account, std::function<void(const QString&)> navigate,
    QWidget* parent)
    : GeofenceDraftLayout(account, parent), m_navigate(std::move(navigate))
{
    setObjectName(u"geofence-management-screen"_s);
    // A plain QWidget subclass does not paint a style sheet background without this attribute, and
    // retranslate sets one.
    setAttribute(Qt::WA_StyledBackground);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // The whole wide layout sits in one widget, so chooseLayout can hide or show it with a single
    // call.
    m_wide = new QWidget(this);
    outer->addWidget(m_wide);
    auto* column = new QVBoxLayout(m_wide);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(16, 8, 8, 8);
    // Labels and buttons start without text here; retranslate fills them, so the wording is set in
    // one place.
    m_title = plainTextLabel(QString(), u"geofence-title"_s, m_wide);
    // Scaled from the label's own font, so it must run once: a second pass would make 1.4 into
    // 1.96 times the size.
    QFont big = m_title->font();
    big = scaledBy(big, 1.4);
    m_title->setFont(big);
    bar->addWidget(m_title, 1);
    m_accountChips = new QHBoxLayout;
    m_accountChips->setSpacing(6);
    bar->addLayout(m_accountChips);
    m_integrations = variantButton(u"geofence-integrations"_s, QString(), "outlined", m_wide);
    connect(m_integrations, &QPushButton::clicked, this, [this] {
        startOwnedTask(this, u"geofencingIntegrations"_s,
            [this] { return showGeofencingIntegrationsDialog(this, m_account); });
    });
    bar->addWidget(m_integrations);
    m_panelToggle = variantButton(u"geofence-panel-toggle"_s, QString(), "text", m_wide);
    // A hidden panel is simply shown again. A visible one goes through closeWorkspace, which may
    // first ask about the draft, so m_panelShown changes there and not here.
    connect(m_panelToggle, &QPushButton::clicked, this, [this] {
        if (!m_panelShown) {
            m_panelShown = true;
            m_panel->show();
            return;
        }
        startOwnedTask(this, u"geofenceCloseWorkspace"_s, [this] { return closeWorkspace(); });
    });
    bar->addWidget(m_panelToggle);
    m_refresh = variantButton(u"geofence-refresh"_s, QString(), "text", m_wide);
    connect(m_refresh, &QPushButton::clicked, this, [this] {
        startOwnedTask(this, u"geofenceRefresh"_s, [account = &m_account] { return account->read(geofenceListNotifierProvider).refresh(); });
    });
    bar->addWidget(m_refresh);
    column->addLayout(bar);

    auto* body = new QHBoxLayout;
    body->setSpacing(0);
    auto* left = new QVBoxLayout;
    left->setContentsMargins(8, 0, 8, 8);
    m_progress = new QProgressBar(m_wide);
    m_progress->setObjectName(u"geofence-list-progress"_s);
    // A range of 0 to 0 makes Qt draw a busy bar with no percentage; showGeofences shows it while
    // the list loads.
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);
    m_progress->setFixedHeight(2);
    left->addWidget(m_progress);
    m_loadError = plainTextLabel(QString(), u"geofence-load-error"_s, m_wide);
    left->addWidget(m_loadError);
    m_map = addGeofenceMap(u"geofence-map"_s, m_wide);
    connect(m_map, &TileMapWidget::mapClicked, this, [this](webMercator::GeoPoint at) { placeCenter(at.lat, at.lng); });
    connect(m_map, &TileMapWidget::markerClicked, this, [this](const QString& id) {
        // A marker with this id stands for the draft, not for a stored geofence, so a click on it
        // leaves tab and selection alone.
        if (id == u"draft-geofence"_s)
            return;
        // The panel is opened and switched to the Manage tab before the selection, so the chosen
        // row can be seen even if the panel was closed.
        m_panelShown = true;
        m_panel->show();
        setTab(GeofenceWorkspaceTab::manage);
        selectGeofence(id);
    });
    left->addWidget(m_map, 1);
    body->addLayout(left, 1);
    // The calls below need the panel, the list and m_createLayout, so this has to come before the
    // listeners and retranslate.
    buildPanel();
    body->addWidget(m_panel);
    column->addLayout(body, 1);

    // Both callbacks use widgets made above. The returned subscriptions are members and so last as
    // long as the screen.
    m_listHold = account.listen(geofenceListProvider, [this] { showGeofences(); });
    m_accountsHold = account.listen(gpsLiveStateProvider, [this] { showAccountChips(); });
    // Sets texts and colours and builds the first Create rows. The account chips are drawn
    // separately below, as retranslate does not touch them.
    retranslate();
    showGeofences();
    showAccountChips();
}

// Defined here because the header only declares ProviderSubscription, and unique_ptr needs the
// complete type to delete it.
GeofenceManagementScreen::~GeofenceManagementScreen() = default;

// Draws all chips anew, enabled accounts first and disabled ones after them. With two enabled and
// one disabled account there are three chips, the disabled one last, so a switched account can
// change its place.
void GeofenceManagementScreen::showAccountChips()
{
    geofenceUi::clearLayout(m_accountChips);
    const GpsLiveState& live = m_account.read(gpsLiveStateProvider);
    for (const QList<GpsAccount>* accounts : {&live.enabledAccounts, &live.disabledAccounts}) {
        for (const GpsAccount& shown : *accounts) {
            // The id is copied, since the chip keeps this function after the loop ends and the
            // live state it reads from may be replaced.
            m_accountChips->addWidget(new GpsAccountChip(shown, [account = &m_account, id = shown.id](bool enabled) {
                return account->read(gpsLiveControllerProvider).setAccountEnabled(id, enabled);
            }, m_wide));
        }
    }
}

// Both steps read m_draft, so it must hold the new values before this is called.
void GeofenceManagementScreen::redraw()
{
    buildCreateSection();
    showGeofences();
}

void GeofenceManagementScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    chooseLayout();
}

// Below 600 px the narrow workspace takes the place of the wide layout, which keeps its state.
void GeofenceManagementScreen::chooseLayout()
{
    const bool narrow = width() < 600;
    // m_narrow itself records which layout is on, so work is done only when the limit is crossed:
    // 610 to 599 px creates the workspace, 599 to 580 does nothing, 580 to 600 removes it.
    if (narrow && !m_narrow) {
        // A new workspace is made at each crossing; its constructor reads the stored mobile draft,
        // so what was stored there comes back.
        m_narrow = new MobileGeofenceWorkspace(m_account, m_navigate, this);
        layout()->addWidget(m_narrow);
        m_wide->hide();
        m_narrow->show();
    } else if (!narrow && m_narrow) {
        // The pointer is cleared first, so a later resize sees the wide layout as active. The
        // widget is hidden at once and destroyed when control is back in the event loop.
        MobileGeofenceWorkspace* gone = std::exchange(m_narrow, nullptr);
        gone->hide();
        gone->deleteLater();
        m_wide->show();
    }
}

// Makes the two tab contents first, because the panel's constructor takes them and becomes their
// owner.
void GeofenceManagementScreen::buildPanel()
{
    auto* scroll = new QScrollArea;
    // Lets the content follow the width of the scroll area and grow when buildCreateSection fills
    // it.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_createContent = new QWidget(scroll);
    m_createContent->setObjectName(u"geofence-create-section"_s);
    m_createLayout = new QVBoxLayout(m_createContent);
    scroll->setWidget(m_createContent);
    m_list = new GeofenceListView;
    m_panel = new GeofenceWorkspacePanel(scroll, m_list, GeofenceWorkspacePanelOptions{}, m_wide);
    // The map takes the remaining width. In a 600 px window that leaves 200 px for its column, 184
    // inside the side margins.
    m_panel->setFixedWidth(400);
    // The close button, the Cancel button and the toggle in the bar all end in the same task, so
    // the question about an unsaved draft is the same for the three.
    const auto close = [this] { startOwnedTask(this, u"geofenceCloseWorkspace"_s, [this] { return closeWorkspace(); }); };
    connect(m_panel, &GeofenceWorkspacePanel::closeRequested, this, close);
    connect(m_panel, &GeofenceWorkspacePanel::cancelRequested, this, close);
    connect(m_panel, &GeofenceWorkspacePanel::tabChosen, this, [this](GeofenceWorkspaceTab tab) { setTab(tab); });
    connect(m_panel, &GeofenceWorkspacePanel::createRequested, this, [this] {
        startOwnedTask(this, u"geofenceSave"_s, [this] { return saveCircleGeofence(); });
    });

    wireList(m_list);
    // A row in the list and a marker on the map share selectGeofence, which keeps both highlights
    // on the same id.
    connect(m_list, &GeofenceListView::geofenceSelected, this, [this](const Geofence& geofence) { selectGeofence(geofence.id); });
}

void GeofenceManagementScreen::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // m_panel is null until buildPanel has run. An earlier event is passed over, and the
    // constructor calls retranslate itself.
    if (m_panel && (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange))
        retranslate();
}

// Sets all that depends on language or theme and may run any number of times. It needs the
// finished widgets, including the panel.
void GeofenceManagementScreen::retranslate()
{
    const AppStrings& s = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    m_title->setText(s(gpsSharedTexts::geofences));
    // The sheet also applies to child widgets, so its last rule reaches the rows' menu buttons and
    // hides the arrow Qt adds to them.
    setStyleSheetIfChanged(this, u"QWidget#geofence-management-screen { background: %1; } QLabel#geofence-title { color: %2; }"
                  u" QToolButton#geofence-row-more::menu-indicator { image: none; width: 0; }"_s.arg(
        cssColor(theme.scheme.surface), cssColor(theme.scheme.onSurface)));
    m_integrations->setText(s(gpsSharedTexts::integrations));
    m_integrations->setIcon(materialIconOf(materialIcon::hub, theme.scheme.primary, 18));
    m_panelToggle->setToolTip(s(geofenceTexts::managePanel));
    m_panelToggle->setIcon(materialIconOf(materialIcon::menu, theme.scheme.onSurfaceVariant, 20));
    m_refresh->setToolTip(s(commonTexts::refresh));
    m_refresh->setIcon(materialIconOf(materialIcon::refresh, theme.scheme.onSurfaceVariant, 20));
    m_loadError->setText(s(geofenceTexts::loadError));
    setStyleSheetIfChanged(m_loadError, u"background: %1; color: %2; padding: 6px;"_s.arg(
        cssColor(theme.scheme.errorContainer), cssColor(theme.scheme.onErrorContainer)));
    setTab(m_tab);
    // The rows get their texts and icon colours when they are made, so a new language or theme
    // needs new rows.
    buildCreateSection();
    showGeofences();
}

// Keeps the tab here as well as in the panel, because placeCenter and closeWorkspace decide by
// m_tab.
void GeofenceManagementScreen::setTab(GeofenceWorkspaceTab tab)
{
    m_tab = tab;
    m_panel->setTab(tab);
}

// Marks the geofence in the list and on the map, then moves the map to its points. The id is kept
// even if the list has no value yet; then the map does not move.
void GeofenceManagementScreen::selectGeofence(const QString& id)
{
    m_selectedId = id;
    ++m_focusSerial;
    m_list->setSelectedGeofenceId(id);
    m_map->setSelectedMarkerId(id);
    const AsyncValue<QList<Geofence>>& state = m_account.read(geofenceListProvider);
    if (const QList<Geofence>* list = state.valueOrNull()) {
        for (const Geofence& geofence : *list) {
            if (geofence.id != id)
                continue;
            QList<webMercator::GeoPoint> points;
            // QMap::value returns 0 for a missing key, so a point without "lat" is read as
            // latitude 0.
            for (const QMap<QString, double>& point : geofence.coordinates)
                points.append({point.value(u"lat"_s), point.value(u"lng"_s)});
            m_map->fitToPoints(points, 48, 14);
        }
    }
}

void GeofenceManagementScreen::placeCenter(double latitude, double longitude)
{
    // The tab goes along because a click on the map sets a centre on the Create tab only. On false
    // the draft is as before and nothing is drawn again.
    if (!takeCenter(m_tab, latitude, longitude))
        return;
    buildCreateSection();
    showGeofences();
}

// Loading, failure and the list itself are passed on separately. The draft matters here too,
// through canCreate, so this also runs after edits.
void GeofenceManagementScreen::showGeofences()
{
    const AsyncValue<QList<Geofence>>& state = m_account.read(geofenceListProvider);
    m_progress->setVisible(state.isLoading());
    m_loadError->setVisible(state.hasError());
    m_list->setGeofences(state);
    drawGeofences(*m_map, state);
    // Given to the map again after the drawing, so the selection applies to the markers just set.
    if (m_selectedId)
        m_map->setSelectedMarkerId(*m_selectedId);
    m_panel->setCanCreate(canCreate());
}

// Makes the rows from m_draft; they keep no state of their own, so an edit has to reach the draft
// before this runs.
void GeofenceManagementScreen::buildCreateSection()
{
    const AppStrings& s = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    // The old rows are hidden now but destroyed later, so for a moment old and new widgets with
    // the same object name exist side by side.
    geofenceUi::clearLayout(m_createLayout);
    const QList<Truck> trucks = selectableTrucks();
    QPushButton* truckButton = variantButton(u"geofence-select-trucks"_s, trucksText(), "outlined", m_createContent);
    truckButton->setIcon(materialIconOf(materialIcon::localShipping, theme.scheme.primary, 18));
    // Without a selectable truck there is nothing to pick, so the button is disabled.
    truckButton->setEnabled(!trucks.isEmpty());
    connect(truckButton, &QPushButton::clicked, this, [this] { pickGeofenceTrucks(true); });
    m_createLayout->addWidget(truckButton, 0, Qt::AlignLeft);

    addCoverageRows(m_createLayout, m_createContent, u"geofence-coverage-section"_s);

    m_createLayout->addWidget(plainTextLabel(s(geofenceTexts::alertSettings), u"geofence-alert-settings"_s, m_createContent));
    auto* alerts = new QHBoxLayout;
    QPushButton* pushChip = geofenceChipButton(u"geofence-push"_s, s(gpsSharedTexts::pushNotification), m_draft.push, m_createContent);
    pushChip->setIcon(materialIconOf(materialIcon::notifications, m_draft.push ? theme.scheme.onPrimary : theme.scheme.primary, 18));
    connect(pushChip, &QPushButton::clicked, this, [this] {
        m_draft.push = !m_draft.push;
        // Queued, so the chip's click is fully handled before its row is cleared and built anew.
        QMetaObject::invokeMethod(this, [this] { buildCreateSection(); }, Qt::QueuedConnection);
    });
    alerts->addWidget(pushChip);
    QPushButton* emailChip = geofenceChipButton(u"geofence-email"_s, s(gpsSharedTexts::emailNotification), m_draft.email, m_createContent);
    emailChip->setIcon(materialIconOf(materialIcon::alternateEmail, m_draft.email ? theme.scheme.onPrimary : theme.scheme.primary, 18));
    connect(emailChip, &QPushButton::clicked, this, [this] {
        // Unlike push, the draft is not changed at the click: setEmail gets the opposite of the
        // value found when the queued call runs.
        QMetaObject::invokeMethod(this, [this] { setEmail(!m_draft.email); }, Qt::QueuedConnection);
    });
    alerts->addWidget(emailChip);
    alerts->addStretch(1);
    m_createLayout->addLayout(alerts);
    addEmailRows(m_createLayout, m_createContent);
    // Five decimals are for display, and the draft keeps the full value: 42.697708 and 23.321868
    // show as "42.69771, 23.32187".
    const QString center = m_draft.center ? s(gpsSharedTexts::formCentre) + QString::number(m_draft.center->first, 'f', 5) + u", "_s
            + QString::number(m_draft.center->second, 'f', 5)
                                          : s(gpsSharedTexts::formPickCentre);
    QLabel* centerLine = plainTextLabel(center, u"geofence-center"_s, m_createContent);
    centerLine->setWordWrap(true);
    m_createLayout->addWidget(centerLine);
    m_createLayout->addStretch(1);
    // Needed here as well, since the push chip rebuilds these rows without going through
    // showGeofences.
    m_panel->setCanCreate(canCreate());
}

QCoro::Task<void> GeofenceManagementScreen::closeWorkspace()
{
    // Taken before the first wait and joined from two tickets, so it fails if either the screen or
    // the account container has gone meanwhile.
    const AsyncGuard::Ticket alive = AsyncGuard::ticketFor(this) & m_account.lifetimeTicket();
    // The question is asked on the Create tab when the draft has unsaved changes; a no leaves both
    // draft and panel as they are.
    if (m_tab == GeofenceWorkspaceTab::create && hasUnsavedDraft(m_draft)) {
        auto asking = confirmDiscard();
        const bool yes = co_await std::move(asking);
        // The ticket is tested before any member is used, because the screen may have been
        // destroyed while the dialog was open.
        if (!alive || !yes)
            co_return;
    }
    resetCircleDraft();
    // The flag must change together with the visibility, as the toggle button reads it to choose
    // between showing and closing.
    m_panelShown = false;
    m_panel->hide();
}

} // namespace quorvane
