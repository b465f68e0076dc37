#include "gps/ui/GpsGeofencingIntegrations.h"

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
#include "core/ui/ScreenState.h"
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

constexpr TextPair kAccountsTab{"Backend Accounts", "Backend акаунти"};
constexpr TextPair kLinksTab{"Truck GPS Links", "Връзки камион-GPS"};
constexpr TextPair kUseActive{"Use active GPS login", "Използване на активен GPS вход"};
constexpr TextPair kUseActiveText{
    "Geofencing runs on the server, so it needs a server-side copy of a GPS login. You can import one of your already connected GPS accounts here without typing it again.",
    "Геозоните работят на сървъра и изискват сървърно копие на GPS вход. Тук можете да импортирате вече свързан GPS акаунт, без да въвеждате данните отново."};
constexpr TextPair kSync{"Sync ", "Синхронизиране на "};
constexpr TextPair kAccountsHeader{"Store provider credentials securely for server-side geofence polling.",
    "Запазете безопасно данни за достъп до доставчиците за сървърни проверки на геозони."};
constexpr TextPair kNoAccounts{"No backend accounts configured yet.", "Все още няма конфигурирани backend акаунти."};
constexpr TextPair kLinksHeader{"Link each truck to a specific provider vehicle for scheduled geofence checks.",
    "Свържете всеки камион с конкретно превозно средство от доставчика за планирани проверки на геозони."};
constexpr TextPair kNoLinks{"No truck GPS links configured yet.", "Все още няма конфигурирани връзки камион-GPS."};
constexpr TextPair kImportedStart{"Imported ", ""};
constexpr TextPair kGeofenceImportedEnd{" for geofencing.", " е импортиран за геозони."};
constexpr TextPair kSyncedStart{"Synced ", ""};
constexpr TextPair kSyncedEnd{" for geofencing.", " е синхронизиран за геозони."};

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
    // Once the change has reached every child: the cards are made anew in the new words and colours.
    rebuildOnLookChange(this, event, m_rebuildQueued, [this] { rebuild(); });
}

void GeofencingIntegrationsDialog::rebuild()
{
    const AppStrings& s = AppStrings::of(this);
    setWindowTitle(s(gpsSharedTexts::geofencingIntegrations));
    m_tabs->setTabText(0, s(kAccountsTab));
    m_tabs->setTabText(1, s(kLinksTab));
    findChild<QPushButton*>(u"geofencingClose"_s)->setText(s(commonTexts::close));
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
        text = s(commonTexts::errorPrefix) + failureText(state.error());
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
            auto* button = new QPushButton(s(match ? kSync : gpsSharedTexts::import) + login.label, box);
            button->setObjectName(u"geofencing-sync-"_s + login.id);
            button->setIcon(materialIconOf(materialIcon::sync, themeOf(this).scheme.primary, 18));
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
    auto* add = new QPushButton(s(commonTexts::add), body);
    add->setObjectName(u"geofencingAddAccount"_s);
    add->setIcon(materialIconOf(materialIcon::add, themeOf(this).scheme.primary, 18));
    connect(add, &QPushButton::clicked, this, [this] {
        auto* editor = new GeofenceAccountEditorDialog(m_account, std::nullopt, this);
        editor->setAttribute(Qt::WA_DeleteOnClose);
        editor->open();
    });
    header->addWidget(add);
    QPushButton* refresh = iconButton(materialIcon::refresh, commonTexts::refresh, u"geofencingRefreshAccounts"_s, body);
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
        QPushButton* edit = iconButton(materialIcon::edit, commonTexts::edit, u"geofencingAccountEdit"_s, body);
        connect(edit, &QPushButton::clicked, this, [this, login] {
            auto* editor = new GeofenceAccountEditorDialog(m_account, login, this);
            editor->setAttribute(Qt::WA_DeleteOnClose);
            editor->open();
        });
        QPushButton* remove = iconButton(materialIcon::deleteBin, commonTexts::deleteText, u"geofencingAccountDelete"_s, body);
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
        content.badgeText = s(login.isActive ? commonTexts::active : gpsSharedTexts::disabled);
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
                    throw StateError(s(gpsSharedTexts::noStoredSignInStart) + login.label + s(gpsSharedTexts::noStoredSignInEnd));
                auto saving = account->read(backendGpsFleetLinkRepositoryProvider)
                                  .saveGeofenceAccount(true, login.label, login.provider, login.username, matchId, stored->password);
                co_await std::move(saving);
            } catch (...) {
                failure = failureText(std::current_exception());
            }
            if (!self)
                co_return;
            if (failure) {
                geofencingParts::showError(self.data(), *failure);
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
    auto* add = new QPushButton(s(geofencingParts::linkTruck), body);
    add->setObjectName(u"geofencingLinkTruck"_s);
    add->setIcon(materialIconOf(materialIcon::link, themeOf(this).scheme.primary, 18));
    add->setEnabled(!logins.isEmpty() && !trucks.isEmpty());
    connect(add, &QPushButton::clicked, this, [this, logins, trucks] {
        auto* editor = new TruckGpsLinkEditorDialog(m_account, std::nullopt, logins, trucks, this);
        editor->setAttribute(Qt::WA_DeleteOnClose);
        editor->open();
    });
    header->addWidget(add);
    QPushButton* refresh = iconButton(materialIcon::refresh, commonTexts::refresh, u"geofencingRefreshLinks"_s, body);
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
        QPushButton* edit = iconButton(materialIcon::edit, commonTexts::edit, u"geofencingLinkEdit"_s, row);
        connect(edit, &QPushButton::clicked, this, [this, link, logins, trucks] {
            auto* editor = new TruckGpsLinkEditorDialog(m_account, link, logins, trucks, this);
            editor->setAttribute(Qt::WA_DeleteOnClose);
            editor->open();
        });
        trailing->addWidget(edit);
        QPushButton* remove = iconButton(materialIcon::deleteBin, commonTexts::deleteText, u"geofencingLinkDelete"_s, row);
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
