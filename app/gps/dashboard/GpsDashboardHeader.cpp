/*
 * Builds the dashboard's top row and keeps it in step with the live GPS state. The constructor
 * creates the widgets once, in their order from left to right; later calls only change texts,
 * icons and visibility, apart from the accounts chip, which is rebuilt when the accounts change.
 * refresh() pulls the state from the controller and ends in applyDensity(), which fits the row to
 * the window's width, while retranslate() sets what depends on language and theme alone. Menu
 * entries are found again by their object names. Pausing, resuming and refreshing go straight to
 * the controller; most other clicks leave as signals for the page.
 */
#include "gps/dashboard/GpsDashboardHeader.h"

#include "core/runtime/BackgroundTask.h"
#include "core/runtime/ProviderContainer.h"
#include "core/shell/AppStrings.h"
#include "core/shell/AppTheme.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "domain/fleet/FleetDataProviders.h"
#include "domain/fleet/FleetLiveLists.h"
#include "domain/fleet/FleetRows.h"
#include "domain/home/HomeDashboardProviders.h"
#include "domain/ui/DashboardFiltersButton.h"
#include "domain/ui/TruckFilterButton.h"
#include "gps/api/GpsSharedTexts.h"
#include "gps/dashboard/GpsDashboardTexts.h"
#include "gps/live/GpsLiveController.h"
#include "gps/live/GpsLiveProviders.h"
#include "gps/ui/GpsAccountChip.h"
#include "gps/ui/GpsFleetMatchReview.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

#include <array>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

namespace {

// Texts used by this header alone, in English and Bulgarian; the others come from the shared text
// tables.
constexpr TextPair kTitle{"GPS Dashboard", "GPS табло"};
constexpr TextPair kWaiting{"Waiting for first update", "Очаква се първо обновяване"};
constexpr TextPair kRefreshNow{"Refresh now", "Обнови сега"};
constexpr TextPair kPause{"Pause live updates", "Пауза на живите данни"};
constexpr TextPair kResume{"Resume live updates", "Продължи живите данни"};
constexpr TextPair kNewGeofence{"New Geofence", "Нова геозона"};

} // namespace

// Both limits belong to the wider density: 2200 is full, 2199 and 1450 are compact, 1449 is
// minimal.
DashboardHeaderDensity dashboardHeaderDensityFor(int windowWidth)
{
    if (windowWidth >= 2200)
        return DashboardHeaderDensity::full;
    return windowWidth >= 1450 ? DashboardHeaderDensity::compact : DashboardHeaderDensity::minimal;
}

QString gpsLiveStatusLine(bool live, const std::optional<Instant>& lastUpdated, Instant now, Language language)
{
    const QString word = (live ? gpsSharedTexts::live : commonTexts::paused).pick(language);
    // Before the first update there is no age to show, so the waiting text takes its place after
    // the dot.
    const QString age = lastUpdated ? formatGpsUpdateAge(*lastUpdated, now, language) : kWaiting.pick(language);
    return word + u" · "_s + age;
}

// The build calls add to the row as they go, so their order here is the order on screen.
// retranslate() comes last because it touches widgets from all of them. It leaves the status
// button, the account number and the review number alone; those get their values from the first
// refresh().
GpsDashboardHeader::GpsDashboardHeader(ProviderContainer& account, QWidget* parent)
    : QWidget(parent), m_account(account), m_controller(&account.read(gpsLiveControllerProvider))
{
    setObjectName(u"gpsDashboardHeader"_s);
    m_row = new QHBoxLayout(this);
    m_row->setContentsMargins(16, 8, 8, 8);
    m_title = plainTextLabel(QString(), u"gpsDashboardTitle"_s, this);
    m_title->setStyleSheet(u"font-size: 18px; font-weight: 700;"_s);
    m_row->addWidget(m_title);
    // A widget instead of layout spacing, so that applyDensity() can change its width.
    m_titleGap = new QWidget(this);
    m_titleGap->setObjectName(u"gpsDashboardTitleGap"_s);
    m_titleGap->setFixedWidth(8);
    m_row->addWidget(m_titleGap);
    // The vehicle filter: the trucks of the dashboards' filters choose the vehicles shown.
    m_filters = new DashboardFiltersButton(m_account.read(dashboardFiltersProvider),
        [this](const QSet<QString>& selected, std::function<void(QSet<QString>)> onConfirmed) {
            return filterTrucksField(selected, std::move(onConfirmed));
        },
        this);
    m_filters->setObjectName(u"gpsVehicleFilterButton"_s);
    m_row->addWidget(m_filters);
    m_row->addSpacing(8);
    buildSwitches(m_row);
    m_row->addStretch(1);
    buildAccounts(m_row);
    buildStatusMenu(m_row);
    buildMoreMenu(m_row);
    retranslate();
}

// The entries are addressed by index from here on: 0 is the live map, 1 the history, 2 the new
// geofence. setGeofenceWorkspaceOpen() and the table in retranslate() rely on this order.
void GpsDashboardHeader::buildSwitches(QHBoxLayout* row)
{
    // The view switch: the live map (this page), the history of the selected vehicle, a new geofence.
    for (const char* name : {"gpsViewLive", "gpsViewHistory", "gpsViewNewGeofence"}) {
        auto* entry = new QPushButton(this);
        entry->setObjectName(QString::fromLatin1(name));
        entry->setCheckable(true);
        m_viewSwitch.append(entry);
        row->addWidget(entry);
    }
    m_viewSwitch[0]->setChecked(true);
    // A click on a checkable button has already toggled it when this runs, so clicking the current
    // view would uncheck it; it is checked again at once.
    connect(m_viewSwitch[0], &QPushButton::clicked, this, [this] { m_viewSwitch[0]->setChecked(true); });
    connect(m_viewSwitch[1], &QPushButton::clicked, this, [this] {
        // The click checked the entry, but this page stays on the live map, so the mark is taken
        // back before the request goes out.
        m_viewSwitch[1]->setChecked(false);
        emit historyRequested();
    });
    // The click toggles this entry too; setGeofenceWorkspaceOpen() then sets the mark to whether
    // the workspace is open.
    connect(m_viewSwitch[2], &QPushButton::clicked, this, &GpsDashboardHeader::newGeofenceRequested);
}

// These widgets start without figures: refresh() fills in the numbers and the chip, and
// applyDensity() chooses between the chip and the icon. Their clicks leave as
// pageActionRequested() with the name of the action.
void GpsDashboardHeader::buildAccounts(QHBoxLayout* row)
{
    // The GPS-to-Fleet match review, while exact or fuzzy suggestions wait, with their number.
    m_review = new QToolButton(this);
    m_review->setObjectName(u"gps-review-matches"_s);
    m_review->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_review->setAutoRaise(true);
    m_review->hide();
    connect(m_review, &QToolButton::clicked, this, [this] { emit pageActionRequested(u"review"_s); });
    row->addWidget(m_review);
    // From a window of 1450 px the accounts are a chip of the first one (and "+n" more); narrower,
    // an icon with their number.
    m_accountsChipSlot = new QWidget(this);
    m_accountsChipSlot->setObjectName(u"gpsAccountsChipSlot"_s);
    // The slot keeps the chip's place in the row while refresh() deletes and recreates the chip
    // inside it.
    auto* chipRow = new QHBoxLayout(m_accountsChipSlot);
    chipRow->setContentsMargins(0, 0, 4, 0);
    row->addWidget(m_accountsChipSlot);
    m_accounts = new QToolButton(this);
    m_accounts->setObjectName(u"gps-manage-connections"_s);
    m_accounts->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    connect(m_accounts, &QToolButton::clicked, this, [this] { emit pageActionRequested(u"accounts"_s); });
    row->addWidget(m_accounts);
    m_add = new QPushButton(this);
    m_add->setObjectName(u"gps-add-connection"_s);
    connect(m_add, &QPushButton::clicked, this, [this] { emit pageActionRequested(u"add"_s); });
    row->addWidget(m_add);
}

// The button only opens its menu. The entries get their texts in refresh(), which finds them by
// the object names set here, so a name changed in one place must change in the other.
void GpsDashboardHeader::buildStatusMenu(QHBoxLayout* row)
{
    m_status = new QToolButton(this);
    m_status->setObjectName(u"gpsLiveStatus"_s);
    m_status->setPopupMode(QToolButton::InstantPopup);
    m_status->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_status->setStyleSheet(u"QToolButton { padding: 4px 10px; border-radius: 14px; } QToolButton::menu-indicator { image: none; }"_s);
    auto* statusMenu = new QMenu(m_status);
    statusMenu->setObjectName(u"gpsLiveStatusMenu"_s);
    QAction* statusLine = statusMenu->addAction(QString());
    statusLine->setObjectName(u"statusLine"_s);
    // Disabled because it only informs: it repeats the status and the age of the last update.
    statusLine->setEnabled(false);
    QAction* refreshNow = statusMenu->addAction(QString());
    refreshNow->setObjectName(u"refresh"_s);
    QAction* toggle = statusMenu->addAction(QString());
    toggle->setObjectName(u"toggle"_s);
    connect(refreshNow, &QAction::triggered, this, [this] {
        // The task captures the controller's pointer, not the header.
        startOwnedTask(this, u"gpsDashboardRefresh"_s, [c = m_controller] { return c->refresh(); });
    });
    connect(toggle, &QAction::triggered, this, [this, toggle] {
        // The menu decides from what it showed, not from a fresh read.
        if (toggle->property("live").toBool())
            m_controller->pauseLiveUpdates();
        else
            m_controller->resumeLiveUpdates();
    });
    m_status->setMenu(statusMenu);
    // Between Add GPS and the live status in the full and compact headers.
    auto* separator = new QFrame(this);
    separator->setObjectName(u"gpsDashboardHeaderSeparator"_s);
    separator->setFrameShape(QFrame::VLine);
    separator->setFrameShadow(QFrame::Plain);
    separator->setFixedSize(24, 24);
    m_separator = separator;
    row->addWidget(m_separator);
    row->addWidget(m_status);
}

// All entries are created once, for narrow and wide windows alike, and refreshMoreMenu() shows
// those that suit the current mode. It recognises them by object name.
void GpsDashboardHeader::buildMoreMenu(QHBoxLayout* row)
{
    m_more = new QToolButton(this);
    m_more->setObjectName(u"gpsDashboardMore"_s);
    m_more->setPopupMode(QToolButton::InstantPopup);
    m_more->setAutoRaise(true);
    m_more->setStyleSheet(u"QToolButton::menu-indicator { image: none; }"_s);
    auto* moreMenu = new QMenu(m_more);
    moreMenu->setObjectName(u"gpsDashboardMoreMenu"_s);
    // Below 600 px the menu holds Refresh, GPS accounts, Integrations and Logout; wider, Import
    // to Fleet and Geofencing Integrations.
    QAction* refreshEntry = moreMenu->addAction(QString());
    refreshEntry->setObjectName(u"refresh"_s);
    QAction* accountsEntry = moreMenu->addAction(QString());
    accountsEntry->setObjectName(u"accounts"_s);
    QAction* import = moreMenu->addAction(QString());
    import->setObjectName(u"import"_s);
    QAction* integrations = moreMenu->addAction(QString());
    // The object name differs from the action sent: this entry is "connections" in the menu but
    // asks the page for "integrations".
    integrations->setObjectName(u"connections"_s);
    QAction* logout = moreMenu->addAction(QString());
    logout->setObjectName(u"logout"_s);
    connect(refreshEntry, &QAction::triggered, this, [this] {
        startOwnedTask(this, u"gpsDashboardRefresh"_s, [c = m_controller] { return c->refresh(); });
    });
    // For these two the object name is also the name of the page action, so one handler serves
    // both.
    for (QAction* entry : {accountsEntry, logout})
        connect(entry, &QAction::triggered, this, [this, entry] { emit pageActionRequested(entry->objectName()); });
    connect(import, &QAction::triggered, this, [this] { emit pageActionRequested(u"import"_s); });
    connect(integrations, &QAction::triggered, this, [this] { emit pageActionRequested(u"integrations"_s); });
    m_more->setMenu(moreMenu);
    row->addWidget(m_more);
}

void GpsDashboardHeader::setCompact(bool compact)
{
    // Stored first, since refreshMoreMenu() below reads it to choose the entries.
    m_compact = compact;
    // Below 600 px the workspace bar over the map switches the views.
    for (QPushButton* entry : m_viewSwitch)
        entry->setVisible(!compact);
    refreshMoreMenu(m_controller->data());
}

void GpsDashboardHeader::setGeofenceWorkspaceOpen(bool open)
{
    m_viewSwitch[2]->setChecked(open);
}

// `live` may be null while the controller has no data; the accounts entry then stays hidden.
// Whether the import entry can be used is not decided here but at the end of refresh().
void GpsDashboardHeader::refreshMoreMenu(const GpsLiveState* live)
{
    const AppStrings& s = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    // Disabled accounts count as well, so an account that was switched off can still be reached
    // from the menu.
    const bool anyAccount = live && (!live->enabledAccounts.isEmpty() || !live->disabledAccounts.isEmpty());
    for (QAction* action : m_more->menu()->actions()) {
        const QString name = action->objectName();
        if (name == u"refresh"_s) {
            action->setText(s(commonTexts::refresh));
            action->setVisible(m_compact);
        } else if (name == u"accounts"_s) {
            action->setText(s(gpsSharedTexts::gpsAccounts));
            action->setVisible(m_compact && anyAccount);
        } else if (name == u"import"_s) {
            action->setText(s(gpsSharedTexts::importToFleet));
            action->setVisible(!m_compact);
        } else if (name == u"connections"_s) {
            // This entry is shown in both modes and changes only its text.
            action->setText(s(m_compact ? gpsSharedTexts::integrations : gpsSharedTexts::geofencingIntegrations));
        } else if (name == u"logout"_s) {
            action->setText(s(gpsSharedTexts::logout));
            action->setIcon(materialIconOf(materialIcon::close, theme.scheme.error, 18));
            action->setVisible(m_compact);
        }
    }
}

// Brings the whole row up to date from the controller's current state, which may be null; that
// counts as paused, with no accounts and no matches. The age in the status line is worked out from
// the clock at this moment, so it grows only when refresh() runs again.
void GpsDashboardHeader::refresh()
{
    const GpsLiveState* live = m_controller->data();
    refreshMoreMenu(live);
    const AppStrings& s = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    const bool isLive = live && live->liveUpdatesActive;
    const std::optional<Instant> lastUpdated = live ? live->lastUpdated : std::nullopt;
    const QString line = gpsLiveStatusLine(isLive, lastUpdated, m_account.clock().now(), s.language());
    m_status->setText(s(isLive ? gpsSharedTexts::live : commonTexts::paused));
    m_status->setToolTip(line);
    const QColor green(0x4C, 0xAF, 0x50);
    m_status->setIcon(materialIconOf(isLive ? materialIcon::gpsFixed : materialIcon::timerOff,
        isLive ? green : theme.scheme.onSurfaceVariant, 14));
    for (QAction* action : m_status->menu()->actions()) {
        if (action->objectName() == u"statusLine"_s)
            action->setText(line);
        else if (action->objectName() == u"refresh"_s)
            action->setText(s(kRefreshNow));
        else if (action->objectName() == u"toggle"_s) {
            action->setText(s(isLive ? kPause : kResume));
            // Keeps the state the text was chosen for, so that the click does what the entry said
            // even if the live state has changed since.
            action->setProperty("live", isLive);
        }
    }
    // Enabled and disabled accounts count together: two enabled and one disabled show as 3.
    const qsizetype accountCount = live ? live->enabledAccounts.size() + live->disabledAccounts.size() : 0;
    m_accounts->setText(QString::number(accountCount));
    m_accounts->setToolTip(s(gpsSharedTexts::gpsAccounts));
    QList<GpsAccount> accounts;
    if (live)
        accounts = live->enabledAccounts + live->disabledAccounts;
    // The chip is replaced only when the list of accounts differs, so a refresh that brings just
    // new positions leaves it in place. With no accounts there is no chip, and applyDensity()
    // reads that from the null pointer.
    if (!m_accountsChip || m_accountsChip->accounts() != accounts) {
        delete m_accountsChip;
        m_accountsChip = nullptr;
        if (!accounts.isEmpty()) {
            // Switching an account in the chip goes to the controller directly, while a click on
            // the chip itself asks the page for the accounts.
            m_accountsChip = new GpsAccountsChip(accounts, [this](QString accountId, bool enabled) {
                return m_controller->setAccountEnabled(std::move(accountId), enabled);
            }, m_accountsChipSlot);
            m_accountsChipSlot->layout()->addWidget(m_accountsChip);
            connect(m_accountsChip, &QPushButton::clicked, this, [this] { emit pageActionRequested(u"accounts"_s); });
        }
    }
    // Without live data the matches are not asked for, and a count of 0 hides the button.
    const qsizetype pending = live ? pendingGpsFleetMatches(m_account).size() : 0;
    m_review->setVisible(pending > 0);
    m_review->setText(QString::number(pending));
    m_review->setToolTip(s(gpsSharedTexts::reviewMatches));
    m_review->setAccessibleName(s(gpsSharedTexts::reviewMatches));
    // Has to follow the rebuilding of the chip, because the visibility of the chip slot and the
    // accounts icon depends on whether a chip exists.
    applyDensity();
    // Importing needs at least one live vehicle. refreshMoreMenu() decides only whether the entry
    // is shown, so in a wide window it can be visible but disabled.
    for (QAction* action : m_more->menu()->actions())
        if (action->objectName() == u"import"_s)
            action->setEnabled(live && !live->vehicles.isEmpty());
}

// Called by the filters button to make its field. Until the trucks have loaded the list is empty;
// a later load does not reach a field already made, as the trucks are collected once here. Records
// that isTruck() rejects are left out. The field is returned without a parent.
QWidget* GpsDashboardHeader::filterTrucksField(const QSet<QString>& selected, std::function<void(QSet<QString>)> onConfirmed)
{
    // The company's trucks to pick from; a picked set is stored at once.
    QList<Truck> trucks;
    if (const QList<Truck>* loaded = m_account.read(fleetTrucksStreamProvider).valueOrNull())
        for (const Truck& truck : *loaded)
            if (isTruck(truck))
                trucks.append(truck);
    auto* button = new TruckFilterButton(trucks, selected, std::move(onConfirmed));
    button->setObjectName(u"gpsFilterTrucks"_s);
    return button;
}

void GpsDashboardHeader::applyDensity()
{
    // The header's density follows the window: from 1450 px the title and the accounts chip,
    // narrower the accounts icon.
    m_density = dashboardHeaderDensityFor(window() ? window()->width() : width());
    // A 2300 px window shows the title, a gap of 16 and a right margin of 8; at 1600 px the title
    // stays, with a gap of 8 and a margin of 4; at 1300 px the title and the separator go. Nothing
    // in this class's code here listens for a resize, so a new width takes effect with the next
    // refresh().
    const bool roomy = m_density != DashboardHeaderDensity::minimal;
    const bool full = m_density == DashboardHeaderDensity::full;
    m_title->setVisible(roomy);
    m_titleGap->setFixedWidth(full ? 16 : 8);
    m_separator->setVisible(roomy);
    m_row->setContentsMargins(16, 8, full ? 8 : 4, 8);
    applyViewSwitchDensity();
    const bool anyAccount = m_accountsChip != nullptr;
    // With accounts, exactly one of the two is shown: the chip in a roomy header, the icon with
    // the number in a minimal one. Without accounts both are hidden, and the button for adding one
    // remains.
    m_accountsChipSlot->setVisible(roomy && anyAccount);
    m_accounts->setVisible(!roomy && anyAccount);
}

// Shows the entries with their labels in a full header and as icons otherwise. The labels are read
// from the "label" property that retranslate() stores on each button, because the button's own
// text is emptied in the icon form and could not be restored from there.
void GpsDashboardHeader::applyViewSwitchDensity()
{
    const bool labelled = m_density == DashboardHeaderDensity::full;
    const QColor primary = themeOf(this).scheme.primary;
    // The chosen entry: the primary colour behind it and around it, stronger on the icon-only entries.
    const int fill = labelled ? 31 : 36;
    // Both numbers are alpha values out of 255: 153 is 60 % and 179 about 70 %, while the fills of
    // 31 and 36 are about 12 % and 14 %.
    const int border = labelled ? 153 : 179;
    // Each arg() call replaces the lowest place marker left, in all its occurrences, so the calls
    // must follow the numbers and not the positions in the text: %6 and %7 stand before %5 but are
    // filled after it.
    const QString look =
        u"QPushButton { padding: 4px 10px; border-radius: 8px; border: 1px solid %1; background: transparent; }"
        "QPushButton:checked { background: rgba(%2, %3, %4, %6); border: 1px solid rgba(%2, %3, %4, %7); color: %5; }"_s
            .arg(themeOf(this).scheme.outlineVariant.name())
            .arg(primary.red())
            .arg(primary.green())
            .arg(primary.blue())
            .arg(primary.name())
            .arg(fill)
            .arg(border);
    for (QPushButton* entry : m_viewSwitch) {
        const QString label = entry->property("label").toString();
        entry->setText(labelled ? label : QString());
        // The tooltip carries the label only where the button does not show it; the accessible
        // name has it in both forms.
        entry->setToolTip(labelled ? QString() : label);
        entry->setAccessibleName(label);
        if (labelled) {
            // setFixedSize() in the other branch sets both the minimum and the maximum, so both
            // are lifted here. Otherwise an entry that was once an icon would stay 36 px wide with
            // its label cut off.
            entry->setMinimumSize(0, 0);
            entry->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        } else {
            entry->setFixedSize(36, 36);
        }
        // Setting a style sheet makes Qt restyle the button, so an equal one is not set again.
        if (entry->styleSheet() != look)
            entry->setStyleSheet(look);
    }
}

// Sets the texts and the icons that follow the language and the theme but not the live state; the
// status button and the numbers are left to refresh().
void GpsDashboardHeader::retranslate()
{
    const AppStrings& s = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    setLabelText(m_title, s(kTitle));
    m_accounts->setIcon(materialIconOf(materialIcon::gpsFixed, theme.scheme.primary, 18));
    m_review->setIcon(materialIconOf(materialIcon::healthAndSafety, theme.scheme.primary, 18));
    m_add->setText(s(gpsSharedTexts::addGps));
    m_add->setIcon(materialIconOf(materialIcon::add, theme.scheme.primary, 18));
    // In the order of m_viewSwitch, as the loop below pairs the two by index.
    const std::array<std::pair<TextPair, char16_t>, 3> views{
        {{gpsSharedTexts::liveLocation, materialIcon::map}, {commonTexts::history, materialIcon::history}, {kNewGeofence, materialIcon::addLocation}}};
    for (qsizetype i = 0; i < m_viewSwitch.size(); ++i) {
        m_viewSwitch[i]->setProperty("label", s(views[size_t(i)].first));
        m_viewSwitch[i]->setIcon(materialIconOf(views[size_t(i)].second, theme.scheme.primary, 18));
    }
    // Must come after the loop, since it takes the visible text, the tooltip and the accessible
    // name from the property stored there.
    applyViewSwitchDensity();
    m_more->setToolTip(s(commonTexts::more));
    m_more->setIcon(materialIconOf(materialIcon::moreVert, theme.scheme.onSurface, 20));
    refreshMoreMenu(m_controller->data());
}

void GpsDashboardHeader::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Qt can send change events while the constructor is still running. m_more is the last button
    // created, so the check keeps them from reaching widgets that do not exist yet.
    if (m_more && (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange)) {
        retranslate();
        // The status texts, the tooltips with counts and the colours of the status icon are set
        // only in refresh(), so a new language or palette needs both calls.
        refresh();
    }
}

} // namespace quorvane
