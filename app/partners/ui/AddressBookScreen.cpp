/*
 * Shows the company's address book in a wide layout, with a list and a detail panel, and in a
 * compact one, with cards or a map. Both read the same list and search text from the account's
 * providers and rebuild when either changes. Edits and deletions go out through shared helpers;
 * deletions run through the address book's controller, whose state comes back to the outer screen.
 * That screen shows the message and invalidates the list, and the reload then redraws what is
 * visible. The compact page reports a pending swipe deletion so that the outer screen can bring
 * the card back after a failure.
 */
#include "partners/ui/AddressBookScreen.h"

#include "core/runtime/BackgroundTask.h"
#include "core/runtime/ProviderContainer.h"
#include "core/runtime/TextPair.h"
#include "core/shell/AppRouter.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/Dividers.h"
#include "core/ui/ListCard.h"
#include "core/ui/CompactPageScaffold.h"
#include "core/ui/CompactWideSwitcher.h"
#include "core/ui/ItemListView.h"
#include "core/ui/MapTileSource.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/MessageHost.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/NavigationWidgets.h"
#include "core/ui/NoSearchResultsView.h"
#include "core/ui/ScreenState.h"
#include "core/ui/SystemOpener.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "core/ui/WidePageScaffold.h"
#include "partners/addresses/AddressBookRules.h"
#include "partners/api/AddressProviders.h"
#include "partners/ui/AddressBookWidgets.h"
#include "partners/ui/AddressCardDelegate.h"
#include "partners/ui/AddressDetailPanel.h"
#include "partners/ui/AddressEditorDialog.h"
#include "partners/ui/AddressListModel.h"
#include "partners/ui/AddressMapView.h"
#include "partners/ui/AddressRowDelegate.h"
#include "partners/ui/CustomerUiParts.h"
#include "partners/ui/PartnersSharedTexts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QStackedWidget>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace quorvane {

namespace {
namespace addressBookScreenTexts {
constexpr TextPair title{"Addresses", "Адреси"};
constexpr TextPair emptyTitle{"No addresses yet", "Все още няма адреси"};
constexpr TextPair emptyHint{"Add your first address using the button above",
                                    "Добавете първия си адрес с бутона по-горе"};
constexpr TextPair saved{"Address saved successfully", "Адресът е запазен успешно"};
constexpr TextPair deleted{"Address deleted successfully", "Адресът е изтрит успешно"};
constexpr TextPair allAddresses{"All Addresses", "Всички адреси"};
constexpr TextPair details{"Address Details", "Детайли на адреса"};
constexpr TextPair listMode{"List", "Списък"};
} // namespace addressBookScreenTexts


// "No addresses yet" with an Add Address button.
QWidget* emptyBookView(std::function<void()> onAdd, QWidget* parent)
{
    const AppStrings& strings = AppStrings::of(parent);
    return customer_ui::emptyListPage({"addressesEmpty", materialIcon::locationOn, strings(addressBookScreenTexts::emptyTitle),
                                       strings(addressBookScreenTexts::emptyHint), "addressesEmptyAdd",
                                       strings(partnersSharedTexts::addAddress)},
                                      std::move(onAdd), parent);
}

// Asks, then deletes through the address book's controller; the page hears the outcome from it.
void confirmAndDeleteAddress(QWidget* context, ProviderContainer* account, const Address& address)
{
    // The question can stay open for a long time, so the page is held by a weak pointer and the
    // address by copy. The caller's reference may be long gone when the answer arrives.
    QPointer<QWidget> screen(context);
    startOwnedTask(context, QStringLiteral("addressDelete"), [screen, account, address]() -> QCoro::Task<void> {
        // The account may end (a sign-out) while the question is open.
        const AsyncGuard::Ticket accountAlive = account->lifetimeTicket();
        // The answer is awaited first and the two lifetimes are tested afterwards, because either
        // can end while waiting. The account pointer is used only once its ticket has been found
        // alive.
        if (!co_await confirmAddressDeletion(screen, address) || !screen || !accountAlive)
            co_return;
        co_await account->read(addressBookControllerProvider).deleteAddress(address.id);
    });
}

// One way in for adding and editing: the add buttons pass std::nullopt, the edit actions pass the
// address to change.
void editAddressFrom(QWidget* context, ProviderContainer* account, std::optional<Address> address)
{
    startOwnedTask(context, QStringLiteral("addressEditor"),
                   [context, account, address] { return openAddressEditor(context, *account, address); });
}

} // namespace

// ---------------------------------------------------------------------------------------------
AddressBookScreen::AddressBookScreen(PageContext services, QWidget* parent)
    : QWidget(parent), m_services(services)
{
    setObjectName(QStringLiteral("addressBookScreen"));
    ProviderContainer& account = *m_services.account;
    // A new compact page each time the window narrows: list mode and an empty search field.
    m_pages = new CompactWideSwitcher(this, {[this] { return buildWidePage(); },
                                             [this] { return new CompactAddressBookScreen(m_services, this); },
                                             [this] { rebuild(); }});

    m_listSubscription = account.listen(addressListProvider, [this] { rebuild(); });
    m_searchSubscription = account.listen(addressSearchQueryProvider, [this] { rebuild(); });
    // The outer screen listens to the controller for both layouts, so the compact page needs no
    // message handling of its own and an outcome is reported once.
    AddressBookController& controller = account.read(addressBookControllerProvider);
    connect(&controller, &AddressBookController::stateChanged, this, &AddressBookScreen::onActionState);
    // Every opening of the address book starts with a fresh load.
    afterFirstFrame(this, [this] { refreshList(); });
    rebuild();
}

AddressBookScreen::~AddressBookScreen() = default;

// The cast holds because the switcher's compact factory creates nothing but this type. The result
// can be null, so callers test it.
CompactAddressBookScreen* AddressBookScreen::compactScreen() const
{
    return static_cast<CompactAddressBookScreen*>(m_pages->compactPage());
}

// Builds the wide page and stores its widgets in members that rebuild() later fills. It creates
// the frame without data: which of the three stacked pages shows is decided in rebuild().
QWidget* AddressBookScreen::buildWidePage()
{
    // A rebuilt frame starts without the old one's detail panel.
    m_detail = nullptr;
    ProviderContainer& account = *m_services.account;
    const AppStrings& strings = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);

    QToolButton* refreshButton = iconToolButton(QStringLiteral("addressBookRefresh"), materialIcon::refresh,
                                                theme.scheme.onSurface, strings(commonTexts::refresh), this);
    connect(refreshButton, &QToolButton::clicked, this, &AddressBookScreen::refreshList);
    QPushButton* addButton = variantButton(QStringLiteral("addressBookAdd"), strings(partnersSharedTexts::addAddress), "filled", this);
    addButton->setIcon(materialIconOf(materialIcon::add, theme.scheme.onPrimary, 18));
    connect(addButton, &QPushButton::clicked, this, [this] { editAddress(std::nullopt); });

    m_body = new QStackedWidget(this);
    m_loading = customer_ui::centredBusyPage("addressesLoading", m_body);
    m_empty = emptyBookView([this] { editAddress(std::nullopt); }, m_body);
    m_content = new QWidget(m_body);
    auto* panels = new QHBoxLayout(m_content);
    panels->setContentsMargins(0, 0, 0, 0);
    panels->setSpacing(16);

    m_listPanel = new QFrame(m_content);
    m_listPanel->setObjectName(QStringLiteral("addressListPanel"));
    // The selectors name the two frames, so the border does not spread to other frames nested
    // inside them, such as labels. Both names are in one sheet because the detail frame takes over
    // the same text below.
    m_listPanel->setStyleSheet(QStringLiteral("QFrame#addressListPanel, QFrame#addressDetailFrame { border: 1px solid %1; "
                                              "border-radius: 12px; }")
                                   .arg(cssColor(theme.scheme.outlineVariant)));
    auto* listColumn = new QVBoxLayout(m_listPanel);
    auto* listHeader = new QHBoxLayout;
    auto* allLabel = plainTextLabel(strings(addressBookScreenTexts::allAddresses), m_listPanel);
    allLabel->setFont(theme.font(TextStyleRole::titleSmall));
    // With an ignored width hint the heading can shrink below its text length, so in a narrow
    // panel the count beside it keeps its room.
    allLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    listHeader->addWidget(allLabel, 1);
    m_count = plainTextLabel(m_listPanel);
    m_count->setObjectName(QStringLiteral("addressListCount"));
    listHeader->addWidget(m_count);
    listColumn->addLayout(listHeader);
    listColumn->addWidget(new AddressBookSearchField(account, false, m_listPanel));
    m_model = new AddressListModel(m_listPanel);
    m_rows = new ItemListView(m_listPanel);
    m_rows->setObjectName(QStringLiteral("addressRows"));
    m_rows->setModel(m_model);
    m_rows->setItemDelegate(new AddressRowDelegate(m_rows));
    m_rows->setItemGap(1);
    m_rows->viewport()->setCursor(Qt::PointingHandCursor);
    listColumn->addWidget(m_rows, 1);
    connect(m_rows, &ItemListView::tapped, this, [this](const QModelIndex& index, int area) {
        // Copied out of the model first, because selecting an entry calls rebuild(), which
        // replaces the model's rows.
        const Address address = m_model->addressAt(index.row());
        if (area == AddressRowDelegate::edit) {
            editAddress(address);
        } else if (area == AddressRowDelegate::remove) {
            deleteAddress(address);
        } else if (currentLayout() == AddressBookLayout::masterDetail) {
            // With room for both panels a tap changes the selection, and rebuild() marks the row
            // and fills the detail side. Without that room the same tap opens a bottom sheet, and
            // the selection stays as it was.
            m_selection = address;
            rebuild();
        } else {
            showDetailsSheet(address);
        }
    });
    panels->addWidget(m_listPanel, 3);

    m_detailFrame = new QFrame(m_content);
    m_detailFrame->setObjectName(QStringLiteral("addressDetailFrame"));
    m_detailFrame->setStyleSheet(m_listPanel->styleSheet());
    m_detailLayout = new QVBoxLayout(m_detailFrame);
    m_detailLayout->setContentsMargins(0, 0, 0, 0);
    // The stretch factors 3 and 7 share the width after the gap: of 1000 pixels, 984 remain, about
    // 295 for the list and 689 for the details, minimum sizes permitting. When the detail frame is
    // hidden the list gets the whole width.
    panels->addWidget(m_detailFrame, 7);

    for (QWidget* page : {m_loading, m_empty, m_content})
        m_body->addWidget(page);
    return new WidePageScaffold({m_body, strings(addressBookScreenTexts::title), QStringLiteral("addressBookTitle"), {refreshButton, addButton}},
                                m_services.router, m_services.navigation, this);
}

// The base QWidget draws no background of its own for this class, so the theme's surface colour is
// filled in here.
void AddressBookScreen::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), themeOf(this).scheme.surface);
}

// Marks the list as out of date. The new content arrives through the list subscription, which
// calls rebuild(), so nothing has to be redrawn here.
void AddressBookScreen::refreshList()
{
    m_services.account->invalidate(addressListProvider);
}

// Chooses between the busy page, the empty-book page and the list from the current provider state.
// It can be called at any time after the wide page exists, as it reads everything afresh and keeps
// no state of its own.
void AddressBookScreen::rebuild()
{
    ProviderContainer& account = *m_services.account;
    const AsyncValue<QList<Address>>& state = account.read(addressListProvider);
    if (!state.hasValue()) {
        // A failed load never reaches here as an error: the list shows an empty book instead.
        m_body->setCurrentWidget(m_loading);
        return;
    }
    // The list holds the entries the backend found for the search text: an empty answer to a
    // search is no match, not an empty book.
    const QString& query = account.read(addressSearchQueryProvider);
    // Both conditions are needed. With no entries and the query "abc" the list page stays up with
    // a count of 0, so the search field remains reachable; with no entries and no query the page
    // inviting a first address appears.
    if (state.value().isEmpty() && query.isEmpty()) {
        m_body->setCurrentWidget(m_empty);
        return;
    }
    m_body->setCurrentWidget(m_content);
    const QList<Address> shown = filterAddressesByQuery(state.value(), query);
    const bool masterDetail = currentLayout() == AddressBookLayout::masterDetail;
    // Set before the rows are filled. In the layout without a master-detail split the panel is
    // hidden and rebuildDetail is skipped, so the old panel may hold earlier content until that
    // split returns.
    m_detailFrame->setVisible(masterDetail);
    rebuildRows(shown);
    if (masterDetail)
        rebuildDetail();
}

void AddressBookScreen::rebuildRows(const QList<Address>& shown)
{
    m_count->setText(QString::number(shown.size()) + AppStrings::of(this)(commonTexts::totalSuffix));
    const bool masterDetail = currentLayout() == AddressBookLayout::masterDetail;
    // A row is marked as selected only when its details are visible beside the list. In the other
    // layout an empty id is passed, although m_selection itself is kept for when the window grows
    // again.
    m_model->setAddresses(shown, masterDetail && m_selection ? m_selection->id : QString());
}

// Replaces the whole panel instead of updating it, so its contents and its button actions cannot
// refer to different addresses.
void AddressBookScreen::rebuildDetail()
{
    if (m_detail) {
        m_detailLayout->removeWidget(m_detail);
        // deleteLater leaves the old panel alive until control returns to the event loop. It is
        // taken out of the layout and hidden at once, so that it does not show beside its
        // successor meanwhile.
        m_detail->hide();
        m_detail->deleteLater();
    }
    if (m_selection) {
        // The copy goes into the button actions, so they keep acting on the address this panel
        // shows even if m_selection changes before a click.
        const Address selected = *m_selection;
        // Held weakly and tested at the click, since the action can be called after the router has
        // gone.
        QPointer<AppRouter> router = m_services.router;
        m_detail = new AddressDetailPanel(
            *m_services.account, selected, [this, selected] { editAddress(selected); },
            [this, selected] { deleteAddress(selected); },
            [router] {
                if (router)
                    router->push(QStringLiteral("/people/customers"));
            },
            m_detailFrame);
    } else {
        m_detail = new AddressDetailPlaceholder([this] { editAddress(std::nullopt); }, m_detailFrame);
    }
    m_detailLayout->addWidget(m_detail);
}

// Turns the controller's state into a message and a refresh. The callbacks capture local variables
// by reference, so they must run before this function returns.
void AddressBookScreen::onActionState(const AddressBookOperationState& state)
{
    QPointer<QWidget> screen(this);
    const AppStrings& strings = AppStrings::of(this);
    dispatchAddressActionState(
        state,
        [&](const Address& saved) {
            showSnackMessage(screen, strings(addressBookScreenTexts::saved));
            // Only the selected entry is replaced. Saving address B while A is selected leaves A
            // in the detail panel; saving A puts the new values there without waiting for the
            // reload.
            if (m_selection && m_selection->id == saved.id)
                m_selection = saved;
            refreshList();
        },
        [&] {
            showSnackMessage(screen, strings(addressBookScreenTexts::deleted));
            // This callback receives no address, so the selection is dropped whichever entry was
            // deleted, and the detail side returns to its placeholder.
            m_selection.reset();
            refreshList();
        },
        [&](const QString& error) {
            showErrorSnackMessage(screen, error);
            // A card swiped away on the compact page whose delete failed must come back.
            CompactAddressBookScreen* compact = compactScreen();
            // The swiped card's row was hidden before the deletion was sent. The flag is cleared
            // first and the list reloaded, and the compact page's rebuild makes its rows visible
            // again. Other errors need no reload, as nothing was hidden for them.
            if (compact && compact->swipeDeletePending()) {
                compact->clearSwipeDeletePending();
                refreshList();
            }
        });
}

void AddressBookScreen::editAddress(std::optional<Address> address)
{
    editAddressFrom(this, m_services.account, std::move(address));
}

void AddressBookScreen::deleteAddress(Address address)
{
    confirmAndDeleteAddress(this, m_services.account, address);
}

void AddressBookScreen::showDetailsSheet(const Address& address)
{
    const AppStrings& strings = AppStrings::of(this);
    auto* content = buildAddressDetailRows(address, true, nullptr);
    QPushButton* edit = variantButton(QStringLiteral("addressSheetEdit"), strings(commonTexts::edit), "filled", nullptr);
    QPushButton* remove = variantButton(QStringLiteral("addressSheetDelete"), strings(commonTexts::deleteText), "outlined", nullptr);
    AppBottomSheet::Options options;
    options.title = address.companyName;
    // Shown over the whole window, with the rows and both buttons handed to the sheet. They are
    // created without a parent for that reason.
    auto* sheet = new AppBottomSheet(window(), content, options, {remove, edit});
    sheet->setObjectName(QStringLiteral("addressDetailsSheet"));
    connect(edit, &QPushButton::clicked, sheet, [this, sheet, address] {
        // The sheet is dismissed before the next dialog is started, so the two are not stacked.
        // The same order is kept for the delete button. The address is captured by copy because
        // this function has returned by the time of a click.
        sheet->dismiss();
        editAddress(address);
    });
    connect(remove, &QPushButton::clicked, sheet, [this, sheet, address] {
        sheet->dismiss();
        deleteAddress(address);
    });
}

// ---------------------------------------------------------------------------------------------
CompactAddressBookScreen::CompactAddressBookScreen(PageContext services, QWidget* parent)
    : QWidget(parent), m_services(services)
{
    setObjectName(QStringLiteral("compactAddressBookScreen"));
    ProviderContainer& account = *m_services.account;
    // Strings and theme are looked up through the parent, which already has its place in the
    // window while this page is still under construction.
    const AppStrings& strings = AppStrings::of(parent);
    const AppTheme& theme = themeOf(parent);

    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    auto* header = new QWidget(body);
    auto* headerLayout = new QVBoxLayout(header);
    headerLayout->setContentsMargins(12, 8, 12, 8);
    headerLayout->addWidget(new AddressBookSearchField(account, true, header));
    m_modeLabel = plainTextLabel(header);
    m_modeLabel->setObjectName(QStringLiteral("addressModeLabel"));
    QFont modeFont = theme.font(TextStyleRole::labelMedium);
    modeFont.setWeight(QFont::DemiBold);
    m_modeLabel->setFont(modeFont);
    headerLayout->addWidget(m_modeLabel);
    m_modeButtons = new QWidget(header);
    auto* modeRow = new QHBoxLayout(m_modeButtons);
    modeRow->setContentsMargins(0, 0, 0, 0);
    modeRow->setSpacing(8);
    m_listButton = variantButton(QStringLiteral("addressModeList"), strings(addressBookScreenTexts::listMode), "outlined", m_modeButtons);
    m_mapButton = variantButton(QStringLiteral("addressModeMap"), strings(commonTexts::map), "outlined", m_modeButtons);
    for (QPushButton* button : {m_listButton, m_mapButton}) {
        button->setCheckable(true);
        modeRow->addWidget(button, 1);
    }
    connect(m_listButton, &QPushButton::clicked, this, [this] { setMapMode(false); });
    connect(m_mapButton, &QPushButton::clicked, this, [this] { setMapMode(true); });
    headerLayout->addWidget(m_modeButtons);
    column->addWidget(header);
    column->addWidget(horizontalRule(body));
    // The order in which pages are added is part of the logic: 0 is busy, 1 the empty book, 2 no
    // search results and 3 the cards. rebuild() selects these by number, so a new page belongs
    // after them. The map is selected by pointer.
    m_content = new QStackedWidget(body);
    m_content->addWidget(customer_ui::centredBusyPage("addressesLoading", m_content));
    m_content->addWidget(emptyBookView(
        [this] {
            editAddressFrom(this, m_services.account, std::nullopt);
        },
        m_content));
    m_content->addWidget(buildNoSearchResultsView(m_content));
    m_cardsModel = new AddressListModel(this);
    m_cards = new ItemListView(m_content);
    m_cards->setObjectName(QStringLiteral("addressCardList"));
    m_cards->setModel(m_cardsModel);
    m_cards->setItemDelegate(new AddressCardDelegate(m_cards));
    // Room below the last card for the floating button.
    m_cards->setItemMargins(QMargins(12, 8, 12, 80));
    m_cards->setItemGap(8);
    m_cards->setSwipeFraction(0.5);
    m_cards->setLongPress(ItemListView::LongPress::contextMenu);
    m_cards->viewport()->setCursor(Qt::PointingHandCursor);
    m_content->addWidget(m_cards);
    connect(m_cards, &ItemListView::tapped, this, [this](const QModelIndex& index, int area) {
        const Address address = m_cardsModel->addressAt(index.row());
        // A tap on the address line or on the maps button opens the map application; any other
        // area of the card opens the details.
        if (area == AddressCardDelegate::addressLink || area == AddressCardDelegate::maps)
            openAddressInMaps(address);
        else
            showDetails(address);
    });
    connect(m_cards, &ItemListView::longPressed, this, [this](const QModelIndex& index, int) {
        showActions(m_cardsModel->addressAt(index.row()));
    });
    connect(m_cards, &ItemListView::swiped, this, [this](const QModelIndex& index) {
        const Address address = m_cardsModel->addressAt(index.row());
        // The deletion has to wait for an answer, so it runs as a task. The address is copied
        // because the model index is valid only during this signal.
        startOwnedTask(this, QStringLiteral("addressSwipeDelete"), [this, address] { return swipeToDelete(address); });
    });
    m_mapView = new AddressMapView(account.read(mapTileSourceProvider), m_content);
    connect(m_mapView, &AddressMapView::addressTapped, this, [this](const Address& address) { showDetails(address); });
    m_content->addWidget(m_mapView);
    column->addWidget(m_content, 1);

    // This button replaces the two mode buttons when the page is narrow. Both sets exist all the
    // time and call the same setMapMode; updateModeControls decides which is visible.
    m_modeMenuButton = new QToolButton;
    m_modeMenuButton->setObjectName(QStringLiteral("addressModeMenu"));
    m_modeMenuButton->setAutoRaise(true);
    m_modeMenuButton->setPopupMode(QToolButton::InstantPopup);
    m_modeMenuButton->setIcon(materialIconOf(materialIcon::moreVert, theme.scheme.onSurface, 24));
    m_modeMenuButton->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0; }"));
    auto* menu = new QMenu(m_modeMenuButton);
    menu->setObjectName(QStringLiteral("addressModeMenuList"));
    m_menuList = menu->addAction(strings(addressBookScreenTexts::listMode));
    m_menuList->setObjectName(QStringLiteral("addressModeMenuListEntry"));
    m_menuMap = menu->addAction(strings(commonTexts::map));
    m_menuMap->setObjectName(QStringLiteral("addressModeMenuMapEntry"));
    connect(m_menuList, &QAction::triggered, this, [this] { setMapMode(false); });
    connect(m_menuMap, &QAction::triggered, this, [this] { setMapMode(true); });
    m_modeMenuButton->setMenu(menu);

    QPushButton* fab = customer_ui::floatingButton(theme, "addressBookFab", materialIcon::addLocation, strings(partnersSharedTexts::addAddress));
    connect(fab, &QPushButton::clicked, this, [this] {
        editAddressFrom(this, m_services.account, std::nullopt);
    });

    CompactPageScaffold::Options options;
    options.body = body;
    options.title = strings(addressBookScreenTexts::title);
    options.floatingButton = fab;
    options.actions = {m_modeMenuButton};
    // The refresh action captures the account pointer and not the page. It finishes as soon as the
    // list is invalidated, and the reloaded entries come in through the subscription below.
    ProviderContainer* accountPtr = m_services.account;
    options.onRefresh = [accountPtr]() -> QCoro::Task<> {
        accountPtr->invalidate(addressListProvider);
        co_return;
    };
    customer_ui::fillCompactPage(this, std::move(options), m_services.router, m_services.navigation);

    // The compact page has its own subscriptions beside those of the outer screen, because each of
    // the two fills its own widgets.
    m_listSubscription = account.listen(addressListProvider, [this] { rebuild(); });
    m_searchSubscription = account.listen(addressSearchQueryProvider, [this] { rebuild(); });
    // Comes after the buttons and menu entries have been created, since it touches all of them.
    // Icons, texts and the filled look are set there and not at creation.
    updateModeControls();
    rebuild();
}

CompactAddressBookScreen::~CompactAddressBookScreen() = default;

void CompactAddressBookScreen::setMapMode(bool map)
{
    // A click on the button of the current mode has already toggled its check mark, so the
    // controls are set again even though the mode stays the same. The content is left alone, and
    // the map keeps its view.
    if (map == m_mapMode)
        return updateModeControls();
    m_mapMode = map;
    // The camera is reset before rebuild() hands the map its addresses, so an opened map starts
    // from a new view instead of the one left behind earlier.
    if (map)
        m_mapView->startNewCamera();
    updateModeControls();
    rebuild();
}

// The narrow or wide form of the mode controls depends on the width alone, so it is worked out
// again on each resize.
void CompactAddressBookScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    updateModeControls();
}

void CompactAddressBookScreen::updateModeControls()
{
    const AppStrings& strings = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    // A width exactly equal to the limit counts as wide enough for the two buttons. Below it the
    // label names the mode and the menu changes it.
    const bool narrow = width() < kNarrowBelow;
    m_modeLabel->setVisible(narrow);
    m_modeButtons->setVisible(!narrow);
    m_modeMenuButton->setVisible(narrow);
    m_modeLabel->setText(strings(m_mapMode ? commonTexts::map : addressBookScreenTexts::listMode));
    // The button of the current mode is drawn filled.
    for (QPushButton* button : {m_listButton, m_mapButton}) {
        // One test serves both buttons. In map mode the map button gives true == true and the list
        // button false == true, so only the first is current; in list mode false == false makes it
        // the list button. The menu entries below use the same test.
        const bool current = (button == m_mapButton) == m_mapMode;
        button->setChecked(current);
        button->setProperty("variant", current ? "filled" : "outlined");
        // Qt does not apply style rules again when a dynamic property changes. Without this pair
        // of calls the button would keep the look of its previous variant.
        button->style()->unpolish(button);
        button->style()->polish(button);
        button->setIcon(materialIconOf(button == m_mapButton ? materialIcon::map : materialIcon::list,
                                       current ? theme.scheme.onPrimary : theme.scheme.primary, 18));
    }
    // The entry of the current mode in the primary colour (its icon, its text in bold).
    for (QAction* entry : {m_menuList, m_menuMap}) {
        const bool current = (entry == m_menuMap) == m_mapMode;
        entry->setIcon(materialIconOf(entry == m_menuMap ? materialIcon::map : materialIcon::list,
                                      current ? theme.scheme.primary : theme.scheme.onSurface, 20));
        QFont font = entry->font();
        font.setBold(current);
        entry->setFont(font);
    }
}

// Picks one page of the stack from the list state, the search text and the mode. The tests go from
// "nothing loaded" to "nothing stored" to "nothing found", so that map and cards are reached only
// with at least one address to show.
void CompactAddressBookScreen::rebuild()
{
    ProviderContainer& account = *m_services.account;
    const AsyncValue<QList<Address>>& state = account.read(addressListProvider);
    if (!state.hasValue()) {
        m_content->setCurrentIndex(0);
        return;
    }
    const QString& query = account.read(addressSearchQueryProvider);
    if (state.value().isEmpty() && query.isEmpty()) {
        m_content->setCurrentIndex(1);
        return;
    }
    // Filtered first and then ordered by usage. The wide list uses the same filter but keeps the
    // order in which the entries arrive.
    const QList<Address> shown = sortAddressesByUsage(filterAddressesByQuery(state.value(), query));
    if (shown.isEmpty()) {
        m_content->setCurrentIndex(2);
        return;
    }
    // The cards are not updated while the map is open. That is enough because setMapMode calls
    // this method again on the way back to the list.
    if (m_mapMode) {
        m_mapView->setAddresses(shown);
        m_content->setCurrentWidget(m_mapView);
        return;
    }
    m_content->setCurrentIndex(3);
    m_cardsModel->setAddresses(shown);
    // A card swiped away whose deletion failed comes back with the reloaded list.
    for (int row = 0; row < m_cardsModel->rowCount(); ++row)
        m_cards->setRowHidden(row, false);
}

// Asks about the swiped card and deletes it on a yes. The address is taken by value, so the
// coroutine keeps its own copy while it waits. The outcome is not handled here; it reaches the
// outer screen through the controller.
QCoro::Task<void> CompactAddressBookScreen::swipeToDelete(Address address)
{
    ProviderContainer* account = m_services.account;
    // The account may end (a sign-out) while the question is open: the card springs back while
    // the screen lives, the deletion goes on only while the account lives too.
    QPointer<CompactAddressBookScreen> self(this);
    const AsyncGuard::Ticket alive = AsyncGuard::ticketFor(this) & account->lifetimeTicket();
    auto ask = confirmSwipeDeletion(this, addressDeletionMessage(AppStrings::of(this), address));
    const bool confirmed = co_await std::move(ask);
    // The page itself is tested before m_cards is touched. The combined ticket is tested
    // afterwards, so that the card moves back even if the answer was no or the account has ended.
    if (!self)
        co_return;
    m_cards->springBack();
    if (!confirmed || !alive)
        co_return;
    // The row is looked up by id after the wait, because the list may have been reloaded and
    // reordered while the question was open. Hiding it removes the card at once, ahead of the
    // reload.
    m_cards->setRowHidden(m_cardsModel->rowOfAddress(address.id), true);
    // Set before the deletion starts, so that an error reported at any point during the call
    // already finds the flag.
    m_swipeDeletePending = true;
    co_await account->read(addressBookControllerProvider).deleteAddress(address.id);
}

void CompactAddressBookScreen::openAddressInMaps(const Address& address)
{
    if (!m_services.opener)
        return;
    // Coordinates are passed only as a pair. If one is missing both are dropped, and the text of
    // the address is all the map application receives.
    if (address.lat && address.lng)
        openInMaps(this, *m_services.opener, address.address, address.lat, address.lng);
    else
        openInMaps(this, *m_services.opener, address.address, std::nullopt, std::nullopt);
}

void CompactAddressBookScreen::showDetails(const Address& address)
{
    const AppStrings& strings = AppStrings::of(this);
    auto* content = buildAddressDetailRows(address, true, this);
    content->setParent(nullptr);
    QPushButton* maps = variantButton(QStringLiteral("addressSheetMaps"), strings(partnersSharedTexts::openInMaps), "filled", nullptr);
    QPushButton* remove = variantButton(QStringLiteral("addressSheetDelete"), strings(commonTexts::deleteText), "outlined", nullptr);
    QPushButton* edit = variantButton(QStringLiteral("addressSheetEdit"), strings(commonTexts::edit), "outlined", nullptr);
    AppBottomSheet::Options options;
    options.title = strings(addressBookScreenTexts::details);
    auto* sheet = new AppBottomSheet(window(), content, options, {maps, remove, edit});
    sheet->setObjectName(QStringLiteral("addressDetailsSheet"));
    // Unlike edit and delete, this action leaves the sheet open, so the details are still there
    // when the user comes back from the map application.
    connect(maps, &QPushButton::clicked, this, [this, address] { openAddressInMaps(address); });
    connect(edit, &QPushButton::clicked, sheet, [this, sheet, address] {
        sheet->dismiss();
        editAddressFrom(this, m_services.account, address);
    });
    connect(remove, &QPushButton::clicked, sheet, [this, sheet, address] {
        sheet->dismiss();
        confirmAndDeleteAddress(this, m_services.account, address);
    });
}

// Opens the menu for a long press on a card. Its entries lead to the same helpers as the taps, the
// details sheet and the floating button, so an action behaves alike wherever it is started.
void CompactAddressBookScreen::showActions(const Address& address)
{
    const customer_ui::ActionsSheet sheet = customer_ui::openActionsSheet(window(), address.companyName, "addressActionsSheet");
    const auto tile = [&](const char* name, char16_t icon, const TextPair& label, bool destructive,
                          std::function<void()> action) {
        // The label is passed as a function of the strings and not as finished text, so the
        // language is settled when the sheet asks for it. The pair is captured by value because
        // the function can outlive this call.
        customer_ui::addSheetAction(sheet.sheet, sheet.layout, name, icon,
                                    [label](const AppStrings& strings) { return strings(label); }, destructive, std::move(action));
    };
    tile("addressActionView", materialIcon::visibility, commonTexts::viewDetails, false, [this, address] { showDetails(address); });
    tile("addressActionEdit", materialIcon::edit, commonTexts::edit, false, [this, address] {
        editAddressFrom(this, m_services.account, address);
    });
    tile("addressActionMaps", materialIcon::map, partnersSharedTexts::openInMaps, false, [this, address] { openAddressInMaps(address); });
    // The only entry marked destructive. It still asks first, like the delete button on the
    // details sheet.
    tile("addressActionDelete", materialIcon::deleteOutline, commonTexts::deleteText, true, [this, address] {
        confirmAndDeleteAddress(this, m_services.account, address);
    });
}

} // namespace quorvane
