/*
 * Shows the compact fleet page: three sections over one stack of content pages, with search,
 * filters, selection and deletion. The state lives in the account's providers, and the widgets
 * write to them and wait for the change to come back through a listener. Such changes end in
 * refresh, which works out the whole view anew and picks the page to show. Deletions are
 * coroutines that must check, after each wait, that the screen and the account still exist.
 * Without an account the frame is still built, but nothing is followed or loaded. FleetScreenHost
 * at the end chooses between this screen and the wide one.
 */
#include "fleet/ui/CompactFleetScreen.h"

#include "core/auth/AccountSession.h"
#include "core/runtime/BackgroundTask.h"
#include "core/runtime/FailureText.h"
#include "core/shell/AppRouter.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/CompactBlocks.h"
#include "core/ui/CompactPageScaffold.h"
#include "core/ui/CompactWideSwitcher.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/MessageHost.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/NavigationModel.h"
#include "core/ui/NoSearchResultsView.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "domain/fleet/FleetLiveLists.h"
#include "domain/fleet/FleetRows.h"
#include "fleet/logic/FleetCompactRows.h"
#include "fleet/logic/FleetFiltersController.h"
#include "fleet/logic/FleetListQuery.h"
#include "fleet/logic/FleetProviders.h"
#include "fleet/logic/FleetReload.h"
#include "fleet/logic/FleetSharedTexts.h"
#include "fleet/logic/FleetViewPreferences.h"
#include "fleet/logic/FleetVisibleList.h"
#include "fleet/logic/TruckActionsController.h"
#include "fleet/logic/TruckViewModels.h"
#include "fleet/ui/CompactFleetListParts.h"
#include "fleet/ui/CompactFleetSelectionBar.h"
#include "fleet/ui/FleetAvailabilitySummary.h"
#include "fleet/ui/FleetEmptyState.h"
#include "fleet/ui/FleetMaintenanceAlertsDialog.h"
#include "fleet/ui/FleetManagementScreen.h"
#include "fleet/ui/FleetOverviewHost.h"
#include "fleet/ui/FleetPageAccount.h"
#include "fleet/ui/FleetSavedViewsMenu.h"
#include "fleet/ui/FleetSharedViews.h"
#include "fleet/ui/FleetSurfaceTheme.h"
#include "fleet/ui/FleetTexts.h"
#include "fleet/ui/TractorTrailerList.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <qcoro/qcorosignal.h>

namespace quorvane {

namespace {


// The values are indices into m_content, so their order must be the order in which
// makeContentPages adds its pages.
enum ContentPage { overviewPage, loadingPage, errorPage, emptyPage, noResultsPage, listPage, pairsPage };

} // namespace

// The order matters: all widgets are made first, then the providers are followed, which also reads
// the current section. After that retranslate and applySection may run, since both end in refresh
// and touch nearly every widget made here.
CompactFleetScreen::CompactFleetScreen(PageContext context, QWidget* parent)
    : QWidget(parent), m_context(context), m_account(fleetAccount(context))
{
    setObjectName(QStringLiteral("compactFleetScreen"));
    new FleetSurfaceTheme(this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* body = new QWidget(this);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    layout->addLayout(makeSectionButtons());
    layout->addWidget(makeHeaderStack());
    layout->addWidget(makeFilterRow());

    // Both the removal of a chip and Clear All save through the filters controller.
    ProviderContainer* account = m_account;
    // Captures the account pointer and not the screen. The task belongs to the controller it works
    // on and carries its own copy of the filters, so it needs nothing from this widget once
    // started.
    const auto saveFilters = [account](const FleetFilters& next) {
        if (!account)
            return;
        FleetFiltersController& controller = account->read(fleetFiltersProvider);
        startOwnedTask(&controller, QStringLiteral("fleetFiltersSave"), [&controller, next] { return controller.save(next); });
    };
    // Clear All is a save of default-made filters, so it takes the same path as removing one chip.
    m_activeFilters = new FleetActiveFilterBar(saveFilters, [saveFilters] { saveFilters(FleetFilters{}); }, this);
    layout->addWidget(m_activeFilters);

    layout->addWidget(makeContentPages(), 1);
    layout->addLayout(makeAddRow());

    m_alerts = newFleetAlertsButton(this);
    connect(m_alerts, &QToolButton::clicked, this, [this] {
        if (m_account)
            openFleetMaintenanceAlerts(this, *m_account, m_context.router, true);
    });
    CompactPageScaffold::Options frame;
    frame.body = body;
    frame.showBackButton = false;
    frame.actions = {m_alerts};
    frame.onRefresh = [this] { return pullToRefresh(); };
    m_scaffold = new CompactPageScaffold(std::move(frame), nullptr, nullptr, this);
    outer->addWidget(m_scaffold);

    if (m_account)
        followProviders();
    retranslate();
    applySection(m_section);
}

CompactFleetScreen::~CompactFleetScreen() = default;

// Makes the three checkable section buttons without text or icon; retranslate and
// applyThemeColours supply those by position in m_sectionButtons.
QHBoxLayout* CompactFleetScreen::makeSectionButtons()
{
    auto* sections = new QHBoxLayout;
    sections->setContentsMargins(8, 4, 8, 4);
    for (int i = 0; i < 3; ++i) {
        auto* button = new QToolButton(this);
        button->setObjectName(QStringLiteral("fleetCompactSection%1").arg(i));
        button->setCheckable(true);
        button->setAutoRaise(true);
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setMinimumHeight(56);
        button->setFocusPolicy(Qt::NoFocus);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // The index is cast straight to FleetSection, so buttons and enum values must keep the
        // same order. The click writes to the provider, and the section is applied when its
        // listener calls applySection.
        connect(button, &QToolButton::clicked, this, [this, i] {
            if (m_account)
                m_account->set(fleetSectionProvider, FleetSection(i));
        });
        sections->addWidget(button);
        m_sectionButtons.append(button);
    }
    return sections;
}

// Colours are fixed into the icons and style sheets when these are made, so a change of palette
// has to make them again. The icons are listed in the order of the section buttons.
void CompactFleetScreen::applyThemeColours()
{
    const char16_t sectionIcons[] = {materialIcon::dashboard, materialIcon::localShipping, materialIcon::list};
    const AppTheme& theme = themeOf(this);
    const QColor primary = theme.scheme.primary;
    for (int i = 0; i < m_sectionButtons.size(); ++i) {
        m_sectionButtons[i]->setIcon(materialIconOf(sectionIcons[i], theme.scheme.onSurface, 22));
        m_sectionButtons[i]->setStyleSheet(
            QStringLiteral("QToolButton { border: none; border-radius: 16px; padding: 4px; }"
                           "QToolButton:checked { color: %1; font-weight: 600; background: rgba(%2, %3, %4, 30); }")
                .arg(primary.name())
                .arg(primary.red())
                .arg(primary.green())
                .arg(primary.blue()));
    }
    // The add button is made after the section buttons, so a palette change during construction
    // would find none yet.
    if (m_add)
        m_add->setIcon(materialIconOf(materialIcon::add, theme.scheme.onPrimary, 18));
}

// Index 0 is the search field and index 1 the selection bar; refresh switches between them by
// whether anything is selected.
QStackedWidget* CompactFleetScreen::makeHeaderStack()
{
    m_header = new QStackedWidget(this);
    m_search = new FleetSearchField(m_account, commonTexts::search);
    auto* searchPage = new QWidget;
    auto* searchLayout = new QHBoxLayout(searchPage);
    searchLayout->setContentsMargins(16, 8, 16, 0);
    searchLayout->addWidget(m_search);
    m_header->addWidget(searchPage);
    m_selectionBar = new CompactFleetSelectionBar(
        {.onClose = [this] { clearSelection(); },
            .onSelectAll = [this] { selectAllVisible(); },
            .onDelete =
                [this] { startOwnedTask(this, QStringLiteral("compactFleetBulkDelete"), [this] { return deleteSelected(); }); }},
        m_header);
    m_header->addWidget(m_selectionBar);
    return m_header;
}

QWidget* CompactFleetScreen::makeFilterRow()
{
    m_filterRow = new QWidget(this);
    auto* filterLayout = new QHBoxLayout(m_filterRow);
    filterLayout->setContentsMargins(16, 4, 16, 8);
    m_filter = compactIconButton(this, materialIcon::filterList, QString(), m_filterRow);
    m_filter->setObjectName(QStringLiteral("fleetCompactFilterButton"));
    m_filter->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    const int side = m_filter->height();
    m_filter->setMinimumWidth(side);
    // Lifts the upper limit on the width, so the button can grow when the number of active filters
    // stands beside its icon.
    m_filter->setMaximumWidth(QWIDGETSIZE_MAX);
    // Its label beside the icon keeps the app's space at the sides; its height and least width
    // stay the square's, which the app's tool buttons would make larger.
    m_filter->setStyleSheet(QStringLiteral("QToolButton { padding: 0px 8px; min-width: %1px; min-height: %2px; }").arg(side - 16).arg(side));
    connect(m_filter, &QToolButton::clicked, this, [this] {
        if (m_account)
            openFleetFilterDialog(this, *m_account);
    });
    m_count = plainTextLabel();
    m_count->setObjectName(QStringLiteral("fleetCompactCount"));
    filterLayout->addWidget(m_filter);
    filterLayout->addWidget(new FleetSavedViewsMenu(m_account, m_filterRow));
    filterLayout->addStretch(1);
    filterLayout->addWidget(m_count);
    return m_filterRow;
}

// Adds the pages in the order of ContentPage. A page inserted here without its enum value would
// make refresh show the wrong one.
QStackedWidget* CompactFleetScreen::makeContentPages()
{
    m_content = new QStackedWidget(this);
    auto* overviewPageWidget = new QWidget;
    auto* overviewLayout = new QVBoxLayout(overviewPageWidget);
    overviewLayout->setContentsMargins(16, 0, 16, 0);
    overviewLayout->addWidget(new FleetOverviewHost(m_account, m_context.router, overviewPageWidget));
    m_content->addWidget(overviewPageWidget);

    m_content->addWidget(fleetWaitingPage(QStringLiteral("fleetCompactLoading")));
    m_loadError = new TrucksLoadErrorView(m_account);
    m_content->addWidget(m_loadError);
    m_content->addWidget(new FleetEmptyState([this] {
        if (m_context.router)
            m_context.router->go(QStringLiteral("/transport/fleet/add"));
    }));
    // Vehicles exist, but the search and the filters leave none.
    m_content->addWidget(new NoSearchResultsView);

    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("fleetCompactList"));
    // Lets the host widget follow the viewport's width, so the rows fill it and scroll vertically.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* rowsHost = new QWidget;
    m_rows = new QVBoxLayout(rowsHost);
    // Room below the last row for the floating add button.
    m_rows->setContentsMargins(12, 4, 12, 100);
    m_rows->setSpacing(8);
    scroll->setWidget(rowsHost);
    m_content->addWidget(scroll);

    // A vehicle of the assignments opens its page; back returns here.
    m_pairs = new TractorTrailerList([this](const Truck& vehicle) {
        if (m_context.router)
            m_context.router->push(QStringLiteral("/transport/fleet/trucks/") + vehicle.id);
    });
    m_content->addWidget(m_pairs);
    return m_content;
}

QHBoxLayout* CompactFleetScreen::makeAddRow()
{
    m_add = variantButton(QStringLiteral("fleetCompactAdd"), QString(), "filled", this);
    // Gives the new button its icon. The section buttons exist by now and are simply coloured
    // along with it.
    applyThemeColours();
    connect(m_add, &QPushButton::clicked, this, [this] {
        if (m_context.router)
            m_context.router->go(QStringLiteral("/transport/fleet/add"));
    });
    auto* addRow = new QHBoxLayout;
    addRow->setContentsMargins(16, 8, 16, 16);
    addRow->addStretch(1);
    addRow->addWidget(m_add);
    return addRow;
}

// Needs an account, which the constructor checks. The listeners call into this screen, and
// m_subscriptions holds on to them.
void CompactFleetScreen::followProviders()
{
    followFleetListInputs(*m_account, m_listInputs, this, [this] { refresh(); }, m_subscriptions);
    // The selection empties itself when the section, the search or the filters change.
    m_subscriptions.push_back(m_account->listen(compactFleetSelectionProvider, [this] { refresh(); }));
    m_subscriptions.push_back(
        m_account->listen(fleetSectionProvider, [this] { applySection(int(m_account->read(fleetSectionProvider))); }));
    // Only stored here; the constructor applies it after the texts are set.
    m_section = int(m_account->read(fleetSectionProvider));
}

QList<Truck> CompactFleetScreen::visibleVehicles() const
{
    return m_account ? visibleFleetVehicles(*m_account, m_listInputs) : QList<Truck>();
}

// Sets the checked state of all the buttons from the section, so a change made elsewhere through
// the provider shows here too.
void CompactFleetScreen::applySection(int section)
{
    m_section = section;
    for (int i = 0; i < m_sectionButtons.size(); ++i)
        m_sectionButtons[i]->setChecked(i == section);
    refresh();
}

// Returns a copy, so callers can edit it freely and hand it back to setSelection.
QSet<QString> CompactFleetScreen::selection() const
{
    return m_account ? m_account->read(compactFleetSelectionProvider) : QSet<QString>();
}

void CompactFleetScreen::setSelection(const QSet<QString>& ids)
{
    // Writing an unchanged set is skipped, since a write leads to refresh and a rebuild of the
    // rows. Clearing an empty selection therefore costs nothing.
    if (m_account && m_account->read(compactFleetSelectionProvider) != ids)
        m_account->set(compactFleetSelectionProvider, ids); // comes back through the listener
}

void CompactFleetScreen::clearSelection()
{
    setSelection({});
}

void CompactFleetScreen::toggleSelected(const QString& id)
{
    QSet<QString> ids = selection();
    // QSet::remove reports whether the id was there, so one call both tests and unselects.
    if (!ids.remove(id))
        ids.insert(id);
    setSelection(ids);
}

// Adds the visible vehicles to the selection and keeps what is already in it.
void CompactFleetScreen::selectAllVisible()
{
    QSet<QString> ids = selection();
    for (const Truck& truck : visibleVehicles())
        ids.insert(truck.id);
    setSelection(ids);
}

QCoro::Task<void> CompactFleetScreen::pullToRefresh()
{
    // The overview section has nothing to reload from here, so the pull ends at once.
    if (!m_account || m_section == int(FleetSection::overview))
        co_return;
    auto task = reloadFleetVehicles(m_account, QPointer<QObject>(this), true);
    co_await std::move(task);
}

// Derives the whole page from the providers and keeps no partial state, so it can be called after
// any change and as often as needed. The header and filter parts are set first, and the content
// page is chosen last.
void CompactFleetScreen::refresh()
{
    if (!m_account)
        return;
    // Stands before the early return for the overview, so the alerts badge is up to date in all
    // sections.
    setFleetAlertsBadge(m_alerts, int(m_listInputs.context().attention.size()));
    const AsyncValue<QList<Truck>>& state = m_account->read(fleetTrucksStreamProvider);
    const QList<Truck> all = state.valueOrNull() ? *state.valueOrNull() : QList<Truck>();
    const QList<Truck> visible = visibleVehicles();
    m_visibleCount = int(visible.size());
    const bool vehicles = m_section == int(FleetSection::vehicles);
    const QSet<QString> chosen = selection();
    const bool selecting = !chosen.isEmpty();

    m_header->setVisible(vehicles);
    m_header->setCurrentIndex(selecting ? 1 : 0);
    m_filterRow->setVisible(vehicles);
    m_selectionBar->setCounts(int(chosen.size()), int(visible.size()));
    // Adding is put away while vehicles are selected, leaving the selection bar's actions.
    m_add->setVisible(!selecting);
    m_count->setText(QString::number(visible.size()));
    const int active = m_account->read(fleetFiltersProvider).filters().activeFilterCount();
    m_filter->setText(active > 0 ? QString::number(active) : QString());
    m_activeFilters->setVisible(vehicles && active > 0);
    m_activeFilters->setFilters(m_account->read(fleetFiltersProvider).filters());

    if (m_section == int(FleetSection::overview)) {
        m_content->setCurrentIndex(overviewPage);
        return;
    }
    // The order of these checks decides what is shown. Loading takes the page over only while
    // there is nothing to show, so a reload leaves the present rows in place. An error replaces
    // the list even if vehicles are known. An empty fleet must be checked before an empty result,
    // because then the visible list is empty too and the user would be told that the search found
    // nothing.
    if (state.isLoading() && all.isEmpty()) {
        m_content->setCurrentIndex(loadingPage);
    } else if (state.hasError()) {
        m_loadError->setError(failureText(state.error()));
        m_content->setCurrentIndex(errorPage);
    } else if (all.isEmpty()) {
        m_content->setCurrentIndex(emptyPage);
    } else if (visible.isEmpty()) {
        m_content->setCurrentIndex(noResultsPage);
    } else if (vehicles) {
        rebuildRows(visible);
        m_content->setCurrentIndex(listPage);
    } else {
        m_pairs->setVehicles(visible);
        m_content->setCurrentIndex(pairsPage);
    }
}

// Replaces all rows instead of updating them, so selection marks, texts and callbacks come from
// the same state.
void CompactFleetScreen::rebuildRows(const QList<Truck>& visible)
{
    while (QLayoutItem* item = m_rows->takeAt(0)) {
        if (item->widget())
            item->widget()->deleteLater();
        // takeAt hands over the layout item but not its widget, so the item is deleted here; this
        // also removes the stretch at the end, which has no widget.
        delete item;
    }
    QWidget* host = m_rows->parentWidget();
    const QSet<QString> chosen = selection();
    const bool selecting = !chosen.isEmpty();
    // Models are matched to vehicles by index below, so both lists must have the same length and
    // order.
    const QList<TruckViewModel> models = fleetViewModelsOf(m_account, visible, m_listInputs);
    QPointer<CompactFleetScreen> self(this);
    for (qsizetype index = 0; index < visible.size(); ++index) {
        const QString id = visible[index].id;
        CompactFleetVehicleRow::Options options;
        options.selected = chosen.contains(id);
        options.selectionMode = selecting;
        // Asks for the selection at the time of the tap. With a selection open a tap adds or
        // removes the vehicle; otherwise it opens the vehicle's page.
        options.onTap = [this, id] {
            if (!selection().isEmpty())
                toggleSelected(id);
            else if (m_context.router)
                m_context.router->push(QStringLiteral("/transport/fleet/trucks/") + id);
        };
        options.onLongPress = [this, id] { toggleSelected(id); };
        // Guarded by a QPointer, unlike the two above, because it is called after the row's own
        // confirmation, when the screen may already be gone.
        options.onDelete = [self, id] {
            if (self)
                startOwnedTask(self.data(), QStringLiteral("compactFleetDelete"), [self, id] { return self->deleteOne(id); });
        };
        m_rows->addWidget(new CompactFleetVehicleRow(models[index], std::move(options), host));
    }
    // Takes up the spare height, so a few rows stay at the top instead of spreading out.
    m_rows->addStretch(1);
    refreshFromScope(host);
}

// Asks once for the whole deletion. One vehicle gets a plain warning, while three give "Are you
// sure you want to delete 3 truck(s)?". The texts are built before the wait, and nothing of the
// screen is read after it.
QCoro::Task<bool> CompactFleetScreen::confirmDeletion(int count)
{
    const AppStrings& strings = AppStrings::of(this);
    const QString title = strings(count == 1 ? fleetTexts::deleteTruck : fleetTexts::deleteTrucks);
    const QString message = count == 1 ? strings(commonTexts::cannotUndo)
                                       : strings(TextPair{"Are you sure you want to delete ", "Сигурни ли сте, че искате да изтриете "})
            + QString::number(count) + strings(TextPair{" truck(s)?", " камион(а)?"});
    const std::optional<bool> answer = co_await showConfirmDialog(this, title, message, strings(commonTexts::deleteText));
    // A dialog closed without an answer gives an empty optional, which does not equal true and so
    // counts as no.
    co_return answer == true;
}

// The id is taken by value, because a reference could dangle once the coroutine is suspended.
QCoro::Task<void> CompactFleetScreen::deleteOne(QString id)
{
    if (!m_account)
        co_return;
    QPointer<CompactFleetScreen> self(this);
    // The account may end (a sign-out) while the confirmation is open or the deletion waits: it is
    // touched afterwards only while both the screen and the account live.
    const AsyncGuard::Ticket alive = AsyncGuard::ticketFor(this) & m_account->lifetimeTicket();
    // The ticket is tested to the right of the wait, so it tells whether screen and account are
    // alive after the answer and not before the dialog opened.
    if (!co_await confirmDeletion(1) || !alive)
        co_return;
    auto task = m_account->read(truckActionsControllerProvider).deleteTruck(id);
    const TruckState outcome = co_await std::move(task);
    // A message needs just the screen, so self is enough here, while the next step touches the
    // account and needs the joint ticket.
    if (self && outcome.kind == TruckState::Kind::error)
        showErrorSnackMessage(this, AppStrings::of(this)(commonTexts::errorPrefix) + outcome.message);
    // The list is read again after a failure as well, so it shows what the store really holds.
    if (alive)
        m_account->invalidate(fleetTrucksStreamProvider);
}

QCoro::Task<void> CompactFleetScreen::deleteSelected()
{
    if (!m_account)
        co_return;
    // The targets are fixed before the dialog opens, so the vehicles deleted are those that were
    // counted in the question, even if the list or the selection changes meanwhile. Selected
    // vehicles that are not visible are not in the list passed in.
    const QList<Truck> targets = selectedFleetVehicles(visibleVehicles(), selection());
    if (targets.isEmpty())
        co_return;
    const AsyncGuard::Ticket alive = AsyncGuard::ticketFor(this) & m_account->lifetimeTicket();
    if (!co_await confirmDeletion(int(targets.size())) || !alive)
        co_return;
    // Vehicles are deleted one after another. A failure is reported with its plate and does not
    // stop the rest.
    for (const Truck& truck : targets) {
        auto task = m_account->read(truckActionsControllerProvider).deleteTruck(truck.id);
        const TruckState outcome = co_await std::move(task);
        // Checked on every round, because both the message and the next deletion use objects that
        // may have ended during the wait.
        if (!alive)
            co_return;
        if (outcome.kind == TruckState::Kind::error)
            showErrorSnackMessage(this, AppStrings::of(this)(commonTexts::errorPrefix) + truck.plateNumber + QStringLiteral(": ") + outcome.message);
    }
    // Reached once the loop is through, with or without failures: the selection is emptied and the
    // list is read again a single time, not once per vehicle.
    clearSelection();
    m_account->invalidate(fleetTrucksStreamProvider);
}

void CompactFleetScreen::retranslate()
{
    const AppStrings& strings = AppStrings::of(this);
    // In the order of the section buttons, which are matched by index.
    const TextPair names[] = {fleetSharedTexts::overview, commonTexts::vehicles, fleetTexts::assignments};
    for (int i = 0; i < m_sectionButtons.size(); ++i)
        m_sectionButtons[i]->setText(strings(names[i]));
    m_filter->setToolTip(strings(fleetTexts::filterVehicles));
    m_add->setText(strings(fleetTexts::addVehicle));
    m_scaffold->setTitle(strings(fleetSharedTexts::fleetManagement));
    // Rows take their texts when they are built, so a new language needs them built again.
    refresh();
}

void CompactFleetScreen::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    // The page is often built before it joins its window, so in another theme than the one it is
    // shown in.
    if (event->type() == QEvent::PaletteChange)
        applyThemeColours();
    // The base class gets the event in either case, so Qt's own handling of language and palette
    // changes still runs.
    QWidget::changeEvent(event);
}

// Holds the wide and the compact screen behind a switcher that calls these factories to make them.
// Both factories capture the page context by value, so it is still at hand when a screen is made
// later.
FleetScreenHost::FleetScreenHost(PageContext context, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("fleetScreenHost"));
    // The stored section and layout are taken as soon as they are read.
    const auto readPreferences = [context] {
        // Read for its effect, with the result dropped. It comes before the screen is made because
        // CompactFleetScreen reads the section in its constructor.
        if (ProviderContainer* account = fleetAccount(context))
            account->read(fleetViewPreferencesProvider);
    };
    m_screens = new CompactWideSwitcher(this, {.makeWide = [this, context, readPreferences]() -> QWidget* {
                                                   readPreferences();
                                                   return new FleetManagementScreen(context, this);
                                               },
        .makeCompact = [this, context, readPreferences]() -> QWidget* {
            readPreferences();
            return new CompactFleetScreen(context, this);
        },
        .placed = refreshFromScope,
        .wide = CompactWideSwitcher::WideForm::madeAnew});
}

QWidget* FleetScreenHost::current() const
{
    return m_screens->shownPage();
}

} // namespace quorvane
