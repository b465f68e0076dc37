/*
 * Shows the workers in one of three layouts chosen by width, and reacts to changes of the list,
 * the search query and the mutation controller. Building replaces the whole widget tree, while the
 * selection, the search visibility and the query live outside it and survive. Provider changes
 * lead to a refresh, which picks a page and fills the list that the current layout has. Edits and
 * deletions run as tasks owned by the screen; their outcome comes back through the controller,
 * which shows a message and invalidates the list, and that leads to the next refresh.
 */
#include "people/ui/WorkersScreen.h"

#include "core/runtime/BackgroundTask.h"
#include "core/runtime/FailureText.h"
#include "core/runtime/ProviderContainer.h"
#include "core/shell/AppRouter.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/Dividers.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/MessageHost.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/ScreenState.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "domain/catalogue/DomainErrors.h"
#include "people/api/PeopleProviders.h"
#include "people/logic/PeopleSharedTexts.h"
#include "people/logic/WorkerSearch.h"
#include "people/logic/WorkerViewRules.h"
#include "people/ui/CompactWorkersLists.h"
#include "people/ui/DeleteWorkerDialog.h"
#include "people/ui/WorkerDetailsViews.h"
#include "people/ui/WorkerDialogs.h"
#include "people/ui/WorkerSelectionPlaceholder.h"
#include "people/ui/WorkerViewPieces.h"
#include "people/ui/WorkersListViews.h"

#include <QColor>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>

namespace quorvane {

namespace {
namespace workersScreenTexts {
constexpr TextPair title{"Workers", "Служители"};
constexpr TextPair noWorkers{"No workers yet", "Все още няма служители"};
constexpr TextPair firstWorker{"Add your first worker using the button above",
    "Добавете първия си служител с бутона по-горе"};
constexpr TextPair closeSearch{"Close search", "Затвори търсенето"};
constexpr TextPair filterSort{"Filter and Sort", "Филтър и сортиране"};
// Ends in a space because the chosen entry's key is appended to it.
constexpr TextPair filter{"Filter: ", "Филтър: "};
constexpr TextPair sortName{"Sort by name", "Сортирай по име"};
constexpr TextPair activeOnly{"Show active only", "Само активни"};
constexpr TextPair inactiveOnly{"Show inactive only", "Само неактивни"};
constexpr TextPair saved{"Worker saved successfully", "Служителят е записан успешно"};
constexpr TextPair deleted{"Worker deleted successfully", "Служителят е изтрит успешно"};
constexpr TextPair sendEmail{"Send Email", "Изпрати имейл"};
} // namespace workersScreenTexts
} // namespace

namespace {


// The values are page indexes of m_states, so the pages must be added in this order: addStateViews
// adds the first four and build adds the lists as the fifth. A page inserted elsewhere would make
// refresh show the wrong one.
enum StatePage { loadingPage, errorPage, emptyPage, noResultsPage, contentPage };

QLabel* centred(const QString& text, QWidget* parent, const char* objectName = nullptr)
{
    auto* label = new QLabel(text, parent);
    // Error reasons are shown through this label too, so markup in the text must stay literal.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    if (objectName)
        label->setObjectName(QString::fromLatin1(objectName));
    return label;
}

// Adds the upper stretch only. The caller puts its widgets into the layout handed back and ends
// with a second stretch, without which the content would sink to the bottom.
QWidget* centredColumn(QWidget* parent, QVBoxLayout*& layout)
{
    auto* page = new QWidget(parent);
    layout = new QVBoxLayout(page);
    layout->addStretch(1);
    return page;
}

// What a page with nothing to list says: a muted icon over its title and a hint.
struct MutedStateLook {
    char16_t glyph = 0;
    int size = 0;
    QColor colour;
    QString title;
    // Becomes the title label's object name; null leaves the label unnamed.
    const char* titleName = nullptr;
    QString hint;
};

// The one button under it, which runs `run` (on behalf of the screen that owns the page).
struct MutedStateAction {
    const char* name = nullptr;
    QString text;
    const char* variant = nullptr;
    char16_t glyph = 0;
    QColor glyphColour;
    std::function<void()> run;
};

// Builds the whole page under `parent`, while `owner` is just the context of the click connection:
// once the owner is destroyed the action can no longer run.
QWidget* mutedStateView(QWidget* parent, QObject* owner, const MutedStateLook& look, MutedStateAction action)
{
    QVBoxLayout* layout = nullptr;
    QWidget* page = centredColumn(parent, layout);
    auto* icon = new MaterialIconLabel(look.glyph, look.size, page);
    icon->setColor(look.colour);
    layout->addWidget(icon, 0, Qt::AlignHCenter);
    layout->addWidget(centred(look.title, page, look.titleName));
    layout->addWidget(centred(look.hint, page));
    auto* button = variantButton(QString::fromLatin1(action.name), action.text, action.variant, page);
    button->setIcon(materialIconOf(action.glyph, action.glyphColour, 18));
    QObject::connect(button, &QPushButton::clicked, owner, std::move(action.run));
    layout->addWidget(button, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    return page;
}

} // namespace

// 599 is narrow, 600 and 900 are both compact, and 901 is wide.
WorkersLayout workersLayoutFor(int width)
{
    if (width < 600)
        return WorkersLayout::narrow;
    if (width <= 900)
        return WorkersLayout::compact;
    return WorkersLayout::wide;
}

WorkersScreen::WorkersScreen(PageContext context, QWidget* parent) : QWidget(parent), m_context(std::move(context))
{
    setObjectName(QStringLiteral("workersScreen"));
    // The width chooses the layout: the wider layouts' least widths never hold the window wide.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The screen has not been laid out yet, so the parent's width serves as the estimate. If the
    // real width falls in another band, resizeEvent builds again.
    m_layout = workersLayoutFor(parent ? parent->width() : width());
    ProviderContainer& account = *m_context.account;
    m_controller = &account.read(workerMutationProvider);
    // Results of saving and deleting arrive here rather than from the dialogs, so one slot reports
    // them whichever view started the action.
    connect(m_controller, &WorkerMutationController::stateChanged, this, &WorkersScreen::showOutcome);
    // A list that no one watched starts with a fresh read as this screen listens; one that another
    // view kept alive is read afresh once the first frame is drawn.
    const bool listAlive = account.exists(workersStreamProvider);
    // The check above has to come before this call, since listening brings the provider to life
    // and the answer would then be true each time.
    m_listSubscription = account.listen(workersStreamProvider, [this] { refresh(); });
    m_querySubscription = account.listen(workerSearchQueryProvider, [this] { refresh(); });
    // Comes after the subscriptions, and ends with a refresh that reads the current value itself,
    // so the first page does not depend on a callback.
    build();
    if (listAlive)
        scheduleWorkersRefresh();
}

void WorkersScreen::scheduleWorkersRefresh()
{
    // Dropped with the screen: a screen closed before its first frame leaves the list alone.
    afterFirstFrame(this, [this] { m_context.account->invalidate(workersStreamProvider); });
}

WorkersScreen::~WorkersScreen() = default;

void WorkersScreen::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The colour is looked up at each paint, so the background follows a new theme even before the
    // views are built again.
    painter.fillRect(rect(), themeOf(this).scheme.surface);
}

void WorkersScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Rebuilds only when the width crosses into another band: going from 610 to 700 keeps the
    // views, going from 610 to 590 replaces them with the narrow ones.
    const WorkersLayout wanted = workersLayoutFor(width());
    if (wanted != m_layout) {
        // The narrow form is a screen of its own, and its start reads the list afresh too.
        const bool narrowStarts = wanted == WorkersLayout::narrow;
        // Must be set before build, which reads it to choose the bar, the search field and the
        // list.
        m_layout = wanted;
        build();
        if (narrowStarts)
            scheduleWorkersRefresh();
    }
}

void WorkersScreen::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Texts and colours are read when the views are built: a new language or theme builds them again.
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange)
        scheduleBuild();
}

void WorkersScreen::scheduleBuild()
{
    // Puts the build off to the next turn instead of replacing the widgets while a change event is
    // still being delivered. m_buildPending is the marker for a build that is already waiting.
    runOnceNextTurn(this, m_buildPending, [this] { build(); });
}

// Replaces everything under m_root. m_layout, m_searchVisible, m_selectedId and the query provider
// are the input, so set them first; no widget state of the old tree is carried over.
void WorkersScreen::build()
{
    // The old tree is deleted later because a click on one of its own buttons, such as the search
    // toggle, can lead here. Hiding it takes it out of the layout at once, so both trees are not
    // shown together.
    if (m_root) {
        m_root->hide();
        m_root->deleteLater();
    }
    // These point into the old tree. makeLists sets just the ones its layout uses, and refresh
    // tells compact from wide by m_compact, so a leftover pointer would send it to a dying widget.
    m_master = nullptr;
    m_compact = nullptr;
    m_detailCard = nullptr;
    m_detailLayout = nullptr;
    m_searchBar = nullptr;
    m_narrow = nullptr;
    // The new detail card starts empty. If the old value stayed, refresh would find the same
    // worker selected, return early and leave the card blank.
    m_shownDetail.reset();
    const AppStrings& strings = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    ProviderContainer& account = *m_context.account;
    const bool narrow = m_layout == WorkersLayout::narrow;

    m_root = new QWidget(this);
    auto* rootLayout = new QVBoxLayout(m_root);
    rootLayout->setContentsMargins(0, 0, 0, 0);
    layout()->addWidget(m_root);

    rootLayout->addLayout(makeAppBar(narrow));

    if (narrow) {
        m_searchBar = new QWidget(m_root);
        m_searchBar->setObjectName(QStringLiteral("workersSearchBar"));
        auto* searchLayout = new QVBoxLayout(m_searchBar);
        searchLayout->setContentsMargins(12, 4, 12, 8);
        searchLayout->addWidget(new WorkerSearchField(account, m_searchBar));
        // The field exists while hidden too; m_searchVisible carries its visibility over from one
        // build to the next.
        m_searchBar->setVisible(m_searchVisible);
        rootLayout->addWidget(m_searchBar);
    }

    m_states = new QStackedWidget(m_root);
    m_states->setObjectName(QStringLiteral("workersStates"));
    rootLayout->addWidget(m_states, 1);

    // The states the list can be in, then the lists themselves.
    addStateViews(narrow);
    // Has to follow addStateViews so that the lists land at index contentPage.
    m_states->addWidget(makeLists());

    if (narrow) {
        auto* fab = variantButton(QStringLiteral("workersAddFab"), strings(peopleSharedTexts::addWorker), "filled", m_root);
        fab->setIcon(materialIconOf(materialIcon::personAdd, theme.scheme.onPrimary, 18));
        connect(fab, &QPushButton::clicked, this, [this] { openAddWorkerDialog(this, *m_context.account); });
        auto* fabRow = new QHBoxLayout;
        fabRow->setContentsMargins(12, 8, 16, 16);
        fabRow->addStretch(1);
        fabRow->addWidget(fab);
        rootLayout->addLayout(fabRow);
    }
    // A new stack shows its first page, the loading one, until this call picks the page that fits
    // the provider's value.
    refresh();
}

// Needs m_root, which becomes the parent of the widgets. The layout returned has no parent until
// build adds it to the root layout.
QHBoxLayout* WorkersScreen::makeAppBar(bool narrow)
{
    const AppStrings& strings = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    ProviderContainer& account = *m_context.account;
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(8, 8, 12, 8);
    // Decided at build time: without a page to go back to, the button is left out altogether.
    if (m_context.router && m_context.router->canPop()) {
        auto* back = iconToolButton(QStringLiteral("workersBack"), materialIcon::arrowBack, theme.scheme.onSurface,
            QString(), m_root);
        // The router may be gone by the time of the click, and the QPointer is null then.
        QPointer<AppRouter> router(m_context.router);
        connect(back, &QToolButton::clicked, this, [router] { if (router) router->pop(); });
        bar->addWidget(back);
    }
    auto* title = plainTextLabel(strings(workersScreenTexts::title), m_root);
    title->setObjectName(QStringLiteral("workersTitle"));
    title->setFont(theme.font(TextStyleRole::titleLarge));
    bar->addWidget(title, 1);
    if (narrow) {
        // The toggle shows two things: its icon says whether the field is open, and its colour
        // whether a query was in force when the bar was built.
        const bool searching = !account.read(workerSearchQueryProvider).isEmpty();
        auto* toggle = iconToolButton(QStringLiteral("workersSearchToggle"),
            m_searchVisible ? materialIcon::searchOff : materialIcon::search,
            searching ? theme.scheme.primary : theme.scheme.onSurface,
            strings(m_searchVisible ? workersScreenTexts::closeSearch : peopleSharedTexts::searchHint), m_root);
        connect(toggle, &QToolButton::clicked, this, [this] { setSearchVisible(!m_searchVisible); });
        bar->addWidget(toggle);
        bar->addWidget(makeFilterMenuButton());
    } else {
        auto* refreshButton = iconToolButton(QStringLiteral("workersRefresh"), materialIcon::refresh,
            theme.scheme.onSurface, strings(commonTexts::refresh), m_root);
        // Invalidating is enough: the subscription calls refresh when the provider changes, and
        // the present list stays visible meanwhile.
        connect(refreshButton, &QToolButton::clicked, this, [this] { m_context.account->invalidate(workersStreamProvider); });
        bar->addWidget(refreshButton);
        auto* add = variantButton(QStringLiteral("workersAddButton"), strings(peopleSharedTexts::addWorker), "filled", m_root);
        add->setIcon(materialIconOf(materialIcon::add, theme.scheme.onPrimary, 18));
        connect(add, &QPushButton::clicked, this, [this] { openAddWorkerDialog(this, *m_context.account); });
        bar->addWidget(add);
    }
    return bar;
}

QToolButton* WorkersScreen::makeFilterMenuButton()
{
    const AppStrings& strings = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    auto* menuButton = iconToolButton(QStringLiteral("workersFilterMenu"), materialIcon::tune, theme.scheme.onSurface,
        strings(workersScreenTexts::filterSort), m_root);
    menuButton->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(menuButton);
    menu->setObjectName(QStringLiteral("workersFilterEntries"));
    // The last member of each entry is both the action's object name and the text its message
    // shows, so choosing the first one reports "Filter: sort_name" in English.
    const std::tuple<TextPair, char16_t, QColor, const char*> entries[] = {
        {workersScreenTexts::sortName, materialIcon::sortByAlpha, theme.scheme.onSurface, "sort_name"},
        {workersScreenTexts::activeOnly, materialIcon::checkCircle, theme.palette.success, "filter_active"},
        {workersScreenTexts::inactiveOnly, materialIcon::cancel, theme.palette.neutral500, "filter_inactive"},
        {commonTexts::clearFilters, materialIcon::clearAll, theme.scheme.onSurface, "clear_filters"},
    };
    for (const auto& [label, glyph, color, key] : entries) {
        // Sets the clearing entry apart from the ones above it.
        if (QLatin1String(key) == QLatin1String("clear_filters"))
            menu->addSeparator();
        QAction* action = menu->addAction(materialIconOf(glyph, color, 20), strings(label));
        action->setObjectName(QString::fromLatin1(key));
        const QString keyText = QString::fromLatin1(key);
        // The entries only say what was chosen; the list stays as it is.
        connect(action, &QAction::triggered, this, [this, keyText] {
            showFloatingSnackMessage(this, AppStrings::of(this)(workersScreenTexts::filter) + keyText);
        });
    }
    // setMenu does not take ownership, so it is the parent given at creation that deletes the menu
    // with the button.
    menuButton->setMenu(menu);
    return menuButton;
}

// Adds the first four pages in the order of StatePage. The texts, icons and colours are fixed
// here; of the contents, refresh changes only the error text and the visibility of the clear
// button.
void WorkersScreen::addStateViews(bool narrow)
{
    const AppStrings& strings = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    // Loading.
    auto* loading = new QWidget(m_states);
    auto* loadingLayout = new QVBoxLayout(loading);
    auto* spinner = new QProgressBar(loading);
    // An empty range makes the bar a busy indicator without a percentage.
    spinner->setRange(0, 0);
    spinner->setMaximumWidth(160);
    loadingLayout->addWidget(spinner, 0, Qt::AlignCenter);
    m_states->addWidget(loading);

    // Error.
    QVBoxLayout* errorLayout = nullptr;
    QWidget* error = centredColumn(m_states, errorLayout);
    auto* errorIcon = new MaterialIconLabel(materialIcon::errorOutline, 48, error);
    errorIcon->setColor(theme.scheme.error);
    errorLayout->addWidget(errorIcon, 0, Qt::AlignHCenter);
    // Starts empty; refresh writes the reason just before it shows this page.
    m_errorText = centred(QString(), error, "workersErrorText");
    errorLayout->addWidget(m_errorText);
    auto* retry = variantButton(QStringLiteral("workersTryAgain"), strings(commonTexts::tryAgain), "filled", error);
    retry->setIcon(materialIconOf(materialIcon::refresh, theme.scheme.onPrimary, 18));
    // If no list has arrived yet, the read that follows shows the loading page in place of the
    // error.
    connect(retry, &QPushButton::clicked, this, [this] { m_context.account->invalidate(workersStreamProvider); });
    errorLayout->addWidget(retry, 0, Qt::AlignHCenter);
    errorLayout->addStretch(1);
    m_states->addWidget(error);

    // No worker at all.
    m_states->addWidget(mutedStateView(m_states, this,
        {materialIcon::people, 64, theme.palette.neutral400, strings(workersScreenTexts::noWorkers), "workersEmptyTitle",
            strings(workersScreenTexts::firstWorker)},
        {"workersEmptyAdd", strings(peopleSharedTexts::addWorker), "filled", narrow ? materialIcon::personAdd : materialIcon::add,
            theme.scheme.onPrimary, [this] { openAddWorkerDialog(this, *m_context.account); }}));

    // Nothing left after the search (narrow only; the wider layouts show an empty list).
    m_states->addWidget(mutedStateView(m_states, this,
        {materialIcon::searchOff, 48, theme.palette.neutral400, strings(commonTexts::noResultsFound), "workersNoResults",
            strings(commonTexts::tryAnother)},
        {"workersClearSearch", strings(commonTexts::clearSearch), "outlined", materialIcon::close, theme.scheme.primary,
            [this] { m_context.account->set(workerSearchQueryProvider, QString()); }}));

}

// Creates the list for m_layout and sets just one of m_master, m_compact and m_narrow, with the
// detail card going along with the master pane. refresh relies on that pairing and uses the
// pointers without a null test in the wide and narrow cases.
QWidget* WorkersScreen::makeLists()
{
    const AppTheme& theme = themeOf(this);
    ProviderContainer& account = *m_context.account;
    m_content = new QWidget(m_states);
    auto* contentLayout = new QHBoxLayout(m_content);
    // Capturing the screen is sound for the lists' lifetime, as they are its descendants and are
    // destroyed with it.
    const WorkerRemoval removal = [this](Worker worker) { return remove(std::move(worker)); };
    if (m_layout == WorkersLayout::wide) {
        m_master = new WorkersMasterPane(account, removal, m_content);
        connect(m_master, &WorkersMasterPane::selectRequested, this, [this](const Worker& worker) {
            // Keeps the id and not the worker, so each refresh looks up the current data.
            m_selectedId = worker.id;
            refresh();
        });
        connect(m_master, &WorkersMasterPane::editRequested, this, &WorkersScreen::edit);
        contentLayout->addWidget(m_master, 3);
        m_detailCard = new QFrame(m_content);
        m_detailCard->setObjectName(QStringLiteral("workerDetailCard"));
        m_detailCard->setStyleSheet(QStringLiteral("QFrame#workerDetailCard { border: 1px solid %1; border-radius: 8px; }")
                                        .arg(cssColor(theme.scheme.outlineVariant)));
        m_detailLayout = new QVBoxLayout(m_detailCard);
        m_detailLayout->setContentsMargins(0, 0, 0, 0);
        // Stretches of 3 and 7 give the list about 30 percent of the width and the details about
        // 70.
        contentLayout->addWidget(m_detailCard, 7);
    } else if (m_layout == WorkersLayout::compact) {
        m_compact = new CompactWorkersList(account, removal, m_content);
        connect(m_compact, &CompactWorkersList::editRequested, this, &WorkersScreen::edit);
        connect(m_compact, &CompactWorkersList::openRequested, this, &WorkersScreen::openSheet);
        contentLayout->addWidget(m_compact);
    } else {
        contentLayout->setContentsMargins(0, 0, 0, 0);
        m_narrow = new NarrowWorkersList(m_context.opener, m_content);
        connect(m_narrow, &NarrowWorkersList::openRequested, this, &WorkersScreen::openSheet);
        connect(m_narrow, &NarrowWorkersList::actionsRequested, this, &WorkersScreen::openActions);
        contentLayout->addWidget(m_narrow);
    }
    return m_content;

}

// Chooses a page from the provider's value in a fixed order: error, no value yet, no workers, then
// the lists. It reads everything afresh and takes no arguments, so subscriptions, selection and
// build can all call it at any time.
void WorkersScreen::refresh()
{
    // The subscriptions are made before the first build, so a call that comes in between finds no
    // pages and has nothing to do.
    if (!m_states)
        return;
    ProviderContainer& account = *m_context.account;
    const auto& value = account.read(workersStreamProvider);
    // An error beside an earlier value does not count here: the old list stays in view, and this
    // page is kept for having nothing to show.
    if (value.hasError() && !value.hasValue()) {
        const QString reason = failureText(value.error());
        m_errorText->setText(AppStrings::of(this)(peopleSharedTexts::loadingWorkersFailed) + reason + u'\n' + reason);
        m_states->setCurrentIndex(errorPage);
        return;
    }
    if (!value.hasValue()) {
        // A fresh read (the screen's start, a refresh) leaves the list shown until its answer.
        if (!m_listShown)
            m_states->setCurrentIndex(loadingPage);
        return;
    }
    // Set by an empty list as well, and not reset by a later read. After a rebuild during a read,
    // the loading page still shows because it is the new stack's first page.
    m_listShown = true;
    const QList<Worker>& all = value.value();
    // Tests the unfiltered list, so this page means there are no workers, not that a search found
    // none.
    if (all.isEmpty()) {
        m_states->setCurrentIndex(emptyPage);
        return;
    }
    // All three layouts list the same search result; they differ in how they present an empty one.
    const QList<Worker> shown = filterWorkersBySearch(all, account.read(workerSearchQueryProvider));
    if (m_layout == WorkersLayout::narrow) {
        refreshNarrow(all, shown);
        return;
    }
    m_states->setCurrentIndex(contentPage);
    if (m_compact) {
        m_compact->setWorkers(shown);
        return;
    }
    // The details show the selected worker as the filtered list has it now; one that dropped out
    // leaves the selection in place and shows the placeholder until it is back.
    std::optional<Worker> selected;
    if (m_selectedId) {
        // Searches the filtered list, so a selected worker that the query hides counts as not
        // found.
        const auto it = std::find_if(shown.begin(), shown.end(), [&](const Worker& w) { return w.id == *m_selectedId; });
        if (it != shown.end())
            selected = *it;
    }
    // The pane gets the id only when its worker is in the list, while m_selectedId keeps it for
    // when the query changes back.
    m_master->setWorkers(shown, selected ? std::optional<QString>(selected->id) : std::nullopt);
    // A newly built card also has no shown worker, but its layout is empty. The count tells the
    // two apart, so a new card gets its placeholder and an existing one is not built again.
    const bool placeholderShown = !m_shownDetail && m_detailLayout->count() > 0;
    // Compares the workers themselves and not just the ids. Typing in the search field leaves the
    // panel alone while the selected worker is unchanged, and saved changes that alter the worker
    // bring a new panel.
    if (selected == m_shownDetail && (selected || placeholderShown))
        return;
    clearLayoutLater(m_detailLayout);
    m_shownDetail = selected;
    if (selected) {
        // The buttons act on this copy, since the provider's list may be replaced while the panel
        // is open.
        const Worker worker = *selected;
        m_detailLayout->addWidget(new WorkerDetailsPanel(m_context, worker, [this, worker] { edit(worker); },
            [this, worker] {
                startOwnedTask(this, QStringLiteral("workerDelete"), [this, worker]() -> QCoro::Task<void> {
                    co_await remove(worker);
                });
            },
            m_detailCard));
    } else {
        m_detailLayout->addWidget(new WorkerSelectionPlaceholder([this] { openAddWorkerDialog(this, *m_context.account); },
            m_detailCard));
    }
}

// Narrow is the one layout with its own page for an empty result; otherwise it fills the cards and
// shows them.
void WorkersScreen::refreshNarrow(const QList<Worker>&, const QList<Worker>& shown)
{
    if (shown.isEmpty()) {
        // Clearing makes sense only while there is a query, so the button is hidden without one.
        if (auto* clear = findChild<QPushButton*>(QStringLiteral("workersClearSearch")))
            clear->setVisible(!m_context.account->read(workerSearchQueryProvider).isEmpty());
        m_states->setCurrentIndex(noResultsPage);
        return;
    }
    m_states->setCurrentIndex(contentPage);
    m_narrow->setWorkers(shown);
}

// Changes the flag first, then the query, then builds, because the new bar reads both: the flag
// for the field and the icon, the query for the icon's colour.
void WorkersScreen::setSearchVisible(bool visible)
{
    m_searchVisible = visible;
    // Closing the search brings the full list back.
    if (!visible)
        m_context.account->set(workerSearchQueryProvider, QString());
    build();
    if (visible) {
        QPointer<WorkersScreen> self(this);
        // Waits one turn so that the new tree is in place, and looks the field up then, as build
        // has just replaced the earlier one. On opening, the user can type at once.
        QTimer::singleShot(0, this, [self] {
            if (self)
                if (auto* field = self->findChild<WorkerSearchField*>())
                    field->setFocus();
        });
    }
}

// Runs on each state change of the controller and reports at most one outcome: saved before
// deleted before failed. A state with none of the three shows nothing.
void WorkersScreen::showOutcome()
{
    const WorkerMutationState& state = m_controller->state();
    const AppStrings& strings = AppStrings::of(this);
    if (state.isLoading)
        return;
    if (state.savedWorker) {
        showFloatingSnackMessage(this, strings(workersScreenTexts::saved));
        // The saved worker is not put into the list by hand. The fresh read brings it, and a
        // selected worker's panel then follows through refresh.
        m_context.account->invalidate(workersStreamProvider);
    } else if (state.isDeleted) {
        showFloatingSnackMessage(this, strings(workersScreenTexts::deleted));
        // The id no longer stands for a worker, so dropping it lets the next refresh fall back to
        // the placeholder.
        m_selectedId.reset();
        m_context.account->invalidate(workersStreamProvider);
    } else if (state.errorMessage) {
        // A failure changes neither the list nor the selection, so nothing is read again.
        showErrorSnackMessage(this, *state.errorMessage);
    }
}

void WorkersScreen::edit(const Worker& worker)
{
    ProviderContainer* account = m_context.account;
    // The task outlasts this call and the caller's reference may not, so the worker is captured by
    // value.
    startOwnedTask(this, QStringLiteral("workerEdit"), [this, account, worker]() -> QCoro::Task<void> {
        co_await openEditWorkerDialog(this, *account, worker);
    });
}

// Takes the worker by value because a coroutine may resume after the caller's object is gone. The
// answer is passed through to the list or panel that asked; the message and the reload belong to
// showOutcome.
QCoro::Task<bool> WorkersScreen::remove(Worker worker)
{
    co_return co_await confirmDeleteWorker(this, *m_context.account, std::move(worker));
}

void WorkersScreen::openSheet(const Worker& worker)
{
    PageContext context = m_context;
    // The page context and the worker are copied for the task, which goes on for as long as the
    // sheet is open.
    startOwnedTask(this, QStringLiteral("workerSheet"), [this, context, worker]() -> QCoro::Task<void> {
        co_await openWorkerDetailsSheet(this, context, worker);
    });
}

// Offers the actions for one worker in a bottom sheet. Each button closes the sheet with its own
// name as the result, and the task below resumes with that name and runs the matching action, so
// the action starts after the sheet has answered.
void WorkersScreen::openActions(const Worker& worker)
{
    const AppStrings& strings = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    auto* content = new QWidget(this);
    // Keeps the unfinished column from appearing on the screen before the sheet takes it over.
    content->hide();
    auto* layout = new QVBoxLayout(content);
    // The name is both object name and result, so it must match a comparison in the task below.
    // The click handler keeps the bare pointer, so pass string literals, which stay valid.
    const auto entry = [&](const char* name, const TextPair& label, char16_t glyph, const QColor& color) {
        auto* button = new QPushButton(materialIconOf(glyph, color, 24), strings(label), content);
        button->setObjectName(QString::fromLatin1(name));
        button->setProperty("variant", "text");
        button->setMinimumHeight(56);
        button->setStyleSheet(QStringLiteral("text-align: left;"));
        connect(button, &QPushButton::clicked, content,
            [content, name] { finishEnclosingSheet(content, QString::fromLatin1(name)); });
        layout->addWidget(button);
    };
    entry("workerActionView", commonTexts::viewDetails, materialIcon::visibility, theme.scheme.onSurface);
    entry("workerActionEdit", commonTexts::edit, materialIcon::edit, theme.scheme.onSurface);
    // The call and email entries exist only for a value that is set and not empty. This is why the
    // task may dereference worker.phone and worker.email without testing them again.
    if (worker.phone && !worker.phone->isEmpty())
        entry("workerActionCall", commonTexts::call, materialIcon::phone, QColor(0x4C, 0xAF, 0x50));
    if (worker.email && !worker.email->isEmpty())
        entry("workerActionEmail", workersScreenTexts::sendEmail, materialIcon::mail, QColor(0x21, 0x96, 0xF3));
    layout->addWidget(horizontalRule(content));
    entry("workerActionDelete", commonTexts::deleteText, materialIcon::deleteOutline, theme.scheme.error);
    AppBottomSheet::Options options;
    options.title = worker.name;
    SystemOpener* opener = m_context.opener;
    startOwnedTask(this, QStringLiteral("workerActions"), [this, content, options, worker, opener]() -> QCoro::Task<void> {
        const std::optional<QVariant> chosen = co_await showAppBottomSheet(this, content, options);
        // No value means that the sheet was closed without a choice, so no action runs.
        if (!chosen)
            co_return;
        const QString name = chosen->toString();
        if (name == u"workerActionView")
            openSheet(worker);
        else if (name == u"workerActionEdit")
            edit(worker);
        else if (name == u"workerActionCall")
            openPhoneDialer(opener, *worker.phone);
        else if (name == u"workerActionEmail")
            openEmailComposer(opener, *worker.email);
        else if (name == u"workerActionDelete")
            co_await remove(worker);
    });
}

} // namespace quorvane
