/*
 * Assembles the fleet page from three stacked sections (overview, vehicles, assignments) and keeps
 * it in step with the account's providers. Section, selection and layout are held in providers: a
 * control writes there, a listener answers, and refresh() reads the inputs again and hands the
 * visible vehicles to the table, the grid and the pairs view. Deletions run as coroutines that
 * check after each wait whether they may go on. Without an account the page is still built, but
 * its lists stay unfilled.
 */
#include "fleet/ui/FleetManagementScreen.h"

#include "core/auth/AccountSession.h"
#include "core/runtime/BackgroundTask.h"
#include "core/shell/AppRouter.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/AppBackButton.h"
#include "core/ui/FlowLayout.h"
#include "core/ui/KeyboardShortcutScope.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/MessageHost.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/TableLoadingSkeleton.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "core/util/PreferenceKeys.h"
#include "domain/fleet/FleetLiveLists.h"
#include "domain/fleet/FleetRows.h"
#include "fleet/logic/FleetFiltersController.h"
#include "fleet/logic/FleetListQuery.h"
#include "fleet/logic/FleetProviders.h"
#include "fleet/logic/FleetSharedTexts.h"
#include "fleet/logic/FleetVehicleRows.h"
#include "fleet/logic/FleetVisibleList.h"
#include "fleet/logic/TruckActionsController.h"
#include "fleet/ui/FleetAvailabilityWidgets.h"
#include "fleet/ui/FleetLayoutSwitch.h"
#include "fleet/ui/FleetMaintenanceAlertsDialog.h"
#include "fleet/ui/FleetOverviewHost.h"
#include "fleet/ui/FleetPageAccount.h"
#include "fleet/ui/FleetSavedViewsMenu.h"
#include "fleet/ui/FleetSectionTabBar.h"
#include "fleet/ui/FleetSelectionBar.h"
#include "fleet/ui/FleetSharedViews.h"
#include "fleet/ui/FleetSurfaceTheme.h"
#include "fleet/ui/FleetTable.h"
#include "fleet/ui/FleetTexts.h"
#include "fleet/ui/FleetVehicleGrid.h"
#include "fleet/ui/TruckTrailerPairsView.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace quorvane {

namespace {


// The reference points at state the container holds, so refresh() fetches it anew each time
// instead of keeping it.
const AsyncValue<QList<Truck>>& vehicleState(ProviderContainer& account)
{
    return account.read(fleetTrucksStreamProvider);
}

} // namespace

// The order matters: the pages come first, because followProviders() and retranslate() use their
// widgets. applySection() comes last, after retranslate() has given the tab bar the items to
// select from.
FleetManagementScreen::FleetManagementScreen(PageContext context, QWidget* parent)
    : QWidget(parent), m_context(context), m_account(fleetAccount(context))
{
    setObjectName(QStringLiteral("fleetManagementScreen"));
    new FleetSurfaceTheme(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 16, 24, 16);
    layout->setSpacing(12);

    layout->addLayout(makeTitleBar());

    m_tabs = new FleetSectionTabBar(QStringLiteral("fleetSection"), [this](const QVariant& value) { showSection(value.toInt()); }, this);
    layout->addWidget(m_tabs);
    layout->addSpacing(4);

    m_sections = new QStackedWidget;
    m_sections->setObjectName(QStringLiteral("fleetSections"));
    layout->addWidget(m_sections, 1);

    // applySection() uses the section number as the index in this stack, so the pages must be
    // added in the order 0 overview, 1 vehicles, 2 assignments, and FleetSection must be numbered
    // alike.
    m_sections->addWidget(new FleetOverviewHost(m_account, m_context.router));

    m_sections->addWidget(makeVehiclesPage());
    m_sections->addWidget(makeAssignmentsPage());

    auto* keys = new KeyboardShortcutScope(this);
    connect(keys, &KeyboardShortcutScope::newRequested, this, [this] { handleShortcut(0); });
    connect(keys, &KeyboardShortcutScope::searchRequested, this, [this] { handleShortcut(1); });
    connect(keys, &KeyboardShortcutScope::refreshRequested, this, [this] { handleShortcut(2); });

    if (m_account)
        followProviders();
    retranslate();
    if (m_account) {
        m_subscriptions.push_back(
            m_account->listen(fleetSectionProvider, [this] { applySection(int(m_account->read(fleetSectionProvider))); }));
        applySection(int(m_account->read(fleetSectionProvider)));
    } else {
        // With no provider to hold a section, the page opens on the vehicles.
        applySection(1);
    }
}

FleetManagementScreen::~FleetManagementScreen() = default;

// Only watches the list bar and never consumes the event: the base class's answer lets the bar
// handle it as usual.
bool FleetManagementScreen::eventFilter(QObject* watched, QEvent* event)
{
    // A new width, or a text of the line that changed its size.
    if (watched == m_listBar && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest))
        placeListBarAlerts();
    return QWidget::eventFilter(watched, event);
}

// Measures the line as if the alerts button stood on it, wherever it is now, so the answer does
// not depend on its present place. Hints of 100, 260 and 240 px with two gaps of 12 need 624: a
// bar of 600 px puts the button under the line, one of 624 px keeps it there.
void FleetManagementScreen::placeListBarAlerts()
{
    const int spacing = std::max(0, m_listLine->spacing());
    const int needed = m_count->sizeHint().width() + spacing + m_layoutSwitch->sizeHint().width() + spacing + m_alerts->sizeHint().width();
    const bool under = needed > m_listBar->width();
    // Moving the button makes the bar ask for a new layout, which leads back here through the
    // event filter; this return ends the round.
    if (under == m_alertsUnder)
        return;
    m_alertsUnder = under;
    // Only one of the two lines holds the button. removeWidget() does nothing in a layout without
    // it, so there is no need to ask which.
    m_listLine->removeWidget(m_alerts);
    m_alertsLine->removeWidget(m_alerts);
    // Index 0 is ahead of the second line's stretch. Index 2 on the first line is after the count
    // and the layout switch and before the stretch.
    if (under)
        m_alertsLine->insertWidget(0, m_alerts);
    else
        m_listLine->insertWidget(2, m_alerts);
    // Placed at once: what is shown at this width is already where it goes.
    m_listBar->layout()->activate();
}

// The labels and the button are made without text; retranslate() fills them, and updateAddAction()
// picks the button's form. Where leadingBackButton() gives null, the titles start the row.
QHBoxLayout* FleetManagementScreen::makeTitleBar()
{
    auto* bar = new QHBoxLayout;
    if (QToolButton* back = leadingBackButton(m_context.router, this))
        bar->addWidget(back, 0, Qt::AlignTop);
    auto* titles = new QVBoxLayout;
    m_title = plainTextLabel();
    m_title->setObjectName(QStringLiteral("fleetTitle"));
    m_title->setStyleSheet(QStringLiteral("font-size: 22px; font-weight: 600;"));
    m_subtitle = plainTextLabel();
    m_subtitle->setObjectName(QStringLiteral("fleetSubtitle"));
    titles->addWidget(m_title);
    titles->addWidget(m_subtitle);
    bar->addLayout(titles, 1);
    m_add = variantButton(QStringLiteral("fleetAddVehicle"), QString(), "filled", this);
    connect(m_add, &QPushButton::clicked, this, [this] {
        if (m_context.router)
            m_context.router->go(QStringLiteral("/transport/fleet/add"));
    });
    bar->addWidget(m_add);
    return bar;
}

// Lays out the search row, the list bar, the selection bar and the list from top to bottom. Both
// the table and the selection bar report to setSelection(), and refresh() hands the outcome back
// to both, so neither has to know of the other.
QWidget* FleetManagementScreen::makeVehiclesPage()
{
    auto* vehiclesPage = new QWidget;
    auto* vehiclesLayout = new QVBoxLayout(vehiclesPage);
    vehiclesLayout->setContentsMargins(0, 0, 0, 0);
    auto* searchRow = new QHBoxLayout;
    m_search = new FleetSearchField(m_account, fleetTexts::searchHint);
    searchRow->addWidget(m_search, 1);
    searchRow->addWidget(new FleetSavedViewsMenu(m_account, this));
    m_filter = new QToolButton;
    m_filter->setObjectName(QStringLiteral("fleetFilterButton"));
    connect(m_filter, &QToolButton::clicked, this, &FleetManagementScreen::openFilters);
    searchRow->addWidget(m_filter);
    vehiclesLayout->addLayout(searchRow);
    m_count = plainTextLabel();
    m_count->setObjectName(QStringLiteral("fleetVehicleCount"));
    // The count, the layout switch and the alerts on one line; where it is too short (the
    // Bulgarian texts need some 720 px) the alerts move to a line of their own under it.
    m_listBar = new QWidget;
    m_listBar->setObjectName(QStringLiteral("fleetListBar"));
    auto* listLines = new QVBoxLayout(m_listBar);
    listLines->setContentsMargins(0, 0, 0, 0);
    listLines->setSpacing(8);
    m_listLine = new QHBoxLayout;
    m_listLine->setSpacing(12);
    m_listLine->addWidget(m_count);
    m_layoutSwitch = new FleetLayoutSwitch(m_account, this);
    m_listLine->addWidget(m_layoutSwitch);
    m_alerts = variantButton(QStringLiteral("fleetMaintenanceAlerts"), QString(), "text", this);
    // The icon is not among the things retranslate() sets, so it is drawn here as soon as the
    // button exists.
    recolour();
    connect(m_alerts, &QPushButton::clicked, this, [this] {
        if (m_account)
            openFleetMaintenanceAlerts(this, *m_account, m_context.router, false);
    });
    // Its width holds the window no wider: a line too short for it moves it under.
    m_alerts->setMinimumWidth(1);
    m_listLine->addWidget(m_alerts);
    m_listLine->addStretch(1);
    listLines->addLayout(m_listLine);
    m_alertsLine = new QHBoxLayout;
    m_alertsLine->addStretch(1);
    listLines->addLayout(m_alertsLine);
    // Installed only now because the filter measures the count, the switch and the button, which
    // must all exist by then.
    m_listBar->installEventFilter(this);
    vehiclesLayout->addWidget(m_listBar);

    m_selectionBar = new FleetSelectionBar(this);
    connect(m_selectionBar, &FleetSelectionBar::clearRequested, this, [this] { setSelection({}); });
    // A slot cannot wait for a coroutine, so the deletion is started as a task with the screen as
    // its owner.
    connect(m_selectionBar, &FleetSelectionBar::deleteRequested, this,
        [this] { startOwnedTask(this, QStringLiteral("fleetBulkDelete"), [this] { return deleteSelected(); }); });
    vehiclesLayout->addWidget(m_selectionBar);

    // refresh() selects these pages by number: 0 is the state page, 1 the table and 2 the grid.
    m_listStates = new QStackedWidget;
    m_listStates->addWidget(makeListStatePage("fleetListState", "fleetRetry", m_stateText, m_retry, m_skeleton));

    m_table = new FleetTable(m_account);
    m_listStates->addWidget(m_table);
    m_grid = new FleetVehicleGrid(m_account, m_context.router);
    m_listStates->addWidget(m_grid);
    vehiclesLayout->addWidget(m_listStates, 1);
    connect(m_table, &FleetTable::selectionChanged, this, [this](const QSet<QString>& ids) { setSelection(ids); });
    connect(m_table, &FleetTable::openRequested, this, [this](const QString& id) {
        if (m_context.router)
            m_context.router->push(QStringLiteral("/transport/fleet/trucks/") + id);
    });
    connect(m_table, &FleetTable::editRequested, this, [this](const QString& id) {
        if (m_context.router)
            m_context.router->go(QStringLiteral("/transport/fleet/edit/") + id);
    });
    connect(m_table, &FleetTable::deleteRequested, this,
        [this](const QString& id) { startOwnedTask(this, QStringLiteral("fleetDelete"), [this, id] { return deleteOne(id); }); });
    return vehiclesPage;
}

QWidget* FleetManagementScreen::makeAssignmentsPage()
{
    // Assignments: the truck-trailer pairs of the visible list; a vehicle opens its edit form.
    m_pairs = new TruckTrailerPairsView([this](const Truck& vehicle) {
        if (m_context.router)
            m_context.router->go(QStringLiteral("/transport/fleet/edit/") + vehicle.id);
    });
    // Page 0 tells the state and page 1 holds the pairs. refresh() first selects 1, and goes back
    // to 0 when there is a state to tell instead.
    m_topologyStates = new QStackedWidget;
    m_topologyStates->addWidget(makeListStatePage("fleetTopologyState", "fleetTopologyRetry", m_topologyStateText, m_topologyRetry, m_topologySkeleton));
    m_topologyStates->addWidget(m_pairs);
    return m_topologyStates;
}

// Builds one state page and hands its parts out through the reference arguments, so the vehicles
// and the assignments each get their own widgets from the same code. Retry reads the vehicle
// stream again from either page, since both sections show the same list.
QWidget* FleetManagementScreen::makeListStatePage(const char* textName, const char* retryName, QLabel*& text,
    QPushButton*& retry, TableLoadingSkeleton*& skeleton)
{
    auto* page = new QWidget;
    auto* stateLayout = new QVBoxLayout(page);
    // While the first vehicles load: the table-shaped placeholder instead of the texts.
    skeleton = new TableLoadingSkeleton(10, 6, page);
    skeleton->setObjectName(QString::fromLatin1(textName) + u"Skeleton"_qs);
    skeleton->hide();
    stateLayout->addWidget(skeleton, 1);
    stateLayout->addStretch(1);
    text = plainTextLabel();
    text->setObjectName(QString::fromLatin1(textName));
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    stateLayout->addWidget(text);
    retry = variantButton(QString::fromLatin1(retryName), QString(), "outlined", this);
    stateLayout->addWidget(retry, 0, Qt::AlignHCenter);
    stateLayout->addStretch(1);
    connect(retry, &QPushButton::clicked, this, [this] {
        if (m_account)
            m_account->invalidate(fleetTrucksStreamProvider);
    });
    return page;
}

// Needs an account, which the constructor checks before the call. The listeners here all lead to
// the same refresh(), which reads its inputs afresh, so it does not matter which of them fires or
// in what order. The section is followed separately, because its listener must also move the tab
// and the page.
void FleetManagementScreen::followProviders()
{
    followFleetListInputs(*m_account, m_listInputs, this, [this] { refresh(); }, m_subscriptions);
    m_subscriptions.push_back(m_account->listen(fleetVehicleLayoutProvider, [this] { refresh(); }));
    // The selection empties itself when the section, the search or the filters change.
    m_subscriptions.push_back(m_account->listen(fleetSelectionProvider, [this] { refresh(); }));
    m_subscriptions.push_back(m_account->listen(fleetVehicleRowsProvider, [this] { refresh(); }));
    // The task is owned by the table and captures the table itself, so it need not reach it
    // through the screen.
    FleetTable* table = m_table;
    startOwnedTask(table, QStringLiteral("truckTableSettings"), [table] { return table->loadSettings(); });
}

// Without an account there is nowhere to keep a selection, so it reads as empty.
QSet<QString> FleetManagementScreen::selection() const
{
    return m_account ? m_account->read(fleetSelectionProvider) : QSet<QString>();
}

// The comparison also ends a possible circle: refresh() passes the ids to the table, and if the
// table reports them back as a change, they are equal and nothing is set again.
void FleetManagementScreen::setSelection(const QSet<QString>& ids)
{
    if (m_account && m_account->read(fleetSelectionProvider) != ids)
        m_account->set(fleetSelectionProvider, ids); // comes back through the listener
}

QList<Truck> FleetManagementScreen::visibleVehicles() const
{
    return m_account ? visibleFleetVehicles(*m_account, m_listInputs) : QList<Truck>();
}

// Applying the section directly as well makes the tabs work without an account. With one, the
// listener may have applied it already; the second run then sets the same values.
void FleetManagementScreen::showSection(int section)
{
    if (m_account && m_account->read(fleetSectionProvider) != FleetSection(section))
        m_account->set(fleetSectionProvider, FleetSection(section)); // comes back through the listener
    applySection(section);
}

// Shows the section without writing to the provider, so the provider's listener can call it
// without setting off another change.
void FleetManagementScreen::applySection(int section)
{
    m_section = section;
    m_tabs->setSelected(section);
    m_sections->setCurrentIndex(section);
    refresh();
}

// The common redraw behind the listeners. It needs the widgets of both list pages, so it may run
// only after they are built. Without an account it leaves the page as it is.
void FleetManagementScreen::refresh()
{
    const AppStrings& strings = AppStrings::of(this);
    if (!m_account)
        return;
    const AsyncValue<QList<Truck>>& state = vehicleState(*m_account);
    // `all` is what has loaded, `visible` what the search and filters leave of it. The states
    // below are chosen by `all`, so filters that match nothing give an empty list and not the note
    // that there are no trucks yet.
    const QList<Truck> all = state.valueOrNull() ? *state.valueOrNull() : QList<Truck>();
    const QList<Truck> visible = visibleVehicles();

    // List states.
    // Both list sections show the list's state the same way until it has vehicles.
    // A QString is shown as it is, the empty-list note as the markup it is built as.
    const auto showState = [&](const auto& text, bool retry, bool loading = false) {
        for (auto [label, button, stack, skeleton] : {std::tuple{m_stateText, m_retry, m_listStates, m_skeleton},
                 std::tuple{m_topologyStateText, m_topologyRetry, m_topologyStates, m_topologySkeleton}}) {
            setLabelText(label, text);
            label->setVisible(!loading);
            button->setVisible(retry);
            skeleton->setVisible(loading);
            stack->setCurrentIndex(0);
        }
    };
    m_topologyStates->setCurrentIndex(1);
    // The placeholder appears only while nothing has loaded, so a re-read keeps the present
    // vehicles on screen. The error is tested before the empty list: a failed first load has no
    // vehicles either and would otherwise pass for an empty fleet.
    if (state.isLoading() && all.isEmpty()) {
        showState(QString(), false, true);
    } else if (state.hasError()) {
        QString message;
        // An exception_ptr gives no direct access to what it holds, so the error is rethrown here
        // to read its text.
        try {
            std::rethrow_exception(state.error());
        } catch (const std::exception& error) {
            message = QString::fromUtf8(error.what());
        }
        showState(QString(strings(commonTexts::errorLoadingTrucks) + u'\n' + strings(commonTexts::errorPrefix) + message), true);
    } else if (all.isEmpty()) {
        showState(RichText::fromHtml(QStringLiteral("<b>%1</b><br>%2")).arg(strings(fleetSharedTexts::noTrucksYet)).arg(strings(fleetTexts::addFirst)),
                  false);
    } else if (m_account->read(fleetVehicleLayoutProvider) == FleetVehicleLayout::grid) {
        // The grid is filled only while it is the chosen layout. Switching to it comes back
        // through the layout listener, which fills it then.
        m_grid->setVehicles(visible, m_listInputs, m_account->clock());
        m_listStates->setCurrentIndex(2);
    } else {
        m_listStates->setCurrentIndex(1);
    }

    // Outside the branches, so the table stays current even while the grid or a state page covers
    // it. The rows go in before the selected ids that refer to them.
    m_table->setVehicles(visible, m_listInputs, m_account->clock());
    const QSet<QString> chosen = selection();
    m_table->setSelectedIds(chosen);

    // Counts the visible vehicles, not all that have loaded, so the number falls as filters are
    // added.
    m_count->setText(QString::number(visible.size()) + strings(commonTexts::vehiclesCount));
    m_selectionBar->setCount(int(chosen.size()));
    // Three active filters put "3" after the sign; with none the sign stands alone. The number
    // comes from the applied filters.
    const int active = m_account->read(fleetFiltersProvider).filters().activeFilterCount();
    m_filter->setText(active > 0 ? QStringLiteral("⚲ %1").arg(active) : QStringLiteral("⚲"));

    m_pairs->setVehicles(visible);
}

void FleetManagementScreen::openFilters()
{
    if (m_account)
        openFleetFilterDialog(this, *m_account);
}

// 0 opens the form for a new vehicle, 1 goes to the search and 2 reads the vehicles again. The
// search switches to the vehicles section first, because its field stands on that page and must be
// visible to take typing.
void FleetManagementScreen::handleShortcut(int which)
{
    if (which == 0 && m_context.router)
        m_context.router->go(QStringLiteral("/transport/fleet/add"));
    else if (which == 1) {
        showSection(1);
        m_search->setFocus(Qt::ShortcutFocusReason);
    } else if (which == 2 && m_account)
        m_account->invalidate(fleetTrucksStreamProvider);
}

// The id is taken by value: a coroutine keeps its parameters for as long as it runs, while a
// reference could lose its target during the first wait.
QCoro::Task<void> FleetManagementScreen::deleteOne(QString id)
{
    if (!m_account)
        co_return;
    const AppStrings& strings = AppStrings::of(this);
    // The id stands in for the plate in the question when the vehicle is not in the visible list.
    QString plate = id;
    for (const Truck& truck : visibleVehicles()) {
        if (truck.id == id)
            plate = truck.plateNumber;
    }
    QPointer<FleetManagementScreen> self(this);
    // The account may end (a sign-out) while the confirmation is open: it is read afterwards only
    // while both the screen and the account live.
    const AsyncGuard::Ticket alive = AsyncGuard::ticketFor(this) & m_account->lifetimeTicket();
    const std::optional<bool> confirmed = co_await showConfirmDialog(this, strings(fleetTexts::deleteTruck),
        strings(TextPair{"Are you sure you want to delete the truck with plate number ",
            "Сигурни ли сте, че искате да изтриете камиона с рег. номер "})
            + plate + u'?',
        strings(commonTexts::deleteText));
    // An empty optional also differs from true, so a dialog that gives no answer counts as a
    // refusal.
    if (!alive || confirmed != true)
        co_return;
    auto task = m_account->read(truckActionsControllerProvider).deleteTruck(id);
    const TruckState outcome = co_await std::move(task);
    // The screen may have closed while the deletion ran, so it is checked once more before a
    // message is shown on it. Success gives no message.
    if (self && outcome.kind == TruckState::Kind::error)
        showFleetSnackBar(this, strings(commonTexts::errorPrefix) + outcome.message, true);
}

// Deletes the selected vehicles after one confirmation for all of them. The targets are fixed
// before the question is asked, so the number in it stays true to what is attempted even if the
// list or the selection changes while the dialog is open.
QCoro::Task<void> FleetManagementScreen::deleteSelected()
{
    if (!m_account)
        co_return;
    const AppStrings& strings = AppStrings::of(this);
    const QList<Truck> targets = selectedFleetVehicles(visibleVehicles(), selection());
    if (targets.isEmpty())
        co_return;
    // The account may end (a sign-out) while the confirmation is open or a deletion waits: it is
    // touched afterwards only while both the screen and the account live.
    const AsyncGuard::Ticket alive = AsyncGuard::ticketFor(this) & m_account->lifetimeTicket();
    const std::optional<bool> confirmed = co_await showConfirmDialog(this, strings(fleetTexts::deleteTrucks),
        strings(TextPair{"Are you sure you want to delete ", "Сигурни ли сте, че искате да изтриете "})
            + QString::number(targets.size()) + strings(TextPair{" truck(s)?", " камион(а)?"}),
        strings(commonTexts::deleteText));
    if (!alive || confirmed != true)
        co_return;
    int deleted = 0;
    QStringList failed;
    // Works through the trucks one at a time and goes on after a failure. With three trucks and
    // the second refused, `deleted` ends at 2 and `failed` holds one plate, so both messages below
    // appear.
    for (const Truck& truck : targets) {
        auto task = m_account->read(truckActionsControllerProvider).deleteTruck(truck.id);
        const TruckState outcome = co_await std::move(task);
        // Each wait gives the screen or the account time to end, so the ticket is tested on every
        // round. Leaving here also skips the messages and the re-read, which need both.
        if (!alive)
            co_return;
        // Only the kind `deleted` counts as success; an outcome of another kind puts the plate on
        // the failed list.
        if (outcome.kind == TruckState::Kind::deleted)
            ++deleted;
        else
            failed.append(truck.plateNumber);
    }
    // Empties the selection even when some deletions failed; the message names those trucks by
    // plate.
    setSelection({});
    if (deleted > 0)
        showFleetSnackBar(this, strings(TextPair{"Deleted ", "Изтрити "}) + QString::number(deleted)
                                    + strings(TextPair{" truck(s)", " камион(а)"}));
    if (!failed.isEmpty())
        showFleetSnackBar(this, strings(TextPair{"Could not delete: ", "Не можаха да се изтрият: "}) + failed.join(u", "), true);
    // The live list follows the deletions through realtime; a re-read now shows them at once.
    m_account->invalidate(fleetTrucksStreamProvider);
}

void FleetManagementScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    updateAddAction();
}

// Below a window width of 1200 px the button shows only "+" and its text moves to the tooltip;
// from 1200 px on it shows both and needs no tooltip. The width is the window's, not the page's.
// It runs on each resize and again from retranslate(), since the text depends on the language.
void FleetManagementScreen::updateAddAction()
{
    const QString text = AppStrings::of(this)(fleetTexts::addVehicle);
    const bool iconOnly = window()->width() < 1200;
    m_add->setText(iconOnly ? u"+"_qs : u"+ "_qs + text);
    m_add->setToolTip(iconOnly ? text : QString());
}

// Sets the texts that do not depend on data, and ends with refresh(), which builds the others,
// such as the count and the state messages, in the new language.
void FleetManagementScreen::retranslate()
{
    const AppStrings& strings = AppStrings::of(this);
    m_title->setText(strings(fleetSharedTexts::fleetManagement));
    m_subtitle->setText(strings(fleetTexts::subtitle));
    updateAddAction();
    // The last value of each item is the section number the tab bar passes to showSection(), so it
    // must match the page's place in the stack.
    m_tabs->setItems({{materialIcon::dashboard, strings(fleetSharedTexts::overview), int(FleetSection::overview)},
        {materialIcon::localShipping, strings(commonTexts::vehicles), int(FleetSection::vehicles)},
        {materialIcon::accountTree, strings(fleetTexts::assignments), int(FleetSection::topology)}});
    m_filter->setToolTip(strings(fleetTexts::filterVehicles));
    m_retry->setText(strings(commonTexts::tryAgain));
    m_topologyRetry->setText(strings(commonTexts::tryAgain));
    findChild<QPushButton*>(QStringLiteral("fleetMaintenanceAlerts"))->setText(strings(TextPair{"Fleet maintenance alerts", "Сигнали за поддръжка на автопарка"}));
    refresh();
}

void FleetManagementScreen::recolour()
{
    m_alerts->setIcon(materialIconOf(materialIcon::build, themeOf(this).scheme.primary, 18));
}

// The button is tested because a palette change can arrive while the constructor is still at work,
// before there is an icon to redraw.
void FleetManagementScreen::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    // The alerts button's icon was drawn in the theme the screen was built in.
    if (event->type() == QEvent::PaletteChange && m_alerts)
        recolour();
    QWidget::changeEvent(event);
}

} // namespace quorvane
