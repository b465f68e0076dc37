#include "gps/ui/GpsGeofencingIntegrations.h"

#include "core/backend/BackendErrors.h"
#include "core/runtime/BackgroundTask.h"
#include "core/runtime/FailureText.h"
#include "core/runtime/ProviderContainer.h"
#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/shell/AppTheme.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/MessageHost.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "domain/fleet/FleetLiveLists.h"
#include "domain/fleet/FleetRows.h"
#include "domain/gps/GpsAccountRegistry.h"
#include "gps/api/GpsFleetLinks.h"
#include "gps/links/GpsLinkProviders.h"
#include "gps/live/GpsLiveController.h"
#include "gps/live/GpsLiveProviders.h"
#include "gps/ui/GpsAccountChip.h"
#include "gps/ui/GpsSummaryCard.h"
#include "gps/ui/GpsUiTexts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr TextPair kDialogTitle{"Geofencing Integrations", "Интеграции за геозони"};
constexpr TextPair kAccountsTab{"Backend Accounts", "Backend акаунти"};
constexpr TextPair kLinksTab{"Truck GPS Links", "Връзки камион-GPS"};
constexpr TextPair kUseActive{"Use active GPS login", "Използване на активен GPS вход"};
constexpr TextPair kUseActiveText{
    "Geofencing runs on the server, so it needs a server-side copy of a GPS login. You can import one of your already connected GPS accounts here without typing it again.",
    "Геозоните работят на сървъра и изискват сървърно копие на GPS вход. Тук можете да импортирате вече свързан GPS акаунт, без да въвеждате данните отново."};
constexpr TextPair kImport{"Import ", "Импортиране на "};
constexpr TextPair kSync{"Sync ", "Синхронизиране на "};
constexpr TextPair kAccountsHeader{"Store provider credentials securely for server-side geofence polling.",
    "Запазете безопасно данни за достъп до доставчиците за сървърни проверки на геозони."};
constexpr TextPair kAdd{"Add", "Добави"};
constexpr TextPair kRefresh{"Refresh", "Обнови"};
constexpr TextPair kEdit{"Edit", "Редактирай"};
constexpr TextPair kDelete{"Delete", "Изтрий"};
constexpr TextPair kError{"Error: ", "Грешка: "};
constexpr TextPair kNoAccounts{"No backend accounts configured yet.", "Все още няма конфигурирани backend акаунти."};
constexpr TextPair kLinksHeader{"Link each truck to a specific provider vehicle for scheduled geofence checks.",
    "Свържете всеки камион с конкретно превозно средство от доставчика за планирани проверки на геозони."};
constexpr TextPair kLinkTruck{"Link Truck", "Свържи камион"};
constexpr TextPair kNoLinks{"No truck GPS links configured yet.", "Все още няма конфигурирани връзки камион-GPS."};
constexpr TextPair kNotFoundStart{"Stored credentials not found for ", "Запазените идентификационни данни за "};
constexpr TextPair kNotFoundEnd{". Reconnect the GPS account first.", " не са намерени. Свържете GPS акаунта отново."};
constexpr TextPair kImportedStart{"Imported ", ""};
constexpr TextPair kGeofenceImportedEnd{" for geofencing.", " е импортиран за геозони."};
constexpr TextPair kSyncedStart{"Synced ", ""};
constexpr TextPair kSyncedEnd{" for geofencing.", " е синхронизиран за геозони."};
constexpr TextPair kPasswordOptional{"Password (optional, only for update)", "Парола (по избор, само при редакция)"};
constexpr TextPair kActive{"Active", "Активен"};
constexpr TextPair kRequired{"Required", "Задължително"};
constexpr TextPair kAddAccount{"Add Backend Account", "Добави backend акаунт"};
constexpr TextPair kEditAccount{"Edit Backend Account", "Редактирай backend акаунт"};
constexpr TextPair kCreate{"Create", "Създай"};
constexpr TextPair kSave{"Save", "Запази"};
constexpr TextPair kTruck{"Truck", "Камион"};
constexpr TextPair kBackendAccount{"Backend Account", "Backend акаунт"};
constexpr TextPair kProviderVehicle{"Provider Vehicle", "Превозно средство от доставчик"};
constexpr TextPair kEditLink{"Edit Truck Link", "Редактирай връзка на камион"};

const QList<GpsProvider> kProviders{GpsProvider::rangeGps, GpsProvider::advanceGps, GpsProvider::eurowag};

void showError(QWidget* context, const QString& text)
{
    if (MessageHost* host = MessageHost::of(context))
        host->showMessage(AppStrings::of(context)(kError) + text, MessageHost::Tone::error);
}

// A save's failure as the user reads it: a second active link of a truck or vehicle in its words.
QString saveFailureText(QWidget* context, const std::exception_ptr& failure)
{
    return gpsLinkSaveFailureText(AppStrings::of(context).language(), failure);
}

QLabel* errorLine(QWidget* parent)
{
    QLabel* label = plainTextLabel(QString(), u"gpsFieldError"_s, parent);
    label->setStyleSheet(u"color: %1;"_s.arg(themeOf(parent).scheme.error.name()));
    label->hide();
    return label;
}

bool require(QLabel* error, bool ok, const AppStrings& s)
{
    setLabelText(error, ok ? QString() : s(kRequired));
    error->setVisible(!ok);
    return ok;
}

QPushButton* iconButton(char16_t glyph, const TextPair& tip, const QString& name, QWidget* parent)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(name);
    button->setFlat(true);
    button->setToolTip(AppStrings::of(parent)(tip));
    button->setIcon(materialIconOf(glyph, themeOf(parent).scheme.onSurfaceVariant, 20));
    return button;
}

QString linkTitle(const GpsTruckProviderLink& link)
{
    if (link.truckPlateNumber && !link.truckPlateNumber->trimmed().isEmpty())
        return *link.truckPlateNumber;
    if (link.truckLabel && !link.truckLabel->trimmed().isEmpty())
        return *link.truckLabel;
    return link.truckId;
}

} // namespace

// --- backend login editor --------------------------------------------------------------------------

GeofenceAccountEditorDialog::GeofenceAccountEditorDialog(ProviderContainer& account, std::optional<GeofenceAccount> login,
    QWidget* parent)
    : QDialog(parent), m_account(account), m_login(std::move(login))
{
    setObjectName(u"geofenceAccountEditorDialog"_s);
    const AppStrings& s = AppStrings::of(parent ? parent : this);
    auto* column = new QVBoxLayout(this);
    column->addWidget(plainTextLabel(s(kGpsProvider), u"geofenceAccountProviderCaption"_s, this));
    m_provider = new QComboBox(this);
    m_provider->setObjectName(u"geofenceAccountProvider"_s);
    for (GpsProvider provider : kProviders)
        m_provider->addItem(gpsProviderDisplayName(provider), int(provider));
    const GpsProvider initial = m_login ? m_login->provider : GpsProvider::advanceGps;
    m_provider->setCurrentIndex(int(kProviders.indexOf(initial)));
    m_provider->setEnabled(!m_login);
    connect(m_provider, &QComboBox::currentIndexChanged, this, [this] { providerChanged(); });
    column->addWidget(m_provider);
    column->addWidget(plainTextLabel(u"GPS"_s, u"geofenceAccountLabelCaption"_s, this));
    m_label = new QLineEdit(m_login ? m_login->label : QString(), this);
    m_label->setObjectName(u"geofenceAccountLabel"_s);
    column->addWidget(m_label);
    m_labelError = errorLine(this);
    column->addWidget(m_labelError);
    column->addWidget(plainTextLabel(s(kGpsUsername), u"geofenceAccountUsernameCaption"_s, this));
    m_username = new QLineEdit(m_login ? m_login->username : QString(), this);
    m_username->setObjectName(u"geofenceAccountUsername"_s);
    column->addWidget(m_username);
    m_usernameError = errorLine(this);
    column->addWidget(m_usernameError);
    m_passwordCaption = plainTextLabel(QString(), u"geofenceAccountPasswordCaption"_s, this);
    column->addWidget(m_passwordCaption);
    m_password = new QLineEdit(this);
    m_password->setObjectName(u"geofenceAccountPassword"_s);
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
    column->addWidget(m_password);
    m_passwordError = errorLine(this);
    column->addWidget(m_passwordError);
    m_active = new QCheckBox(s(kActive), this);
    m_active->setObjectName(u"geofenceAccountActive"_s);
    m_active->setChecked(m_login ? m_login->isActive : true);
    column->addWidget(m_active);
    auto* actions = new QHBoxLayout();
    actions->addStretch(1);
    m_cancel = new QPushButton(s(kGpsCancel), this);
    m_cancel->setObjectName(u"geofenceAccountCancel"_s);
    m_cancel->setFlat(true);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    actions->addWidget(m_cancel);
    m_save = new QPushButton(this);
    m_save->setObjectName(u"geofenceAccountSave"_s);
    m_save->setDefault(true);
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
    actions->addWidget(m_save);
    column->addLayout(actions);
    setFixedWidth(480);
    providerChanged();
}

GeofenceAccountEditorDialog::~GeofenceAccountEditorDialog()
{
    m_password->clear();
}

void GeofenceAccountEditorDialog::providerChanged()
{
    const bool eurowag = kProviders.value(m_provider->currentIndex()) == GpsProvider::eurowag;
    if (eurowag && m_username->text().trimmed().isEmpty())
        m_username->setText(u"eurowag"_s);
    m_username->setEnabled(!eurowag);
    m_password->setEnabled(!eurowag);
    retranslate();
}

void GeofenceAccountEditorDialog::retranslate()
{
    const AppStrings& s = AppStrings::of(this);
    const bool eurowag = kProviders.value(m_provider->currentIndex()) == GpsProvider::eurowag;
    setWindowTitle(s(m_login ? kEditAccount : kAddAccount));
    setLabelText(m_passwordCaption, s(m_login || eurowag ? kPasswordOptional : kGpsPassword));
    m_save->setText(m_saving ? u"…"_s : s(m_login ? kSave : kCreate));
    m_save->setEnabled(!m_saving);
    m_cancel->setEnabled(!m_saving);
}

void GeofenceAccountEditorDialog::save()
{
    if (m_saving)
        return;
    const AppStrings& s = AppStrings::of(this);
    const GpsProvider provider = kProviders.value(m_provider->currentIndex());
    const bool eurowag = provider == GpsProvider::eurowag;
    const bool label = require(m_labelError, !m_label->text().trimmed().isEmpty(), s);
    const bool username = require(m_usernameError, eurowag || !m_username->text().trimmed().isEmpty(), s);
    const bool password = require(m_passwordError, eurowag || m_login || !m_password->text().isEmpty(), s);
    if (!label || !username || !password)
        return;
    m_saving = true;
    retranslate();
    std::optional<QString> secret;
    if (eurowag)
        secret = QString::fromLatin1(kKeepStoredGpsCredentials);
    else if (!m_password->text().isEmpty())
        secret = m_password->text();
    std::optional<QString> id;
    if (m_login)
        id = m_login->id;
    startOwnedTask(this, u"geofenceAccountSave"_s,
        [self = QPointer<GeofenceAccountEditorDialog>(this), account = &m_account, active = m_active->isChecked(),
            labelText = m_label->text().trimmed(), provider, user = eurowag ? u"eurowag"_s : m_username->text().trimmed(), id,
            secret]() -> QCoro::Task<void> {
            std::optional<QString> failure;
            try {
                auto saving = account->read(backendGpsFleetLinkRepositoryProvider)
                                  .saveGeofenceAccount(active, labelText, provider, user, id, secret);
                co_await std::move(saving);
            } catch (...) {
                failure = failureText(std::current_exception());
            }
            if (!self)
                co_return;
            self->m_saving = false;
            self->retranslate();
            if (failure) {
                showError(self.data(), *failure);
                co_return;
            }
            refreshGeofenceAccounts(*account);
            refreshTruckProviderLinks(*account);
            self->accept();
        });
}

// --- truck link editor -----------------------------------------------------------------------------

TruckGpsLinkEditorDialog::TruckGpsLinkEditorDialog(ProviderContainer& account, std::optional<GpsTruckProviderLink> link,
    QList<GeofenceAccount> logins, QList<Truck> trucks, QWidget* parent)
    : QDialog(parent), m_account(account), m_link(std::move(link))
{
    setObjectName(u"truckGpsLinkEditorDialog"_s);
    const AppStrings& s = AppStrings::of(parent ? parent : this);
    setWindowTitle(s(m_link ? kEditLink : kLinkTruck));
    auto* column = new QVBoxLayout(this);
    column->addWidget(plainTextLabel(s(kTruck), u"truckLinkTruckCaption"_s, this));
    m_truck = new QComboBox(this);
    m_truck->setObjectName(u"truckLinkTruck"_s);
    m_truck->addItem(QString(), QString());
    for (const Truck& truck : std::as_const(trucks))
        m_truck->addItem(truck.plateNumber, truck.id);
    if (m_link)
        m_truck->setCurrentIndex(std::max(0, m_truck->findData(m_link->truckId)));
    column->addWidget(m_truck);
    column->addWidget(plainTextLabel(s(kBackendAccount), u"truckLinkAccountCaption"_s, this));
    m_login = new QComboBox(this);
    m_login->setObjectName(u"truckLinkAccount"_s);
    m_login->addItem(QString(), QString());
    for (const GeofenceAccount& login : std::as_const(logins))
        if (login.isActive)
            m_login->addItem(login.label + u" ("_s + gpsProviderDisplayName(login.provider) + u')', login.id);
    if (m_link) {
        m_login->setCurrentIndex(std::max(0, m_login->findData(m_link->accountId)));
        m_wantedVehicle = m_link->vehicleId;
    }
    connect(m_login, &QComboBox::currentIndexChanged, this, [this] {
        // Another login: its own vehicles, none chosen.
        m_wantedVehicle.reset();
        loadVehicles();
    });
    column->addWidget(m_login);
    column->addWidget(plainTextLabel(s(kProviderVehicle), u"truckLinkVehicleCaption"_s, this));
    m_vehicle = new QComboBox(this);
    m_vehicle->setObjectName(u"truckLinkVehicle"_s);
    column->addWidget(m_vehicle);
    m_vehicleState = plainTextLabel(QString(), u"truckLinkVehicleState"_s, this);
    m_vehicleState->setWordWrap(true);
    column->addWidget(m_vehicleState);
    m_error = errorLine(this);
    column->addWidget(m_error);
    m_active = new QCheckBox(s(kActive), this);
    m_active->setObjectName(u"truckLinkActive"_s);
    m_active->setChecked(m_link ? m_link->isActive : true);
    column->addWidget(m_active);
    auto* actions = new QHBoxLayout();
    actions->addStretch(1);
    m_cancel = new QPushButton(s(kGpsCancel), this);
    m_cancel->setObjectName(u"truckLinkCancel"_s);
    m_cancel->setFlat(true);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    actions->addWidget(m_cancel);
    m_save = new QPushButton(s(m_link ? kSave : kCreate), this);
    m_save->setObjectName(u"truckLinkSave"_s);
    m_save->setDefault(true);
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
    actions->addWidget(m_save);
    column->addLayout(actions);
    setFixedWidth(520);
    loadVehicles();
}

void TruckGpsLinkEditorDialog::loadVehicles()
{
    m_vehicle->clear();
    m_options.clear();
    m_vehicle->setEnabled(false);
    setLabelText(m_vehicleState, QString());
    const QString loginId = m_login->currentData().toString();
    if (loginId.isEmpty())
        return;
    const int generation = ++m_loadGeneration;
    setLabelText(m_vehicleState, u"…"_s);
    startOwnedTask(this, u"truckLinkVehicles"_s,
        [self = QPointer<TruckGpsLinkEditorDialog>(this), account = &m_account, loginId, generation]() -> QCoro::Task<void> {
            std::optional<QString> failure;
            QList<ProviderVehicleOption> options;
            try {
                auto fetching = account->read(backendGpsFleetLinkRepositoryProvider).fetchProviderVehicles(loginId);
                options = co_await std::move(fetching);
            } catch (...) {
                failure = failureText(std::current_exception());
            }
            // Only the list of the login chosen now.
            if (!self || generation != self->m_loadGeneration)
                co_return;
            const AppStrings& s = AppStrings::of(self.data());
            if (failure) {
                setLabelText(self->m_vehicleState, s(kError) + *failure);
                self->m_vehicleState->setStyleSheet(u"color: %1;"_s.arg(themeOf(self.data()).scheme.error.name()));
                co_return;
            }
            setLabelText(self->m_vehicleState, QString());
            self->m_options = options;
            self->m_vehicle->addItem(QString(), QString());
            for (const ProviderVehicleOption& option : std::as_const(options))
                self->m_vehicle->addItem(option.providerVehicleName, option.providerVehicleId);
            // The link's vehicle only when the login still lists it.
            const int wanted = self->m_wantedVehicle ? self->m_vehicle->findData(*self->m_wantedVehicle) : -1;
            self->m_vehicle->setCurrentIndex(std::max(0, wanted));
            self->m_vehicle->setEnabled(true);
        });
}

void TruckGpsLinkEditorDialog::save()
{
    if (m_saving)
        return;
    const AppStrings& s = AppStrings::of(this);
    const QString truckId = m_truck->currentData().toString();
    const QString loginId = m_login->currentData().toString();
    const QString vehicleId = m_vehicle->currentData().toString();
    const bool ok = !truckId.isEmpty() && !loginId.isEmpty() && !vehicleId.isEmpty();
    require(m_error, ok, s);
    if (!ok)
        return;
    QString vehicleName;
    for (const ProviderVehicleOption& option : std::as_const(m_options))
        if (option.providerVehicleId == vehicleId) {
            vehicleName = option.providerVehicleName;
            break;
        }
    m_saving = true;
    m_save->setEnabled(false);
    m_cancel->setEnabled(false);
    std::optional<QString> id;
    if (m_link)
        id = m_link->id;
    startOwnedTask(this, u"truckLinkSave"_s,
        [self = QPointer<TruckGpsLinkEditorDialog>(this), account = &m_account, active = m_active->isChecked(), id, loginId,
            vehicleId, vehicleName, truckId]() -> QCoro::Task<void> {
            std::exception_ptr failure;
            try {
                auto saving = account->read(backendGpsFleetLinkRepositoryProvider)
                                  .saveTruckProviderLink(active, id, loginId, vehicleId, vehicleName, truckId);
                co_await std::move(saving);
            } catch (...) {
                failure = std::current_exception();
            }
            if (!self)
                co_return;
            self->m_saving = false;
            self->m_save->setEnabled(true);
            self->m_cancel->setEnabled(true);
            if (failure) {
                showError(self.data(), saveFailureText(self.data(), failure));
                co_return;
            }
            refreshTruckProviderLinks(*account);
            self->accept();
        });
}

// --- the dialog ------------------------------------------------------------------------------------

GeofencingIntegrationsDialog::GeofencingIntegrationsDialog(ProviderContainer& account, QWidget* parent)
    : QDialog(parent), m_account(account)
{
    setObjectName(u"geofencingIntegrationsDialog"_s);
    auto* column = new QVBoxLayout(this);
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(u"geofencingTabs"_s);
    for (QVBoxLayout** target : {&m_accountsColumn, &m_linksColumn}) {
        auto* scroll = new QScrollArea(m_tabs);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        auto* body = new QWidget(scroll);
        *target = new QVBoxLayout(body);
        scroll->setWidget(body);
        m_tabs->addTab(scroll, QString());
    }
    column->addWidget(m_tabs, 1);
    auto* actions = new QHBoxLayout();
    actions->addStretch(1);
    auto* close = new QPushButton(this);
    close->setObjectName(u"geofencingClose"_s);
    close->setFlat(true);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    actions->addWidget(close);
    column->addLayout(actions);
    resize(920, 560);
    m_accountsHold = m_account.listen(geofenceAccountsProvider, [this] { rebuild(); });
    m_linksHold = m_account.listen(truckProviderLinksProvider, [this] { rebuild(); });
    rebuild();
}

GeofencingIntegrationsDialog::~GeofencingIntegrationsDialog() = default;

void GeofencingIntegrationsDialog::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if ((event->type() != QEvent::LanguageChange && event->type() != QEvent::PaletteChange) || m_rebuildQueued)
        return;
    // Once the change has reached every child: the cards are made anew in the new words and colours.
    m_rebuildQueued = true;
    QMetaObject::invokeMethod(this, [this] {
        m_rebuildQueued = false;
        rebuild();
    }, Qt::QueuedConnection);
}

void GeofencingIntegrationsDialog::rebuild()
{
    const AppStrings& s = AppStrings::of(this);
    setWindowTitle(s(kDialogTitle));
    m_tabs->setTabText(0, s(kAccountsTab));
    m_tabs->setTabText(1, s(kLinksTab));
    findChild<QPushButton*>(u"geofencingClose"_s)->setText(s(kGpsClose));
    rebuildAccounts();
    rebuildLinks();
}

namespace {

void clearColumn(QLayout* column)
{
    while (QLayoutItem* item = column->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        if (QLayout* inner = item->layout())
            clearColumn(inner);
        delete item;
    }
}

// The centred state text of a list: loading, its error, or its empty text; none with rows.
template<typename T>
QLabel* listState(const AsyncValue<QList<T>>& state, const TextPair& empty, QWidget* parent)
{
    const AppStrings& s = AppStrings::of(parent);
    QString text;
    if (state.isLoading() && !state.valueOrNull())
        text = u"…"_s;
    else if (state.hasError())
        text = s(kError) + failureText(state.error());
    else if (state.valueOrNull() && state.valueOrNull()->isEmpty())
        text = s(empty);
    if (text.isEmpty())
        return nullptr;
    QLabel* label = plainTextLabel(text, u"geofencingListState"_s, parent);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

QFrame* card(const QString& name, char16_t glyph, const QString& title, const QString& subtitle, QWidget* parent,
    QHBoxLayout** trailing)
{
    auto* box = new QFrame(parent);
    box->setObjectName(name);
    box->setFrameShape(QFrame::StyledPanel);
    auto* row = new QHBoxLayout(box);
    auto* icon = new MaterialIconLabel(glyph, 22, box);
    row->addWidget(icon);
    auto* texts = new QVBoxLayout();
    QLabel* head = plainTextLabel(title, u"geofencingCardTitle"_s, box);
    QFont bold = head->font();
    bold.setBold(true);
    head->setFont(bold);
    texts->addWidget(head);
    QLabel* sub = plainTextLabel(subtitle, u"geofencingCardSubtitle"_s, box);
    sub->setStyleSheet(u"color: %1;"_s.arg(themeOf(parent).scheme.onSurfaceVariant.name()));
    texts->addWidget(sub);
    row->addLayout(texts, 1);
    *trailing = row;
    return box;
}

} // namespace

void GeofencingIntegrationsDialog::rebuildAccounts()
{
    const AppStrings& s = AppStrings::of(this);
    clearColumn(m_accountsColumn);
    QWidget* body = m_accountsColumn->parentWidget();
    const AsyncValue<QList<GeofenceAccount>>& state = m_account.read(geofenceAccountsProvider);
    const QList<GeofenceAccount>& logins = loadedListOrEmpty(state);
    QList<GpsAccount> importable;
    for (const GpsAccount& login : m_account.read(gpsLiveStateProvider).enabledAccounts)
        if (login.provider != GpsProvider::eurowag)
            importable.append(login);
    if (!importable.isEmpty()) {
        auto* box = new QFrame(body);
        box->setObjectName(u"geofencingUseActive"_s);
        box->setFrameShape(QFrame::StyledPanel);
        auto* inner = new QVBoxLayout(box);
        QLabel* title = plainTextLabel(s(kUseActive), u"geofencingUseActiveTitle"_s, box);
        QFont bold = title->font();
        bold.setBold(true);
        title->setFont(bold);
        inner->addWidget(title);
        QLabel* text = plainTextLabel(s(kUseActiveText), u"geofencingUseActiveText"_s, box);
        text->setWordWrap(true);
        inner->addWidget(text);
        auto* buttons = new QHBoxLayout();
        for (const GpsAccount& login : std::as_const(importable)) {
            std::optional<QString> match;
            if (const std::optional<GeofenceAccount> stored = canonicalGeofenceLogin(logins, login.provider, login.username))
                match = stored->id;
            auto* button = new QPushButton(s(match ? kSync : kImport) + login.label, box);
            button->setObjectName(u"geofencing-sync-"_s + login.id);
            button->setIcon(materialIconOf(0xe627, themeOf(this).scheme.primary, 18));
            connect(button, &QPushButton::clicked, this, [this, login, match] { syncLogin(login, match); });
            buttons->addWidget(button);
        }
        buttons->addStretch(1);
        inner->addLayout(buttons);
        m_accountsColumn->addWidget(box);
    }
    auto* header = new QHBoxLayout();
    QLabel* headerText = plainTextLabel(s(kAccountsHeader), u"geofencingAccountsHeader"_s, body);
    headerText->setWordWrap(true);
    header->addWidget(headerText, 1);
    auto* add = new QPushButton(s(kAdd), body);
    add->setObjectName(u"geofencingAddAccount"_s);
    add->setIcon(materialIconOf(materialIcon::add, themeOf(this).scheme.primary, 18));
    connect(add, &QPushButton::clicked, this, [this] {
        auto* editor = new GeofenceAccountEditorDialog(m_account, std::nullopt, this);
        editor->setAttribute(Qt::WA_DeleteOnClose);
        editor->open();
    });
    header->addWidget(add);
    QPushButton* refresh = iconButton(0xe5d5, kRefresh, u"geofencingRefreshAccounts"_s, body);
    connect(refresh, &QPushButton::clicked, this, [this] { refreshGeofenceAccounts(m_account); });
    header->addWidget(refresh);
    m_accountsColumn->addLayout(header);
    if (QLabel* shown = listState(state, kNoAccounts, body))
        m_accountsColumn->addWidget(shown, 1);
    for (const GeofenceAccount& login : logins) {
        auto* active = new QCheckBox(body);
        active->setObjectName(u"geofencingAccountActive"_s);
        active->setChecked(login.isActive);
        connect(active, &QCheckBox::toggled, this, [this, login](bool on) {
            // A failure goes to the error reporter; the list keeps its rows.
            startOwnedTask(this, u"geofenceAccountSwitch"_s, [account = &m_account, login, on]() -> QCoro::Task<void> {
                auto saving = account->read(backendGpsFleetLinkRepositoryProvider)
                                  .saveGeofenceAccount(on, login.label, login.provider, login.username, login.id, std::nullopt);
                co_await std::move(saving);
                refreshGeofenceAccounts(*account);
            });
        });
        QPushButton* edit = iconButton(0xe3c9, kEdit, u"geofencingAccountEdit"_s, body);
        connect(edit, &QPushButton::clicked, this, [this, login] {
            auto* editor = new GeofenceAccountEditorDialog(m_account, login, this);
            editor->setAttribute(Qt::WA_DeleteOnClose);
            editor->open();
        });
        QPushButton* remove = iconButton(0xe872, kDelete, u"geofencingAccountDelete"_s, body);
        connect(remove, &QPushButton::clicked, this, [this, id = login.id] {
            startOwnedTask(this, u"geofenceAccountDelete"_s, [account = &m_account, id]() -> QCoro::Task<void> {
                auto deleting = account->read(backendGpsFleetLinkRepositoryProvider).deleteGeofenceAccount(id);
                co_await std::move(deleting);
                refreshGeofenceAccounts(*account);
                refreshTruckProviderLinks(*account);
            });
        });
        // The login as a summary: its provider and username, and whether the server polls it.
        GpsSummaryCardContent content;
        content.title = login.label;
        content.badgeText = s(login.isActive ? kActive : kGpsDisabledState);
        content.badgeColor = login.isActive ? gpsAccountChipColor(login.provider, themeOf(this)) : themeOf(this).scheme.onSurfaceVariant;
        content.description = gpsProviderDisplayName(login.provider);
        content.detailLines = {login.username};
        content.fallbackText = login.username;
        auto* row = new GpsSummaryCard(std::move(content), {active, edit, remove}, body);
        row->setObjectName(u"geofencing-account-"_s + login.id);
        m_accountsColumn->addWidget(row);
    }
    m_accountsColumn->addStretch(1);
}

void GeofencingIntegrationsDialog::syncLogin(GpsAccount login, std::optional<QString> matchId)
{
    startOwnedTask(this, u"geofenceLoginSync"_s,
        [self = QPointer<GeofencingIntegrationsDialog>(this), account = &m_account, login, matchId]() -> QCoro::Task<void> {
            std::optional<QString> failure;
            try {
                auto reading = account->read(gpsAccountRegistryProvider).readCredentials(login.id);
                const std::optional<GpsCredentials> stored = co_await std::move(reading);
                if (!self)
                    co_return;
                const AppStrings& s = AppStrings::of(self.data());
                if (!stored)
                    throw StateError(s(kNotFoundStart) + login.label + s(kNotFoundEnd));
                auto saving = account->read(backendGpsFleetLinkRepositoryProvider)
                                  .saveGeofenceAccount(true, login.label, login.provider, login.username, matchId, stored->password);
                co_await std::move(saving);
            } catch (...) {
                failure = failureText(std::current_exception());
            }
            if (!self)
                co_return;
            if (failure) {
                showError(self.data(), *failure);
                co_return;
            }
            refreshGeofenceAccounts(*account);
            const AppStrings& s = AppStrings::of(self.data());
            if (MessageHost* host = MessageHost::of(self.data()))
                host->showMessage(matchId ? s(kSyncedStart) + login.label + s(kSyncedEnd) : s(kImportedStart) + login.label + s(kGeofenceImportedEnd),
                    MessageHost::Tone::success);
        });
}

void GeofencingIntegrationsDialog::rebuildLinks()
{
    const AppStrings& s = AppStrings::of(this);
    clearColumn(m_linksColumn);
    QWidget* body = m_linksColumn->parentWidget();
    const QList<GeofenceAccount>& logins = loadedListOrEmpty(m_account.read(geofenceAccountsProvider));
    QList<Truck> trucks;
    if (const QList<Truck>* loaded = m_account.read(fleetTrucksStreamProvider).valueOrNull())
        trucks = *loaded;
    auto* header = new QHBoxLayout();
    QLabel* headerText = plainTextLabel(s(kLinksHeader), u"geofencingLinksHeader"_s, body);
    headerText->setWordWrap(true);
    header->addWidget(headerText, 1);
    auto* add = new QPushButton(s(kLinkTruck), body);
    add->setObjectName(u"geofencingLinkTruck"_s);
    add->setIcon(materialIconOf(gpsIcon::link, themeOf(this).scheme.primary, 18));
    add->setEnabled(!logins.isEmpty() && !trucks.isEmpty());
    connect(add, &QPushButton::clicked, this, [this, logins, trucks] {
        auto* editor = new TruckGpsLinkEditorDialog(m_account, std::nullopt, logins, trucks, this);
        editor->setAttribute(Qt::WA_DeleteOnClose);
        editor->open();
    });
    header->addWidget(add);
    QPushButton* refresh = iconButton(0xe5d5, kRefresh, u"geofencingRefreshLinks"_s, body);
    connect(refresh, &QPushButton::clicked, this, [this] { refreshTruckProviderLinks(m_account); });
    header->addWidget(refresh);
    m_linksColumn->addLayout(header);
    const AsyncValue<QList<GpsTruckProviderLink>>& state = m_account.read(truckProviderLinksProvider);
    if (QLabel* shown = listState(state, kNoLinks, body))
        m_linksColumn->addWidget(shown, 1);
    for (const GpsTruckProviderLink& link : loadedListOrEmpty(state)) {
        const QString provider = link.provider ? gpsProviderDisplayName(*link.provider) : u"-"_s;
        const QString accountText = link.accountLabel && !link.accountLabel->isEmpty() ? *link.accountLabel : link.accountId;
        const QString vehicleText =
            link.providerVehicleName && !link.providerVehicleName->isEmpty() ? *link.providerVehicleName : link.vehicleId;
        QHBoxLayout* trailing = nullptr;
        QFrame* row = card(u"geofencing-link-"_s + link.id, materialIcon::localShipping, linkTitle(link),
            QStringList{provider, accountText, vehicleText}.join(u" • "_s), body, &trailing);
        auto* active = new QCheckBox(row);
        active->setObjectName(u"geofencingLinkActive"_s);
        active->setChecked(link.isActive);
        connect(active, &QCheckBox::toggled, this, [this, link](bool on) {
            startOwnedTask(this, u"truckLinkSwitch"_s, [account = &m_account, link, on]() -> QCoro::Task<void> {
                auto saving = account->read(backendGpsFleetLinkRepositoryProvider)
                                  .saveTruckProviderLink(on, link.id, link.accountId, link.vehicleId,
                                      link.providerVehicleName.value_or(QString()), link.truckId);
                co_await std::move(saving);
                refreshTruckProviderLinks(*account);
            });
        });
        trailing->addWidget(active);
        QPushButton* edit = iconButton(0xe3c9, kEdit, u"geofencingLinkEdit"_s, row);
        connect(edit, &QPushButton::clicked, this, [this, link, logins, trucks] {
            auto* editor = new TruckGpsLinkEditorDialog(m_account, link, logins, trucks, this);
            editor->setAttribute(Qt::WA_DeleteOnClose);
            editor->open();
        });
        trailing->addWidget(edit);
        QPushButton* remove = iconButton(0xe872, kDelete, u"geofencingLinkDelete"_s, row);
        connect(remove, &QPushButton::clicked, this, [this, id = link.id] {
            startOwnedTask(this, u"truckLinkDeactivate"_s, [account = &m_account, id]() -> QCoro::Task<void> {
                auto switching = account->read(backendGpsFleetLinkRepositoryProvider).deactivateTruckProviderLink(id);
                co_await std::move(switching);
                refreshTruckProviderLinks(*account);
            });
        });
        trailing->addWidget(remove);
        m_linksColumn->addWidget(row);
    }
    m_linksColumn->addStretch(1);
}

QCoro::Task<void> showGeofencingIntegrationsDialog(QWidget* context, ProviderContainer& account)
{
    auto* dialog = new GeofencingIntegrationsDialog(account, context);
    auto opening = openAndAwait(dialog);
    co_await std::move(opening);
    delete dialog;
}

} // namespace quorvane
