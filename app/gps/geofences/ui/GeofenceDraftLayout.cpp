/*
 * Holds the draft of a new circle geofence, draws rows and map shapes from it, and runs the
 * changes to stored geofences. The rows write to m_draft first and then ask for a redraw, so what
 * is drawn follows the draft. Saving the draft and editing go through storeGeofence(), while
 * creating at a map point, switching and deleting go through runChange(); both turn a thrown error
 * into a message. These tasks take a ticket for the layout and the account before they wait and
 * stop afterwards if either has ended. Email alerts also depend on the connection state that
 * refreshGmailStatus() keeps.
 */
#include "gps/geofences/ui/GeofenceDraftLayout.h"

#include "core/shell/CommonTexts.h"
#include "gps/api/GpsSharedTexts.h"
#include "gps/geofences/ui/GeofenceScreenParts.h"
#include "gps/geofences/ui/GeofenceListView.h"
#include "gps/geofences/ui/EditGeofenceDialog.h"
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
#include "core/ui/MapTileSource.h"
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
#include "core/util/SofiaTime.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

GeofenceDraftLayout::GeofenceDraftLayout(ProviderContainer& account, QWidget* parent) : QWidget(parent), m_account(account)
{
    TrucksNotifier& trucks = account.read(trucksNotifierProvider);
    // Connected before the load starts, so that a change the load brings about is heard and drawn.
    m_trucksChanged = connect(&trucks, &TrucksNotifier::stateChanged, this, [this] { redraw(); });
    startOwnedTask(this, u"geofenceTrucks"_s, [notifier = &trucks] { return notifier->loadOnce(); });
}

// Read from the notifier on each call, so the picker and the save both work with the trucks known
// at that moment and no second list has to be kept up to date.
QList<Truck> GeofenceDraftLayout::selectableTrucks() const
{
    return selectableGeofenceTrucks(m_account.read(trucksNotifierProvider).trucks());
}

// Covers the centre and the trucks only. The Gmail connection that email alerts need is checked in
// saveCircleGeofence(), since it takes a wait.
bool GeofenceDraftLayout::canCreate() const
{
    return m_draft.center.has_value() && !m_draft.truckIds.isEmpty();
}

void GeofenceDraftLayout::pickGeofenceTrucks(bool offerAll)
{
    const AppStrings& s = AppStrings::of(this);
    const QList<Truck> trucks = selectableTrucks();
    auto* dialog = new QDialog(this);
    dialog->setObjectName(u"geofence-truck-picker"_s);
    dialog->setWindowTitle(s(geofenceTexts::selectTrucks));
    dialog->setFixedSize(420, 460);
    auto* column = new QVBoxLayout(dialog);
    // open() returns at once, so the choice has to outlive this function: the handlers share it
    // through the pointer. The draft itself is untouched until Save, and Cancel simply drops the
    // copy.
    auto copy = std::make_shared<QList<QString>>(m_draft.truckIds);
    auto* all = new QCheckBox(s(geofenceTexts::allTrucks), dialog);
    all->setObjectName(u"geofence-trucks-all"_s);
    all->setVisible(offerAll);
    column->addWidget(all);
    auto* divider = new QFrame(dialog);
    divider->setFrameShape(QFrame::HLine);
    column->addWidget(divider);
    auto* scroll = new QScrollArea(dialog);
    scroll->setWidgetResizable(true);
    auto* rows = new QWidget(scroll);
    auto* rowColumn = new QVBoxLayout(rows);
    QList<QCheckBox*> boxes;
    for (const Truck& truck : trucks) {
        // A missing or blank make or model is left out, and with neither the plate number stands
        // alone without the dash.
        QStringList parts;
        for (const std::optional<QString>& part : {truck.make, truck.model})
            if (part && !part->trimmed().isEmpty())
                parts.append(part->trimmed());
        auto* box = new QCheckBox(parts.isEmpty() ? truck.plateNumber : truck.plateNumber + u" — "_s + parts.join(u' '), rows);
        box->setObjectName(u"geofence-truck-"_s + truck.id);
        box->setChecked(copy->contains(truck.id));
        // The check before appending keeps an id from being listed twice, which would upset the
        // comparison of sizes behind the "all" box.
        connect(box, &QCheckBox::toggled, dialog, [copy, id = truck.id](bool on) {
            if (on && !copy->contains(id))
                copy->append(id);
            else if (!on)
                copy->removeAll(id);
        });
        boxes.append(box);
        rowColumn->addWidget(box);
    }
    rowColumn->addStretch(1);
    scroll->setWidget(rows);
    column->addWidget(scroll, 1);
    // The "all" box is ticked when as many ids are chosen as trucks are offered: 3 of 3 ticks it,
    // 2 of 3 does not. The blocker keeps this from being announced as a change.
    const auto syncAll = [all, copy, count = trucks.size()] {
        const QSignalBlocker quiet(all);
        all->setChecked(copy->size() == count);
    };
    syncAll();
    // Connected after the handler that updates the shared list. Qt calls slots in the order of
    // connection, so the list is already current when syncAll counts it.
    for (QCheckBox* box : boxes)
        connect(box, &QCheckBox::toggled, dialog, syncAll);
    // clicked comes from the user only, while toggled would also follow a setChecked() in code.
    // The decision is taken from the list, not from the box: with 2 of 3 chosen a click chooses
    // all 3, with 3 of 3 it clears them.
    connect(all, &QCheckBox::clicked, dialog, [all, boxes, copy, trucks, syncAll] {
        const bool wasAll = copy->size() == trucks.size();
        copy->clear();
        if (!wasAll)
            for (const Truck& truck : trucks)
                copy->append(truck.id);
        for (QCheckBox* box : boxes) {
            // Without the blocker each box would run its own handler and change the list that was
            // just filled or cleared.
            const QSignalBlocker quiet(box);
            box->setChecked(!wasAll);
        }
        // Qt has flipped the box on its own by now; this sets it again from the list.
        syncAll();
        Q_UNUSED(all);
    });
    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    QPushButton* cancelButton = variantButton(u"geofence-trucks-cancel"_s, s(commonTexts::cancel), "text", dialog);
    connect(cancelButton, &QPushButton::clicked, dialog, &QDialog::reject);
    actions->addWidget(cancelButton);
    QPushButton* saveButton = variantButton(u"geofence-trucks-save"_s, s(commonTexts::save), "filled", dialog);
    connect(saveButton, &QPushButton::clicked, dialog, [this, dialog, copy] {
        // The only place where the picker writes to the draft. It comes before draftEdited(), so
        // that what follows the edit sees the new trucks.
        m_draft.truckIds = *copy;
        dialog->accept();
        draftEdited();
    });
    actions->addWidget(saveButton);
    column->addLayout(actions);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

// The switch is stored and announced first, and the connection is checked afterwards, so the box
// answers at once. Turning email off needs no check.
void GeofenceDraftLayout::setEmail(bool on)
{
    setDraftEmail(m_draft, on);
    draftEdited();
    if (on)
        startOwnedTask(this, u"geofenceGmailCheck"_s, [this] { return refreshGmailStatus(); });
}

QCoro::Task<void> GeofenceDraftLayout::refreshGmailStatus()
{
    // One check at a time: a call made while another waits starts no second request.
    if (m_gmailChecking)
        co_return;
    m_gmailChecking = true;
    // Draws the "checking" state before the wait; the redraw at the end replaces it with the
    // outcome.
    redraw();
    // The account may end (a sign-out) while a wait lasts: after it the layout, which draws from
    // the account, goes on only while both it and the account live.
    const AsyncGuard::Ticket alive = AsyncGuard::ticketFor(this) & m_account.lifetimeTicket();
    std::optional<GmailConnection> connection;
    bool failed = false;
    try {
        auto loading = m_account.read(gmailServiceProvider).loadActiveConnection();
        connection = co_await std::move(loading);
    } catch (...) {
        failed = true;
    }
    // Nothing of this object may be touched before this test, since the layout may have been
    // destroyed during the wait.
    if (!alive)
        co_return;
    m_gmailConnected = !failed && connection && connection->isConnected;
    // The address is kept only together with a connection, so the status line can never show one
    // from an earlier account state as connected.
    m_gmailAddress = m_gmailConnected ? std::optional<QString>(connection->email) : std::nullopt;
    m_gmailChecking = false;
    redraw();
}

// A draft without email alerts is ready at once and causes no request. Otherwise both a live
// connection and a non-empty user id are needed. False is also the answer when the layout or the
// account ended, so the caller tests its own ticket before it shows a message.
QCoro::Task<bool> GeofenceDraftLayout::gmailReadyForAlerts(std::optional<QString> userId)
{
    if (!m_draft.email)
        co_return true;
    const AsyncGuard::Ticket alive = AsyncGuard::ticketFor(this) & m_account.lifetimeTicket();
    auto checking = refreshGmailStatus();
    co_await std::move(checking);
    if (!alive)
        co_return false;
    co_return m_gmailConnected && userId && !userId->isEmpty();
}

// Without a message host above this widget the text is dropped silently.
void GeofenceDraftLayout::showGeofenceSnack(const QString& text, bool error)
{
    if (MessageHost* host = MessageHost::of(this))
        host->showMessage(text, error ? MessageHost::Tone::error : MessageHost::Tone::primary, 4s);
}

QCoro::Task<void> GeofenceDraftLayout::saveCircleGeofence()
{
    const AsyncGuard::Ticket alive = AsyncGuard::ticketFor(this) & m_account.lifetimeTicket();
    const AppStrings& s = AppStrings::of(this);
    // The draft is checked before the Gmail request, so an incomplete one is answered at once and
    // without a wait.
    if (const std::optional<TextPair> problem = circleDraftProblem(m_draft)) {
        showGeofenceSnack(s(*problem), true);
        co_return;
    }
    const std::optional<QString> userId = m_account.read(signedInUserIdProvider);
    auto checkingGmail = gmailReadyForAlerts(userId);
    const bool gmailReady = co_await std::move(checkingGmail);
    if (!alive)
        co_return;
    if (!gmailReady) {
        showGeofenceSnack(s(kGeofenceGmailRequired), true);
        co_return;
    }
    // Built after the wait, so the geofence takes the draft as it stands now, including edits made
    // while Gmail was being checked.
    Geofence geofence = geofenceFromCircleDraft(m_draft, selectableTrucks(), sofiaWallDateTime(m_account.clock().now()), userId);
    // A typed name replaces the one made from the draft; a field of spaces leaves that one in
    // place.
    if (const QString typed = draftName().trimmed(); !typed.isEmpty())
        geofence.name = typed;
    auto storing = storeGeofence(
        [account = &m_account, geofence] { return account->read(geofenceListNotifierProvider).createGeofence(geofence); },
        [this] { resetCircleDraft(); });
    co_await std::move(storing);
}

// The connection is refreshed first because the dialog takes it as a plain flag when it is built.
QCoro::Task<void> GeofenceDraftLayout::editGeofenceWithDialog(Geofence geofence)
{
    QPointer<GeofenceDraftLayout> self(this);
    const AsyncGuard::Ticket alive = AsyncGuard::ticketFor(this) & m_account.lifetimeTicket();
    auto checking = refreshGmailStatus();
    co_await std::move(checking);
    if (!alive)
        co_return;
    auto* dialog = new EditGeofenceDialog(geofence, m_gmailConnected, m_account.read(signedInUserIdProvider), m_account.clock(), this);
    auto opening = openAndAwait(dialog);
    co_await std::move(opening);
    // The dialog is a child of this layout and dies with it, so the pointer may be used only while
    // the layout lives. If only the account ended, the dialog still exists and has to be deleted,
    // which is why the ticket is tested after deleteLater().
    if (!self)
        co_return;
    // A copy, because the result lives inside the dialog that is deleted next.
    const std::optional<Geofence> edited = dialog->result();
    dialog->deleteLater();
    if (!edited || !alive)
        co_return;
    auto storing = storeGeofence(
        [account = &m_account, changed = *edited] { return account->read(geofenceListNotifierProvider).updateGeofence(changed); }, {});
    co_await std::move(storing);
}

// Runs one store call and reports how it went. On success the active geofences are invalidated,
// then the optional callback runs, then the message appears. On failure neither the invalidation
// nor the callback happens. An empty callback is allowed, as editing uses it.
QCoro::Task<void> GeofenceDraftLayout::storeGeofence(std::function<QCoro::Task<Geofence>()> store, std::function<void()> stored)
{
    const AsyncGuard::Ticket alive = AsyncGuard::ticketFor(this) & m_account.lifetimeTicket();
    std::optional<QString> failure;
    try {
        auto storing = store();
        co_await std::move(storing);
    } catch (...) {
        // Only the text is kept here; the message is shown after the ticket test below, since the
        // layout may be gone.
        failure = failureText(std::current_exception());
    }
    if (!alive)
        co_return;
    const AppStrings& s = AppStrings::of(this);
    if (failure) {
        showGeofenceSnack(s(geofenceTexts::saveError) + *failure, true);
        co_return;
    }
    m_account.invalidate(activeGeofencesProvider);
    if (stored)
        stored();
    showGeofenceSnack(s(geofenceTexts::saved), false);
}

QCoro::Task<void> GeofenceDraftLayout::confirmDeleteGeofence(Geofence geofence)
{
    const AsyncGuard::Ticket alive = AsyncGuard::ticketFor(this) & m_account.lifetimeTicket();
    const AppStrings& s = AppStrings::of(this);
    auto asking = showConfirmDialog(this, s(geofenceTexts::deleteTitle), s(commonTexts::deleteQuestion) + u'"' + geofence.name + u'"' + s(geofenceTexts::deleteEnd),
        s(commonTexts::deleteText));
    const std::optional<bool> yes = co_await std::move(asking);
    // A dialog closed without an answer gives an empty optional, which differs from true and so
    // counts as a no.
    if (!alive || yes != true)
        co_return;
    auto running = runChange([account = &m_account, id = geofence.id] {
        return account->read(geofenceListNotifierProvider).deleteGeofence(id);
    });
    co_await std::move(running);
}

// A failed delete, bulk delete or switch says so and reads the list again, so that no row shows
// what was not stored.
QCoro::Task<void> GeofenceDraftLayout::runChange(std::function<QCoro::Task<void>()> change)
{
    const AsyncGuard::Ticket alive = AsyncGuard::ticketFor(this) & m_account.lifetimeTicket();
    ProviderContainer* account = &m_account;
    std::optional<QString> failure;
    try {
        auto changing = change();
        co_await std::move(changing);
    } catch (...) {
        failure = failureText(std::current_exception());
    }
    if (!alive)
        co_return;
    // Done after a failure too, because a change to several geofences may have been stored in
    // part.
    account->invalidate(activeGeofencesProvider);
    if (!failure)
        co_return;
    showGeofenceSnack(AppStrings::of(this)(commonTexts::errorPrefix) + *failure, true);
    // C++ allows no co_await inside a catch block, so the error was kept as text and the list is
    // read again out here.
    auto refreshing = account->read(geofenceListNotifierProvider).refresh();
    co_await std::move(refreshing);
}

namespace {

// Turns a create call, which yields the stored geofence, into the task without a value that
// runChange() expects. The geofence is taken by value, so the coroutine owns it during the wait.
QCoro::Task<void> storeNewGeofence(ProviderContainer* account, Geofence geofence)
{
    auto creating = account->read(geofenceListNotifierProvider).createGeofence(std::move(geofence));
    co_await std::move(creating);
}

} // namespace

TileMapWidget* GeofenceDraftLayout::addGeofenceMap(const QString& objectName, QWidget* parent)
{
    auto* map = new TileMapWidget(m_account.read(mapTileSourceProvider), parent);
    map->setObjectName(objectName);
    map->setCamera({42.7, 25.3}, 6);
    connect(map, &TileMapWidget::mapRightClicked, this, [this](webMercator::GeoPoint at) {
        startOwnedTask(this, u"geofenceCreateHere"_s, [this, at] { return createGeofenceHere(at.lat, at.lng); });
    });
    return map;
}

// Accepts a point for the draft only on the create tab and within the valid degrees, limits
// included: latitude 90 passes, 90.5 does not. It stores without redrawing; the return value tells
// the caller whether the centre was taken.
bool GeofenceDraftLayout::takeCenter(GeofenceWorkspaceTab tab, double latitude, double longitude)
{
    if (tab != GeofenceWorkspaceTab::create || latitude < -90 || latitude > 90 || longitude < -180 || longitude > 180)
        return false;
    m_draft.center = QPair<double, double>{latitude, longitude};
    return true;
}

QCoro::Task<void> GeofenceDraftLayout::createGeofenceHere(double latitude, double longitude)
{
    const AsyncGuard::Ticket alive = AsyncGuard::ticketFor(this) & m_account.lifetimeTicket();
    auto showing = showCreateGeofenceHereDialog(this, latitude, longitude);
    std::optional<Geofence> created = co_await std::move(showing);
    if (!created || !alive)
        co_return;
    // Goes through runChange() and not storeGeofence(): the draft is left alone, and only a
    // failure shows a message.
    auto storing = runChange([account = &m_account, geofence = *created] { return storeNewGeofence(account, geofence); });
    co_await std::move(storing);
}

void GeofenceDraftLayout::resetCircleDraft()
{
    m_draft = GeofenceCircleDraft{};
    redraw();
}

QCoro::Task<bool> GeofenceDraftLayout::confirmDiscard()
{
    QPointer<GeofenceDraftLayout> self(this);
    const AppStrings& s = AppStrings::of(this);
    auto asking = showConfirmDialog(this, s(geofenceTexts::discardTitle), s(geofenceTexts::discardText), s(geofenceTexts::discard),
        s(geofenceTexts::keepEditing));
    const std::optional<bool> yes = co_await std::move(asking);
    // Nothing of the account is used after the wait, so watching the layout itself is enough. A
    // dismissed dialog means keep editing.
    co_return self && yes == true;
}

void GeofenceDraftLayout::addEmailRows(QVBoxLayout* layout, QWidget* parent)
{
    if (!m_draft.email)
        return;
    const AppStrings& s = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    // The first test that holds decides: a running check comes before the last known state, and
    // without an address the plain "connected" text is used.
    const QString status = m_gmailChecking ? s(gpsSharedTexts::formCheckingGmail)
        : !m_gmailConnected                ? s(kGeofenceGmailRequired)
        : m_gmailAddress                   ? s(gpsSharedTexts::formGmailAs) + *m_gmailAddress
                                           : s(gpsSharedTexts::gmailConnected);
    const QColor colour = m_gmailChecking ? theme.scheme.onSurfaceVariant : m_gmailConnected ? theme.scheme.primary : theme.scheme.error;
    layout->addWidget(geofenceColouredLine(status, u"geofence-gmail-status"_s, colour, parent));
    auto* recipients = new RecipientsEditor(m_draft.recipients,
        [this](const QList<QString>& next) {
            m_draft.recipients = next;
            // The list is stored at once but the redraw is queued, because this callback runs
            // inside the editor that a redraw may replace.
            QMetaObject::invokeMethod(this, [this] { draftEdited(); }, Qt::QueuedConnection);
        },
        [this](const QString& text) { showGeofenceSnack(text, true); }, theme.scheme.surfaceVariant, parent);
    recipients->setObjectName(u"geofence-recipients"_s);
    layout->addWidget(recipients);
}

// Connects the list's requests to tasks owned by this layout. The handlers copy the geofence into
// the task, as the reference in the signal is valid only during the call.
void GeofenceDraftLayout::wireList(GeofenceListView* list)
{
    connect(list, &GeofenceListView::retryRequested, this, [this] {
        startOwnedTask(this, u"geofenceRefresh"_s, [account = &m_account] { return account->read(geofenceListNotifierProvider).refresh(); });
    });
    connect(list, &GeofenceListView::toggleActiveRequested, this, [this](const Geofence& geofence, bool on) {
        startOwnedTask(this, u"geofenceSwitch"_s, [this, geofence, on] { return switchGeofenceActive(geofence, on); });
    });
    connect(list, &GeofenceListView::editRequested, this, [this](const Geofence& geofence) {
        startOwnedTask(this, u"geofenceEdit"_s, [this, geofence] { return editGeofenceWithDialog(geofence); });
    });
    connect(list, &GeofenceListView::deleteRequested, this, [this](const Geofence& geofence) {
        startOwnedTask(this, u"geofenceDelete"_s, [this, geofence] { return confirmDeleteGeofence(geofence); });
    });
    // Called once the list's confirmation was answered, when the account may have ended meanwhile.
    list->setBulkDelete([self = QPointer<GeofenceDraftLayout>(this), account = m_account.lifetimeTicket()](
                            QList<QString> ids) -> QCoro::Task<void> {
        // Both are tested before self is used: the pointer for the layout, the ticket for the
        // account that deleteGeofencesById() reads from.
        if (!self || !account)
            co_return;
        auto running = self->deleteGeofencesById(std::move(ids));
        co_await std::move(running);
    });
}

// No coroutine itself: it hands on the task of runChange(), and the lambda holds copies of the id
// and the state, so these parameters need not outlive the call.
QCoro::Task<void> GeofenceDraftLayout::switchGeofenceActive(Geofence geofence, bool active)
{
    return runChange([account = &m_account, id = geofence.id, active] {
        return account->read(geofenceListNotifierProvider).setGeofenceActive(id, active);
    });
}

QCoro::Task<void> GeofenceDraftLayout::deleteGeofencesById(QList<QString> ids)
{
    return runChange([account = &m_account, ids = std::move(ids)] { return account->read(geofenceListNotifierProvider).deleteGeofences(ids); });
}

// The count stands before the words in English and after them in Bulgarian; an empty choice shows
// the prompt to select trucks.
QString GeofenceDraftLayout::trucksText() const
{
    const AppStrings& s = AppStrings::of(this);
    const QString count = QString::number(m_draft.truckIds.size());
    return m_draft.truckIds.isEmpty() ? s(geofenceTexts::selectTrucks)
        : s.isEnglish()               ? count + s(geofenceTexts::trucksSelectedEn)
                                      : s(geofenceTexts::trucksSelectedBg) + count;
}

void GeofenceDraftLayout::addCoverageRows(QVBoxLayout* layout, QWidget* parent, const QString& name)
{
    const AppStrings& s = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    QPushButton* coverage =
        variantButton(name, s(gpsSharedTexts::coverage) + u" · "_s + formatGeofenceRadius(m_draft.radius), "text", parent);
    coverage->setIcon(materialIconOf(m_coverageOpen ? materialIcon::expandLess : materialIcon::expandMore, theme.scheme.onSurfaceVariant, 18));
    connect(coverage, &QPushButton::clicked, this, [this] {
        m_coverageOpen = !m_coverageOpen;
        // Queued, so the button's click handling is over before the rows are drawn again.
        QMetaObject::invokeMethod(this, [this] { redraw(); }, Qt::QueuedConnection);
    });
    layout->addWidget(coverage, 0, Qt::AlignLeft);
    if (!m_coverageOpen)
        return;
    auto* chips = new QHBoxLayout;
    for (double preset : kGeofenceRadiusPresets) {
        QPushButton* chip = geofenceChipButton(u"geofence-radius-"_s + QString::number(int(preset)), formatGeofenceRadius(preset),
            m_draft.radius == preset, parent);
        connect(chip, &QPushButton::clicked, this, [this, preset] {
            m_draft.radius = preset;
            QMetaObject::invokeMethod(this, [this] { draftEdited(); }, Qt::QueuedConnection);
        });
        chips->addWidget(chip);
    }
    chips->addStretch(1);
    layout->addLayout(chips);
}

// The stored geofences and the draft circle on `map`: a marker each (with its circle), polygons as
// areas; active ones in the primary colour, the draft in the tertiary one.
void GeofenceDraftLayout::drawGeofences(TileMapWidget& map, const AsyncValue<QList<Geofence>>& state) const
{
    const AppTheme& theme = themeOf(this);
    // While the list has no value it is taken as empty, so the draft circle is still drawn.
    const QList<Geofence> stored = state.valueOrNull() ? *state.valueOrNull() : QList<Geofence>{};
    QList<MapMarker> markers;
    QList<MapArea> areas;
    for (const Geofence& geofence : mapGeofencesWithDraft(stored, m_draft, AppStrings::of(this).language())) {
        // Keeps the access to the first coordinate below valid.
        if (geofence.coordinates.isEmpty())
            continue;
        const bool draft = geofence.id == u"draft-geofence"_s;
        const QColor colour = draft ? theme.scheme.tertiary : geofence.isActive ? theme.scheme.primary : theme.scheme.outline;
        if (geofence.type == GeofenceType::polygon) {
            MapArea area;
            area.id = geofence.id;
            for (const QMap<QString, double>& point : geofence.coordinates)
                area.outline.append({point.value(u"lat"_s), point.value(u"lng"_s)});
            area.fill = withAlpha(colour, 0.2);
            area.border = colour;
            areas.append(area);
        }
        MapMarker marker;
        marker.id = geofence.id;
        marker.position = {geofence.coordinates[0].value(u"lat"_s), geofence.coordinates[0].value(u"lng"_s)};
        marker.label = geofence.name;
        marker.tooltip = geofence.name;
        marker.glyph = draft ? materialIcon::addLocation : geofenceUi::kFenceIcon;
        marker.color = colour;
        marker.size = 32;
        marker.glyphSize = 18;
        // A circle stored without a radius gets 0; other types keep the marker's default.
        if (geofence.type == GeofenceType::circle)
            marker.radiusMeters = geofence.radius.value_or(0);
        markers.append(marker);
    }
    map.setAreas(areas);
    map.setMarkers(markers);
}

} // namespace quorvane
