/*
 * Lets the user choose the supplier and carrier of a work order and their contact persons, by
 * typing, from suggestions, by a name search or from a paged bottom sheet. Widget events go to
 * WorkOrderPartiesStepState, which holds the texts; its changed hook calls refresh(), which writes
 * that state back into the widgets. A customer found by either search enters through the same
 * pickParty call as a chosen suggestion. The searches are coroutines that can outlast the widgets
 * that began them, so those widgets are held by QPointer and checked again after the wait.
 */
#include "work_orders/editor/ui/TripPartyPicker.h"

#include "core/backend/BackendClient.h"
#include "core/runtime/BackgroundTask.h"
#include "core/runtime/FailureText.h"
#include "core/runtime/ProviderContainer.h"
#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/CompactBlocks.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/MessageHost.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/ProgressIndicators.h"
#include "core/ui/ScreenState.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "domain/customers/CustomerDataProviders.h"
#include "domain/customers/CustomersRepository.h"
#include "partners/api/CustomerListPages.h"
#include "partners/api/CustomerProviders.h"
#include "work_orders/api/EditorScreenRules.h"
#include "work_orders/editor/TripEditorForm.h"
#include "work_orders/editor/ui/EditorHeading.h"
#include "work_orders/editor/ui/PickerFieldParts.h"
#include "work_orders/ui/PartyListStateFields.h"
#include "work_orders/ui/PartyPickerParts.h"
#include "work_orders/views/WorkOrderSharedTexts.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace quorvane {

namespace {

// Milliseconds, handed to the shared party field in buildSide(). The plain edit built when there
// are no shared fields does not use it and reports each keystroke at once.
constexpr int kPartyTypingPauseMs = 150;
// Width in pixels from which place() puts blocks side by side instead of stacking them. The row
// with the leading widget multiplies it by the font scale first.
constexpr int kPartySplitWidth = 700;
// The first customers by name whose names hold a searched text, offered to choose from.
constexpr int kShipperSearchMatches = 200;

constexpr TextPair kPartySupplierSubtitle{"Company that gives you the transport order.", "Компанията, която ви дава транспортната поръчка."};
constexpr TextPair kPartyCarrierSubtitle{"Party receiving the final work order from you.", "Страната, която получава от вас крайната заявка."};
constexpr TextPair kPartySupplierHint{"Search or type supplier", "Търсене или въвеждане на доставчик"};
constexpr TextPair kPartySearchSuppliers{"Search suppliers", "Търсене на доставчици"};
constexpr TextPair kPartySearchShippers{"Search shippers", "Търсене на товародатели"};
// Singular words for the notice about a new party. A company that is no forwarder gets the
// supplier word even though its one view is Side::carrier; the carrier word is for the forwarder's
// carrier side.
constexpr TextPair kPartyOwnWord{"supplier", "доставчик"};
constexpr TextPair kPartyCarrierWord{"carrier", "превозвач"};
constexpr TextPair kPartyOwnListWord{"suppliers", "доставчици"};
constexpr TextPair kPartyCarrierListWord{"carriers", "превозвачи"};
constexpr TextPair kPartyEmptySearch{"Please enter a shipper name to search", "Въведете име на товародател за търсене"};
constexpr TextPair kPartyNoShippers{"No shippers found with that name", "Няма намерени товародатели с това име"};
constexpr TextPair kPartySearchFailed{"Error searching shippers: ", "Грешка при търсене на товародатели: "};
constexpr TextPair kPartySelectShipper{"Select shipper", "Изберете товародател"};
constexpr TextPair kPartySheetHint{"Search shippers...", "Търсене на товародатели..."};
constexpr TextPair kPartySheetError{"Error loading shippers: ", "Грешка при зареждане на товародателите: "};

constexpr EditorPartyContact::Texts kPartySupplierContact{{"Supplier contact", "Контакт на доставчика"},
    {"Select supplier contact", "Изберете контакт на доставчика"},
    {"No contacts saved for this supplier. Fill in the fields below or add contacts in settings.",
        "Няма записани контакти за този доставчик. Попълнете полетата по-долу или добавете контакти в настройките."},
    {"Supplier contact name", "Име на контакт на доставчика"}, {"Enter supplier contact name", "Въведете име на контакт на доставчика"}};
constexpr EditorPartyContact::Texts kPartyCarrierContact{{"Carrier contact", "Контакт на превозвача"},
    {"Select carrier contact", "Изберете контакт на превозвача"},
    {"No contacts saved for this carrier. Fill in the fields below or add contacts in settings.",
        "Няма записани контакти за този превозвач. Попълнете полетата по-долу или добавете контакти в настройките."},
    {"Carrier contact name", "Име на контакт на превозвача"}, {"Enter carrier contact name", "Въведете име на контакт на превозвача"}};
// Used when the account is no forwarder: the single view is Side::carrier in the state, yet the
// user reads of a supplier and a contractor.
constexpr EditorPartyContact::Texts kPartyOwnContact{{"Contractor / contact person", "Подизпълнител / лице за контакт"},
    {"Select contractor", "Изберете подизпълнител"},
    {"No contacts saved for this supplier. Fill in the fields below or add contacts in settings.",
        "Няма записани контакти за този доставчик. Попълнете полетата по-долу или добавете контакти в настройките."},
    {"Contractor Name", "Име на подизпълнител"}, {"Enter contractor name", "Въведете име на подизпълнителя"}};

QLineEdit* partyPlainEdit(const QString& placeholder, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setPlaceholderText(placeholder);
    edit->setStyleSheet(editorInputDecoration(parent));
    return edit;
}

// Leaves an edit alone when it already shows the text, because setText moves the cursor to the end
// and clears the undo history. A null edit is skipped.
void partySetTextIfDiffers(QLineEdit* edit, const QString& text)
{
    if (edit && edit->text() != text)
        edit->setText(text);
}

// Falls back to the app-wide host when the context is null or has no host of its own. The result
// can still be null, so callers test it before showing a message.
MessageHost* partyMessageHost(QWidget* context)
{
    MessageHost* host = context ? MessageHost::of(context) : nullptr;
    return host ? host : MessageHost::appHost();
}

} // namespace

// Takes the matches by value: the coroutine frame then owns the list for as long as the dialog is
// open, and the row number can be looked up in it afterwards. The context is not touched again
// after the wait.
QCoro::Task<std::optional<Customer>> chooseShipperInDialog(QWidget* context, QList<Customer> matches)
{
    const AppStrings& strings = AppStrings::of(context);
    auto* dialog = new QDialog(context);
    dialog->setObjectName(QStringLiteral("work-order-shipper-search-dialog"));
    dialog->setWindowTitle(strings(kPartySelectShipper));
    auto* layout = new QVBoxLayout(dialog);
    layout->addWidget(editorHeading(strings(kPartySelectShipper), 2, dialog));
    auto* list = new QListWidget(dialog);
    list->setObjectName(QStringLiteral("work-order-shipper-search-results"));
    for (const Customer& customer : matches) {
        // The list shows its rows as plain text.
        auto* item = new QListWidgetItem(customer.email.isEmpty() ? customer.name : customer.name + u'\n' + customer.email, list);
        item->setToolTip(customer.name);
    }
    layout->addWidget(list, 1);
    auto* buttons = new QDialogButtonBox(dialog);
    QPushButton* cancel = buttons->addButton(strings(commonTexts::cancel), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("work-order-shipper-search-cancel"));
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    layout->addWidget(buttons);
    // Stays empty unless a row is clicked, so Cancel, Escape and closing the window all end as
    // "nothing chosen". The click handler writes into this coroutine's frame by reference and then
    // accepts the dialog.
    std::optional<int> picked;
    QObject::connect(list, &QListWidget::itemClicked, dialog, [dialog, list, &picked](QListWidgetItem* item) {
        picked = list->row(item);
        dialog->accept();
    });
    // The dialog is a child of the context and can be destroyed with it while this coroutine
    // waits, so it is deleted below only if it still exists.
    QPointer<QDialog> guard(dialog);
    co_await openAndAwait(dialog);
    const std::optional<int> row = picked;
    if (guard)
        guard->deleteLater();
    // List rows were added in the order of the matches, so row 2 is matches[2]. The range check
    // covers the -1 that QListWidget::row gives for an item it does not hold.
    if (!row || *row < 0 || *row >= matches.size())
        co_return std::nullopt;
    co_return matches[*row];
}

// Runs in three steps: refuse an empty text, collect matches page by page, then let the user
// choose. An empty result means nothing chosen, nothing found, a failed read or a vanished
// context; the first three cases need no message from the caller. A single match is still offered
// for choice, not taken by itself. The text is expected trimmed, since a lone blank would pass the
// empty check.
QCoro::Task<std::optional<Customer>> pickCustomerFromNameSearch(QPointer<QWidget> context, ProviderContainer& account,
    QString text, ShipperChoice choose)
{
    // Read once before any wait, so later messages can be worded without going back to the
    // context, which may be gone by then.
    const Language language = context ? AppStrings::of(context).language() : Language::english;
    if (text.isEmpty()) {
        if (MessageHost* host = partyMessageHost(context))
            host->showMessage(kPartyEmptySearch.pick(language), MessageHost::Tone::floating, std::chrono::seconds(2));
        co_return std::nullopt;
    }
    QList<Customer> matches;
    try {
        // Read afresh, and only the names that hold the text: the backend narrows by the search
        // tokens, the rule decides. A colleague's customer just added is among them.
        CustomerSearch search;
        search.text = text;
        // Captures the text by value, as the rule is kept in the search and used while pages are
        // being read. Case does not matter: "trans" finds "EuroTrans".
        search.matches = [text](const Customer& customer) { return customer.name.contains(text, Qt::CaseInsensitive); };
        std::optional<CustomerPageCursor> after;
        do {
            // Asks each time just for what is still lacking. If the first page brings 150
            // customers and a cursor, the second request asks for 50. The loop ends when there is
            // no further cursor or 200 are reached, so the limit passed never falls to zero.
            auto finding = account.read(customersRepositoryProvider).searchCustomers(search, after,
                kShipperSearchMatches - int(matches.size()));
            const CustomerPage found = co_await std::move(finding);
            matches.append(found.customers);
            // An empty cursor means the last page was read. A page can be short or even empty and
            // still have a successor, so the cursor decides, not the page size.
            after = found.next;
        } while (after && matches.size() < kShipperSearchMatches);
    } catch (...) {
        // A failed read is told as such: "no match" would invite creating the customer twice.
        const QString reason = failureText(std::current_exception());
        // Nothing is shown once the context is gone. The check is made here because
        // partyMessageHost would otherwise turn a null context into the app-wide host.
        if (MessageHost* host = context ? partyMessageHost(context) : nullptr)
            host->showMessage(kPartySearchFailed.pick(language) + reason, MessageHost::Tone::error, std::chrono::seconds(4));
        co_return std::nullopt;
    }
    // The read may have taken long enough for the editor to close. Without this check a dialog
    // would be opened on a null parent.
    if (!context)
        co_return std::nullopt;
    if (matches.isEmpty()) {
        if (MessageHost* host = partyMessageHost(context))
            host->showMessage(kPartyNoShippers.pick(language), MessageHost::Tone::floating, std::chrono::seconds(2));
        co_return std::nullopt;
    }
    // An empty chooser means the standard dialog. A caller can hand in its own to replace that
    // step while keeping the search and its messages.
    if (!choose)
        choose = chooseShipperInDialog;
    co_return co_await choose(context, std::move(matches));
}

// --- the sheet ---

ShipperPickerSheet::ShipperPickerSheet(ProviderContainer& account, std::function<void(const Customer&)> pick, QWidget* parent)
    : QWidget(parent), m_account(account), m_pick(std::move(pick))
{
    // A parent is optional. Without one the strings are looked up from the sheet itself.
    const AppStrings& strings = AppStrings::of(parent ? parent : this);
    setObjectName(QStringLiteral("work-order-shipper-sheet"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 8, 16, 16);
    layout->setSpacing(12);
    auto* handle = new QFrame(this);
    handle->setFixedSize(32, 4);
    handle->setStyleSheet(QStringLiteral("background: %1; border-radius: 2px;").arg(themeOf(this).scheme.outline.name()));
    layout->addWidget(handle, 0, Qt::AlignHCenter);
    QLabel* title = editorHeading(strings(kPartySelectShipper), 2, this);
    title->setObjectName(QStringLiteral("work-order-shipper-sheet-title"));
    layout->addWidget(title);
    m_search = partyPlainEdit(strings(kPartySheetHint), this);
    m_search->setObjectName(QStringLiteral("work-order-shipper-sheet-search"));
    m_search->addAction(materialIconOf(materialIcon::search, themeOf(this).scheme.onSurfaceVariant, 20), QLineEdit::LeadingPosition);
    layout->addWidget(m_search);
    CustomersRepository& customers = m_account.read(customersRepositoryProvider);
    m_pages = new CustomerListPages(customers, CustomerListOrder::nameDescending, this);
    // The rule is a factory: for each search text it returns a test for one customer. The text is
    // copied into the test, which outlives this call.
    m_pages->setRule([](const QString& text) {
        return [text](const Customer& customer) { return shipperSheetMatch(customer, text); };
    });
    m_pages->follow(customers.client().realtime());
    // Connected before the first setText() below, so that no change of the pages goes by unseen.
    // Each change redraws the rows from the current state of m_pages.
    connect(m_pages, &CustomerListPages::changed, this, [this] { fill(); });
    // textEdited fires for the user's typing but not for setText(), so filling the edit from code
    // would not start a search.
    connect(m_search, &QLineEdit::textEdited, m_pages, &CustomerListPages::setText);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_rows = new QWidget(scroll);
    m_rows->setObjectName(QStringLiteral("work-order-shipper-sheet-rows"));
    m_rowsLayout = new QVBoxLayout(m_rows);
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(4);
    scroll->setWidget(m_rows);
    layout->addWidget(scroll, 1);
    // The next page once the last rows come into sight.
    const auto nearTheEnd = [this, scroll] {
        const QScrollBar* bar = scroll->verticalScrollBar();
        if (m_pages->hasMore() && bar->value() >= bar->maximum() - scroll->viewport()->height())
            m_pages->loadMore();
    };
    connect(scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, nearTheEnd);
    // Needed besides valueChanged: while the rows fit the viewport there is nothing to scroll, and
    // only a change of range after new rows gives the chance to load further pages.
    connect(scroll->verticalScrollBar(), &QScrollBar::rangeChanged, this, nearTheEnd);
    m_pages->setText(QString());
    // Draws the present state at once, so that the sheet shows its progress bar or rows without
    // waiting for the first change signal.
    fill();
    // Put off to the next turn of the event loop, as the sheet is not on screen while it is being
    // constructed. With m_search as the context the call is dropped if the edit is destroyed
    // first.
    QTimer::singleShot(0, m_search, [search = m_search] { search->setFocus(); });
}

ShipperPickerSheet::~ShipperPickerSheet() = default;

// Rebuilds the whole list from m_pages, so no pointer to a row may be kept between calls. It shows
// one of three things: an error, a progress bar or the customers. An answer without customers
// leaves the area blank.
void ShipperPickerSheet::fill()
{
    clearLayoutNow(m_rowsLayout);
    const AppStrings& strings = AppStrings::of(this);
    const auto& theme = themeOf(this);
    // The error takes the place of the list just when nothing has ever been answered. If a later
    // page or reload fails, the customers already read stay visible and can still be picked.
    if (m_pages->error() && !m_pages->hasAnswer()) {
        QLabel* error = plainTextLabel(strings(kPartySheetError) + failureText(m_pages->error()), m_rows);
        error->setObjectName(QStringLiteral("work-order-shipper-sheet-error"));
        error->setWordWrap(true);
        error->setAlignment(Qt::AlignCenter);
        m_rowsLayout->addWidget(error, 1);
        return;
    }
    if (!m_pages->hasAnswer()) {
        m_rowsLayout->addWidget(busyBar(QStringLiteral("work-order-shipper-sheet-loading"), m_rows), 1, Qt::AlignCenter);
        return;
    }
    for (const Customer& customer : m_pages->customers()) {
        auto* row = new QPushButton(m_rows);
        row->setObjectName(QStringLiteral("work-order-shipper-row"));
        row->setFlat(true);
        row->setCursor(Qt::PointingHandCursor);
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(8, 6, 8, 6);
        QLabel* avatar = plainTextLabel(shipperAvatarLetter(customer), row);
        avatar->setObjectName(QStringLiteral("work-order-shipper-avatar"));
        avatar->setFixedSize(36, 36);
        avatar->setAlignment(Qt::AlignCenter);
        avatar->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 18px; font-weight: bold;")
                                  .arg(theme.scheme.primaryContainer.name(), theme.scheme.onPrimaryContainer.name()));
        rowLayout->addWidget(avatar);
        auto* texts = new QVBoxLayout();
        QLabel* name = plainTextLabel(customer.name, row);
        name->setObjectName(QStringLiteral("work-order-shipper-name"));
        texts->addWidget(name);
        // The VAT number may be missing or present but empty. In both cases the second line is
        // left out, so the name stands alone beside the avatar.
        if (customer.vatNumber && !customer.vatNumber->isEmpty()) {
            QLabel* vat = plainTextLabel(*customer.vatNumber, row);
            vat->setObjectName(QStringLiteral("work-order-shipper-vat"));
            texts->addWidget(vat);
        }
        rowLayout->addLayout(texts, 1);
        row->setMinimumHeight(52);
        // Captures a copy of the customer, not a reference: the loop variable refers into the list
        // of m_pages, which may change while the row is still on screen.
        connect(row, &QPushButton::clicked, this, [this, customer] { m_pick(customer); });
        m_rowsLayout->addWidget(row);
    }
    // Takes up the spare height, so a few rows stay at the top instead of spreading over the
    // sheet.
    m_rowsLayout->addStretch(1);
}

// Opens the sheet and waits for it to end. The result is the clicked customer, or empty when the
// sheet was dismissed or the context was already gone.
QCoro::Task<std::optional<Customer>> openShipperPickerSheet(QPointer<QWidget> context, ProviderContainer& account)
{
    if (!context)
        co_return std::nullopt;
    // Shared between this coroutine and the sheet's callback, so the callback never refers to the
    // coroutine's frame and stays valid however long the sheet lives.
    auto picked = std::make_shared<std::optional<Customer>>();
    // The callback has to name the sheet, which does not exist yet while the callback is being
    // built. This holder is filled right after construction, and as a QPointer it turns null if
    // the sheet is destroyed.
    auto self = std::make_shared<QPointer<QWidget>>();
    auto* sheet = new ShipperPickerSheet(account, [picked, self](const Customer& customer) {
        *picked = customer;
        if (*self)
            finishEnclosingSheet(*self, QVariant(true));
    }, context->window());
    *self = sheet;
    // Asks for 70% of the window height less 48 pixels, but at least 240. A window 1000 high gives
    // 652; one 400 high would give 232 and so gets 240.
    sheet->setMinimumHeight(std::max(240, int(context->window()->height() * 0.7) - 48));
    AppBottomSheet::Options options;
    // The sheet has its own scroll area for the rows. A second one around it would take the search
    // field out of view and disturb the test for loading the next page.
    options.scrollable = false;
    options.maxHeightFactor = 0.9;
    const std::optional<QVariant> ended = co_await showAppBottomSheet(context, sheet, options);
    // No value means the sheet was closed without a pick. A pick ends it with true, and the
    // customer itself comes through the shared holder.
    if (!ended)
        co_return std::nullopt;
    co_return *picked;
}

// --- the section ---

CustomerListPages* offerPartyFieldCustomers(ProviderContainer& account, const EditorPartyField& field, QObject* owner,
    std::function<void(const AsyncValue<QList<Customer>>& customers)> offer)
{
    // Feeds one party field with customers: typing narrows the list, clearing restores the full
    // one, and each change is passed to offer. The pages object is a child of owner and lives as
    // long as it does; the returned pointer is not to be deleted by the caller. The field must
    // have its events object, which is connected here without a check.
    CustomersRepository& customers = account.read(customersRepositoryProvider);
    auto* pages = new CustomerListPages(customers, CustomerListOrder::nameDescending, owner);
    // Matches the name alone, as pickCustomerFromNameSearch does, whereas the sheet applies
    // shipperSheetMatch. An empty text is contained in every name, so it lets all customers
    // through.
    pages->setRule([](const QString& text) {
        return [text](const Customer& customer) { return customer.name.contains(text, Qt::CaseInsensitive); };
    });
    pages->follow(customers.client().realtime());
    QObject::connect(pages, &CustomerListPages::changed, owner, [pages, offer = std::move(offer)] { offer(pages->offered()); });
    // Lets other parts of the program ask for a fresh list. With pages as the receiver the
    // connection ends when the pages object is destroyed.
    QObject::connect(&account.read(customerListReloadsProvider), &CustomerListReloads::requested, pages,
        &CustomerListPages::reload);
    QObject::connect(field.events, &EditorPartyFieldEvents::typed, pages, &CustomerListPages::setText);
    QObject::connect(field.events, &EditorPartyFieldEvents::cleared, pages, [pages] { pages->setText(QString()); });
    // Comes last, after all connections, so that changes caused by it already reach offer.
    pages->setText(QString());
    return pages;
}

// Builds one of three layouts: just the contact blocks, the forwarder's two sections, or a single
// supplier block for everyone else. The forwarder flag is read once, so a later change of it does
// not rebuild the section. The leading widget is not used with Shows::contactsOnly.
TripPartyPicker::TripPartyPicker(ProviderContainer& account, QWidget* leading, QWidget* parent, Shows shows)
    : QWidget(parent), m_account(account), m_forwarder(account.read(editorIsForwarderProvider)),
      m_state(std::make_unique<WorkOrderPartiesStepState>(account))
{
    setObjectName(QStringLiteral("work-order-parties"));
    const AppStrings& strings = AppStrings::of(parent ? parent : this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    // These views have no name field and no notice, so their input and note stay null; refresh()
    // tests both for that reason.
    if (shows == Shows::contactsOnly) {
        setObjectName(QStringLiteral("work-order-party-contacts"));
        const std::vector<Side> sides = m_forwarder ? std::vector<Side>{Side::supplier, Side::carrier} : std::vector<Side>{Side::carrier};
        for (Side side : sides) {
            auto view = std::make_unique<SideView>();
            view->side = side;
            // The key goes into object names and follows what the user reads, not the Side.
            // Without the forwarder role, Side::carrier gets the key "supplier", which gives
            // "work-order-supplier-contact".
            view->key = side == Side::supplier || !m_forwarder ? QStringLiteral("supplier") : QStringLiteral("carrier");
            layout->addWidget(buildContact(*view, this));
            m_views.push_back(std::move(view));
        }
    } else if (m_forwarder) {
        if (leading)
            layout->addWidget(leading);
        auto* split = new QWidget(this);
        split->setObjectName(QStringLiteral("work-order-parties-split"));
        m_split = new QBoxLayout(QBoxLayout::TopToBottom, split);
        m_split->setContentsMargins(0, 0, 0, 0);
        m_split->setSpacing(14);
        for (Side side : {Side::supplier, Side::carrier}) {
            auto view = std::make_unique<SideView>();
            view->side = side;
            view->key = side == Side::supplier ? QStringLiteral("supplier") : QStringLiteral("carrier");
            auto* content = new QWidget(split);
            auto* s = new QVBoxLayout(content);
            s->setContentsMargins(0, 0, 0, 0);
            s->setSpacing(0);
            s->addSpacing(4);
            s->addWidget(buildSide(*view, content));
            s->addSpacing(12);
            s->addWidget(buildContact(*view, content));
            s->addStretch(1);
            auto* section = new PartyFieldGroup(strings(side == Side::supplier ? workOrderSharedTexts::supplier : commonTexts::carrier),
                strings(side == Side::supplier ? kPartySupplierSubtitle : kPartyCarrierSubtitle), content, split);
            section->setObjectName(u"work-order-party-section-"_qs + view->key);
            m_split->addWidget(section, 1);
            if (side == Side::supplier) {
                // Added right after the supplier section, which puts it between the two. It is a
                // vertical line, so place() shows it when the sections stand side by side and
                // hides it when they are stacked.
                m_divider = new QFrame(split);
                m_divider->setObjectName(QStringLiteral("work-order-split-divider"));
                m_divider->setFixedWidth(1);
                m_divider->setStyleSheet(QStringLiteral("background: %1;").arg(themeOf(this).scheme.outlineVariant.name()));
                m_split->addWidget(m_divider);
            }
            m_views.push_back(std::move(view));
        }
        layout->addWidget(split);
    } else {
        auto view = std::make_unique<SideView>();
        // The state knows this one party as its carrier, although it is labelled supplier
        // throughout. Code that looks for Side::supplier finds no view here.
        view->side = Side::carrier;
        view->key = QStringLiteral("supplier");
        auto* row = new QWidget(this);
        m_ownRow = new QBoxLayout(QBoxLayout::TopToBottom, row);
        m_ownRow->setContentsMargins(0, 0, 0, 0);
        m_ownRow->setSpacing(12);
        if (leading) {
            // Remembered just in this layout, where place() sets its width. In the forwarder's
            // layout the leading widget keeps the full width above the sections.
            m_leading = leading;
            leading->setParent(row);
            m_ownRow->addWidget(leading, 1, Qt::AlignTop);
        }
        m_ownField = new QWidget(row);
        m_ownField->setObjectName(QStringLiteral("work-order-supplier-field-block"));
        auto* f = new QVBoxLayout(m_ownField);
        f->setContentsMargins(0, 0, 0, 0);
        f->setSpacing(4);
        QLabel* caption = plainTextLabel(strings(workOrderSharedTexts::supplier), m_ownField);
        caption->setFont(labelFont(this));
        f->addWidget(caption);
        f->addWidget(buildSide(*view, m_ownField));
        f->addStretch(1);
        m_ownRow->addWidget(m_ownField, 2, Qt::AlignTop);
        layout->addWidget(row);
        layout->addWidget(buildContact(*view, this));
        m_views.push_back(std::move(view));
    }

    // The state reports back through these two hooks. They are set before start() runs, so its
    // first changes are already drawn. A side without a view, or a field without suggestions, is
    // passed over.
    WorkOrderPartiesStepState::Hooks hooks;
    hooks.changed = [this] { refresh(); };
    hooks.hideSuggestions = [this](Side side) {
        if (SideView* view = viewOf(side); view && view->field.hideSuggestions)
            view->field.hideSuggestions();
    };
    m_state->setHooks(std::move(hooks));
    // The fields show what the form holds once the section stands (and loads the parties' contacts).
    QTimer::singleShot(0, this, [this] { m_state->start(); });
    refresh();
}

TripPartyPicker::~TripPartyPicker()
{
    // The hooks capture this, so they are emptied before the members and child widgets go. A late
    // change in the state then has no way back into a half-destroyed section.
    m_state->unmount();
    m_state->setHooks({});
}

// Returns null for a side that this layout does not show, such as the supplier when the account is
// no forwarder.
TripPartyPicker::SideView* TripPartyPicker::viewOf(Side side)
{
    for (auto& view : m_views)
        if (view->side == side)
            return view.get();
    return nullptr;
}

void TripPartyPicker::hideCarrierNameSuggestions()
{
    m_state->hideCarrierNameSuggestions();
}

void TripPartyPicker::hideSupplierNameSuggestions()
{
    m_state->hideSupplierNameSuggestions();
}

QWidget* TripPartyPicker::buildSide(SideView& view, QWidget* parent)
{
    const AppStrings& strings = AppStrings::of(parent);
    const bool supplier = view.side == Side::supplier;
    auto* box = new QWidget(parent);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    const std::shared_ptr<WorkOrderEditorFields> fields = m_account.read(workOrderEditorFieldsPoint);
    EditorPartyField::Texts texts{kPartySupplierHint, supplier ? kPartySearchSuppliers : kPartySearchShippers};
    // The supplier side of a forwarded order has its own short hint; the others name the party's kind.
    const QString hint = supplier ? strings(kPartySupplierHint)
                                  : partySearchHint(m_forwarder ? strings(commonTexts::carrier) : workOrderSharedTexts::supplier.english(), strings.language());
    // Copied so that the handlers below capture a plain value rather than the view.
    const Side side = view.side;
    // With shared fields available the input offers suggestions, search and clear. Without them a
    // plain edit takes its place, which can just pass on typed text.
    if (fields) {
        view.field = fields->partyField(texts, partyNameSuggestions, kPartyTypingPauseMs, box);
        EditorPartyFieldEvents* events = view.field.events;
        connect(events, &EditorPartyFieldEvents::typed, this, [this, side](const QString& text) { m_state->typePartyName(side, text); });
        connect(events, &EditorPartyFieldEvents::chosen, this, [this, side](const Customer& customer) { m_state->pickParty(side, customer); });
        connect(events, &EditorPartyFieldEvents::searchPressed, this, [this, side] { searchPressed(side); });
        connect(events, &EditorPartyFieldEvents::cleared, this, [this, side] { m_state->clearParty(side); });
        view.input = view.field.input;
        view.fieldBox = view.field.widget;
    } else {
        view.input = partyPlainEdit(QString(), box);
        view.fieldBox = view.input;
        // textEdited, not textChanged: refresh() writes with setText(), and that must not come
        // back to the state as if the user had typed it.
        connect(view.input, &QLineEdit::textEdited, this, [this, side](const QString& text) { m_state->typePartyName(side, text); });
    }
    view.input->setPlaceholderText(hint);
    view.input->setObjectName(u"work-order-"_qs + view.key + u"-field"_qs);
    layout->addWidget(view.fieldBox);
    if (!supplier) {
        // The customer field stands in for a disabled field while the list loads or after it failed.
        const QString plural = strings(m_forwarder ? kPartyCarrierListWord : kPartyOwnListWord);
        view.loadingField = new PartyListLoadingField(plural, strings.language(), box);
        view.errorField = new PartyListErrorField(plural, strings.language(), box);
        for (QLineEdit* stand : {static_cast<QLineEdit*>(view.loadingField), static_cast<QLineEdit*>(view.errorField)}) {
            stand->setObjectName(u"work-order-"_qs + view.key + u"-field-placeholder"_qs);
            stand->hide();
            layout->addWidget(stand);
        }
    } else {
        view.loading = pickerLoadingBar(QStringLiteral("work-order-supplier-field-loading"), box);
        layout->addWidget(view.loading);
    }
    const TextPair& kindWord = supplier || !m_forwarder ? kPartyOwnWord : kPartyCarrierWord;
    // The notice keeps its own name, which its frame's style is keyed to; the box around it is named.
    view.noteBox = new QWidget(box);
    view.noteBox->setObjectName(u"work-order-"_qs + view.key + u"-new-note"_qs);
    auto* noteLayout = new QVBoxLayout(view.noteBox);
    noteLayout->setContentsMargins(0, 0, 0, 0);
    view.note = new PendingPartyNotice(strings(kindWord), strings.language(), view.noteBox);
    noteLayout->addWidget(view.note);
    // The label is found by the name the notice gave it and then renamed per side, so the
    // forwarder's two notices can be told apart.
    if (auto* text = view.note->findChild<QLabel*>(u"party-pending-notice-text"_qs))
        text->setObjectName(u"work-order-"_qs + view.key + u"-new-note-text"_qs);
    view.noteBox->hide();
    layout->addWidget(view.noteBox);
    if (view.field.setCustomers) {
        // Captured as a pointer to the view itself. It stays valid as m_views grows, because each
        // SideView sits on the heap behind a unique_ptr and only the unique_ptr is moved.
        SideView* v = &view;
        offerPartyFieldCustomers(m_account, view.field, box,
            [this, v](const AsyncValue<QList<Customer>>& customers) { showCustomers(*v, customers); });
    }
    return box;
}

// Builds the contact block from the shared fields or, without them, from three plain edits in a
// row. Either way contactBox and the name, phone and email edits must be set at the end, since
// they are named there without a null check.
QWidget* TripPartyPicker::buildContact(SideView& view, QWidget* parent)
{
    const AppStrings& strings = AppStrings::of(parent);
    const Side side = view.side;
    const EditorPartyContact::Texts texts = side == Side::supplier ? kPartySupplierContact : (m_forwarder ? kPartyCarrierContact : kPartyOwnContact);
    using Field = WorkOrderPartiesStepState::ContactField;
    if (const std::shared_ptr<WorkOrderEditorFields> editorFields = m_account.read(workOrderEditorFieldsPoint)) {
        view.contact = editorFields->partyContact(texts, parent);
        EditorPartyContactEvents* events = view.contact.events;
        // Choosing a saved contact changes the form through the state; refresh() then brings name,
        // phone, email and the selected entry into the widgets at once.
        connect(events, &EditorPartyContactEvents::selected, this, [this, side](const CustomerContractor& contact) {
            side == Side::supplier ? m_state->selectSupplierContact(contact) : m_state->selectCarrierContact(contact);
            refresh();
        });
        connect(events, &EditorPartyContactEvents::cleared, this, [this, side] { m_state->clearContact(side); });
        connect(events, &EditorPartyContactEvents::nameChanged, this, [this, side](const QString& t) { m_state->typeContact(side, Field::name, t); });
        connect(events, &EditorPartyContactEvents::phoneChanged, this, [this, side](const QString& t) { m_state->typeContact(side, Field::phone, t); });
        connect(events, &EditorPartyContactEvents::emailChanged, this, [this, side](const QString& t) { m_state->typeContact(side, Field::email, t); });
        view.contactBox = view.contact.widget;
    } else {
        auto* box = new QWidget(parent);
        auto* layout = new QVBoxLayout(box);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(editorHeading(strings(texts.title), 0, box));
        auto* row = new QHBoxLayout();
        view.contact.name = partyPlainEdit(strings(texts.nameHint), box);
        view.contact.phone = partyPlainEdit(QString(), box);
        view.contact.email = partyPlainEdit(QString(), box);
        const Field fields[] = {Field::name, Field::phone, Field::email};
        QLineEdit* edits[] = {view.contact.name, view.contact.phone, view.contact.email};
        for (int i = 0; i < 3; ++i) {
            row->addWidget(edits[i]);
            // The field is copied into the handler, because the array it comes from is gone when
            // this method returns.
            connect(edits[i], &QLineEdit::textEdited, this, [this, side, f = fields[i]](const QString& t) { m_state->typeContact(side, f, t); });
        }
        layout->addLayout(row);
        view.contactBox = box;
    }
    view.contactBox->setObjectName(u"work-order-"_qs + view.key + u"-contact"_qs);
    view.contact.name->setObjectName(u"work-order-"_qs + view.key + u"-contact-name"_qs);
    view.contact.phone->setObjectName(u"work-order-"_qs + view.key + u"-contact-phone"_qs);
    view.contact.email->setObjectName(u"work-order-"_qs + view.key + u"-contact-email"_qs);
    return view.contactBox;
}

void TripPartyPicker::showCustomers(SideView& view, const AsyncValue<QList<Customer>>& customers)
{
    // A value counts even beside an error. If a reload fails while an earlier list is still held,
    // the field stays usable with that list.
    const bool listed = customers.valueOrNull() != nullptr;
    view.field.setCustomers(customers);
    if (view.loadingField) {
        const bool failed = customers.hasError();
        view.loadingField->setVisible(!listed && !failed);
        view.errorField->setVisible(!listed && failed);
        view.fieldBox->setVisible(listed);
    }
    if (view.loading)
        view.loading->setVisible(customers.isLoading());
}

// Copies the state into the widgets and never the other way. It can be called at any time and as
// often as needed, since name fields and plain edits are written only when their text differs.
void TripPartyPicker::refresh()
{
    for (auto& view : m_views) {
        const Side side = view->side;
        const bool supplier = side == Side::supplier;
        const QString text = m_state->partyText(side);
        // While the user types, the state already holds the same text and the field is left alone.
        // Rewriting it on each keystroke would disturb the cursor and undo.
        if (view->input && view->input->text() != text) {
            const int caret = view->input->cursorPosition();
            view->input->setText(text);
            // setText() puts the cursor at the end, so the former position is restored within the
            // new length: position 7 in a text cut to 4 characters becomes 4.
            view->input->setCursorPosition(std::clamp(caret, 0, int(text.size())));
        }
        const bool showNote = showsPendingPartyNotice(m_state->partyIsNew(side), text);
        if (view->note) {
            view->noteBox->setVisible(showNote);
            if (showNote)
                view->note->setTypedName(text);
        }
        const bool loading = supplier ? m_state->supplierContactsLoading : m_state->carrierContactsLoading;
        const QList<CustomerContractor>& contacts = supplier ? m_state->supplierContacts : m_state->carrierContacts;
        // The selected contact is read from the form's providers, while the contact list and texts
        // come from m_state. An empty value means no saved contact is selected.
        const std::optional<QString> selected = m_account.read(supplier ? editorSupplierContractorSelectionIdProvider : editorContractorIdProvider);
        // setLoading is present just for a block made by the shared fields, so it serves as the
        // test for which kind of block this view has. The plain edits have no contact list to
        // fill.
        if (view->contact.setLoading) {
            view->contact.setUnsavedContact(m_state->contactTypedWithoutSelection(side));
            view->contact.setContacts(contacts, selected);
            view->contact.setLoading(loading);
            view->contact.setTexts(supplier ? m_state->supplierContactNameText : m_state->carrierContactNameText,
                supplier ? m_state->supplierContactPhoneText : m_state->carrierContactPhoneText,
                supplier ? m_state->supplierContactEmailText : m_state->carrierContactEmailText);
        } else {
            partySetTextIfDiffers(view->contact.name, supplier ? m_state->supplierContactNameText : m_state->carrierContactNameText);
            partySetTextIfDiffers(view->contact.phone, supplier ? m_state->supplierContactPhoneText : m_state->carrierContactPhoneText);
            partySetTextIfDiffers(view->contact.email, supplier ? m_state->supplierContactEmailText : m_state->carrierContactEmailText);
        }
        view->contactBox->setVisible(!m_state->contactBlockHidden(side));
    }
}

// The two sides search differently: the supplier button looks up the name already typed, while the
// other side opens the sheet with its own search field and ignores the typed text.
void TripPartyPicker::searchPressed(Side side)
{
    // The user can leave the editor while a search is open. The tasks therefore reach the section
    // through this pointer and drop the result if it has become null.
    QPointer<TripPartyPicker> self(this);
    if (side == Side::supplier) {
        const QString text = m_state->partyText(side).trimmed();
        // The text, the chooser and the reference to the account are captured now, so the task
        // works with the values from the moment of the press and does not need this to read them.
        startOwnedTask(this, QStringLiteral("searchSuppliers"), [self, text, &account = m_account, choose = m_choose]() -> QCoro::Task<void> {
            const std::optional<Customer> found = co_await pickCustomerFromNameSearch(self.data(), account, text, choose);
            if (found && self)
                self->m_state->pickParty(Side::supplier, *found);
        });
        return;
    }
    startOwnedTask(this, QStringLiteral("pickShipper"), [self, side, &account = m_account]() -> QCoro::Task<void> {
        const std::optional<Customer> found = co_await openShipperPickerSheet(self.data(), account);
        if (found && self)
            self->m_state->pickParty(side, *found);
    });
}

// The arrangement depends on the width alone and on the font, so it is redone here. Both rows
// start out stacked, and Qt delivers a resize event before the widget is first shown.
void TripPartyPicker::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place();
}

void TripPartyPicker::place()
{
    const int w = width();
    // 14 pixels count as scale 1. A 21 pixel font gives 1.5 and moves the limit for the row below
    // from 700 to 1050. QFontInfo gives the real size, where QFont::pixelSize() would return -1
    // for a font set in points.
    const double scale = QFontInfo(font()).pixelSize() / 14.0;
    if (m_split) {
        const bool wide = w >= kPartySplitWidth;
        m_split->setDirection(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
        m_divider->setVisible(wide);
    }
    // Without a leading widget the row holds just the supplier field, so there is nothing to
    // arrange.
    if (m_ownRow && m_leading) {
        const bool wide = w >= kPartySplitWidth * scale;
        m_ownRow->setDirection(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
        if (wide) {
            // The leading widget gets a third of the width left after the 12 pixel spacing of
            // m_ownRow: 912 wide gives 300, and 600 remain for the supplier field. The two 12s
            // must change together.
            m_leading->setFixedWidth((w - 12) / 3);
        } else {
            // setFixedWidth() sets both minimum and maximum, so both are released here. Otherwise
            // the widget would keep its width from the wide arrangement after the window was
            // narrowed.
            m_leading->setMinimumWidth(0);
            m_leading->setMaximumWidth(QWIDGETSIZE_MAX);
        }
    }
}

} // namespace quorvane
