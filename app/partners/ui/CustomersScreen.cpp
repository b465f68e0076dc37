/*
 * Shows the account's customers in a wide and a compact form, built by the factories given to the
 * switcher. Each form has its own paged list; a change in it calls that screen's rebuild, which
 * picks one page of a stacked widget (loading, error, empty or rows) and passes the rows on. The
 * search text is kept in customerSearchQueryProvider: the compact field writes it and both lists
 * take it from there. Saves and deletions run as tasks owned by the page; they check what is still
 * alive after waiting and ask for a reload instead of editing the rows themselves.
 */
#include "partners/ui/CustomersScreen.h"

#include "core/backend/BackendClient.h"
#include "core/runtime/BackgroundTask.h"
#include "core/runtime/FailureText.h"
#include "core/runtime/ProviderContainer.h"
#include "core/runtime/TextPair.h"
#include "core/shell/AppRouter.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/CompactBlocks.h"
#include "core/ui/CompactPageScaffold.h"
#include "core/ui/CompactWideSwitcher.h"
#include "core/ui/ItemListView.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/MessageHost.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/NavigationWidgets.h"
#include "core/ui/NoSearchResultsView.h"
#include "core/ui/ScreenState.h"
#include "core/ui/SearchTokenFillNote.h"
#include "core/ui/SystemOpener.h"
#include "core/ui/ThemeAccess.h"
#include "core/ui/WidePageScaffold.h"
#include "domain/catalogue/DomainErrors.h"
#include "domain/customers/CustomerDataProviders.h"
#include "domain/customers/CustomersRepository.h"
#include "partners/api/CustomerListPages.h"
#include "partners/api/CustomerProviders.h"
#include "partners/customers/CustomerActionsNotifier.h"
#include "partners/customers/CustomerFormRules.h"
#include "partners/customers/CustomerSearchTokenBackfill.h"
#include "partners/ui/CustomerCardDelegate.h"
#include "partners/ui/CustomerFormDialog.h"
#include "partners/ui/CustomerListWidgets.h"
#include "partners/ui/CustomerMasterDetailView.h"
#include "partners/ui/CustomerRowsModel.h"
#include "partners/ui/CustomerUiParts.h"
#include "partners/ui/PartnersSharedTexts.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace quorvane {

using customer_ui::addSheetAction;
using customer_ui::centredBusyPage;
using customer_ui::divider;
using customer_ui::mutedLabel;
using customer_ui::plainLabel;
using customer_ui::styleCard;

namespace {
namespace customersScreenTexts {
constexpr TextPair noCustomers{"No customers found", "Няма намерени клиенти"};
constexpr TextPair firstCustomer{"Add your first customer to get started", "Добавете първия си клиент, за да започнете"};
} // namespace customersScreenTexts


// The error view: icon, title, the error's text (set later) and a retry button.
QWidget* errorView(const char* name, const TextPair& retryText, QLabel** detail, std::function<void()> onRetry, QWidget* parent)
{
    const AppStrings& strings = AppStrings::of(parent);
    const AppTheme& theme = themeOf(parent);
    auto* page = new QWidget(parent);
    page->setObjectName(QString::fromLatin1(name));
    auto* layout = new QVBoxLayout(page);
    layout->addStretch(1);
    auto* icon = new MaterialIconLabel(materialIcon::error, 64, page);
    icon->setColor(theme.scheme.error);
    layout->addWidget(icon, 0, Qt::AlignHCenter);
    QLabel* heading = plainLabel(strings(partnersSharedTexts::errorLoadingCustomers), nullptr, page);
    heading->setFont(theme.font(TextStyleRole::titleMedium));
    layout->addWidget(heading, 0, Qt::AlignHCenter);
    *detail = plainLabel(QString(), "customersErrorText", page);
    (*detail)->setAlignment(Qt::AlignCenter);
    (*detail)->setWordWrap(true);
    // Added without an alignment, so the label gets the page's full width and wraps within it; its
    // text is centred by the label itself.
    layout->addWidget(*detail);
    QPushButton* again = variantButton(QStringLiteral("customersRetry"), strings(retryText), "filled", page);
    again->setIcon(materialIconOf(materialIcon::refresh, theme.scheme.onPrimary, 18));
    // Called without a check, so a retry function has to be given. Both screens pass one that
    // requests a reload.
    QObject::connect(again, &QPushButton::clicked, page, [onRetry = std::move(onRetry)] { onRetry(); });
    layout->addWidget(again, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    return page;
}

// "No customers found" with an add button; the compact page's second line is "Add Customer".
QWidget* emptyView(bool compact, std::function<void()> onAdd, QWidget* parent)
{
    const AppStrings& strings = AppStrings::of(parent);
    // Only the hint depends on the form: the wide page shows "Add your first customer to get
    // started", while the compact one repeats the add button's text.
    return customer_ui::emptyListPage({"customersEmpty", materialIcon::people, strings(customersScreenTexts::noCustomers),
                                       strings(compact ? partnersSharedTexts::addCustomer : customersScreenTexts::firstCustomer),
                                       "customersEmptyAdd", strings(partnersSharedTexts::addCustomer)},
                                      std::move(onAdd), parent);
}

// Deletes through the account's customer actions: whether the deletion went through, or nothing
// when the account went away meanwhile (the notifier lives as long as the account, whatever
// became of the page that asked).
QCoro::Task<std::optional<bool>> deleteThroughActions(ProviderContainer* account, QString customerId)
{
    // A guarded pointer, because the notifier may be destroyed during the wait below; it then
    // reads as null instead of dangling.
    QPointer<CustomerActionsNotifier> actions = &account->read(customerActionsProvider);
    auto removal = actions->deleteCustomer(customerId);
    co_await std::move(removal);
    if (!actions)
        co_return std::nullopt;
    // Any state other than failed counts as deleted. False and nothing mean different things to
    // the callers: after false the account may still be used, after nothing they return without
    // touching it.
    co_return actions->state().kind != CustomerActionState::Kind::failed;
}

// Opens the form; the saved customer goes to `onSaved` while the page lives.
void openFormFrom(QWidget* context, ProviderContainer* account, std::optional<Customer> customer,
                  std::function<void(const Customer&)> onSaved)
{
    // The form can stay open longer than the page that asked for it, so the page is held by a
    // guarded pointer and looked at again after the wait.
    QPointer<QWidget> self(context);
    startOwnedTask(context, QStringLiteral("customerForm"),
                   [self, account, customer = std::move(customer), onSaved = std::move(onSaved)]() -> QCoro::Task<void> {
                       auto open = openCustomerForm(self, *account, customer);
                       const std::optional<Customer> saved = co_await std::move(open);
                       if (!saved || !self)
                           co_return;
                       // The reload is requested before the customer is handed over, so a new
                       // customer may not be in the list yet when onSaved gets it. The compact
                       // page passes an empty onSaved and relies on this reload alone.
                       reloadCustomerLists(*account);
                       if (onSaved)
                           onSaved(*saved);
                   });
}

// A list of the account's customers read a page at a time (the owner gives it the shared search
// text, and every change of it): it follows the table's changes and the screens' saves, reads the next page as the view's end
// comes into sight, and starts the fill-in of the search tokens, reading the rows again after it.
CustomerListPages* pagedCustomers(ProviderContainer& account, CustomerListOrder order, QWidget* owner,
                                  std::function<void()> onChange)
{
    CustomersRepository& repository = account.read(customersRepositoryProvider);
    // The owner is the parent, so the list goes when the screen goes and its connections end with
    // it.
    auto* pages = new CustomerListPages(repository, order, owner);
    QObject::connect(pages, &CustomerListPages::changed, owner, std::move(onChange));
    QObject::connect(&account.read(customerListReloadsProvider), &CustomerListReloads::requested, pages,
                     &CustomerListPages::reload);
    // Read from the account, so the lists of both forms and the note above them work with the same
    // fill-in.
    CustomerSearchTokenBackfill& backfill = account.read(customerSearchTokenBackfillProvider);
    QObject::connect(&backfill, &CustomerSearchTokenBackfill::filled, pages, &CustomerListPages::reload);
    pages->follow(repository.client().realtime());
    // Started after filled is connected, so the signal cannot be missed. The task belongs to the
    // list and is not waited for here: the list is returned and usable while the tokens are still
    // being filled in.
    startOwnedTask(pages, QStringLiteral("customerSearchTokenFill"), [&backfill]() -> QCoro::Task<void> {
        auto running = backfill.run();
        co_await std::move(running);
    });
    return pages;
}

// The next page once the view's last rows come into sight, and while the rows shown leave room.
void readMoreAtTheEnd(QAbstractItemView* view, CustomerListPages* pages)
{
    const auto near = [view, pages] {
        const QScrollBar* bar = view->verticalScrollBar();
        // Reads on within one viewport height of the end: with a maximum of 2000 and a viewport of
        // 600 px, that is from 1400 on. When the rows do not fill the view the maximum is 0 and
        // the test 0 >= -600 holds, so pages are read until the view is full or there are no more.
        // A hidden view asks for nothing.
        if (view->isVisible() && pages->hasMore() && bar->value() >= bar->maximum() - view->viewport()->height())
            pages->loadMore();
    };
    // Scrolling reports a new value, while added rows or a resized window may change only the
    // range, so both signals are needed.
    QObject::connect(view->verticalScrollBar(), &QScrollBar::valueChanged, pages, near);
    QObject::connect(view->verticalScrollBar(), &QScrollBar::rangeChanged, pages, near);
    // Put off to the next turn of the event loop, so that the view has been given its new rows
    // before its scroll bar is read. With the view as context, the call is dropped if the view has
    // gone by then.
    QObject::connect(pages, &CustomerListPages::changed, view, [view, near] { QTimer::singleShot(0, view, near); });
}

// The line over a list while the customers' search tokens are filled in.
SearchTokenFillNote* tokenFillNote(ProviderContainer& account, QWidget* parent)
{
    // The note watches the runs of the same account-wide fill-in that pagedCustomers starts, so it
    // does not matter which list started it.
    return new SearchTokenFillNote(account.read(customerSearchTokenBackfillProvider).runs(), &customerSearchTokenFillText,
                                   QStringLiteral("customerTokenFill"), parent);
}

} // namespace

// ---------------------------------------------------------------------------------------------
CustomersScreen::CustomersScreen(PageContext services, QWidget* parent)
    : QWidget(parent), m_services(std::move(services))
{
    setObjectName(QStringLiteral("customersScreen"));
    ProviderContainer& account = *m_services.account;
    // Before the pages: the wide page's rows read more of it as they scroll.
    m_list = pagedCustomers(account, CustomerListOrder::nameDescending, this, [this] { rebuild(); });
    // A new compact page each time the window narrows: its search field starts empty.
    m_pages = new CompactWideSwitcher(this, {[this] { return buildWidePage(); },
                                             [this] { return new CompactCustomersScreen(m_services, this); },
                                             [this] { rebuild(); }});
    // Keeping the subscription in a member ties it to the screen, and the callback uses this
    // without a check for that reason.
    m_searchSubscription = account.listen(customerSearchQueryProvider, [this] {
        m_list->setText(m_services.account->read(customerSearchQueryProvider));
    });
    // Gives the list the text the provider holds already, for instance one typed earlier in a
    // compact field, without waiting for the next change.
    m_list->setText(account.read(customerSearchQueryProvider));
    // Settles the first page shown even if the list has reported no change so far.
    rebuild();
}

CustomersScreen::~CustomersScreen() = default;

CompactCustomersScreen* CustomersScreen::compactScreen() const
{
    // The cast relies on the constructor, where the switcher's compact factory creates a
    // CompactCustomersScreen and nothing else. A null page stays null through the cast.
    return static_cast<CompactCustomersScreen*>(m_pages->compactPage());
}

QWidget* CustomersScreen::buildWidePage()
{
    // Texts and theme are taken from the parent where there is one, since this may run while the
    // screen itself is still being constructed.
    const AppStrings& strings = AppStrings::of(parentWidget() ? parentWidget() : this);
    const AppTheme& theme = themeOf(parentWidget() ? parentWidget() : this);
    ProviderContainer* account = m_services.account;

    QToolButton* refreshButton = iconToolButton(QStringLiteral("customersRefresh"), materialIcon::refresh,
                                                theme.scheme.onSurface, strings(commonTexts::refresh), this);
    connect(refreshButton, &QToolButton::clicked, this, [account] { reloadCustomerLists(*account); });
    QPushButton* addButton = variantButton(QStringLiteral("addCustomerButton"), strings(partnersSharedTexts::addCustomer), "filled", this);
    addButton->setIcon(materialIconOf(materialIcon::add, theme.scheme.onPrimary, 18));
    connect(addButton, &QPushButton::clicked, this, [this] { openCustomerForm(std::nullopt); });

    // Also serves as the sign that the wide page exists: rebuild returns early as long as this is
    // null.
    m_body = new QStackedWidget(this);
    m_loading = centredBusyPage("customersLoading", m_body);
    m_error = errorView("customersError", commonTexts::tryAgain, &m_errorText,
                        [account] { reloadCustomerLists(*account); }, m_body);
    m_empty = emptyView(false, [this] { openCustomerForm(std::nullopt); }, m_body);
    m_listPanel = new CustomerListPanel(m_services, m_body);
    // The two views only report what the user did. The selection is held by this screen, which
    // passes it back to them through select and rebuild, so the list panel and the master-detail
    // view agree when the layout changes between them.
    connect(m_listPanel, &CustomerListPanel::selectionCleared, this, [this] { select(std::nullopt); });
    connect(m_listPanel, &CustomerListPanel::editRequested, this, [this](const Customer& c) { openCustomerForm(c); });
    m_masterDetail = new CustomerMasterDetailView(m_services, m_body);
    connect(m_masterDetail, &CustomerMasterDetailView::customerSelected, this, [this](const Customer& c) { select(c); });
    connect(m_masterDetail, &CustomerMasterDetailView::editRequested, this, [this](const Customer& c) { openCustomerForm(c); });
    connect(m_masterDetail, &CustomerMasterDetailView::deleteRequested, this, [this](const Customer& c) { confirmAndDeleteCustomer(c); });
    connect(m_masterDetail, &CustomerMasterDetailView::addRequested, this, [this] { openCustomerForm(std::nullopt); });
    // The list in braces needs one common type, hence the casts for the two views that have
    // classes of their own.
    for (QWidget* page : {m_loading, m_error, m_empty, static_cast<QWidget*>(m_listPanel), static_cast<QWidget*>(m_masterDetail)})
        m_body->addWidget(page);
    // Both views feed from the same list. Only the one on show asks for more, since the check in
    // readMoreAtTheEnd skips a view that is not visible.
    for (CustomerRowsView* rows : {m_listPanel->rows(), m_masterDetail->rows()})
        readMoreAtTheEnd(rows, m_list);
    auto* column = new QWidget(this);
    auto* columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->addWidget(tokenFillNote(*account, column));
    // The stretch gives the stacked pages the height the note does not use.
    columnLayout->addWidget(m_body, 1);
    return new WidePageScaffold({column, strings(commonTexts::customers), QStringLiteral("customersTitle"), {refreshButton, addButton}},
                                m_services.router, m_services.navigation, this);
}

// Fills the whole area behind the pages. The colour is read at each paint, so a repaint after a
// theme change picks up the new one.
void CustomersScreen::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), themeOf(this).scheme.surface);
}

// The order of the checks matters: an error or a missing answer has to be dealt with before the
// rows are read, because an empty list means "no customers" only once an answer has arrived.
void CustomersScreen::rebuild()
{
    // The compact page has its own list and its own rebuild, so there is nothing to update here
    // while it is showing.
    if (currentLayout() == CustomersLayout::compact || !m_body)
        return;
    // A list that shows rows keeps them when a later read fails.
    if (m_list->error() && !m_list->hasAnswer()) {
        m_errorText->setText(failureText(m_list->error()));
        m_body->setCurrentWidget(m_error);
        return;
    }
    if (!m_list->hasAnswer()) {
        m_body->setCurrentWidget(m_loading);
        return;
    }
    const QList<Customer>& shown = m_list->customers();
    // Without a search text an empty answer means the account has no customers. With a text, say
    // "iv", and no match, the code goes on and passes the empty rows to the view instead of
    // inviting the user to add a first customer.
    if (shown.isEmpty() && m_list->text().isEmpty()) {
        m_body->setCurrentWidget(m_empty);
        return;
    }
    // A selected customer changed by anyone is shown as the list has it now. One missing from
    // the list stays selected: a customer just saved is there only after the list reloads.
    if (m_selection) {
        const auto it = std::find_if(shown.begin(), shown.end(), [&](const Customer& c) { return c.id == m_selection->id; });
        if (it != shown.end())
            m_selection = *it;
    }
    if (currentLayout() == CustomersLayout::masterDetail) {
        // The selection goes along with the rows on each rebuild, so the view is brought in line
        // with this screen. Only the master-detail view is also told whether more rows can be
        // read.
        m_masterDetail->setCustomers(shown, m_selection, m_list->hasMore());
        m_body->setCurrentWidget(m_masterDetail);
    } else {
        m_listPanel->setCustomers(shown, m_selection);
        m_body->setCurrentWidget(m_listPanel);
    }
}

void CustomersScreen::select(std::optional<Customer> customer)
{
    // An empty value clears the selection. The rebuild then passes the result to the view on show.
    m_selection = std::move(customer);
    rebuild();
}

void CustomersScreen::openCustomerForm(std::optional<Customer> customer)
{
    QPointer<CustomersScreen> self(this);
    // The saved customer becomes the selection, so the details show what was just entered even
    // before the reloaded list contains it.
    openFormFrom(this, m_services.account, std::move(customer), [self](const Customer& saved) {
        if (self)
            self->select(saved);
    });
}

void CustomersScreen::confirmAndDeleteCustomer(const Customer& customer)
{
    QPointer<CustomersScreen> self(this);
    ProviderContainer* account = m_services.account;
    // The task keeps its own copy of the customer, because the list may reload and replace its
    // rows while the question is open.
    startOwnedTask(this, QStringLiteral("customerDelete"), [self, account, customer]() -> QCoro::Task<void> {
        // The account may end (a sign-out) while the question is open.
        const AsyncGuard::Ticket accountAlive = account->lifetimeTicket();
        auto ask = confirmCustomerDeletion(self, customer.name);
        const bool confirmed = co_await std::move(ask);
        // Three separate reasons to stop: the user declined, the page is gone, or the account has
        // ended. The account pointer is not used again until the ticket has been checked.
        if (!confirmed || !self || !accountAlive)
            co_return;
        auto removal = deleteThroughActions(account, customer.id);
        const std::optional<bool> deleted = co_await std::move(removal);
        // Nothing came back because the account went away during the deletion, so it must not be
        // asked for a reload.
        if (!deleted)
            co_return;
        if (*deleted)
            reloadCustomerLists(*account);
        if (self && self->m_selection && self->m_selection->id == customer.id)
            self->select(std::nullopt);
    });
}

// ---------------------------------------------------------------------------------------------
CompactCustomersScreen::CompactCustomersScreen(PageContext services, QWidget* parent)
    : QWidget(parent), m_services(std::move(services))
{
    setObjectName(QStringLiteral("compactCustomersScreen"));
    ProviderContainer* account = m_services.account;
    const AppStrings& strings = AppStrings::of(parent);
    const AppTheme& theme = themeOf(parent);

    // Built without a parent; it goes to the page scaffold through the options further down.
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    // Kept as a member too, because changeEvent sets its placeholder again in a new language.
    auto* searchField = m_search = new QLineEdit(body);
    searchField->setObjectName(QStringLiteral("compactCustomerSearch"));
    searchField->setPlaceholderText(strings(commonTexts::search));
    searchField->setClearButtonEnabled(true);
    searchField->addAction(materialIconOf(materialIcon::search, theme.scheme.onSurfaceVariant, 18), QLineEdit::LeadingPosition);
    // The field starts empty even when the shared text is not; every change (the clear button's
    // too) becomes the shared text.
    connect(searchField, &QLineEdit::textChanged, this, [account](const QString& text) {
        account->set(customerSearchQueryProvider, text);
    });
    auto* searchRow = new QVBoxLayout;
    searchRow->setContentsMargins(12, 8, 12, 8);
    searchRow->addWidget(searchField);
    column->addLayout(searchRow);

    // The order in which pages are added is a contract with rebuild, which picks them by number: 0
    // loading, 1 error, 2 empty, 3 no search results. The cards come last and are picked by
    // pointer. A page inserted among the first four would shift those numbers.
    m_content = new QStackedWidget(body);
    m_content->addWidget(centredBusyPage("compactCustomersLoading", m_content));
    m_content->addWidget(errorView("compactCustomersError", commonTexts::retry, &m_errorText,
                                   [account] { reloadCustomerLists(*account); }, m_content));
    // No onSaved is given: this page keeps no selection, and the saved customer appears through
    // the reload.
    m_content->addWidget(emptyView(true, [this] { openFormFrom(this, m_services.account, std::nullopt, {}); }, m_content));
    m_content->addWidget(buildNoSearchResultsView(m_content));
    m_model = new CustomerRowsModel(this);
    m_cards = new ItemListView(m_content);
    m_cards->setObjectName(QStringLiteral("customerCardList"));
    m_cards->setModel(m_model);
    // The delegate is told whether there is an opener; tapCard checks for it again before it
    // starts a call or an email.
    m_cards->setItemDelegate(new CustomerCardDelegate(m_services.opener != nullptr, m_cards));
    // Room below the last card for the floating button.
    m_cards->setItemMargins(QMargins(12, 8, 12, 88));
    m_cards->setItemGap(8);
    m_cards->setSwipeFraction(0.4);
    m_cards->setLongPress(ItemListView::LongPress::contextMenu);
    // Thousands of customers are measured a batch at a time, as the list scrolls.
    m_cards->setLayoutMode(QListView::Batched);
    m_cards->setBatchSize(50);
    m_cards->viewport()->setCursor(Qt::PointingHandCursor);
    m_content->addWidget(m_cards);
    column->addWidget(tokenFillNote(*account, body));
    column->addWidget(m_content, 1);
    connect(m_cards, &ItemListView::tapped, this, [this](const QModelIndex& index, int area) {
        tapCard(m_model->customerAt(index.row()), area);
    });
    connect(m_cards, &ItemListView::longPressed, this, [this](const QModelIndex& index, int) {
        showActions(m_model->customerAt(index.row()));
    });
    connect(m_cards, &ItemListView::swiped, this, [this](const QModelIndex& index) {
        // A copy is taken before the task starts, since the row may hold another customer by the
        // time the question is answered.
        const Customer customer = m_model->customerAt(index.row());
        startOwnedTask(this, QStringLiteral("customerCardSwipe"), [this, customer] { return swipeToDelete(customer); });
    });

    // The button is 56 px high, so the 88 px kept free below the last card exceed its height by 32
    // px. It is also kept as a member for the new tooltip and icon in changeEvent.
    auto* fab = m_fab = customer_ui::floatingButton(theme, "customersFab", materialIcon::personAdd, strings(partnersSharedTexts::addCustomer));
    connect(fab, &QPushButton::clicked, this, [this] { openFormFrom(this, m_services.account, std::nullopt, {}); });

    CompactPageScaffold::Options options;
    options.body = body;
    options.title = strings(commonTexts::customers);
    options.floatingButton = fab;
    // Only requests the reload and finishes at once; it does not wait for the rows, which arrive
    // later through the list's changed signal.
    options.onRefresh = [account]() -> QCoro::Task<> {
        reloadCustomerLists(*account);
        co_return;
    };
    m_scaffold = customer_ui::fillCompactPage(this, std::move(options), m_services.router, m_services.navigation);

    // Created after the widgets, because a change in the list runs rebuild, which uses the stacked
    // pages, the model and the cards.
    m_list = pagedCustomers(*account, CustomerListOrder::nameAscending, this, [this] { rebuild(); });
    readMoreAtTheEnd(m_cards, m_list);
    // Closes the loop from the search field: typing sets the provider, and the provider's change
    // sets the list's text. The wide screen listens to the same provider, so a search typed here
    // still applies after the window is widened.
    m_searchSubscription = account->listen(customerSearchQueryProvider, [this] {
        m_list->setText(m_services.account->read(customerSearchQueryProvider));
    });
    // The list starts with the shared text even though the field above is empty, so it may be
    // filtered before anything is typed here.
    m_list->setText(account->read(customerSearchQueryProvider));
    rebuild();
}

CompactCustomersScreen::~CompactCustomersScreen() = default;

void CompactCustomersScreen::changeEvent(QEvent* event)
{
    // The cards read their colours and texts when they are built: a new theme or language builds
    // them again, once for a burst of such events.
    rebuildOnLookChange(this, event, m_restylePending, [this] {
        // The title, field and button remain the same widgets and only get new texts, so what was
        // typed in the field is kept. The button's icon is made again because its colour is part
        // of the icon.
        const AppStrings& strings = AppStrings::of(this);
        m_scaffold->setTitle(strings(commonTexts::customers));
        m_search->setPlaceholderText(strings(commonTexts::search));
        m_fab->setToolTip(strings(partnersSharedTexts::addCustomer));
        m_fab->setIcon(materialIconOf(materialIcon::personAdd, themeOf(this).scheme.onPrimary, 24));
        rebuild();
    });
    // The base class gets the event whether or not it led to a restyle.
    QWidget::changeEvent(event);
}

// Counts the model's rows, including one that a swipe has hidden: hiding changes the view, not the
// model.
int CompactCustomersScreen::builtCards() const
{
    return m_model->rowCount();
}

void CompactCustomersScreen::rebuild()
{
    // The list is created near the end of the constructor, while a change event may reach the page
    // earlier.
    if (!m_list)
        return;
    // A failed read takes over the page only when there has been no answer at all; after that, the
    // rows already known stay on show.
    if (m_list->error() && !m_list->hasAnswer()) {
        m_errorText->setText(failureText(m_list->error()));
        m_content->setCurrentIndex(1);
        return;
    }
    // Still looking: a search that has found nothing yet reads on.
    if (!m_list->hasAnswer() || (m_list->customers().isEmpty() && m_list->isLoading())) {
        m_content->setCurrentIndex(0);
        return;
    }
    // The backend gives the cards in the compact order (sortCustomersByName's).
    const QList<Customer>& shown = m_list->customers();
    // The search text decides which of the two empty pages appears: without one it is the page
    // with the add button (2), with one such as "iv" it is the page for a search without results
    // (3).
    if (shown.isEmpty() && m_list->text().isEmpty()) {
        m_content->setCurrentIndex(2);
        return;
    }
    if (shown.isEmpty()) {
        m_content->setCurrentIndex(3);
        return;
    }
    m_model->setCustomers(shown);
    // A card swiped away whose deletion failed comes back with the reloaded list.
    for (int row = 0; row < m_model->rowCount(); ++row)
        m_cards->setRowHidden(row, false);
    // The cards are brought to the front last, when the model has its rows and the hidden ones are
    // visible again.
    m_content->setCurrentWidget(m_cards);
}

void CompactCustomersScreen::tapCard(const Customer& customer, int area)
{
    SystemOpener* opener = m_services.opener;
    // The button and the link for the same contact lead to the same action. If there is no opener,
    // or no phone number for a call, the tap does nothing; it does not fall through to the
    // details.
    switch (area) {
    case CustomerCardDelegate::call:
    case CustomerCardDelegate::phoneLink:
        if (opener && customer.phoneNumber)
            launchPhoneCall(this, *opener, *customer.phoneNumber);
        break;
    case CustomerCardDelegate::email:
    case CustomerCardDelegate::emailLink:
        if (opener)
            launchEmailApp(this, *opener, customer.email);
        break;
    default:
        showDetails(customer);
        break;
    }
}

// The customer is taken by value because the coroutine is suspended during the question and needs
// a copy that outlives the caller's.
QCoro::Task<void> CompactCustomersScreen::swipeToDelete(Customer customer)
{
    QPointer<CompactCustomersScreen> self(this);
    // The account may end (a sign-out) while the question is open: the card springs back.
    const AsyncGuard::Ticket accountAlive = m_services.account->lifetimeTicket();
    auto ask = confirmCustomerDeletion(this, customer.name);
    const bool confirmed = co_await std::move(ask);
    // Checked on its own before anything else, since both ways on from here use the page's cards.
    if (!self)
        co_return;
    if (!confirmed || !accountAlive) {
        m_cards->springBack();
        co_return;
    }
    // The card goes from the list at once; the deletion reports its own outcome.
    m_cards->springBack();
    // The row is looked up by the customer's id only now, because the list may have been reloaded
    // and its rows moved while the question was open.
    m_cards->setRowHidden(m_model->rowOfCustomer(customer.id), true);
    // The question has been answered already, so the deletion is told not to ask again. It runs as
    // a task of its own, and this coroutine ends without waiting for it.
    deleteCustomer(customer, false);
}

void CompactCustomersScreen::showDetails(const Customer& customer)
{
    // Both callbacks hold their own copy of the customer, since the sheet stays open after this
    // method has returned. The deletion started from here still asks first.
    showCustomerDetailsSheet(
        this, m_services, customer,
        [this, customer] { openFormFrom(this, m_services.account, customer, {}); },
        [this, customer] { deleteCustomer(customer, true); });
}

void CompactCustomersScreen::showActions(const Customer& customer)
{
    const customer_ui::ActionsSheet sheet = customer_ui::openActionsSheet(window(), customer.name, "customerActionsSheet");
    // Captures by reference, which holds only because the helper is used within this method. What
    // the entries keep, their label and action, is moved into them.
    const auto tile = [&](const char* name, char16_t icon, std::function<QString(const AppStrings&)> label, bool destructive,
                          std::function<void()> action) {
        addSheetAction(sheet.sheet, sheet.layout, name, icon, std::move(label), destructive, std::move(action));
    };
    // Returns a function rather than a finished text, so an open sheet can ask for the label again
    // in another language. The pair is copied into it.
    const auto text = [](const TextPair& pair) { return [pair](const AppStrings& strings) { return strings(pair); }; };
    const auto labelled = [](const TextPair& pair, const QString& value) {
        // Joins the translated label and the value: for the value 555 the entry reads the label
        // followed by ": 555". Only the label changes with the language.
        return [pair, value](const AppStrings& strings) { return strings(pair) + QStringLiteral(": ") + value; };
    };
    tile("customerActionView", materialIcon::visibility, text(commonTexts::viewDetails), false,
         [this, customer] { showDetails(customer); });
    tile("customerActionEdit", materialIcon::edit, text(commonTexts::edit), false,
         [this, customer] { openFormFrom(this, m_services.account, customer, {}); });
    // Contact entries depend on the customer's data; a missing and an empty phone number or
    // address are treated alike. A customer without phone, email and address gets three entries
    // (view, edit, delete), one with all of them gets six.
    SystemOpener* opener = m_services.opener;
    if (customer.phoneNumber && !customer.phoneNumber->isEmpty())
        tile("customerActionPhone", materialIcon::phone, labelled(commonTexts::phone, *customer.phoneNumber), false,
             [this, opener, phone = *customer.phoneNumber] {
                 if (opener)
                     launchPhoneCall(this, *opener, phone);
             });
    if (!customer.email.isEmpty())
        tile("customerActionEmail", materialIcon::email, labelled(commonTexts::email, customer.email), false,
             [this, opener, email = customer.email] {
                 if (opener)
                     launchEmailApp(this, *opener, email);
             });
    if (customer.address && !customer.address->isEmpty())
        tile("customerActionMaps", materialIcon::map, text(partnersSharedTexts::openInMaps), false,
             [this, opener, address = *customer.address] {
                 if (opener)
                     openInMaps(this, *opener, address, std::nullopt, std::nullopt);
             });
    // The only entry marked destructive, and so the only one drawn in the error colour. It goes
    // through the confirmation question, unlike a deletion that follows a swipe.
    tile("customerActionDelete", materialIcon::deleteOutline, text(commonTexts::deleteText), true,
         [this, customer] { deleteCustomer(customer, true); });
}

void CompactCustomersScreen::deleteCustomer(const Customer& customer, bool askFirst)
{
    QPointer<CompactCustomersScreen> self(this);
    ProviderContainer* account = m_services.account;
    // The customer is copied into the task, since the reference passed in need not outlast this
    // call.
    startOwnedTask(this, QStringLiteral("customerCompactDelete"), [self, account, customer, askFirst]() -> QCoro::Task<void> {
        // The account may end (a sign-out) while the question is open.
        const AsyncGuard::Ticket accountAlive = account->lifetimeTicket();
        // After a swipe this part is skipped, because swipeToDelete has already asked. The checks
        // that follow apply on both paths.
        if (askFirst) {
            auto ask = confirmCustomerDeletion(self, customer.name);
        const bool confirmed = co_await std::move(ask);
            if (!confirmed)
                co_return;
        }
        if (!self || !accountAlive)
            co_return;
        auto removal = deleteThroughActions(account, customer.id);
        const std::optional<bool> deleted = co_await std::move(removal);
        // Without the account there are no lists to reload and no outcome to report.
        if (!deleted)
            co_return;
        // A card swiped away whose deletion failed comes back with the reloaded list.
        reloadCustomerLists(*account);
        // The page may have been replaced during the deletion, for example when the window was
        // widened, so it is checked again before the message is shown on it. The message appears
        // only after a deletion that went through, while the reload above is requested either way.
        if (self && *deleted)
            showFloatingSnackMessage(self.data(), customer.name + AppStrings::of(self)(partnersSharedTexts::deletedSuffix));
    });
}

} // namespace quorvane
