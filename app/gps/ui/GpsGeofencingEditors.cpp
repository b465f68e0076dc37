/*
 * Two modal forms: one creates or edits a backend GPS login, the other ties a truck to a vehicle
 * that one of those logins reports. Each constructor fills the widgets from an optional existing
 * record, and the presence of that record decides between edit and create in the titles, the
 * button texts and the id sent. save() checks the fields, sets m_saving and hands copies of the
 * values to a coroutine that calls the link repository. On success the coroutine refreshes the
 * affected lists and accepts the dialog; on failure it unlocks the buttons, shows the error and
 * leaves the form open with its input.
 */
#include "gps/ui/GpsGeofencingEditors.h"

#include "core/backend/BackendErrors.h"
#include "core/runtime/BackgroundTask.h"
#include "core/runtime/FailureText.h"
#include "core/runtime/ProviderContainer.h"
#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/shell/AppTheme.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/MessageHost.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "domain/fleet/FleetLiveLists.h"
#include "domain/fleet/FleetRows.h"
#include "domain/gps/GpsAccountRegistry.h"
#include "gps/api/GpsFleetLinks.h"
#include "gps/api/GpsSharedTexts.h"
#include "gps/links/GpsLinkProviders.h"
#include "gps/live/GpsLiveController.h"
#include "gps/live/GpsLiveProviders.h"
#include "gps/ui/GpsAccountChip.h"
#include "gps/ui/GpsGeofencingEditors.h"
#include "gps/ui/GpsGeofencingParts.h"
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

// In each pair the English text comes first and the Bulgarian second.
constexpr TextPair kAddAccount{"Add Backend Account", "Добави backend акаунт"};
constexpr TextPair kBackendAccount{"Backend Account", "Backend акаунт"};
constexpr TextPair kEditAccount{"Edit Backend Account", "Редактирай backend акаунт"};
constexpr TextPair kEditLink{"Edit Truck Link", "Редактирай връзка на камион"};
constexpr TextPair kPasswordOptional{"Password (optional, only for update)", "Парола (по избор, само при редакция)"};
constexpr TextPair kProviderVehicle{"Provider Vehicle", "Превозно средство от доставчик"};

// The order is also the order of the provider combo, whose current index is looked up in this list
// again when the provider is needed. The combo must therefore be filled from this list alone,
// without a blank entry or sorting.
const QList<GpsProvider> kProviders{GpsProvider::rangeGps, GpsProvider::advanceGps, GpsProvider::eurowag};

// A save's failure as the user reads it: a second active link of a truck or vehicle in its words.
QString saveFailureText(QWidget* context, const std::exception_ptr& failure)
{
    return gpsLinkSaveFailureText(AppStrings::of(context).language(), failure);
}

// Builds an empty, hidden label in the error colour of the parent's theme. It stays hidden until
// require() gives it a text and shows it.
QLabel* errorLine(QWidget* parent)
{
    QLabel* label = plainTextLabel(QString(), u"gpsFieldError"_s, parent);
    label->setStyleSheet(u"color: %1;"_s.arg(themeOf(parent).scheme.error.name()));
    label->hide();
    return label;
}

// Shows the "required" text under a field or clears it again, and hands `ok` back so that a caller
// can keep the result. Calling it on each attempt matters: a passing call is what removes the
// message of an earlier failed one.
bool require(QLabel* error, bool ok, const AppStrings& s)
{
    setLabelText(error, ok ? QString() : s(commonTexts::required));
    error->setVisible(!ok);
    return ok;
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
    column->addWidget(plainTextLabel(s(gpsSharedTexts::provider), u"geofenceAccountProviderCaption"_s, this));
    m_provider = new QComboBox(this);
    m_provider->setObjectName(u"geofenceAccountProvider"_s);
    for (GpsProvider provider : kProviders)
        m_provider->addItem(gpsProviderDisplayName(provider), int(provider));
    // A new login starts on advanceGps, which is index 1 of kProviders. The index is set before
    // the signal is connected, so providerChanged() does not run while the fields it touches are
    // still unbuilt.
    const GpsProvider initial = m_login ? m_login->provider : GpsProvider::advanceGps;
    m_provider->setCurrentIndex(int(kProviders.indexOf(initial)));
    // The provider can be chosen only while creating; an existing login keeps the one it has.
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
    m_active = new QCheckBox(s(commonTexts::active), this);
    m_active->setObjectName(u"geofenceAccountActive"_s);
    m_active->setChecked(m_login ? m_login->isActive : true);
    column->addWidget(m_active);
    auto* actions = new QHBoxLayout();
    actions->addStretch(1);
    m_cancel = new QPushButton(s(commonTexts::cancel), this);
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
    // Runs last because it uses the username, password, caption and button widgets made above. It
    // also supplies the window title, the password caption and the save button's text, which are
    // not set before.
    providerChanged();
}

GeofenceAccountEditorDialog::~GeofenceAccountEditorDialog()
{
    // The child widgets still exist in this body, since the QWidget base destructor deletes them
    // afterwards, so the field can be emptied here.
    m_password->clear();
}

// Locks the username and password for eurowag, which takes neither from the user, and unlocks them
// for the others. The name is filled in only when the field is blank, so a stored one stays
// visible, yet save() sends "eurowag" in both cases.
void GeofenceAccountEditorDialog::providerChanged()
{
    const bool eurowag = kProviders.value(m_provider->currentIndex()) == GpsProvider::eurowag;
    if (eurowag && m_username->text().trimmed().isEmpty())
        m_username->setText(u"eurowag"_s);
    m_username->setEnabled(!eurowag);
    m_password->setEnabled(!eurowag);
    retranslate();
}

// Sets the texts and button states that depend on the provider, on m_login and on m_saving.
// providerChanged() calls it, and so does save() before and after its request, so a change of
// m_saving needs this call to reach the buttons.
void GeofenceAccountEditorDialog::retranslate()
{
    const AppStrings& s = AppStrings::of(this);
    const bool eurowag = kProviders.value(m_provider->currentIndex()) == GpsProvider::eurowag;
    setWindowTitle(s(m_login ? kEditAccount : kAddAccount));
    // The password counts as optional for an edit or for eurowag, matching the check in save(). A
    // new advanceGps login gets the plain password caption; switching it to eurowag changes the
    // caption to the optional one.
    setLabelText(m_passwordCaption, s(m_login || eurowag ? kPasswordOptional : commonTexts::password));
    m_save->setText(m_saving ? u"…"_s : s(m_login ? commonTexts::save : commonTexts::create));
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
    // The three checks run as separate statements so that every missing field is marked at once.
    // Joined with && in one expression, the first failure would stop the others from updating
    // their error lines.
    const bool label = require(m_labelError, !m_label->text().trimmed().isEmpty(), s);
    const bool username = require(m_usernameError, eurowag || !m_username->text().trimmed().isEmpty(), s);
    const bool password = require(m_passwordError, eurowag || m_login || !m_password->text().isEmpty(), s);
    if (!label || !username || !password)
        return;
    // Set before the task starts, so a second click or Enter returns at the top of save() while
    // the request is running.
    m_saving = true;
    retranslate();
    // Three outcomes: eurowag sends the keep-stored constant and ignores whatever the disabled
    // field holds, a typed password is sent as entered without trimming, and an edit with an empty
    // field sends no secret at all. A new login of another provider cannot get here without a
    // password, because the check above stops it.
    std::optional<QString> secret;
    if (eurowag)
        secret = QString::fromLatin1(kKeepStoredGpsCredentials);
    else if (!m_password->text().isEmpty())
        secret = m_password->text();
    // No id means a new login; an edit passes the id of the record it was opened with.
    std::optional<QString> id;
    if (m_login)
        id = m_login->id;
    // The field values are copied into the captures, so the request does not depend on widgets
    // once it has started. The container is captured by address and used again after the await, so
    // it has to outlive the task.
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
            // The dialog can be destroyed while the request is pending, which turns the QPointer
            // null. Members may be touched only after this check.
            if (!self)
                co_return;
            self->m_saving = false;
            self->retranslate();
            if (failure) {
                geofencingParts::showError(self.data(), *failure);
                co_return;
            }
            // Reached only after a successful save. Both the logins and the truck links are
            // reloaded before accept() closes the dialog.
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
    setWindowTitle(s(m_link ? kEditLink : geofencingParts::linkTruck));
    auto* column = new QVBoxLayout(this);
    column->addWidget(plainTextLabel(s(commonTexts::truck), u"truckLinkTruckCaption"_s, this));
    m_truck = new QComboBox(this);
    m_truck->setObjectName(u"truckLinkTruck"_s);
    // The blank first entry carries an empty id, so a new link starts with nothing chosen and
    // save() refuses it until a truck is picked.
    m_truck->addItem(QString(), QString());
    for (const Truck& truck : std::as_const(trucks))
        m_truck->addItem(truck.plateNumber, truck.id);
    // findData() gives -1 when the link's truck is not in the list, and max() turns that into 0,
    // the blank entry. With trucks A, B and C, a link to B selects index 2, because the blank
    // entry takes index 0.
    if (m_link)
        m_truck->setCurrentIndex(std::max(0, m_truck->findData(m_link->truckId)));
    column->addWidget(m_truck);
    column->addWidget(plainTextLabel(s(kBackendAccount), u"truckLinkAccountCaption"_s, this));
    m_login = new QComboBox(this);
    m_login->setObjectName(u"truckLinkAccount"_s);
    m_login->addItem(QString(), QString());
    // Inactive logins are left out. A link whose login is inactive therefore opens with the blank
    // login and no vehicles, and an active login must be chosen before it can be saved.
    for (const GeofenceAccount& login : std::as_const(logins))
        if (login.isActive)
            m_login->addItem(login.label + u" ("_s + gpsProviderDisplayName(login.provider) + u')', login.id);
    if (m_link) {
        m_login->setCurrentIndex(std::max(0, m_login->findData(m_link->accountId)));
        // Remembered here because the vehicle combo is filled only when the load finishes;
        // loadVehicles() looks this id up then.
        m_wantedVehicle = m_link->vehicleId;
    }
    // Connected after the link's login is selected above. Connected earlier, that selection would
    // call loadVehicles() before the vehicle combo exists.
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
    m_active = new QCheckBox(s(commonTexts::active), this);
    m_active->setObjectName(u"truckLinkActive"_s);
    m_active->setChecked(m_link ? m_link->isActive : true);
    column->addWidget(m_active);
    auto* actions = new QHBoxLayout();
    actions->addStretch(1);
    m_cancel = new QPushButton(s(commonTexts::cancel), this);
    m_cancel->setObjectName(u"truckLinkCancel"_s);
    m_cancel->setFlat(true);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    actions->addWidget(m_cancel);
    m_save = new QPushButton(s(m_link ? commonTexts::save : commonTexts::create), this);
    m_save->setObjectName(u"truckLinkSave"_s);
    m_save->setDefault(true);
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
    actions->addWidget(m_save);
    column->addLayout(actions);
    setFixedWidth(520);
    // The first load has to wait until the vehicle combo and its state label exist. For a new link
    // the login is blank, so it just leaves the vehicle combo empty and disabled.
    loadVehicles();
}

// Empties the vehicle combo, then refills it from the chosen login in a task. Until the list
// arrives, and also after a failed load, the combo has no current data, so save() reads an empty
// vehicle id and refuses.
void TruckGpsLinkEditorDialog::loadVehicles()
{
    m_vehicle->clear();
    m_options.clear();
    m_vehicle->setEnabled(false);
    setLabelText(m_vehicleState, QString());
    const QString loginId = m_login->currentData().toString();
    if (loginId.isEmpty())
        return;
    // Numbers the request so that a late answer can be recognised. If login A's load is number 4
    // and picking login B starts number 5, A's answer compares 4 with 5 and is dropped, even when
    // it arrives last.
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
                setLabelText(self->m_vehicleState, s(commonTexts::errorPrefix) + *failure);
                self->m_vehicleState->setStyleSheet(u"color: %1;"_s.arg(themeOf(self.data()).scheme.error.name()));
                co_return;
            }
            setLabelText(self->m_vehicleState, QString());
            // Kept next to the combo because save() looks up the vehicle's name here by its id.
            self->m_options = options;
            self->m_vehicle->addItem(QString(), QString());
            for (const ProviderVehicleOption& option : std::as_const(options))
                self->m_vehicle->addItem(option.providerVehicleName, option.providerVehicleId);
            // The link's vehicle only when the login still lists it.
            const int wanted = self->m_wantedVehicle ? self->m_vehicle->findData(*self->m_wantedVehicle) : -1;
            // With no wanted vehicle, or one the login does not list, -1 becomes 0 and the blank
            // entry is selected, so the user has to choose again.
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
    // The blank entries and an unfilled vehicle combo all yield empty ids, so this one test covers
    // them. The three fields share a single error line, which does not tell which of them is
    // missing.
    const bool ok = !truckId.isEmpty() && !loginId.isEmpty() && !vehicleId.isEmpty();
    require(m_error, ok, s);
    if (!ok)
        return;
    // The repository takes the vehicle's name along with its id. The name comes from the loaded
    // options, where the first entry with that id wins.
    QString vehicleName;
    for (const ProviderVehicleOption& option : std::as_const(m_options))
        if (option.providerVehicleId == vehicleId) {
            vehicleName = option.providerVehicleName;
            break;
        }
    // This dialog locks its buttons directly, and the task must undo all three settings when the
    // request ends, or a failed save could not be repeated.
    m_saving = true;
    m_save->setEnabled(false);
    m_cancel->setEnabled(false);
    std::optional<QString> id;
    if (m_link)
        id = m_link->id;
    startOwnedTask(this, u"truckLinkSave"_s,
        [self = QPointer<TruckGpsLinkEditorDialog>(this), account = &m_account, active = m_active->isChecked(), id, loginId,
            vehicleId, vehicleName, truckId]() -> QCoro::Task<void> {
            // Keeps the exception itself rather than its text, because saveFailureText() needs it
            // to recognise a link conflict. It also needs the dialog for the language, so the text
            // is made only after the check that the dialog still exists.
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
                geofencingParts::showError(self.data(), saveFailureText(self.data(), failure));
                co_return;
            }
            // Only the truck links are reloaded, since saving a link does not edit a login.
            refreshTruckProviderLinks(*account);
            self->accept();
        });
}

} // namespace quorvane
