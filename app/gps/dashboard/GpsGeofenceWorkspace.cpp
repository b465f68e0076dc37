#include "gps/dashboard/GpsGeofenceWorkspace.h"

#include "core/auth/AccountProviders.h"
#include "core/runtime/BackgroundTask.h"
#include "core/runtime/FailureText.h"
#include "core/runtime/ProviderContainer.h"
#include "core/shell/AppStrings.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/MessageHost.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "domain/fleet/FleetDataProviders.h"
#include "domain/fleet/FleetLiveLists.h"
#include "domain/fleet/FleetRows.h"
#include "gps/accounts/GpsVehicleMerge.h"
#include "gps/links/GeofenceAlertForm.h"
#include "gps/links/GpsLinkProviders.h"
#include "gps/live/GpsLiveController.h"
#include "gps/live/GpsLiveProviders.h"
#include "gps/planner/GpsTruckImport.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <chrono>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace {

constexpr TextPair kWsTitle{"Geofences", "Геозони"};
constexpr TextPair kWsCreateTab{"Create", "Създай"};
constexpr TextPair kWsManageTab{"Manage", "Управление"};
constexpr TextPair kWsClose{"Close", "Затвори"};
constexpr TextPair kWsCancel{"Cancel", "Отказ"};
constexpr TextPair kWsCreate{"Create Geofence", "Създай геозона"};
constexpr TextPair kWsVehicles{"Vehicles", "Превозни средства"};
constexpr TextPair kWsNoVehicles{"No vehicles on the map", "Няма превозни средства на картата"};
constexpr TextPair kWsName{"Name", "Име"};
constexpr TextPair kWsNameHint{"e.g., Warehouse Zone", "напр. Складова зона"};
constexpr TextPair kWsPush{"Push Notification", "Push известие"};
constexpr TextPair kWsEmail{"Email Notification", "Имейл известие"};
constexpr TextPair kWsPickCentre{"Select a point on the map for the geofence center.", "Изберете точка на картата за център на геозоната."};
constexpr TextPair kWsCentre{"Selected center: ", "Избран център: "};
constexpr TextPair kWsClearCentre{"Clear", "Изчисти"};
constexpr TextPair kWsVehicleRequired{"Please select at least one vehicle.", "Моля, изберете поне едно превозно средство."};
constexpr TextPair kWsNoFleetTruck{"Could not match the selected GPS vehicle to a fleet truck by plate number.",
    "Избраното GPS превозно средство не може да бъде съпоставено с камион от автопарка по регистрационен номер."};
constexpr TextPair kWsError{"Error: ", "Грешка: "};
constexpr TextPair kWsCreatedStart{"Geofence \"", "Геозона \""};
constexpr TextPair kWsCreatedEnd{"\" created", "\" е създадена"};
constexpr TextPair kWsCreateFailed{"Error creating geofence: ", "Грешка при създаване на геозона: "};
constexpr TextPair kWsDraftName{"Draft geofence", "Чернова геозона"};

QString workspaceCoordinateText(const QPair<double, double>& centre)
{
    return QString::number(centre.first, 'f', 5) + u", "_s + QString::number(centre.second, 'f', 5);
}

} // namespace

bool hasUnsavedGeofenceDraft(const QString& name, const QSet<QString>& vehicleKeys, const GeofenceCircleDraft& draft)
{
    return !name.trimmed().isEmpty() || !vehicleKeys.isEmpty() || draft.center.has_value() || draft.radius != kDefaultGeofenceRadius
           || !draft.push || draft.email || !draft.recipients.isEmpty();
}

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
    setAttribute(Qt::WA_StyledBackground);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 10, 12, 12);
    column->setSpacing(8);
    auto* header = new QHBoxLayout;
    m_title = plainTextLabel(QString(), u"gps-geofence-workspace-title"_s, this);
    m_title->setStyleSheet(u"font-weight: 700; font-size: 15px;"_s);
    header->addWidget(m_title, 1);
    auto* close = variantButton(u"gps-geofence-workspace-close"_s, QString(), "text", this);
    connect(close, &QPushButton::clicked, this, [this] { startOwnedTask(this, u"gpsGeofenceClose"_s, [this] { return closeWorkspace(); }); });
    header->addWidget(close);
    column->addLayout(header);
    auto* tabs = new QHBoxLayout;
    m_createTab = variantButton(u"gps-geofence-tab-create"_s, QString(), "outlined", this);
    m_manageTab = variantButton(u"gps-geofence-tab-manage"_s, QString(), "outlined", this);
    for (QPushButton* tab : {m_createTab, m_manageTab}) {
        tab->setCheckable(true);
        tabs->addWidget(tab, 1);
    }
    connect(m_createTab, &QPushButton::clicked, this, [this] { setTab(GeofenceWorkspaceTab::create); });
    connect(m_manageTab, &QPushButton::clicked, this, [this] { setTab(GeofenceWorkspaceTab::manage); });
    column->addLayout(tabs);

    m_createPage = new QWidget(this);
    m_createPage->setObjectName(u"gps-geofence-create"_s);
    m_createLayout = new QVBoxLayout(m_createPage);
    m_createLayout->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_createPage, 1);
    m_list = new GeofenceListView(this);
    wireList(m_list);
    connect(m_list, &GeofenceListView::geofenceSelected, this, [this](const Geofence& geofence) {
        m_focused = geofence.id;
        ++m_focusRequest;
        m_list->setSelectedGeofenceId(m_focused);
        emit changed();
    });
    column->addWidget(m_list, 1);
    const auto showList = [this] {
        m_list->setGeofences(m_account.read(geofenceListProvider));
        m_list->setSelectedGeofenceId(m_focused);
    };
    m_listHold = m_account.listen(geofenceListProvider, showList);
    showList();
    redraw();
}

void GpsGeofenceWorkspace::setVehicles(const QList<GpsVehicle>& vehicles, const QHash<QString, QString>& vehicleTrucks)
{
    QStringList rows;
    for (const GpsVehicle& vehicle : vehicles)
        rows.append(gpsVehicleKey(vehicle) + u'|' + vehicle.plate + u'|' + vehicle.name);
    const bool listChanged = rows != m_vehicleRows;
    m_vehicles = vehicles;
    m_vehicleRows = rows;
    m_vehicleTrucks = vehicleTrucks;
    if (!m_open)
        return;
    // Chosen vehicles that are no longer shown leave the draft.
    QSet<QString> shown;
    for (const GpsVehicle& vehicle : vehicles)
        shown.insert(gpsVehicleKey(vehicle));
    const QSet<QString> kept = m_keys & shown;
    const QList<QString> trucks = geofenceTruckIdsOf(kept, m_vehicleTrucks);
    if (!listChanged && kept == m_keys && trucks == m_draft.truckIds)
        return;
    m_keys = kept;
    m_draft.truckIds = trucks;
    redraw();
    emit changed();
}

void GpsGeofenceWorkspace::openCreate(const std::optional<QString>& vehicleKey)
{
    const bool wasOpen = m_open;
    m_open = true;
    m_tab = GeofenceWorkspaceTab::create;
    m_formError.reset();
    if (vehicleKey)
        m_keys = {*vehicleKey};
    syncTrucks();
    redraw();
    if (!wasOpen || vehicleKey)
        startOwnedTask(this, u"gpsGeofenceGmail"_s, [this] { return refreshGmailStatus(); });
    emit changed();
}

void GpsGeofenceWorkspace::focusGeofence(const QString& geofenceId)
{
    m_open = true;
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

QCoro::Task<bool> GpsGeofenceWorkspace::closeWorkspace()
{
    if (!m_open)
        co_return true;
    QPointer<GpsGeofenceWorkspace> self(this);
    if (m_tab == GeofenceWorkspaceTab::create && hasUnsavedGeofenceDraft(m_name, m_keys, m_draft)) {
        auto asking = confirmDiscard();
        const bool discard = co_await std::move(asking);
        if (!self || !discard)
            co_return false;
    }
    resetCircleDraft();
    m_open = false;
    m_tab = GeofenceWorkspaceTab::create;
    m_focused.reset();
    redraw();
    emit changed();
    co_return true;
}

QList<Geofence> GpsGeofenceWorkspace::mapGeofences(const QList<Geofence>& active) const
{
    if (!m_open || m_tab != GeofenceWorkspaceTab::create || !m_draft.center)
        return active;
    QList<Geofence> shown = mapGeofencesWithDraft(active, m_draft, AppStrings::of(this).language());
    shown.last().id = QString::fromLatin1(kDraftId);
    shown.last().name = AppStrings::of(this)(kWsDraftName);
    return shown;
}

void GpsGeofenceWorkspace::setTab(GeofenceWorkspaceTab tab)
{
    m_tab = tab;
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

void GpsGeofenceWorkspace::resetCircleDraft()
{
    m_keys.clear();
    m_name.clear();
    m_formError.reset();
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
    if (m_title && (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange))
        redraw();
}

void GpsGeofenceWorkspace::redraw()
{
    if (!m_title)
        return;
    const AppStrings& s = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    setStyleSheetIfChanged(this, u"QWidget#gps-geofence-workspace { background: %1; border-left: 1px solid %2; }"_s.arg(
        cssColor(theme.scheme.surface), cssColor(theme.scheme.outlineVariant)));
    setLabelText(m_title, s(kWsTitle));
    auto* close = findChild<QPushButton*>(u"gps-geofence-workspace-close"_s);
    close->setIcon(materialIconOf(materialIcon::close, theme.scheme.onSurface, 18));
    close->setToolTip(s(kWsClose));
    close->setAccessibleName(s(kWsClose));
    m_createTab->setText(s(kWsCreateTab));
    m_manageTab->setText(s(kWsManageTab));
    m_createTab->setChecked(m_tab == GeofenceWorkspaceTab::create);
    m_manageTab->setChecked(m_tab == GeofenceWorkspaceTab::manage);
    // The open tab: the primary colour at 12 % behind it and at 60 % around it.
    const QColor primary = theme.scheme.primary;
    const QString tabSheet = u"QPushButton:checked { background: rgba(%1, %2, %3, 31); border: 1px solid rgba(%1, %2, %3, 153); color: %4; }"_s
                                 .arg(primary.red())
                                 .arg(primary.green())
                                 .arg(primary.blue())
                                 .arg(primary.name());
    setStyleSheetIfChanged(m_createTab, tabSheet);
    setStyleSheetIfChanged(m_manageTab, tabSheet);
    m_createPage->setVisible(m_tab == GeofenceWorkspaceTab::create);
    m_list->setVisible(m_tab == GeofenceWorkspaceTab::manage);
    if (m_tab == GeofenceWorkspaceTab::create)
        buildCreate();
}

void GpsGeofenceWorkspace::buildCreate()
{
    const AppStrings& s = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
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
    auto* scroll = new QScrollArea;
    scroll->setObjectName(u"gps-geofence-create-scroll"_s);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_createBody = scroll;
    auto* content = new QWidget(scroll);
    auto* form = new QVBoxLayout(content);
    form->setContentsMargins(0, 0, 4, 0);
    form->setSpacing(8);

    // The vehicles the circle is for: the ones on the map, each ticked on its own.
    QLabel* vehiclesCaption = plainTextLabel(s(kWsVehicles) + u" ("_s + QString::number(m_keys.size()) + u')', u"gps-geofence-vehicles-caption"_s, content);
    vehiclesCaption->setStyleSheet(u"font-weight: 600;"_s);
    form->addWidget(vehiclesCaption);
    if (m_vehicles.isEmpty())
        form->addWidget(plainTextLabel(s(kWsNoVehicles), u"gps-geofence-no-vehicles"_s, content));
    for (const GpsVehicle& vehicle : m_vehicles) {
        const QString key = gpsVehicleKey(vehicle);
        auto* tick = new QCheckBox(vehicle.plate.isEmpty() ? vehicle.name : vehicle.plate, content);
        tick->setObjectName(u"gps-geofence-vehicle"_s);
        tick->setProperty("vehicleKey", key);
        tick->setChecked(m_keys.contains(key));
        connect(tick, &QCheckBox::toggled, this, [this, key](bool on) {
            if (on)
                m_keys.insert(key);
            else
                m_keys.remove(key);
            m_formError.reset();
            syncTrucks();
            QMetaObject::invokeMethod(this, [this] { draftEdited(); }, Qt::QueuedConnection);
        });
        form->addWidget(tick);
    }

    form->addWidget(plainTextLabel(s(kWsName), content));
    auto* name = new QLineEdit(m_name, content);
    name->setObjectName(u"gps-geofence-name"_s);
    name->setPlaceholderText(s(kWsNameHint));
    name->setMaxLength(200);
    // The name is only kept: nothing else of the form depends on it.
    connect(name, &QLineEdit::textEdited, this, [this](const QString& text) { m_name = text; });
    form->addWidget(name);

    const QString centre = m_draft.center ? s(kWsCentre) + workspaceCoordinateText(*m_draft.center) : s(kWsPickCentre);
    auto* centreRow = new QHBoxLayout;
    QLabel* centreLine = plainTextLabel(centre, u"gps-geofence-centre"_s, content);
    centreLine->setWordWrap(true);
    centreRow->addWidget(centreLine, 1);
    if (m_draft.center) {
        QPushButton* clear = variantButton(u"gps-geofence-centre-clear"_s, s(kWsClearCentre), "text", content);
        connect(clear, &QPushButton::clicked, this, [this] {
            m_draft.center.reset();
            m_formError.reset();
            QMetaObject::invokeMethod(this, [this] { draftEdited(); }, Qt::QueuedConnection);
        });
        centreRow->addWidget(clear);
    }
    form->addLayout(centreRow);
    m_coverageOpen = true;
    addCoverageRows(form, content, u"gps-geofence-coverage"_s);

    auto* push = new QCheckBox(s(kWsPush), content);
    push->setObjectName(u"gps-geofence-push"_s);
    push->setChecked(m_draft.push);
    connect(push, &QCheckBox::toggled, this, [this](bool on) {
        m_draft.push = on;
        QMetaObject::invokeMethod(this, [this] { draftEdited(); }, Qt::QueuedConnection);
    });
    form->addWidget(push);
    auto* email = new QCheckBox(s(kWsEmail), content);
    email->setObjectName(u"gps-geofence-email"_s);
    email->setChecked(m_draft.email);
    connect(email, &QCheckBox::toggled, this, [this](bool on) {
        m_formError.reset();
        QMetaObject::invokeMethod(this, [this, on] { setEmail(on); }, Qt::QueuedConnection);
    });
    form->addWidget(email);
    addEmailRows(form, content);

    QLabel* error = plainTextLabel(m_formError.value_or(QString()), u"gps-geofence-form-error"_s, content);
    error->setWordWrap(true);
    error->setStyleSheet(u"color: %1; font-weight: 600;"_s.arg(cssColor(theme.scheme.error)));
    error->setVisible(m_formError.has_value());
    form->addWidget(error);
    form->addStretch(1);

    auto* actions = new QHBoxLayout;
    QPushButton* cancel = variantButton(u"gps-geofence-cancel"_s, s(kWsCancel), "outlined", content);
    connect(cancel, &QPushButton::clicked, this, [this] { startOwnedTask(this, u"gpsGeofenceCancel"_s, [this] { return closeWorkspace(); }); });
    QPushButton* create = variantButton(u"gps-geofence-create-button"_s, s(kWsCreate), "filled", content);
    create->setEnabled(!m_creating && !m_keys.isEmpty() && m_draft.center.has_value());
    connect(create, &QPushButton::clicked, this, [this] { startOwnedTask(this, u"gpsGeofenceCreate"_s, [this] { return this->create(); }); });
    actions->addWidget(cancel);
    actions->addStretch(1);
    actions->addWidget(create);
    form->addLayout(actions);
    scroll->setWidget(content);
    m_createLayout->addWidget(scroll);
    if (typingName)
        name->setFocus();
}

// The chosen vehicles' fleet trucks: a vehicle without a stored link is linked to the fleet truck
// of its plate, so that the geofence's alerts reach it.
QCoro::Task<void> GpsGeofenceWorkspace::prepareTruckLinks()
{
    QPointer<GpsGeofenceWorkspace> self(this);
    ProviderContainer* account = &m_account;
    QList<GpsVehicle> unlinked;
    for (const QString& key : m_keys)
        if (m_vehicleTrucks.value(key).isEmpty())
            if (const std::optional<GpsVehicle> vehicle = findGpsVehicleByKey(m_vehicles, key))
                unlinked.append(*vehicle);
    if (unlinked.isEmpty())
        co_return;
    QList<Truck> trucks;
    for (const Truck& truck : loadedListOrEmpty(account->read(fleetTrucksStreamProvider)))
        if (isTruck(truck))
            trucks.append(truck);
    const QList<GpsTruckProviderLink> links = loadedListOrEmpty(account->read(truckProviderLinksProvider));
    const QList<GpsAccount> enabled = account->read(gpsLiveStateProvider).enabledAccounts;
    bool linkedAny = false;
    for (const GpsVehicle& vehicle : unlinked) {
        const FleetTruckMatch match = account->read(fleetGpsLinkResolverProvider).resolveFleetTruck(m_vehicles, links, trucks, vehicle);
        if (!match.truck)
            continue;
        auto linking = account->read(gpsTruckLinkServiceProvider).linkGpsVehicleToTruck(enabled, match.truck->id, vehicle);
        co_await std::move(linking);
        if (!self)
            co_return;
        m_vehicleTrucks.insert(gpsVehicleKey(vehicle), match.truck->id);
        linkedAny = true;
    }
    if (linkedAny) {
        refreshGeofenceAccounts(*account);
        refreshTruckProviderLinks(*account);
    }
}

QCoro::Task<void> GpsGeofenceWorkspace::create()
{
    if (m_creating)
        co_return;
    QPointer<GpsGeofenceWorkspace> self(this);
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
        fail(s(kGeofenceRecipientRequired));
        co_return;
    }
    const std::optional<QString> userId = m_account.read(signedInUserIdProvider);
    if (m_draft.email) {
        auto checking = refreshGmailStatus();
        co_await std::move(checking);
        if (!self)
            co_return;
        if (!m_gmailConnected || !userId || userId->isEmpty()) {
            fail(s(kGeofenceGmailRequired));
            co_return;
        }
    }
    m_creating = true;
    redraw();
    std::optional<QString> failure;
    std::optional<Geofence> made;
    try {
        auto preparing = prepareTruckLinks();
        co_await std::move(preparing);
        if (!self)
            co_return;
        syncTrucks();
        if (!m_draft.truckIds.isEmpty()) {
            const QDateTime local = m_account.clock().now().toLocal().toDateTime();
            Geofence geofence = geofenceFromCircleDraft(m_draft, selectableTrucks(), local, userId);
            const QString typed = m_name.trimmed();
            geofence.name = typed.isEmpty() ? defaultDashboardGeofenceName(m_keys, m_vehicles, local) : typed;
            auto creating = m_account.read(geofenceListNotifierProvider).createGeofence(geofence);
            made = co_await std::move(creating);
        }
    } catch (...) {
        failure = failureText(std::current_exception());
    }
    if (!self)
        co_return;
    m_creating = false;
    if (failure) {
        fail(s(kWsError) + *failure);
        message(s(kWsCreateFailed) + *failure, true);
        co_return;
    }
    if (!made) {
        fail(s(kWsNoFleetTruck));
        co_return;
    }
    createdMessage(*made);
    resetCircleDraft();
    m_open = false;
    m_tab = GeofenceWorkspaceTab::create;
    m_focused.reset();
    redraw();
    emit changed();
}

void GpsGeofenceWorkspace::createdMessage(const Geofence& made)
{
    m_account.invalidate(activeGeofencesProvider);
    const AppStrings& s = AppStrings::of(this);
    if (MessageHost* host = MessageHost::of(this))
        host->showMessage(s(kWsCreatedStart) + made.name + s(kWsCreatedEnd), MessageHost::Tone::primary, 4s);
}

QCoro::Task<bool> GpsGeofenceWorkspace::createDashboardGeofence(Geofence geofence)
{
    QPointer<GpsGeofenceWorkspace> self(this);
    std::optional<Geofence> made;
    std::optional<QString> failure;
    try {
        auto creating = m_account.read(geofenceListNotifierProvider).createGeofence(std::move(geofence));
        made = co_await std::move(creating);
    } catch (...) {
        failure = failureText(std::current_exception());
    }
    if (!self)
        co_return made.has_value();
    if (failure) {
        message(AppStrings::of(this)(kWsCreateFailed) + *failure, true);
        co_return false;
    }
    createdMessage(*made);
    co_return true;
}

} // namespace quorvane
