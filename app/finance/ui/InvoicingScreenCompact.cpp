// The invoicing screen's compact form: the search field with the filters, the active filter chips,
// the list of cards with its states, and the Create sheet.

#include "finance/ui/InvoicingScreen.h"

#include "core/runtime/BackgroundTask.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/CompactPageScaffold.h"
#include "core/ui/ListCard.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/RefreshablePage.h"
#include "core/ui/ScreenState.h"
#include "core/ui/ThemeAccess.h"
#include "finance/lists/InvoicingScreenModel.h"
#include "finance/ui/InvoiceFilterSheet.h"
#include "finance/ui/InvoiceListCard.h"
#include "finance/ui/InvoiceListControls.h"
#include "finance/ui/InvoiceListNotices.h"
#include "finance/ui/InvoiceListSkeleton.h"
#include "finance/ui/InvoiceListStates.h"
#include "finance/ui/InvoiceStatusMenu.h"
#include "finance/ui/InvoicingScreenParts.h"
#include "finance/ui/NewDocumentChooser.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvane {

// Builds the compact form without its data and returns the scaffold around it. refreshCards()
// later fills the chips and cards through m_chipsHost and m_cards, so both must be set here. What
// the page does not offer gets no widget at all.
QWidget* InvoicingScreen::makeCompact()
{
    auto* page = new QWidget;
    page->setObjectName(u"invoicingCompact"_s);
    // The ignored width hint lets the page become narrower than its contents would like, so a long
    // text cannot force the form wider than the screen.
    page->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* column = new QVBoxLayout(page);
    if (m_deps.listBanner)
        column->addWidget(m_deps.listBanner(page));
    auto* search = new QLineEdit(page);
    search->setObjectName(u"invoiceCompactSearchField"_s);
    word(search, [search](const AppStrings& s) { search->setPlaceholderText(s(invoicingTexts::compactSearch)); });
    search->setClearButtonEnabled(true);
    // The text is restored before textChanged is connected, so filling the field of a newly made
    // form does not reach the model as a new search.
    search->setText(m_deps.model->searchText());
    connect(search, &QLineEdit::textChanged, this, [this](const QString& text) { m_deps.model->setSearchText(text); });
    auto* searchRow = new QHBoxLayout;
    searchRow->addWidget(search, 1);
    m_filterButton = new InvoiceFilterButton(m_deps.compactFilters.active(), page);
    connect(m_filterButton, &QPushButton::clicked, this, [this] {
        // The sheet works on a copy of the filters; the screen's own change only when the callback
        // hands a new set to setCompactFilters().
        InvoiceFilterSheet::Dependencies sheet;
        sheet.filters = m_deps.compactFilters;
        sheet.clock = m_deps.clock;
        if (m_deps.offers.customDateRange)
            sheet.rangePicker = m_deps.services;
        // The sheet runs as a task while the screen lives on independently, so the callback goes
        // through a guarded pointer and does nothing once the screen is gone.
        startOwnedTask(this, u"invoiceFilterSheet"_s, [self = QPointer<InvoicingScreen>(this), sheet] {
            return showInvoiceFilterSheet(self, sheet, [self](const CompactListFilters& filters) {
                if (self)
                    self->setCompactFilters(filters);
            });
        });
    });
    searchRow->addWidget(m_filterButton);
    column->addLayout(searchRow);
    // With the entries of other areas the actions take a row of their own under the search, the
    // entries leading: beside it a phone's width squeezed them and the search to a few letters.
    const QList<QWidget*> entries = m_deps.leadingEntries ? m_deps.leadingEntries(true, page) : QList<QWidget*>();
    // Without entries actionRow is the search row itself, so the recurring button and the Add menu
    // land beside the filter button; with entries it is a new row.
    auto* actionRow = entries.isEmpty() ? searchRow : new QHBoxLayout;
    for (QWidget* entry : entries)
        actionRow->addWidget(entry);
    if (QToolButton* recurringButton = makeRecurringButton(page, u"invoiceCompactRecurringButton"_s))
        actionRow->addWidget(recurringButton);
    if (FinanceDocumentAddMenu* addMenu = makeAddMenu())
        actionRow->addWidget(addMenu);
    // The search row is already in the column and its field takes the spare width. Only a separate
    // row has to be added, with a stretch that keeps its buttons at the start.
    if (actionRow != searchRow) {
        actionRow->addStretch(1);
        column->addLayout(actionRow);
    }
    m_chipsHost = new QWidget(page);
    new QVBoxLayout(m_chipsHost);
    // The host stays in the column when no filter is active; without margins it then adds no
    // padding of its own.
    m_chipsHost->layout()->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_chipsHost);
    auto* scroll = new QScrollArea(page);
    scroll->setObjectName(u"invoiceCardList"_s);
    scroll->setWidgetResizable(true);
    m_cardScroll = scroll;
    // New cards or a new height change the range, which is the moment to check whether the cards
    // still leave the view unscrollable.
    connect(scroll->verticalScrollBar(), &QScrollBar::rangeChanged, this, &InvoicingScreen::askMoreRowsWhileUnscrollable);
    // The next page near the end of the cards, once per page: never while one loads or none is due.
    connect(scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this, bar = scroll->verticalScrollBar()] {
        if (!m_deps.offers.paging || m_deps.model->hasDrilldown())
            return;
        // With a maximum of 1000 the request goes out from 800 on; with a maximum of 150 the
        // threshold is -50, so any movement is enough.
        if (m_deps.model->hasMoreRows() && !m_deps.model->loadingMoreRows() && bar->value() >= bar->maximum() - 200)
            emit moreRowsWanted();
    });
    auto* list = new QWidget(scroll);
    m_cards = new QVBoxLayout(list);
    scroll->setWidget(list);
    // Pulled down, the list reads the documents and both note lists again.
    auto* pull = new RefreshablePage([model = QPointer<InvoicingScreenModel>(m_deps.model)]() -> QCoro::Task<> {
        // The pull may come after the model has gone, in which case the task ends without reading
        // anything.
        if (model)
            co_await model->refresh();
    }, scroll, page);
    pull->setObjectName(u"invoiceCompactRefresh"_s);
    column->addWidget(pull, 1);
    // The floating add button opens the "Create" sheet; room is left under the last card for it.
    if (!m_deps.offers.addActions.isEmpty()) {
        auto* create = new QToolButton(page);
        create->setObjectName(u"invoiceCompactCreateButton"_s);
        create->setIconSize(QSize(24, 24));
        create->setFixedSize(56, 56);
        word(create, [create](const AppStrings& s) { create->setAccessibleName(s(commonTexts::create)); });
        // Icon and background are set together from one theme, so they keep their contrast when
        // retint() runs this again.
        tint(create, [create](const AppTheme& t) {
            create->setIcon(materialIconOf(materialIcon::add, t.scheme.onPrimary, 24));
            create->setStyleSheet(u"QToolButton { background: %1; border-radius: 16px; }"_s.arg(cssColor(t.scheme.primary)));
        });
        connect(create, &QToolButton::clicked, this, &InvoicingScreen::showCreateSheet);
        auto* floating = new QHBoxLayout;
        floating->addStretch(1);
        floating->addWidget(create);
        column->addLayout(floating);
    }
    // The wide form is made anew at each switch, so pointers to its widgets must not outlast it.
    // askMoreRowsWhileUnscrollable() skips a null m_table or m_grid. A new member that points into
    // the wide form has to be cleared here as well.
    m_table = nullptr;
    m_grid = nullptr;
    m_content = nullptr;
    m_errorView = nullptr;
    m_errorPanel = nullptr;
    m_errorRow = nullptr;
    m_tableModel = nullptr;
    m_tableHeader = nullptr;
    m_zoomControl = nullptr;
    m_workOrderLinks = nullptr;
    m_totals = nullptr;
    m_selectionBar = nullptr;
    m_filterBanner = nullptr;
    m_filterBannerText = nullptr;
    m_noMatchingRows = nullptr;
    // The app bar (the title, back while the page was pushed) and the navigation around the list.
    CompactPageScaffold::Options frame;
    // The page was made without a parent and enters the widget tree through the scaffold, which is
    // what the switcher receives.
    frame.body = page;
    frame.showNavigation = true;
    auto* scaffold = new CompactPageScaffold(std::move(frame), m_deps.router, m_deps.navigation, this);
    scaffold->setObjectName(u"invoicingCompactFrame"_s);
    scaffold->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    word(scaffold, [scaffold](const AppStrings& s) { scaffold->setTitle(s(commonTexts::invoicing)); });
    return scaffold;
}

// Rebuilds the whole list at each refresh instead of updating single cards. The order of the calls
// is the order on screen: the state view, the banners for failed note lists, the cards, and a
// stretch at the end.
void InvoicingScreen::refreshCards(Instant now)
{
    // The compact list: its notes from the live note lists, only its own filters.
    const FinanceRows compact = m_deps.model->compactRows();
    // The old widgets go before the new ones are added to the same layout; otherwise each refresh
    // would append a second list below the first.
    clearLayoutNow(m_cards);
    // m_cardRows is replaced as a whole, so a reference to one of its rows does not survive a
    // refresh. addCompactListState() reads the new value and must run after this.
    m_cardRows = applyCompactListFilters(compact.shown, m_deps.compactFilters);
    if (m_filterButton)
        m_filterButton->setActive(m_deps.compactFilters.active());
    if (m_chipsHost)
        refreshCompactChips();
    addCompactListState(compact);
    // With no cards left the banners are omitted, since addCompactListState() has texts of its own
    // for a failed note list.
    if (!m_cardRows.isEmpty()) {
        QWidget* listParent = m_cards->parentWidget();
        if (m_debitNotesFailed)
            m_cards->addWidget(new NoteListUnavailableBanner(true, listParent));
        if (m_creditNotesFailed)
            m_cards->addWidget(new NoteListUnavailableBanner(false, listParent));
    }
    for (const Invoice& row : m_cardRows)
        addCompactCard(row, compact, now);
    // Keeps a few cards at the top instead of spreading them over the height; laidOutHeight()
    // ignores it because it has no widget.
    m_cards->addStretch(1);
}

void InvoicingScreen::refreshCompactChips()
{
    clearLayoutNow(m_chipsHost->layout());
    // Returning after the clearing leaves the host empty, which removes the chips of filters that
    // were just switched off.
    if (!m_deps.compactFilters.active())
        return;
    auto* chips = new InvoiceFilterChips(m_deps.compactFilters, m_chipsHost);
    const auto change = [this](auto edit) {
        return [this, edit] {
            // The copy is taken when a chip is tapped, not when the chips are made, so an edit
            // changes one field and keeps the others as they are then.
            CompactListFilters next = m_deps.compactFilters;
            edit(next);
            // setCompactFilters() redraws and thereby clears the chips, including the one sending
            // this signal. Queuing lets the signal's handler return first, and Qt drops the call
            // if the screen is destroyed before it runs.
            QMetaObject::invokeMethod(this, [this, next] { setCompactFilters(next); }, Qt::QueuedConnection);
        };
    };
    connect(chips, &InvoiceFilterChips::statusCleared, this, change([](CompactListFilters& f) { f.status.reset(); }));
    connect(chips, &InvoiceFilterChips::dateRangeCleared, this, change([](CompactListFilters& f) { f.dateRange.reset(); }));
    // The sort field has no unset state, so clearing it means going back to createdAt.
    connect(chips, &InvoiceFilterChips::sortCleared, this,
        change([](CompactListFilters& f) { f.sortField = InvoiceMobileSortField::createdAt; }));
    // Goes through the button's own click, so the sheet opens with the same filters and range
    // picker as from a tap.
    connect(chips, &InvoiceFilterChips::moreRequested, this, [this] { m_filterButton->click(); });
    m_chipsHost->layout()->addWidget(chips);
}

// Adds at most one state, the first that applies, so the order of the branches matters.
// compact.known separates a company without documents from filters that match nothing: 12 known
// documents and a status none of them has give the no-results view, 0 known ones the empty view.
void InvoicingScreen::addCompactListState(const FinanceRows& compact)
{
    // Loading, a failed first page, a company without documents and filters that leave
    // nothing take the cards' place.
    QWidget* listParent = m_cards->parentWidget();
    const std::optional<QString> listError = m_deps.model->blockingError();
    const bool noteFailed = m_debitNotesFailed || m_creditNotesFailed;
    const auto addText = [this, listParent](const QString& name, const QString& said) {
        auto* text = new QLabel(said, listParent);
        text->setObjectName(name);
        text->setTextFormat(Qt::PlainText);
        text->setAlignment(Qt::AlignCenter);
        text->setWordWrap(true);
        m_cards->addWidget(text);
    };
    if (m_deps.model->showsLoading()) {
        auto* loading = new InvoiceListSkeleton(6, listParent);
        loading->setObjectName(u"invoiceCompactLoading"_s);
        m_cards->addWidget(loading);
    } else if (listError) {
        m_cards->addWidget(new InvoiceListStateView(InvoiceListState::error, *listError, [this] { refreshScreen(); }, listParent));
    } else if (compact.known.isEmpty() && noteFailed) {
        addText(u"invoiceCompactNotesUnavailable"_s, notesUnavailableText(m_debitNotesFailed, m_creditNotesFailed));
    } else if (compact.known.isEmpty() && m_deps.model->hasDrilldown()) {
        // A dashboard's set with no documents: nothing to create or clear here.
        addText(u"invoiceCompactDrilldownEmpty"_s, AppStrings::of(this)(commonTexts::noMatchingResults));
    } else if (compact.known.isEmpty()) {
        // "New Invoice" opens the Create sheet, where the invoice is one choice.
        std::function<void()> create;
        // Without add actions the function stays empty, so the view gets no callback to open a
        // sheet that would offer nothing.
        if (!m_deps.offers.addActions.isEmpty())
            create = [self = QPointer<InvoicingScreen>(this)] {
                if (self)
                    self->showCreateSheet();
            };
        m_cards->addWidget(new InvoiceListStateView(InvoiceListState::empty, QString(), create, listParent));
    } else if (m_cardRows.isEmpty() && noteFailed) {
        addText(u"invoiceCompactSomeUnavailable"_s, someDocumentsUnavailableText());
    } else if (m_cardRows.isEmpty()) {
        // Clear Filters leaves no filter active: the search, status, date range and sort.
        m_cards->addWidget(new InvoiceListStateView(InvoiceListState::noResults, QString(), [this] {
            // Queued because the redraw clears the layout holding this very view while its
            // callback is still running.
            QMetaObject::invokeMethod(this, [this] {
                if (auto* field = findChild<QLineEdit*>(u"invoiceCompactSearchField"_s))
                    field->clear();
                // Clearing the field already passes the empty text on through textChanged, but not
                // if the field is missing or was empty before; this call covers both cases.
                m_deps.model->setSearchText(QString());
                setCompactFilters(CompactListFilters{});
            }, Qt::QueuedConnection);
        }, listParent));
    }
}

void InvoicingScreen::addCompactCard(const Invoice& row, const FinanceRows& compact, Instant now)
{
    const AppStrings& strings = AppStrings::of(this);
    const bool credit = documentKind(row) == FinanceDocumentTableType::creditNote;
    const std::optional<Instant> due = rowDueDate(row, compact.debitNotes, compact.creditNotes);
    // The handlers keep their own copies of the row, because m_cardRows is refilled at the next
    // refresh. The flag is false only for a credit note without a due date; an invoice without one
    // still passes true.
    auto* card = new InvoiceListCard(row, due, !credit || due.has_value(), now,
        [this, row] { runRowAction(FinanceRowAction::open, row); }, m_cards->parentWidget());
    // Worked out once from the time of this redraw and handed on to the actions sheet, so the
    // sheet shows the colour that matches the card's due state.
    const QColor statusColour = dueAwareStatusColor(row.status, due, now);
    card->setOnShowActions([this, row, statusColour] { showRowActionsSheet(row, statusColour); });
    // Without the offered action no handler is set. The menu's answer comes later, hence the
    // second check that the screen still exists.
    if (m_rowActions.contains(FinanceRowAction::changeStatus)) {
        card->setOnStatusTapped([self = QPointer<InvoicingScreen>(this), row](QPoint corner) {
            if (!self)
                return;
            showInvoiceStatusMenu(self, corner, row.status, [self, row](InvoiceStatus status) {
                if (self)
                    self->requestRowStatus(row, status);
            });
        });
    }
    // Towards the start deletes after the question; towards the end marks an unpaid invoice paid.
    SwipeActions::Actions swipe;
    if (m_rowActions.contains(FinanceRowAction::remove))
        swipe.onDelete = [this, row] { runRowAction(FinanceRowAction::remove, row); };
    // A note, or an invoice already paid, leaves onStartAction empty even when the page offers
    // markPaid.
    if (m_rowActions.contains(FinanceRowAction::markPaid) && !isNoteRow(row) && row.status != InvoiceStatus::paid)
        swipe.onStartAction = [this, row] { runRowAction(FinanceRowAction::markPaid, row); };
    swipe.confirmationMessage = strings(commonTexts::swipeDelete) + u' ' + row.invoiceNumber + u'?';
    m_cards->addWidget(new SwipeActions(card, std::move(swipe), m_cards->parentWidget()));
}

void InvoicingScreen::showCreateSheet()
{
    // The method is public, so it checks for itself that there is something to create.
    if (m_deps.offers.addActions.isEmpty())
        return;
    NewDocumentChooser::Actions actions;
    const auto offer = [this](NewFinanceDocumentAction action) -> std::function<void()> {
        // An action that is not offered gives an empty function: with only `invoice` offered,
        // onNewInvoice is set and the other two are empty.
        if (!m_deps.offers.addActions.contains(action))
            return {};
        return [self = QPointer<InvoicingScreen>(this), action] {
            if (self)
                emit self->documentAddRequested(action);
        };
    };
    actions.onNewInvoice = offer(NewFinanceDocumentAction::invoice);
    actions.onNote = offer(NewFinanceDocumentAction::note);
    actions.onImportEurowag = offer(NewFinanceDocumentAction::eurowagImport);
    // The task takes its own copy of the actions, which would otherwise end with this call while
    // the sheet is still open.
    startOwnedTask(this, u"invoiceCreateSheet"_s, [self = QPointer<QWidget>(this), actions] { return showNewDocumentChooser(self, actions); });
}

void InvoicingScreen::setCompactFilters(const CompactListFilters& filters)
{
    // The filter sheet, the chips and Clear Filters all end here. The new filters are stored
    // first, so listeners of the signal and the redraw both find them in place. Equal filters are
    // not held back: each call emits and redraws.
    m_deps.compactFilters = filters;
    emit compactFiltersChanged(filters);
    refresh();
}

} // namespace quorvane
