/*
 * Runs the geofence workspace beside the dashboard map: a create tab, whose draft is a circle with
 * its vehicles and alerts, and a manage tab with the list. Edits go into the draft members first;
 * redraw() then rebuilds the create form from them and changed() tells the outside. The chosen
 * vehicles are kept as a set and in order of choice, and the draft's truck ids are derived from
 * them, so the three must move together. Creating checks the draft, links the vehicles to fleet
 * trucks, saves the geofence and starts a new draft. Steps that wait use a ticket to stop once the
 * workspace or account has ended.
 */
#include "gps/dashboard/GpsGeofenceWorkspace.h"

#include "core/auth/AccountProviders.h"
#include "core/runtime/BackgroundTask.h"
#include "core/runtime/FailureText.h"
#include "core/runtime/ProviderContainer.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "core/util/SofiaTime.h"
#include "domain/fleet/FleetDataProviders.h"
#include "domain/fleet/FleetLiveLists.h"
#include "domain/fleet/FleetRows.h"
#include "gps/accounts/GpsVehicleMerge.h"
#include "gps/geofences/ui/GeofenceCreateForm.h"
#include "gps/geofences/ui/GeofenceWorkspacePanel.h"
#include "gps/links/GeofenceAlertForm.h"
#include "gps/links/GpsDashboardTruckLinks.h"
#include "gps/links/GpsLinkProviders.h"
#include "gps/live/GpsLiveController.h"
#include "gps/live/GpsLiveProviders.h"
#include "gps/planner/GpsTruckImport.h"
#include "gps/ui/GeofenceVehicleSelector.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr TextPair kWsVehicleRequired{"Please select at least one vehicle.", "Моля, изберете поне едно превозно средство."};
constexpr TextPair kWsNoFleetTruck{"Could not match the selected GPS vehicle to a fleet truck by plate number.",
    "Избраното GPS превозно средство не може да бъде съпоставено с камион от автопарка по регистрационен номер."};
constexpr TextPair kWsCreatedStart{"Geofence \"", "Геозона \""};
constexpr TextPair kWsCreatedEnd{"\" created", "\" е създадена"};
constexpr TextPair kWsCreateFailed{"Error creating geofence: ", "Грешка при създаване на геозона: "};
constexpr TextPair kWsDraftName{"Draft geofence", "Чернова геозона"};

} // namespace

// True as soon as one value differs from a fresh draft. Push alerts start switched on, so it is
// switching them off that counts as a change, while for email it is switching them on. A name of
// spaces alone does not count.
bool hasUnsavedGeofenceDraft(const QString& name, const QSet<QString>& vehicleKeys, const GeofenceCircleDraft& draft)
{
    return !name.trimmed().isEmpty() || !vehicleKeys.isEmpty() || draft.center.has_value() || draft.radius != kDefaultGeofenceRadius
           || !draft.push || draft.email || !draft.recipients.isEmpty();
}

// Two or more vehicles give "GF multi" and the timestamp; one vehicle gives its plate in place of
// "multi". With no vehicle, or one whose key is not in the list, the word is "truck".
QString defaultDashboardGeofenceName(const QSet<QString>& vehicleKeys, const QList<GpsVehicle>& vehicles, const QDateTime& local)
{
    QString descriptor = u"truck"_s;
    if (vehicleKeys.size() >= 2) {
        descriptor = u"multi"_s;
    } else if (!vehicleKeys.isEmpty()) {
        if (const std::optional<GpsVehicle> vehicle = findGpsVehicleByKey(vehicles, *vehicleKeys.cbegin()))
            descriptor = plateForGpsVehicle(*vehicle);
    }
    return u"GF "_s + descriptor + u' ' + geofenceNameTimestamp(local);
}

// Vehicles linked to the same truck give its id once, and unlinked ones give nothing: a to T2, b
// to T1, c to T2 and d without a truck yield T1, T2. Sorting matters because a set has no fixed
// order, and setVehicles() compares this list with the draft's to see whether anything changed.
QList<QString> geofenceTruckIdsOf(const QSet<QString>& vehicleKeys, const QHash<QString, QString>& vehicleTrucks)
{
    QSet<QString> ids;
    for (const QString& key : vehicleKeys)
        if (const QString id = vehicleTrucks.value(key); !id.isEmpty())
            ids.insert(id);
    QList<QString> sorted(ids.cbegin(), ids.cend());
    sorted.sort();
    return sorted;
}

GpsGeofenceWorkspace::GpsGeofenceWorkspace(ProviderContainer& account, QWidget* parent) : GeofenceDraftLayout(account, parent)
{
    setObjectName(u"gps-geofence-workspace"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_createPage = new QWidget(this);
    m_createPage->setObjectName(u"gps-geofence-create"_s);
    m_createLayout = new QVBoxLayout(m_createPage);
    m_createLayout->setContentsMargins(12, 8, 12, 0);
    m_list = new GeofenceListView(this);
    wireList(m_list);
    connect(m_list, &GeofenceListView::geofenceSelected, this, [this](const Geofence& geofence) {
        m_focused = geofence.id;
        // Goes up even when the same geofence is chosen again, so a repeated choice can be told
        // from an unchanged one.
        ++m_focusRequest;
        m_list->setSelectedGeofenceId(m_focused);
        emit changed();
    });
    m_panel = new GeofenceWorkspacePanel(m_createPage, m_list, GeofenceWorkspacePanelOptions{}, this);
    // Close and Cancel take the same path, so both ask before unsaved work is dropped.
    const auto close = [this] { startOwnedTask(this, u"gpsGeofenceClose"_s, [this] { return closeWorkspace(); }); };
    connect(m_panel, &GeofenceWorkspacePanel::closeRequested, this, close);
    connect(m_panel, &GeofenceWorkspacePanel::cancelRequested, this, close);
    connect(m_panel, &GeofenceWorkspacePanel::tabChosen, this, [this](GeofenceWorkspaceTab tab) { setTab(tab); });
    connect(m_panel, &GeofenceWorkspacePanel::createRequested, this, [this] {
        startOwnedTask(this, u"gpsGeofenceCreate"_s, [this] { return this->create(); });
    });
    column->addWidget(m_panel);
    redraw();
}

void GpsGeofenceWorkspace::setOpen(bool open)
{
    m_open = open;
    // The company's geofences are read while the workspace is open only: the dashboard keeps it
    // hidden beside the map until asked for, and the map itself draws the active ones.
    if (!open) {
        // Letting go of the hold ends the listening.
        m_listHold.reset();
        return;
    }
    // An open workspace already listens; opening it again must not register a second time.
    if (m_listHold)
        return;
    const auto showList = [this] {
        m_list->setGeofences(m_account.read(geofenceListProvider));
        m_list->setSelectedGeofenceId(m_focused);
    };
    m_listHold = m_account.listen(geofenceListProvider, showList);
    // Fills the list at once with what is known now; later changes come through the listener.
    showList();
}

void GpsGeofenceWorkspace::setVehicles(const QList<GpsVehicle>& vehicles, const QHash<QString, QString>& vehicleTrucks)
{
    QStringList rows;
    // Only key, plate and name make up a row. A vehicle that differs in anything else, such as its
    // position, leaves the rows equal and so does not cause a rebuild of the form.
    for (const GpsVehicle& vehicle : vehicles)
        rows.append(gpsVehicleKey(vehicle) + u'|' + vehicle.plate + u'|' + vehicle.name);
    const bool listChanged = rows != m_vehicleRows;
    m_vehicles = vehicles;
    m_vehicleRows = rows;
    m_vehicleTrucks = vehicleTrucks;
    // While closed, the new data is only stored; openCreate() works out the trucks from it when
    // the form is next asked for.
    if (!m_open)
        return;
    // Chosen vehicles that are no longer shown leave the draft.
    QSet<QString> shown;
    for (const GpsVehicle& vehicle : vehicles)
        shown.insert(gpsVehicleKey(vehicle));
    const QSet<QString> kept = m_keys & shown;
    const QList<QString> trucks = geofenceTruckIdsOf(kept, m_vehicleTrucks);
    // Same rows, same choice and same trucks: only the selector is handed the fresh vehicles.
    // Rebuilding the whole form at each live update would replace the widgets the user is working
    // with.
    if (!listChanged && kept == m_keys && trucks == m_draft.truckIds) {
        if (m_selector)
            m_selector->setVehicles(m_vehicles, m_keys, linkedKeys());
        return;
    }
    m_keys = kept;
    // The order list must hold exactly the keys of the set, since prepareTruckLinks() works from
    // the order and the rest from the set.
    m_keyOrder.removeIf([&kept](const QString& key) { return !kept.contains(key); });
    m_draft.truckIds = trucks;
    redraw();
    emit changed();
}

void GpsGeofenceWorkspace::openCreate(const std::optional<QString>& vehicleKey)
{
    // Read before setOpen() overwrites it; the Gmail check below depends on it.
    const bool wasOpen = m_open;
    setOpen(true);
    m_tab = GeofenceWorkspaceTab::create;
    m_formError.reset();
    // A given vehicle replaces the earlier choice; without one the choice stays as it was. The
    // name, centre and alerts are kept in both cases.
    if (vehicleKey) {
        m_keys = {*vehicleKey};
        m_keyOrder = {*vehicleKey};
    }
    syncTrucks();
    redraw();
    // The Gmail state is asked for on opening or for a newly given vehicle, not when an open
    // workspace is merely brought back to its create tab.
    if (!wasOpen || vehicleKey)
        startOwnedTask(this, u"gpsGeofenceGmail"_s, [this] { return refreshGmailStatus(); });
    emit changed();
}

void GpsGeofenceWorkspace::focusGeofence(const QString& geofenceId)
{
    // Opened first, so the list is filled and listening before the geofence is marked in it.
    setOpen(true);
    m_tab = GeofenceWorkspaceTab::manage;
    m_focused = geofenceId;
    ++m_focusRequest;
    m_list->setSelectedGeofenceId(m_focused);
    redraw();
    emit changed();
}

void GpsGeofenceWorkspace::placeCentre(LatLng at)
{
    // Only a point of the earth, and only while the workspace is open.
    if (!m_open || !at.isValid() || std::abs(at.latitude) > 90 || std::abs(at.longitude) > 180)
        return;
    m_draft.center = QPair<double, double>(at.latitude, at.longitude);
    m_formError.reset();
    draftEdited();
}

// Gives true when the workspace is closed at the end, also if it was closed already, and false
// when the user keeps the draft or the workspace or account ended during the question.
QCoro::Task<bool> GpsGeofenceWorkspace::closeWorkspace()
{
    if (!m_open)
        co_return true;
    const AsyncGuard::Ticket alive = AsyncGuard::ticketFor(this) & m_account.lifetimeTicket();
    if (m_tab == GeofenceWorkspaceTab::create && hasUnsavedGeofenceDraft(m_name, m_keys, m_draft)) {
        auto asking = confirmDiscard();
        const bool discard = co_await std::move(asking);
        // The ticket is tested first: once it has lapsed, no member may be used.
        if (!alive || !discard)
            co_return false;
    }
    closeOnNewDraft();
    co_return true;
}

QList<Geofence> GpsGeofenceWorkspace::mapGeofences(const QList<Geofence>& active) const
{
    // Without a centre there is no circle to draw, so the active geofences are passed through
    // unchanged.
    if (!m_open || m_tab != GeofenceWorkspaceTab::create || !m_draft.center)
        return active;
    QList<Geofence> shown = mapGeofencesWithDraft(active, m_draft, AppStrings::of(this).language());
    // Relies on the draft being the last entry of the list just built. Its fixed id and name set
    // it apart from the saved geofences on the map.
    shown.last().id = QString::fromLatin1(kDraftId);
    shown.last().name = AppStrings::of(this)(kWsDraftName);
    return shown;
}

void GpsGeofenceWorkspace::setTab(GeofenceWorkspaceTab tab)
{
    m_tab = tab;
    // A geofence focused earlier is let go on a change of tab, in the list as well as here.
    m_focused.reset();
    m_list->setSelectedGeofenceId(m_focused);
    redraw();
    emit changed();
}

void GpsGeofenceWorkspace::syncTrucks()
{
    m_draft.truckIds = geofenceTruckIdsOf(m_keys, m_vehicleTrucks);
}

QString GpsGeofenceWorkspace::draftName() const
{
    return m_name;
}

// Holds only keys with a non-empty truck id, each mapped to true; a key that is absent therefore
// means the vehicle has no truck.
QHash<QString, bool> GpsGeofenceWorkspace::linkedKeys() const
{
    QHash<QString, bool> linked;
    for (auto it = m_vehicleTrucks.constBegin(); it != m_vehicleTrucks.constEnd(); ++it)
        if (!it.value().isEmpty())
            linked.insert(it.key(), true);
    return linked;
}

void GpsGeofenceWorkspace::toggleDraftVehicle(const GpsVehicle& vehicle)
{
    const QString key = gpsVehicleKey(vehicle);
    // remove() tells whether the key was there, so one call both tests and unticks. Unticking and
    // ticking again moves a vehicle to the end of the order.
    if (m_keys.remove(key)) {
        m_keyOrder.removeAll(key);
    } else {
        m_keys.insert(key);
        m_keyOrder.append(key);
    }
    m_formError.reset();
    // Comes before the redraw, because the form shows the number of trucks next to the number of
    // vehicles.
    syncTrucks();
    draftEdited();
}

void GpsGeofenceWorkspace::resetCircleDraft()
{
    m_keys.clear();
    m_keyOrder.clear();
    m_name.clear();
    m_formError.reset();
    // The base resets the shared draft last, when the workspace's own values are already empty.
    GeofenceDraftLayout::resetCircleDraft();
}

void GpsGeofenceWorkspace::draftEdited()
{
    redraw();
    emit changed();
}

void GpsGeofenceWorkspace::changeEvent(QEvent* event)
{
    GeofenceDraftLayout::changeEvent(event);
    // The panel is missing while the constructor still runs; redraw() makes the same test.
    if (m_panel && (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange))
        redraw();
}

void GpsGeofenceWorkspace::redraw()
{
    if (!m_panel)
        return;
    m_panel->setTab(m_tab);
    // Create needs a vehicle and a centre and is off while a creation runs. The remaining
    // conditions, such as recipients for email alerts, are tested only in create().
    m_panel->setCanCreate(!m_creating && !m_keys.isEmpty() && m_draft.center.has_value());
    // The manage tab leaves the form as it is; setTab() redraws, so the form is up to date on
    // return.
    if (m_tab == GeofenceWorkspaceTab::create)
        buildCreate();
}

// Makes the form anew from the members. Whatever has to survive a rebuild must be in a member, as
// the old widgets and their state are thrown away.
void GpsGeofenceWorkspace::buildCreate()
{
    // The field being typed in keeps its focus across the form's rebuild.
    const bool typingName = m_createBody && m_createBody->findChild<QLineEdit*>(u"gps-geofence-name"_s)
                            && m_createBody->findChild<QLineEdit*>(u"gps-geofence-name"_s)->hasFocus();
    if (m_createBody) {
        // Its buttons may be the ones being pressed: taken out now, deleted after the event.
        m_createBody->hide();
        m_createLayout->removeWidget(m_createBody);
        m_createBody->setParent(nullptr);
        m_createBody->deleteLater();
    }
    auto* scroll = new QScrollArea(m_createPage);
    scroll->setObjectName(u"gps-geofence-create-scroll"_s);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_createBody = scroll;
    auto* content = new QWidget(scroll);
    auto* form = new QVBoxLayout(content);
    form->setContentsMargins(0, 0, 4, 0);
    form->setSpacing(8);

    // The vehicles the circle is for: the ones on the map that have a fleet truck, each ticked on its own.
    m_selector = new GeofenceVehicleSelector(content);
    m_selector->setVehicles(m_vehicles, m_keys, linkedKeys());
    connect(m_selector, &GeofenceVehicleSelector::toggled, this, [this](const GpsVehicle& vehicle) {
        // The selector's row is the one being tapped: the form is built again after the event.
        QMetaObject::invokeMethod(this, [this, vehicle] { toggleDraftVehicle(vehicle); }, Qt::QueuedConnection);
    });
    form->addWidget(m_selector);

    // The centre, name, alerts and coverage of the draft; each change comes back here.
    GeofenceCreateFormValues values{int(m_keys.size()), int(m_draft.truckIds.size()), m_draft.radius, m_draft.push, m_draft.email,
        m_draft.recipients, m_gmailConnected, m_gmailChecking, m_gmailAddress, m_name, m_draft.center, m_formError, m_coverageOpen};
    auto* details = new GeofenceCreateForm(values, content);
    // Queued, because the rebuild removes the very form that is sending the signal; it has to
    // finish its own handling first. The value itself is stored at once, so the later rebuild
    // reads the new one.
    const auto edited = [this] { QMetaObject::invokeMethod(this, [this] { draftEdited(); }, Qt::QueuedConnection); };
    connect(details, &GeofenceCreateForm::radiusChosen, this, [this, edited](double meters) { m_draft.radius = meters, edited(); });
    connect(details, &GeofenceCreateForm::pushChanged, this, [this, edited](bool on) { m_draft.push = on, edited(); });
    connect(details, &GeofenceCreateForm::emailChanged, this, [this](bool on) {
        m_formError.reset();
        QMetaObject::invokeMethod(this, [this, on] { setEmail(on); }, Qt::QueuedConnection);
    });
    connect(details, &GeofenceCreateForm::recipientsChanged, this, [this, edited](const QList<QString>& next) {
        m_draft.recipients = next;
        edited();
    });
    connect(details, &GeofenceCreateForm::recipientError, this, [this](const QString& text) { showGeofenceSnack(text, true); });
    connect(details, &GeofenceCreateForm::removePinRequested, this, [this, edited] {
        m_draft.center.reset();
        m_formError.reset();
        edited();
    });
    // The name is only kept: nothing else of the form depends on it.
    connect(details, &GeofenceCreateForm::nameEdited, this, [this](const QString& text) { m_name = text; });
    connect(details, &GeofenceCreateForm::coverageToggled, this, [this] {
        // Kept as a member, so the opened section stays open over later rebuilds. It is a matter
        // of view and not of the draft, hence redraw() without changed().
        m_coverageOpen = !m_coverageOpen;
        QMetaObject::invokeMethod(this, [this] { redraw(); }, Qt::QueuedConnection);
    });
    form->addWidget(details);
    form->addStretch(1);
    scroll->setWidget(content);
    m_createLayout->addWidget(scroll);
    // Focus was noted before the old form was taken out and is given to the new field only once
    // that is in place.
    if (typingName)
        details->nameField()->setFocus();
}

// The chosen vehicles' fleet trucks, each made first where the fleet has none, linked to them so
// that the geofence's alerts reach them; the map of vehicles to trucks follows the saved links.
QCoro::Task<void> GpsGeofenceWorkspace::prepareTruckLinks()
{
    QPointer<GpsGeofenceWorkspace> self(this);
    // Stays without a value when the live controller has no state yet; the links are then prepared
    // without a live picture.
    std::optional<GpsLinkLivePicture> live;
    if (const GpsLiveState* state = m_account.read(gpsLiveControllerProvider).data())
        live = GpsLinkLivePicture{state->enabledAccounts, state->vehicles};
    GpsDashboardTruckLinks links(m_account);
    // Takes the vehicles in the order they were chosen, which the set could not give.
    auto preparing = links.prepareTruckLinksForSelection(std::move(live), m_keyOrder, m_vehicleTrucks,
        AppStrings::of(this).language());
    const std::optional<QHash<QString, QString>> linked = co_await std::move(preparing);
    // No result leaves the known links untouched. The check on self comes first, since the
    // workspace may have been deleted during the wait.
    if (self && linked)
        m_vehicleTrucks = *linked;
}

// The draft is emptied before the rest, so the form built by redraw() is already blank and the
// next opening starts on the create tab.
void GpsGeofenceWorkspace::closeOnNewDraft()
{
    resetCircleDraft();
    setOpen(false);
    m_tab = GeofenceWorkspaceTab::create;
    m_focused.reset();
    redraw();
    emit changed();
}

// Tests what can be answered at once first, then waits for Gmail, then for the truck links and
// last for the saving. A refusal before the saving puts its text in the form and keeps the draft.
QCoro::Task<void> GpsGeofenceWorkspace::create()
{
    if (m_creating)
        co_return;
    // The account may end (a sign-out) while a step waits: the workspace, which draws from it,
    // goes on only while both it and the account live.
    const AsyncGuard::Ticket alive = AsyncGuard::ticketFor(this) & m_account.lifetimeTicket();
    const AppStrings& s = AppStrings::of(this);
    const auto fail = [this](const QString& text) {
        m_formError = text;
        redraw();
    };
    if (m_keys.isEmpty()) {
        fail(s(kWsVehicleRequired));
        co_return;
    }
    if (!m_draft.center) {
        fail(s(kGeofenceCenterRequired));
        co_return;
    }
    if (m_draft.email && m_draft.recipients.isEmpty()) {
        fail(s(commonTexts::geofenceRecipientRequired));
        co_return;
    }
    const std::optional<QString> userId = m_account.read(signedInUserIdProvider);
    auto checkingGmail = gmailReadyForAlerts(userId);
    const bool gmailReady = co_await std::move(checkingGmail);
    if (!alive)
        co_return;
    if (!gmailReady) {
        fail(s(kGeofenceGmailRequired));
        co_return;
    }
    // Set before the redraw, which then switches Create off; each later way out that still uses
    // the workspace sets it back.
    m_creating = true;
    redraw();
    std::optional<QString> failure;
    std::optional<Geofence> geofence;
    try {
        auto preparing = prepareTruckLinks();
        co_await std::move(preparing);
        if (!alive)
            co_return;
        // Must follow the preparation, which may have replaced the map of vehicles to trucks; the
        // ids from before would miss trucks made just now.
        syncTrucks();
        // With no truck at all the geofence stays without a value, which leads to the message
        // about the missing fleet truck below.
        if (!m_draft.truckIds.isEmpty()) {
            // One reading of the clock serves both the geofence and its default name, so the two
            // cannot disagree.
            const QDateTime local = sofiaWallDateTime(m_account.clock().now());
            geofence = geofenceFromCircleDraft(m_draft, selectableTrucks(), local, userId);
            const QString typed = m_name.trimmed();
            geofence->name = typed.isEmpty() ? defaultDashboardGeofenceName(m_keys, m_vehicles, local) : typed;
        }
    } catch (...) {
        failure = failureText(std::current_exception());
    }
    if (!alive)
        co_return;
    // A thrown error and a missing truck end alike, with the draft kept; only the text differs.
    if (failure || !geofence) {
        m_creating = false;
        fail(failure ? s(commonTexts::errorPrefix) + *failure : s(kWsNoFleetTruck));
        co_return;
    }
    auto creating = createDashboardGeofence(*geofence);
    const bool made = co_await std::move(creating);
    if (!alive)
        co_return;
    m_creating = false;
    // The failure has already been shown by createDashboardGeofence(), so only Create is switched
    // on again and the draft stays for another try.
    if (!made) {
        redraw();
        co_return;
    }
    closeOnNewDraft();
}

void GpsGeofenceWorkspace::createdMessage(const Geofence& made)
{
    // The map draws from the active geofences, so they are marked stale for the new one to appear.
    m_account.invalidate(activeGeofencesProvider);
    const AppStrings& s = AppStrings::of(this);
    showGeofenceSnack(s(kWsCreatedStart) + made.name + s(kWsCreatedEnd));
}

QCoro::Task<bool> GpsGeofenceWorkspace::createDashboardGeofence(Geofence geofence)
{
    const AsyncGuard::Ticket alive = AsyncGuard::ticketFor(this) & m_account.lifetimeTicket();
    std::optional<Geofence> made;
    std::optional<QString> failure;
    try {
        auto creating = m_account.read(geofenceListNotifierProvider).createGeofence(std::move(geofence));
        made = co_await std::move(creating);
    } catch (...) {
        failure = failureText(std::current_exception());
    }
    // With the workspace or account gone nothing is shown, but the result still says whether the
    // geofence was made.
    if (!alive)
        co_return made.has_value();
    if (failure) {
        showGeofenceSnack(AppStrings::of(this)(kWsCreateFailed) + *failure, true);
        co_return false;
    }
    createdMessage(*made);
    co_return true;
}

} // namespace quorvane
