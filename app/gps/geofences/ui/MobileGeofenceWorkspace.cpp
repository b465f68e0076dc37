/*
 * Runs the narrow geofence page: a bar with a menu, a row of chips leading to the other GPS views,
 * and an embedded panel with the Create and Manage tabs. On the Create tab the map fills the area,
 * and placeSheet lays the hint and the create sheet over it by hand. The draft is read from
 * MobileGeofenceDraftStore at the start and written back by draftEdited and by typing in the name
 * field, so it can outlive this widget. redraw then builds the sheet's rows from m_draft and
 * refreshes list, map and hint. A geofence chosen in the list opens in a bottom sheet with a map
 * of its own.
 */
#include "gps/geofences/ui/MobileGeofenceWorkspace.h"

#include "core/shell/CommonTexts.h"
#include "gps/api/GpsSharedTexts.h"
#include "gps/geofences/ui/GeofenceScreenParts.h"
#include "gps/geofences/ui/GeofenceListView.h"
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
#include "core/ui/FilledButtonIcon.h"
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

#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

// --- narrow workspace ---------------------------------------------------------------------------------

namespace {

namespace mobileTexts {
constexpr TextPair menu{"Menu", "Меню"};
// Shown over the map until the draft has a centre; after that its coordinates take this place.
constexpr TextPair hintNoCenter{"Select trucks, then tap the map to place the center.",
    "Изберете камиони, след което докоснете картата, за да поставите центъра."};
// Stands on the second step card while there is no centre.
constexpr TextPair stepCenter{"Tap the map to place or move the center.", "Докоснете картата, за да поставите или преместите центъра."};
constexpr TextPair nameLabel{"Name (Optional)", "Име (Незадължително)"};
} // namespace mobileTexts

// Shares of the create area's height for the folded and the open sheet. An area 610 px high gives
// 109 and 500 px, before the lower bound in placeSheet.
constexpr double kSheetSmallest = 0.18;
constexpr double kSheetLargest = 0.82;

// Used for both the hint and the step card, so the two show the same text. Four decimals:
// 42.697708 and 23.321868 become "42.6977, 23.3219".
QString centerText(const AppStrings& s, const QPair<double, double>& center)
{
    return s(gpsSharedTexts::formCentre) + QString::number(center.first, 'f', 4) + u", "_s + QString::number(center.second, 'f', 4);
}

} // namespace

MobileGeofenceWorkspace::MobileGeofenceWorkspace(ProviderContainer& account, std::function<void(const QString&)> navigate,
    QWidget* parent)
    : GeofenceDraftLayout(account, parent), m_navigate(std::move(navigate))
{
    setObjectName(u"gps-geofence-mobile-workspace"_s);
    // Needed for the style sheet background of a QWidget subclass to be painted.
    setAttribute(Qt::WA_StyledBackground);
    const MobileGeofenceDraft& stored = MobileGeofenceDraftStore(account).draft();
    // Set before the first redraw, so rows, hint and Create button start from the stored circle.
    // The stored name follows when its field is made.
    m_draft = stored.circle;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(12, 6, 4, 6);
    m_title = plainTextLabel(QString(), u"gps-geofence-mobile-title"_s, this);
    bar->addWidget(m_title, 1);
    m_menuButton = variantButton(u"gps-geofence-mobile-menu"_s, QString(), "text", this);
    auto* menu = new QMenu(m_menuButton);
    menu->setObjectName(u"gps-geofence-mobile-menu-items"_s);
    m_menuButton->setMenu(menu);
    // The menu is filled each time it opens, so its texts match the current language and its
    // entries the current accounts.
    connect(menu, &QMenu::aboutToShow, this, [this, menu] {
        const AppStrings& s = AppStrings::of(this);
        // Deletes the actions of the last opening together with their connections, so entries do
        // not pile up.
        menu->clear();
        QAction* integrations = menu->addAction(s(gpsSharedTexts::integrations));
        integrations->setObjectName(u"integrations"_s);
        connect(integrations, &QAction::triggered, this, [this] {
            startOwnedTask(this, u"geofencingIntegrations"_s, [this] { return showGeofencingIntegrationsDialog(this, m_account); });
        });
        QAction* refresh = menu->addAction(s(commonTexts::refresh));
        refresh->setObjectName(u"refresh"_s);
        connect(refresh, &QAction::triggered, this, [this] {
            startOwnedTask(this, u"geofenceRefresh"_s, [account = &m_account] { return account->read(geofenceListNotifierProvider).refresh(); });
        });
        // The GPS pages' own entries: the accounts (while there are any) and signing out of them all.
        const GpsLiveState& live = m_account.read(gpsLiveStateProvider);
        // One account in either list is enough: with all accounts disabled the entry is still
        // there.
        if (!live.enabledAccounts.isEmpty() || !live.disabledAccounts.isEmpty()) {
            QAction* accounts = menu->addAction(s(gpsSharedTexts::gpsAccounts));
            accounts->setObjectName(u"accounts"_s);
            connect(accounts, &QAction::triggered, this, [this] { handleGpsPageMenuAction(this, u"accounts"_s, m_account, m_navigate); });
        }
        QAction* logout = menu->addAction(s(gpsSharedTexts::logout));
        logout->setObjectName(u"logout"_s);
        connect(logout, &QAction::triggered, this, [this] { handleGpsPageMenuAction(this, u"logout"_s, m_account, m_navigate); });
    });
    bar->addWidget(m_menuButton);
    column->addLayout(bar);
    auto* switcher = new QHBoxLayout;
    switcher->setContentsMargins(12, 0, 12, 6);
    // A null location marks the page already open. The order must match the labels in retranslate,
    // which are assigned by index.
    const std::pair<const char*, const char*> places[] = {{"live", "/gps/dashboard"}, {"history", "/gps/dashboard?view=history"},
        {"geofences", nullptr}};
    for (const auto& [key, location] : places) {
        QPushButton* choice = geofenceChipButton(u"gps-workspace-"_s + QString::fromLatin1(key), QString(), location == nullptr, this);
        // The pointer is copied and points to a string literal, so it stays valid after the array
        // of places is gone.
        connect(choice, &QPushButton::clicked, this, [this, choice, location] {
            // Sets the mark back after the click: the geofences chip stays checked and the others
            // unchecked, as this row shows where the user is.
            choice->setChecked(location == nullptr);
            // The function may be empty, and calling an empty std::function throws.
            if (location && m_navigate)
                m_navigate(QString::fromLatin1(location));
        });
        m_switcher.append(choice);
        switcher->addWidget(choice, 1);
    }
    column->addLayout(switcher);

    // This area has no layout, so its children get their places from placeSheet alone.
    m_createArea = new QWidget(this);
    m_map = addGeofenceMap(u"gps-geofence-mobile-map"_s, m_createArea);
    connect(m_map, &TileMapWidget::mapClicked, this, [this](webMercator::GeoPoint at) { placeCenter(at.lat, at.lng); });
    m_hint = plainTextLabel(QString(), u"gps-geofence-mobile-hint"_s, m_createArea);
    m_hint->setWordWrap(true);
    m_hint->setAlignment(Qt::AlignCenter);
    m_progress = new QProgressBar(m_createArea);
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);
    m_progress->setFixedHeight(2);
    m_sheet = new QFrame(m_createArea);
    m_sheet->setObjectName(u"gps-geofence-mobile-create-sheet"_s);
    auto* sheetColumn = new QVBoxLayout(m_sheet);
    sheetColumn->setContentsMargins(0, 0, 0, 8);
    auto* toggle = new SheetToggleHandle(u"gps-geofence-sheet-toggle"_s, kSheetSwipeUpHint, kSheetSwipeDownHint, m_sheet);
    connect(toggle, &QAbstractButton::clicked, this, [this] { toggleSheet(); });
    // toggleSheet and buildCreateSheet cast this pointer back to SheetToggleHandle, so the object
    // behind it has to stay of that type.
    m_sheetToggle = toggle;
    sheetColumn->addWidget(toggle);
    auto* scroll = new QScrollArea(m_sheet);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_sheetContent = new QWidget(scroll);
    m_sheetLayout = new QVBoxLayout(m_sheetContent);
    m_sheetLayout->setContentsMargins(12, 0, 12, 0);
    scroll->setWidget(m_sheetContent);
    sheetColumn->addWidget(scroll, 1);
    // The name field stays while the sheet's other rows are drawn again.
    m_name = new QLineEdit(stored.name, m_sheet);
    m_name->setObjectName(u"gps-geofence-mobile-name"_s);
    connect(m_name, &QLineEdit::textEdited, this, [this] {
        // An edit reported during a reset is not stored, because m_draft still holds the old
        // circle when the field is cleared.
        if (!m_resetting)
            MobileGeofenceDraftStore(m_account).update(m_name->text(), m_draft);
    });
    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(12, 0, 12, 0);
    m_cancel = variantButton(u"gps-geofence-mobile-cancel"_s, QString(), "outlined", m_sheet);
    // Cancel empties the draft, after a question if there is one, and leaves the page open.
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        startOwnedTask(this, u"geofenceDiscard"_s, [this] { return discardDraft(); });
    });
    footer->addWidget(m_cancel, 1);
    m_create = variantButton(u"gps-geofence-mobile-create"_s, QString(), "filled", m_sheet);
    connect(m_create, &QPushButton::clicked, this, [this] {
        startOwnedTask(this, u"geofenceSave"_s, [this] { return saveCircleGeofence(); });
    });
    footer->addWidget(m_create, 2);
    sheetColumn->addLayout(footer);
    m_list = new GeofenceListView(this);
    // The tabs and the two pages; the create sheet has its own buttons.
    m_panel = new GeofenceWorkspacePanel(m_createArea, m_list, GeofenceWorkspacePanelOptions{.embedded = true, .showHeader = false,
        .showFooter = false}, this);
    // No other panel signal is connected, since the header and footer whose buttons send them are
    // hidden.
    connect(m_panel, &GeofenceWorkspacePanel::tabChosen, this, [this](GeofenceWorkspaceTab tab) { setTab(tab); });
    column->addWidget(m_panel, 1);
    wireList(m_list);
    // The main map belongs to the Create tab and is out of sight while the list is used, so the
    // choice opens a map of its own.
    connect(m_list, &GeofenceListView::geofenceSelected, this, [this](const Geofence& geofence) { showGeofenceOnMap(geofence); });

    // The callback uses map, list, hint and Create button, so it is registered after all of them
    // exist.
    m_listHold = account.listen(geofenceListProvider, [this] { showGeofences(); });
    setTab(GeofenceWorkspaceTab::create);
    // Ends in redraw, which builds the sheet's rows for the first time.
    retranslate();
}

MobileGeofenceWorkspace::~MobileGeofenceWorkspace() = default;

// The name is kept in the field and not in m_draft; the store gets the same text.
QString MobileGeofenceWorkspace::draftName() const
{
    return m_name->text();
}

// Builds the rows first; showGeofences then ends in placeSheet, so the geometry is set after all
// contents have changed.
void MobileGeofenceWorkspace::redraw()
{
    buildCreateSheet();
    showGeofences();
}

// To be called after m_draft has changed: it stores name and circle together, then draws. During a
// reset the storing is left out, but the drawing still happens.
void MobileGeofenceWorkspace::draftEdited()
{
    if (!m_resetting)
        MobileGeofenceDraftStore(m_account).update(m_name->text(), m_draft);
    redraw();
}

void MobileGeofenceWorkspace::resetCircleDraft()
{
    // While this is set, neither the field nor draftEdited writes to the store, so no half-cleared
    // draft, such as an empty name with the old centre, is saved.
    m_resetting = true;
    m_name->clear();
    m_draft = GeofenceCircleDraft{};
    redraw();
    m_resetting = false;
    // The store is emptied last, after the fields and rows are already clear.
    MobileGeofenceDraftStore(m_account).reset();
}

// Asks the store, not m_draft, whether there is a draft. If there is none, the reset runs without
// a question.
QCoro::Task<void> MobileGeofenceWorkspace::discardDraft()
{
     // Covers both this widget and the account container, since either may go while the dialog is
     // open, for instance when the window gets wide and this workspace is removed.
     const AsyncGuard::Ticket alive = AsyncGuard::ticketFor(this) & m_account.lifetimeTicket();
    if (MobileGeofenceDraftStore(m_account).hasDraft()) {
        auto asking = confirmDiscard();
        const bool yes = co_await std::move(asking);
        // Testing the ticket first ends the coroutine before it touches a member of a destroyed
        // widget.
        if (!alive || !yes)
            co_return;
    }
    resetCircleDraft();
}

void MobileGeofenceWorkspace::placeCenter(double latitude, double longitude)
{
    // Goes through draftEdited, so an accepted centre is stored as well as drawn.
    if (takeCenter(m_tab, latitude, longitude))
        draftEdited();
}

// The limit lies between the two sizes toggleSheet uses: 0.18 counts as folded and 0.82 as open.
bool MobileGeofenceWorkspace::isSheetExpanded() const
{
    return m_sheetSize >= 0.6;
}

void MobileGeofenceWorkspace::toggleSheet()
{
    // Flips the size: an open sheet at 0.82 goes to 0.18, a folded one to 0.82. The handle is told
    // afterwards, because isSheetExpanded reads the new value.
    m_sheetSize = isSheetExpanded() ? kSheetSmallest : kSheetLargest;
    static_cast<SheetToggleHandle*>(m_sheetToggle)->setExpanded(isSheetExpanded());
    placeSheet();
}

// m_tab is kept here too, because placeCenter passes it to takeCenter.
void MobileGeofenceWorkspace::setTab(GeofenceWorkspaceTab tab)
{
    m_tab = tab;
    m_panel->setTab(tab);
}

void MobileGeofenceWorkspace::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeSheet();
}

// Places map, progress line, hint and sheet from the current size of the area. It has to run again
// after a change of size, of hint text or of m_sheetSize.
void MobileGeofenceWorkspace::placeSheet()
{
    const QSize area = m_createArea->size();
    m_map->setGeometry(QRect(QPoint(0, 0), area));
    m_progress->setGeometry(0, 0, area.width(), 2);
    // Leaves 16 px on each side, up to 420 px. An area 390 px wide gives 358 px at x 16; one of
    // 560 px gives 420 px at x 70.
    const int hintWidth = std::min(area.width() - 32, 420);
    // The width is fixed before adjustSize, so the height is worked out for the text as wrapped at
    // that width.
    m_hint->setFixedWidth(hintWidth);
    m_hint->adjustSize();
    m_hint->move((area.width() - hintWidth) / 2, 12);
    // In a low area the share alone would be too small: 210 px at 0.18 gives 37 px. The lower
    // bound keeps the whole handle and 60 px below it.
    const int height = std::max(SheetToggleHandle::kHeight + 60, int(area.height() * m_sheetSize));
    // The sheet stands on the bottom edge: 500 px high in a 610 px area, its top is at 110.
    m_sheet->setGeometry(0, area.height() - height, area.width(), height);
    m_sheet->raise();
    // Raised after the sheet, so the hint stays readable where an open sheet reaches up to it.
    m_hint->raise();
}

void MobileGeofenceWorkspace::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // An event that comes before the Create button exists is passed over; the constructor calls
    // retranslate itself.
    if (m_create && (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange))
        retranslate();
}

void MobileGeofenceWorkspace::retranslate()
{
    const AppStrings& s = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    // One sheet styles the page and its named children. %1 stands twice, so the page and the
    // create sheet share the surface colour.
    setStyleSheetIfChanged(this,
        u"QWidget#gps-geofence-mobile-workspace { background: %1; } QLabel#gps-geofence-mobile-title { color: %2; }"
        u" QFrame#gps-geofence-mobile-create-sheet { background: %1; border-top-left-radius: 16px; border-top-right-radius: 16px;"
        u" border: 1px solid %3; }"
        u" QLabel#gps-geofence-mobile-hint { background: %4; color: %5; border-radius: 14px; padding: 6px 12px; }"
        u" QPushButton#gps-geofence-mobile-menu::menu-indicator { image: none; width: 0; }"_s.arg(
            cssColor(theme.scheme.surface), cssColor(theme.scheme.onSurface), cssColor(theme.scheme.outlineVariant),
            cssColor(theme.scheme.inverseSurface), cssColor(theme.scheme.onInverseSurface)));
    m_title->setText(s(gpsSharedTexts::gpsTracking));
    // From the page's font, not the title's own: this runs on every language and theme change.
    m_title->setFont(scaledBy(font(), 1.3));
    m_menuButton->setToolTip(s(mobileTexts::menu));
    m_menuButton->setIcon(materialIconOf(materialIcon::moreVert, theme.scheme.onSurfaceVariant, 20));
    // Assigned by index to the chips, in the order the constructor made them. A further chip needs
    // a further label, or the loop reads past the array.
    const TextPair labels[] = {gpsSharedTexts::live, commonTexts::history, gpsSharedTexts::geofences};
    for (qsizetype i = 0; i < m_switcher.size(); ++i)
        m_switcher[i]->setText(s(labels[i]));
    m_name->setPlaceholderText(s(mobileTexts::nameLabel));
    m_cancel->setText(s(commonTexts::cancel));
    m_create->setText(s(gpsSharedTexts::createGeofence));
    m_create->setIcon(filledButtonIconOf(materialIcon::addLocation, theme.scheme, 18));
    // Rows, hint and coordinates hold translated text and theme colours, so they are made again.
    redraw();
}

// Runs when the geofence list changes and as the second half of redraw. Rows of the create sheet
// are not touched here.
void MobileGeofenceWorkspace::showGeofences()
{
    const AppStrings& s = AppStrings::of(this);
    const AsyncValue<QList<Geofence>>& state = m_account.read(geofenceListProvider);
    m_progress->setVisible(state.isLoading());
    m_list->setGeofences(state);
    drawGeofences(*m_map, state);
    m_hint->setText(m_draft.center ? centerText(s, *m_draft.center) : s(mobileTexts::hintNoCenter));
    m_create->setEnabled(canCreate());
    // The hint may now need more or fewer lines, so its size and place are worked out again.
    placeSheet();
}

// Makes the sheet's rows anew from m_draft, m_notificationsOpen and the trucks, in the order the
// user works: trucks, centre, name, coverage, notifications.
void MobileGeofenceWorkspace::buildCreateSheet()
{
    const AppStrings& s = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    // The name field has to leave the layout first, or clearLayout would delete it with the other
    // rows. On the first call it is not in the layout yet, and this does nothing.
    m_sheetLayout->removeWidget(m_name);
    geofenceUi::clearLayout(m_sheetLayout);
    const QList<Truck> trucks = selectableTrucks();
    // Captures by reference, so it must not be kept beyond this call. It also adds the card to the
    // sheet's column.
    const auto stepCard = [&](const QString& name, int number, bool done, const QString& text) {
        auto* card = new QPushButton(m_sheetContent);
        card->setObjectName(name);
        card->setFlat(true);
        // A finished step shows a check mark whatever its number; an open one shows one or two.
        card->setIcon(materialIconOf(done ? materialIcon::checkCircle : (number == 1 ? materialIcon::looksOne : materialIcon::looksTwo),
            done ? theme.scheme.primary : theme.scheme.onSurfaceVariant, 20));
        card->setText(text);
        card->setStyleSheet(u"QPushButton { text-align: left; padding: 10px; border-radius: 10px; background: %1; color: %2; }"_s.arg(
            cssColor(done ? withAlpha(theme.scheme.primaryContainer, 0.6) : theme.scheme.surfaceVariant), cssColor(theme.scheme.onSurface)));
        m_sheetLayout->addWidget(card);
        return card;
    };
    QPushButton* trucksCard = stepCard(u"gps-geofence-mobile-trucks"_s, 1, !m_draft.truckIds.isEmpty(), trucksText());
    trucksCard->setEnabled(!trucks.isEmpty());
    connect(trucksCard, &QPushButton::clicked, this, [this] { pickGeofenceTrucks(false); });
    auto* centerRow = new QHBoxLayout;
    QPushButton* centerCard = stepCard(u"gps-geofence-mobile-center"_s, 2, m_draft.center.has_value(),
        m_draft.center ? centerText(s, *m_draft.center) : s(mobileTexts::stepCenter));
    // stepCard has put the card in the column, but here it shares a row with the remove button, so
    // it is taken out again.
    m_sheetLayout->removeWidget(centerCard);
    centerRow->addWidget(centerCard, 1);
    if (m_draft.center) {
        QPushButton* remove = variantButton(u"geofence-remove-pin"_s, s(gpsSharedTexts::removePin), "text", m_sheetContent);
        connect(remove, &QPushButton::clicked, this, [this] {
            m_draft.center.reset();
            // The centre is cleared at once, but storing and drawing are queued, because the
            // redraw removes the button whose click is being handled.
            QMetaObject::invokeMethod(this, [this] { draftEdited(); }, Qt::QueuedConnection);
        });
        centerRow->addWidget(remove);
    }
    m_sheetLayout->addLayout(centerRow);
    // Puts the kept field back in its place below the centre, with its text and cursor untouched
    // by the rebuild.
    m_sheetLayout->addWidget(m_name);
    addCoverageRows(m_sheetLayout, m_sheetContent, u"gps-geofence-mobile-coverage"_s);
    QPushButton* notificationsTile = variantButton(u"gps-geofence-mobile-notifications"_s, s(commonTexts::notifications), "text", m_sheetContent);
    notificationsTile->setIcon(
        materialIconOf(m_notificationsOpen ? materialIcon::expandLess : materialIcon::expandMore, theme.scheme.onSurfaceVariant, 18));
    connect(notificationsTile, &QPushButton::clicked, this, [this] {
        m_notificationsOpen = !m_notificationsOpen;
        // Opening this section is no change to the draft, so it is drawn again without being
        // stored.
        QMetaObject::invokeMethod(this, [this] { redraw(); }, Qt::QueuedConnection);
    });
    m_sheetLayout->addWidget(notificationsTile, 0, Qt::AlignLeft);
    // The boxes exist only while the section is open; the draft keeps both values when it is
    // closed.
    if (m_notificationsOpen) {
        auto* push = new QCheckBox(s(gpsSharedTexts::pushNotification), m_sheetContent);
        push->setObjectName(u"geofence-push"_s);
        // Set before the signal is connected. Otherwise a checked box would report a change while
        // being built and queue another redraw, over and over.
        push->setChecked(m_draft.push);
        connect(push, &QCheckBox::toggled, this, [this](bool on) {
            m_draft.push = on;
            QMetaObject::invokeMethod(this, [this] { draftEdited(); }, Qt::QueuedConnection);
        });
        m_sheetLayout->addWidget(push);
        auto* email = new QCheckBox(s(gpsSharedTexts::emailNotification), m_sheetContent);
        email->setObjectName(u"geofence-email"_s);
        email->setChecked(m_draft.email);
        connect(email, &QCheckBox::toggled, this, [this](bool on) {
            // The box's new state is carried along to setEmail, and m_draft.email is not changed
            // here.
            QMetaObject::invokeMethod(this, [this, on] { setEmail(on); }, Qt::QueuedConnection);
        });
        m_sheetLayout->addWidget(email);
        addEmailRows(m_sheetLayout, m_sheetContent);
    }
    if (m_account.read(geofenceListProvider).hasError())
        m_sheetLayout->addWidget(geofenceColouredLine(s(geofenceTexts::loadError), u"gps-geofence-mobile-load-error"_s, theme.scheme.error, m_sheetContent));
    m_sheetLayout->addStretch(1);
    m_create->setEnabled(canCreate());
    static_cast<SheetToggleHandle*>(m_sheetToggle)->setExpanded(isSheetExpanded());
}

// Shows a stored geofence in a bottom sheet with a fresh map, so the main map and the draft on it
// are left alone.
void MobileGeofenceWorkspace::showGeofenceOnMap(const Geofence& geofence)
{
    m_selectedId = geofence.id;
    m_list->setSelectedGeofenceId(geofence.id);
    auto* content = new QWidget;
    content->setObjectName(u"gps-geofence-mobile-focus"_s);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    auto* focus = new TileMapWidget(m_account.read(mapTileSourceProvider), content);
    focus->setObjectName(u"gps-geofence-mobile-focus-map"_s);
    // The map asks for 60 % of the window's height: 487 px in a window of 812.
    focus->setMinimumHeight(int(window()->height() * 0.6));
    QList<webMercator::GeoPoint> points;
    for (const QMap<QString, double>& point : geofence.coordinates)
        points.append({point.value(u"lat"_s), point.value(u"lng"_s)});
    // Without points there is no position for a marker, and points[0] would be out of range, so
    // the map opens empty.
    if (!points.isEmpty()) {
        MapMarker marker;
        marker.id = geofence.id;
        // The marker stands at the first point, which for a polygon is one of its corners.
        marker.position = points[0];
        marker.label = geofence.name;
        marker.glyph = geofenceUi::kFenceIcon;
        if (geofence.type == GeofenceType::circle)
            marker.radiusMeters = geofence.radius.value_or(0);
        focus->setMarkers({marker});
        focus->setSelectedMarkerId(geofence.id);
        if (geofence.type == GeofenceType::polygon) {
            QColor fill = themeOf(this).scheme.primary;
            // Changes a copy of the colour, so the outline below keeps the full primary colour.
            fill.setAlphaF(0.2);
            focus->setAreas({MapArea{geofence.id, points, fill, themeOf(this).scheme.primary}});
        }
        focus->fitToPoints(points, 48, 14);
    }
    column->addWidget(focus, 1);
    auto* sheet = new AppBottomSheet(window(), content, AppBottomSheet::Options{.title = geofence.name, .scrollable = false,
        .maxHeightFactor = 0.78});
    sheet->setObjectName(u"gps-geofence-mobile-focus-sheet"_s);
    // The sheet deletes itself once it is finished, as no member keeps a pointer to it.
    connect(sheet, &AppBottomSheet::finished, sheet, &QObject::deleteLater);
    sheet->show();
}

} // namespace quorvane
