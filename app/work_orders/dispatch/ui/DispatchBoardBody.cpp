/*
 * Builds the dispatch screen's content and the page around it. The view settings and the loaded
 * work orders live in providers: the toolbar and the search field write to the view, the listeners
 * notice the change, and a queued refresh reads everything again and lays the parts out anew. The
 * search field and the grid survive a refresh, and the grid gets new data only if what it shows
 * has changed. Dropping a card starts a task that may ask about an overlap, saves the assignment
 * and reports the outcome. While a card is held, refreshes wait until it is let go.
 */
#include "work_orders/dispatch/ui/DispatchBoardBody.h"

#include "core/runtime/AsyncGuard.h"
#include "core/runtime/BackgroundTask.h"
#include "core/runtime/ProviderContainer.h"
#include "core/shell/AppPalette.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/CompactPageScaffold.h"
#include "core/ui/DateSelection.h"
#include "core/ui/FlowLayout.h"
#include "core/ui/FreshContent.h"
#include "core/ui/KeyboardShortcutScope.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/MessageHost.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/ProgressIndicators.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "core/util/DateRangePresets.h"
#include "core/util/SofiaTime.h"
#include "work_orders/api/WorkOrderDriverViews.h"
#include "work_orders/dispatch/DispatchAssignment.h"
#include "work_orders/dispatch/DispatchBoardProviders.h"
#include "work_orders/dispatch/DispatchTexts.h"
#include "work_orders/lists/DispatchWindowProviders.h"
#include "work_orders/dispatch/ui/DispatchBoardPanels.h"
#include "work_orders/dispatch/ui/DispatchDayCellView.h"
#include "work_orders/dispatch/ui/DispatchPainting.h"
#include "work_orders/dispatch/ui/DispatchResourceGrid.h"
#include "work_orders/views/WorkOrderSharedTexts.h"

#include <QAction>
#include <QButtonGroup>
#include <QComboBox>
#include <QEvent>
#include <QFontInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace quorvane {

namespace {
namespace bodyTexts {
constexpr TextPair searchHint{"Search truck, driver, work order or customer", "Търсене по камион, шофьор, поръчка или клиент"};
constexpr TextPair previous{"Previous", "Предишен"};
constexpr TextPair next{"Next", "Следващ"};
constexpr TextPair days3{"3 days", "3 дни"};
constexpr TextPair days7{"7 days", "7 дни"};
constexpr TextPair days14{"14 days", "14 дни"};
constexpr TextPair showCompleted{"Show completed", "Покажи завършените"};
constexpr TextPair noMatch{"No matching resources or work orders. Try another search.",
    "Няма съвпадащи ресурси или поръчки. Опитайте друго търсене."};
} // namespace bodyTexts

QPushButton* toolbarButton(const QString& name, char16_t glyph, const QString& text, const char* variant, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setProperty("variant", QString::fromLatin1(variant));
    // A zero glyph gives a button without an icon. The icon is painted in a fixed colour, so it
    // has to suit the variant: the on-primary colour on a filled button, the primary colour on the
    // others.
    if (glyph) {
        const QColor color = QString::fromLatin1(variant) == u"filled"_qs ? themeOf(parent ? parent : button).scheme.onPrimary
                                                                          : themeOf(parent ? parent : button).scheme.primary;
        button->setIcon(dispatchGlyphIcon(glyph, 18, color));
    }
    return button;
}

// Booking and row are taken by value because the coroutine keeps its parameters across its waits.
// A reference to the board's data could be left dangling by a refresh while the question is open.
QCoro::Task<void> runDropTask(QPointer<DispatchBoardBody> body, ProviderContainer* account, DispatchBooking booking,
    DispatchResourceRow row)
{
    // The message host as it is now: the board may be rebuilt while the work order saves.
    QPointer<MessageHost> host = MessageHost::of(body);
    const AppStrings& strings = AppStrings::of(body);
    const QString number = booking.trip.tripNumber;
    const QString label = dispatchRowDisplayLabel(strings, row);
    // The account may end (a sign-out) while the conflict question is open or the work order
    // saves: after each wait it is touched, and the outcome said, only while the board and the
    // account live.
    const AsyncGuard::Ticket alive = AsyncGuard::ticketFor(body.data()) & account->lifetimeTicket();
    // The overlap is tested against the row as it was when the card was dropped. A dialog that
    // ends without an answer counts as a refusal, just like a plain no, and nothing is saved.
    if (dispatchBookingOverlapsRow(booking, row)) {
        const std::optional<bool> go = co_await showConfirmDialog(body, strings(dispatchTexts::conflictTitle),
            dispatchConflictText(strings, number, label), strings(dispatchTexts::assignAnyway));
        if (!go || !*go)
            co_return;
    }
    // This must come before the account is touched: it is a raw pointer, and the wait for the
    // answer may have outlived it.
    if (!alive)
        co_return;
    DispatchAssignmentService& service = account->read(dispatchAssignmentServiceProvider);
    // The exception is kept rather than reported in the handler, so that success and failure both
    // pass the same check below before a message is shown.
    std::exception_ptr failure;
    try {
        co_await service.assign(row, booking.trip);
    } catch (...) {
        failure = std::current_exception();
    }
    // The message host is checked on its own because it is another widget and may be gone while
    // the board still lives.
    if (!alive || !host)
        co_return;
    if (failure)
        host->showMessage(dispatchAssignmentFailedText(strings, failure), MessageHost::Tone::error);
    else
        host->showMessage(dispatchAssignedText(strings, number, label));
}

} // namespace

namespace {

// Makes the pieces the grid asks for, so the grid itself needs to know nothing of cards or
// headers. Text scale and rows come as functions and not as values: the grid outlives many
// refreshes, and each piece is built with what holds at that moment.
class DispatchBoardGridParts : public DispatchGridParts {
public:
    DispatchBoardGridParts(QWidget* owner, DispatchBoardContextPtr board, std::function<double()> textScale,
        std::function<QList<DispatchResourceRow>()> rows)
        : m_owner(owner), m_board(std::move(board)), m_textScale(std::move(textScale)), m_rows(std::move(rows))
    {
    }

    QWidget* cornerHeader() override { return dispatchResourceColumnHeader(AppStrings::of(m_owner), m_owner); }
    QWidget* dayHeader(const QList<QDate>& days) override
    {
        // Today is taken as a Sofia calendar day from the board's clock when the header is built,
        // so an evening in UTC may already count as the next day.
        return dispatchDayHeaderRow(AppStrings::of(m_owner), days, sofiaCalendarDay(m_board->clock->now()), m_owner);
    }
    QWidget* resourceCell(const DispatchResourceRow& row, int height) override
    {
        return dispatchResourceHeaderCell(AppStrings::of(m_owner), row, height, m_owner);
    }
    QWidget* dayCells(const DispatchResourceRow& row, int height) override
    {
        return new DispatchRowCells(m_board, row, height, m_textScale(), m_owner);
    }
    void showDays(QWidget* strip, int first, int last) override
    {
        // The strip comes back as a plain widget, and one that is not a row of day cells is
        // ignored.
        if (auto* cells = qobject_cast<DispatchRowCells*>(strip))
            cells->showDays(first, last);
    }
    QWidget* compactList() override { return dispatchCompactResourceList(m_board, m_rows(), m_textScale(), m_owner); }
    QWidget* emptyState() override { return dispatchEmptyState(AppStrings::of(m_owner), m_board, m_owner); }

private:
    QPointer<QWidget> m_owner;
    DispatchBoardContextPtr m_board;
    std::function<double()> m_textScale;
    std::function<QList<DispatchResourceRow>()> m_rows;
};

} // namespace

std::unique_ptr<DispatchGridParts> dispatchBoardGridParts(QWidget* owner, DispatchBoardContextPtr board, std::function<double()> textScale,
    std::function<QList<DispatchResourceRow>()> rows)
{
    return std::make_unique<DispatchBoardGridParts>(owner, std::move(board), std::move(textScale), std::move(rows));
}

// The search text belongs to the view, and the input mirrors it. Typing writes to the view, and
// sync copies a change made elsewhere back into the input.
DispatchSearchField::DispatchSearchField(ProviderContainer& viewContainer, QWidget* parent)
    : QWidget(parent), m_views(viewContainer)
{
    setObjectName(u"dispatch-search-field"_qs);
    setMaximumWidth(440);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    m_input = new QLineEdit(this);
    m_input->setObjectName(u"dispatch-search"_qs);
    // The margins keep the text clear of the two widgets laid over the input: the icon starts at 8
    // and is 20 wide, which makes 28 on the left, and the right side leaves 32 for the clear
    // button.
    m_input->setTextMargins(28, 0, 32, 0);
    row->addWidget(m_input);
    auto* icon = plainTextLabel(QString(QChar(materialIcon::search)), m_input);
    QFont iconFont(materialIconFamily());
    iconFont.setPixelSize(18);
    icon->setFont(iconFont);
    // A click on the icon goes through to the input, so it places the caret as a click on the
    // field would.
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    icon->setGeometry(8, 0, 20, 36);
    m_clear = new QToolButton(m_input);
    m_clear->setObjectName(u"dispatch-search-clear"_qs);
    m_clear->setText(QString(QChar(materialIcon::close)));
    m_clear->setFont(iconFont);
    m_clear->setAutoRaise(true);
    m_clear->setCursor(Qt::ArrowCursor);
    m_input->installEventFilter(this);
    // This signal comes from the user's typing and not from setText, so the copy made in sync does
    // not write the search back to the view.
    connect(m_input, &QLineEdit::textEdited, this, [this](const QString& text) {
        DispatchBoardViewController(m_views).setSearch(text);
    });
    connect(m_clear, &QToolButton::clicked, this, [this] {
        // Clearing from code does not emit textEdited, so the view has to be told separately.
        m_input->clear();
        DispatchBoardViewController(m_views).setSearch(QString());
    });
    m_input->setText(m_views.read(dispatchBoardViewProvider).search);
    sync();
    retranslate();
}

void DispatchSearchField::sync()
{
    const QString& search = m_views.read(dispatchBoardViewProvider).search;
    // Setting the text moves the caret to the end. Each refresh calls sync, so without the
    // comparison someone typing in the middle of a word would lose their place.
    if (m_input->text() != search)
        m_input->setText(search);
    m_clear->setVisible(!search.isEmpty());
    placeClearButton();
}

void DispatchSearchField::placeClearButton()
{
    // The button is a square with a gap of 2 at the top and the right. For a height of 36 it is 32
    // wide and starts at the input's width minus 34.
    const int h = std::max(28, m_input->sizeHint().height());
    m_clear->setGeometry(m_input->width() - h + 2, 2, h - 4, h - 4);
}

bool DispatchSearchField::eventFilter(QObject* watched, QEvent* event)
{
    // At the input's end whatever its width: a field made with a kept search is placed before its
    // layout gives it its width.
    if (watched == m_input && event->type() == QEvent::Resize)
        placeClearButton();
    // The event is only observed. It goes on to the base class, so the input still handles its own
    // resize.
    return QWidget::eventFilter(watched, event);
}

void DispatchSearchField::retranslate()
{
    const AppStrings& strings = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    m_input->setPlaceholderText(strings(bodyTexts::searchHint));
    m_clear->setToolTip(strings(commonTexts::clearSearch));
    // The colours are written into the style sheet as fixed values, so a palette change reaches
    // the input only by setting the sheet again.
    m_input->setStyleSheet(u"QLineEdit { border: 1px solid %1; border-radius: 18px; padding: 8px 4px; background: %2; color: %3; }"
                           "QLineEdit:focus { border-color: %4; }"_qs.arg(cssColor(theme.scheme.outline),
                               cssColor(theme.scheme.surface), cssColor(theme.scheme.onSurface), cssColor(theme.scheme.primary)));
    // The new sheet's padding and border can change the input's height, and the clear button is
    // placed by that height.
    sync();
}

void DispatchSearchField::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange)
        retranslate();
    QWidget::changeEvent(event);
}

// Sets up the context shared with the cards and cells, makes the parts that last as long as the
// board, subscribes to the providers and then fills the board at once, so it has content before
// its first event turn.
DispatchBoardBody::DispatchBoardBody(PageContext context, bool standalone, QWidget* parent)
    : QWidget(parent), m_context(std::move(context))
{
    setObjectName(u"dispatch-board-body"_qs);
    ProviderContainer& account = *m_context.account;
    // View settings are read and written through the app's container if the page has one,
    // otherwise through the account's. The toolbar, the search field and the listener below must
    // all use this same container.
    m_views = m_context.app ? m_context.app : m_context.account;
    m_board = std::make_shared<DispatchBoardContext>();
    m_board->account = &account;
    m_board->clock = m_context.clock ? m_context.clock : &account.clock();
    m_board->navigate = m_context.navigate;
    m_board->standalone = standalone;
    QPointer<DispatchBoardBody> self(this);
    // The context is shared and can be held by others after the board is gone, so its callbacks go
    // through a guarded pointer.
    m_board->drop = [self](const DispatchBooking& booking, const DispatchResourceRow& row) {
        if (self)
            self->runDrop(booking, row);
    };
    m_board->inFlight = account.read(dispatchReassignInFlightProvider);
    // Called when a card is let go. It does something only if a refresh was put off meanwhile, and
    // it queues that refresh instead of running it, so the widgets are not replaced under the
    // caller.
    m_board->letGo = [self] {
        if (self && self->m_refreshHeld) {
            self->m_refreshHeld = false;
            self->scheduleRefresh();
        }
    };

    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(16, 16, 16, 16);
    m_column->setSpacing(12);
    m_search = new DispatchSearchField(*m_views, this);
    m_reloading = new QProgressBar(this);
    m_reloading->setObjectName(u"dispatch-reloading"_qs);
    // An empty range turns the bar into a busy indicator without a percentage.
    m_reloading->setRange(0, 0);
    m_reloading->setTextVisible(false);
    m_reloading->setFixedHeight(3);
    m_reloading->hide();

    // The rows are read from the model last shown, not from the provider, so the compact list
    // agrees with the data the grid was given. Before the first grid data the list is empty.
    m_grid = new DispatchResourceGrid(dispatchBoardGridParts(this, m_board, [self] { return self->textScale(); },
                                          [self] { return self->m_shown ? self->m_shown->rows : QList<DispatchResourceRow>{}; }),
        this);

    // The subscriptions are stored with the board. One change of the view can also change the
    // model and the window, and the queued refresh merges those notices into one. A change of the
    // assignments in flight only updates existing cards.
    m_keep.push_back(account.listen(dispatchBoardModelProvider, [self] { if (self) self->scheduleRefresh(); }));
    m_keep.push_back(account.listen(dispatchWindowTripsProvider, [self] { if (self) self->scheduleRefresh(); }));
    m_keep.push_back(account.listen(dispatchReassignInFlightProvider, [self] { if (self) self->updateInFlight(); }));
    m_keep.push_back(m_views->listen(dispatchBoardViewProvider, [self] { if (self) self->scheduleRefresh(); }));
    m_lastWide = isWide();
    refresh();
}

DispatchBoardBody::~DispatchBoardBody() = default;

bool DispatchBoardBody::isWide() const
{
    // Measures the window and not this widget, so a side panel does not switch the layout. A
    // window 600 wide is wide, one of 599 is not.
    const QWidget* top = window();
    return (top ? top->width() : width()) >= 600;
}

double DispatchBoardBody::textScale() const
{
    // A font of 14 pixels is scale 1. One of 21 gives 1.5, while one of 12 stays at 1, so cells
    // grow with the text but do not shrink below their normal size.
    return std::max(1.0, QFontInfo(font()).pixelSize() / 14.0);
}

void DispatchBoardBody::scheduleRefresh()
{
    // Several changes in one event turn lead to a single rebuild. The flag is cleared when the
    // refresh starts, so a change that comes during it queues another.
    if (m_refreshQueued)
        return;
    m_refreshQueued = true;
    QMetaObject::invokeMethod(this, [this] { refresh(); }, Qt::QueuedConnection);
}

void DispatchBoardBody::updateInFlight()
{
    // The shared set is replaced first, so cards built later start from the current state.
    // Existing cards are switched in place, in the grid and in the strip of unassigned work orders
    // alike, because the search covers all descendants.
    m_board->inFlight = m_board->account->read(dispatchReassignInFlightProvider);
    for (DispatchBookingCard* card : findChildren<DispatchBookingCard*>())
        card->setInFlight(m_board->inFlight.contains(card->booking().trip.id));
}

void DispatchBoardBody::runDrop(DispatchBooking booking, DispatchResourceRow row)
{
    QPointer<DispatchBoardBody> self(this);
    ProviderContainer* account = m_board->account;
    // The task function copies what it is handed into its own parameters, so it depends neither on
    // this lambda nor on the card that was dropped.
    startOwnedTask(this, QStringLiteral("dispatchDrop"), [self, account, booking = std::move(booking), row = std::move(row)] {
        return runDropTask(self, account, booking, row);
    });
}

// Builds a whole new toolbar from the current view and then deletes the old one. The caller must
// put it into the layout and show it, since a child added to a visible widget starts hidden.
void DispatchBoardBody::rebuildToolbar()
{
    const AppStrings& strings = AppStrings::of(this);
    const DispatchBoardView& view = m_views->read(dispatchBoardViewProvider);
    const bool wide = isWide();
    ProviderContainer* views = m_views;
    auto* box = new QFrame(this);
    box->setObjectName(u"dispatch-toolbar"_qs);
    const AppTheme& theme = themeOf(this);
    box->setStyleSheet(u"QFrame#dispatch-toolbar { border: 1px solid %1; border-radius: 12px; background: %2; }"_qs.arg(
        cssColor(theme.scheme.outlineVariant), cssColor(theme.scheme.surface)));

    auto* segments = new QWidget(box);
    segments->setObjectName(u"dispatch-grouping"_qs);
    auto* segmentRow = new QHBoxLayout(segments);
    segmentRow->setContentsMargins(0, 0, 0, 0);
    segmentRow->setSpacing(0);
    // A button group is exclusive by default, so checking one grouping unchecks the other.
    auto* group = new QButtonGroup(segments);
    const struct {
        const char* name;
        char16_t icon;
        const TextPair* text;
        DispatchBoardGroupMode mode;
    } choices[] = {{"dispatch-group-trucks", materialIcon::localShipping, &commonTexts::trucks, DispatchBoardGroupMode::truck},
        {"dispatch-group-drivers", materialIcon::personOutline, &commonTexts::drivers, DispatchBoardGroupMode::driver}};
    for (const auto& choice : choices) {
        QPushButton* button = toolbarButton(QString::fromLatin1(choice.name), choice.icon, strings(*choice.text), "outlined", segments);
        // The theme's segment look shows which grouping is the current one.
        button->setProperty("segment", true);
        button->setCheckable(true);
        button->setChecked(view.groupMode == choice.mode);
        group->addButton(button);
        const DispatchBoardGroupMode mode = choice.mode;
        // Listens to clicks and not to toggles: the group also toggles the button it unchecks, and
        // that one would set its own mode again.
        connect(button, &QPushButton::clicked, this, [views, mode] { DispatchBoardViewController(*views).setGroupMode(mode); });
        segmentRow->addWidget(button);
    }

    QPushButton* previous = toolbarButton(u"dispatch-previous"_qs, materialIcon::chevronLeft,
        wide ? strings(bodyTexts::previous) : QString(), "outlined", box);
    QPushButton* next = toolbarButton(u"dispatch-next"_qs, materialIcon::chevronRight, wide ? strings(bodyTexts::next) : QString(),
        "outlined", box);
    // Reversing the direction puts the icon after the text, so the arrow stands on the outer side.
    next->setLayoutDirection(Qt::RightToLeft);
    // In a narrow window both buttons carry just an arrow, and the tooltip gives the name that the
    // text gives otherwise.
    if (!wide) {
        previous->setToolTip(strings(bodyTexts::previous));
        next->setToolTip(strings(bodyTexts::next));
    }
    connect(previous, &QPushButton::clicked, this, [views] { DispatchBoardViewController(*views).previousPeriod(); });
    connect(next, &QPushButton::clicked, this, [views] { DispatchBoardViewController(*views).nextPeriod(); });
    QPointer<DispatchBoardBody> self(this);
    Clock* clock = m_board->clock;
    QPushButton* range = dispatchRangeButton(dispatchRangeLabel(strings, view), [self, views, clock] {
        if (!self)
            return;
        startOwnedTask(self.data(), QStringLiteral("dispatchPickFirstDay"), [self, views, clock]() -> QCoro::Task<void> {
            // The first day is read when the dialog opens, not when the button was made. Closing
            // the dialog without a choice leaves the view alone, and the board is checked again
            // because it may have gone during the wait.
            const QDate current = views->read(dispatchBoardViewProvider).firstDay;
            const std::optional<QDate> picked = co_await showSingleDateDialog(self, current, QString(), *clock);
            if (picked && self)
                DispatchBoardViewController(*views).setFirstDay(*picked);
        });
    }, box);
    QPushButton* today = toolbarButton(u"dispatch-today"_qs, materialIcon::today, strings(commonTexts::today),
        wide ? "outlined" : "text", box);
    connect(today, &QPushButton::clicked, this, [views] { DispatchBoardViewController(*views).goToToday(); });
    auto* days = new QComboBox(box);
    days->setObjectName(u"dispatch-days"_qs);
    days->addItem(strings(bodyTexts::days3), 3);
    days->addItem(strings(bodyTexts::days7), 7);
    days->addItem(strings(bodyTexts::days14), 14);
    // A length that is not offered is not found and gives -1, which becomes 0. With 7 days the
    // second entry is selected, with 5 the first.
    days->setCurrentIndex(std::max(0, days->findData(view.days)));
    connect(days, &QComboBox::activated, this, [views, days](int index) {
        DispatchBoardViewController(*views).setDays(days->itemData(index).toInt());
    });
    QPushButton* completed = toolbarButton(u"dispatch-show-completed"_qs, materialIcon::doneAll,
        strings(bodyTexts::showCompleted), "outlined", box);
    completed->setCheckable(true);
    completed->setChecked(view.showCompleted);
    // Connected after the checked state is set. The other way round, building the toolbar would
    // itself write to the view.
    connect(completed, &QPushButton::toggled, this, [views](bool on) { DispatchBoardViewController(*views).setShowCompleted(on); });

    if (wide) {
        auto* flow = new FlowLayout(box, 8);
        flow->setContentsMargins(10, 10, 10, 10);
        for (QWidget* w : {static_cast<QWidget*>(segments), static_cast<QWidget*>(previous), static_cast<QWidget*>(range),
                 static_cast<QWidget*>(next), static_cast<QWidget*>(today), static_cast<QWidget*>(days),
                 static_cast<QWidget*>(completed)})
            flow->addWidget(w);
    } else {
        auto* column = new QVBoxLayout(box);
        column->setContentsMargins(10, 10, 10, 10);
        column->addWidget(segments);
        auto* period = new QHBoxLayout;
        period->addWidget(previous);
        period->addWidget(range, 1);
        period->addWidget(next);
        column->addLayout(period);
        auto* rest = new QWidget(box);
        auto* flow = new FlowLayout(rest, 8);
        flow->setContentsMargins(0, 0, 0, 0);
        // These three were made as children of the box and move into their own wrapping row, so
        // they can break onto further lines below the period buttons.
        for (QWidget* w : {static_cast<QWidget*>(today), static_cast<QWidget*>(days), static_cast<QWidget*>(completed)}) {
            w->setParent(rest);
            flow->addWidget(w);
        }
        column->addWidget(rest);
    }
    delete m_toolbar;
    m_toolbar = box;
}

void DispatchBoardBody::refresh()
{
    // Cleared before the early return below as well. Otherwise a refresh put off by a held card
    // would leave the flag set, and letting go could not queue a new one.
    m_refreshQueued = false;
    // Made again while a card is held or dragged, the board would take the card from under the
    // pointer and the drag or the drop would be lost: a reload that lands meanwhile is shown once
    // the card is let go.
    if (m_board->holding) {
        m_refreshHeld = true;
        return;
    }
    ProviderContainer& account = *m_board->account;
    const DispatchBoardModel& model = account.read(dispatchBoardModelProvider);
    const DispatchWindowTrips& window = account.read(dispatchWindowTripsProvider);
    const DispatchBoardView& view = m_views->read(dispatchBoardViewProvider);
    const AppStrings& strings = AppStrings::of(this);
    // Stored before any part is built, because cards and cells read the width class from the
    // shared context.
    m_board->wide = isWide();
    m_lastWide = m_board->wide;

    // Everything but the search field and the grid is made again: they are cheap, and the field
    // keeps its focus and caret.
    while (m_column->count() > 0)
        delete m_column->takeAt(0);
    delete m_header;
    delete m_banner;
    delete m_strip;
    delete m_placeholder;
    delete m_noMatch;
    // Each of these four is made again only in some states, so the pointers are cleared to keep
    // the next refresh from deleting them twice and the list at the end from showing a deleted
    // widget.
    m_banner = m_strip = m_placeholder = m_noMatch = nullptr;
    m_header = dispatchBoardHeader(strings, model, this);
    rebuildToolbar();
    m_search->sync();
    m_column->addWidget(m_header);
    m_column->addWidget(m_toolbar);
    m_column->addWidget(m_search);
    const bool hasData = window.trips.has_value();
    // The thin bar stands for a reload over data already on screen. A first load has none and gets
    // the placeholder instead.
    m_reloading->setVisible(window.loading && hasData);
    m_column->addWidget(m_reloading);
    ProviderContainer* accountPtr = &account;
    // While a retry is loading, the previous error is not shown. The second argument tells the
    // banner whether there are work orders on the board despite the failure.
    if (window.error && !window.loading) {
        m_banner = dispatchErrorBanner(strings, model.workOrderCount > 0, [accountPtr] { refreshDispatchWindow(*accountPtr); }, this);
        m_column->addWidget(m_banner);
    }
    if (!model.unassigned.isEmpty()) {
        m_strip = dispatchUnassignedStrip(strings, m_board, model.unassigned, this);
        m_column->addWidget(m_strip);
    }
    bool showGrid = false;
    // One of four states follows, and the order matters: first load, failure with nothing to show,
    // the grid, and a search without a match. A search of blanks alone counts as no search, so it
    // leads to the grid and not to the no-match text.
    if (window.loading && !hasData && model.workOrderCount == 0) {
        m_placeholder = dispatchLoadingPlaceholder(this);
        m_column->addWidget(m_placeholder);
    } else if (window.error && model.workOrderCount == 0) {
        // The banner says it all.
    } else if (model.workOrderCount > 0 || view.search.trimmed().isEmpty()) {
        // With unassigned work orders but no rows, the strip above is enough and the grid is
        // hidden. With neither, the grid stays visible, as its parts include an empty state.
        showGrid = !(model.rows.isEmpty() && !model.unassigned.isEmpty());
    } else {
        m_noMatch = plainTextLabel(strings(bodyTexts::noMatch), this);
        static_cast<QLabel*>(m_noMatch)->setTextFormat(Qt::PlainText);
        m_noMatch->setObjectName(u"dispatch-no-match"_qs);
        m_column->addWidget(m_noMatch);
    }
    m_column->addWidget(m_grid);
    m_grid->setVisible(showGrid);
    if (showGrid) {
        const bool changed = !m_shown || m_shown->days != model.days || m_shown->rows.size() != model.rows.size()
            || m_grid->mode().isEmpty();
        bool same = !changed;
        if (same) {
            // Rows and bookings are compared in order, so two rows that change places count as a
            // difference. If all agree, the grid keeps its widgets. Something the grid shows that
            // can change without the id, label, work orders or warnings changing must be added
            // here, or the old value stays on screen.
            for (qsizetype i = 0; same && i < model.rows.size(); ++i) {
                const DispatchResourceRow& a = m_shown->rows[i];
                const DispatchResourceRow& b = model.rows[i];
                same = a.resourceId == b.resourceId && a.bookings.size() == b.bookings.size() && a.label == b.label;
                for (qsizetype j = 0; same && j < a.bookings.size(); ++j)
                    same = a.bookings[j].trip == b.bookings[j].trip && a.bookings[j].warnings == b.bookings[j].warnings;
            }
        }
        // Set before the grid gets its data, because the grid's parts read their rows from here
        // while they are built. When the grid is hidden it is left as it was, so it still
        // describes what the grid holds.
        m_shown = model;
        if (!same)
            m_grid->setData(model.days, model.rows);
    }
    // Takes up the spare height, so a board shorter than its area stays at the top instead of
    // spreading its parts.
    m_column->addStretch(1);
    // What was made again is shown as placed: the layout would show it on the next turn, and a
    // frame drawn meanwhile showed the board without its header and toolbar.
    QList<QWidget*> made{m_header, m_toolbar};
    for (QWidget* part : {m_banner, m_strip, m_placeholder, m_noMatch})
        if (part)
            made.append(part);
    showInLayoutNow(made);
    // The page's scroll area would give the board its new height on the next turn, and a frame
    // drawn meanwhile showed it at the old one.
    fitInScrollAreaNow(this);
    // Comes last, so that cards just made for the strip or the grid also show whether their work
    // order is being saved.
    updateInFlight();
}

void DispatchBoardBody::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange) {
        // Forgetting what was shown makes the next comparison fail, so the grid is filled again
        // even with equal data. Its texts and colours are otherwise kept from the old language or
        // palette.
        m_shown.reset();
        scheduleRefresh();
    }
    QWidget::changeEvent(event);
}

void DispatchBoardBody::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Acts only when the window crosses the width limit: going from 900 to 700 does nothing, going
    // from 700 to 590 rebuilds the board and the grid once.
    if (isWide() != m_lastWide) {
        m_shown.reset();
        scheduleRefresh();
    }
}

DispatchPage::DispatchPage(PageContext context, QWidget* parent) : QWidget(parent), m_context(std::move(context))
{
    setObjectName(u"dispatch-page"_qs);
    const AppStrings& strings = AppStrings::of(this);
    auto* scroll = new QScrollArea;
    scroll->setObjectName(u"dispatch-page-scroll"_qs);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The body is made without a parent, and the scroll area takes ownership of it in the next
    // line.
    m_body = new DispatchBoardBody(m_context, true);
    scroll->setWidget(m_body);

    QList<QWidget*> actions;
    // The driver views are optional. Without them the page has neither of the two buttons.
    if (const std::shared_ptr<WorkOrderDriverViews>& drivers = m_context.account->read(workOrderDriverViewsPoint)) {
        actions.append(drivers->attentionButton(m_context, nullptr));
        actions.append(drivers->locationsButton(m_context, nullptr));
    }
    m_refresh = new QToolButton;
    m_refresh->setObjectName(u"dispatch-refresh"_qs);
    m_refresh->setText(QString(QChar(materialIcon::refresh)));
    QFont iconFont(materialIconFamily());
    iconFont.setPixelSize(22);
    m_refresh->setFont(iconFont);
    m_refresh->setAutoRaise(true);
    ProviderContainer* account = m_context.account;
    connect(m_refresh, &QToolButton::clicked, this, [account] { refreshDispatchWindow(*account); });
    actions.append(m_refresh);
    // Shares its place with the refresh button: updateActions shows one of the two, depending on
    // whether the window is loading.
    m_refreshing = busyBar(u"dispatch-refreshing"_qs, nullptr);
    m_refreshing->setFixedWidth(24);
    actions.append(m_refreshing);
    // Shared by both buttons for a new work order and by the keyboard shortcut, so they act alike.
    // Without a navigation function it does nothing.
    auto navigateNew = [this] {
        if (m_context.navigate)
            m_context.navigate(u"/transport/work-orders/add-trip"_qs, true);
    };
    m_newNarrow = new QToolButton;
    m_newNarrow->setObjectName(u"dispatch-new-icon"_qs);
    m_newNarrow->setText(QString(QChar(materialIcon::add)));
    m_newNarrow->setFont(iconFont);
    m_newNarrow->setAutoRaise(true);
    connect(m_newNarrow, &QToolButton::clicked, this, navigateNew);
    actions.append(m_newNarrow);
    auto* newWide = toolbarButton(u"dispatch-new"_qs, materialIcon::add, strings(workOrderSharedTexts::newWorkOrder), "filled", this);
    connect(newWide, &QPushButton::clicked, this, navigateNew);
    m_newWide = newWide;
    actions.append(m_newWide);

    CompactPageScaffold::Options options;
    options.body = scroll;
    options.title = strings(workOrderSharedTexts::dispatchBoard);
    options.actions = actions;
    // The task ends as soon as the reload has been asked for and does not wait for the data.
    // Progress shows through the loading state that updateActions follows.
    options.onRefresh = [account]() -> QCoro::Task<> {
        refreshDispatchWindow(*account);
        co_return;
    };
    auto* scaffold = new CompactPageScaffold(std::move(options), m_context.router, m_context.navigation, this);
    auto* keys = new KeyboardShortcutScope(scroll);
    connect(keys, &KeyboardShortcutScope::refreshRequested, this, [account] { refreshDispatchWindow(*account); });
    connect(keys, &KeyboardShortcutScope::newRequested, this, navigateNew);
    m_scaffold = scaffold;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scaffold);
    QPointer<DispatchPage> self(this);
    m_keep = account->listen(dispatchWindowTripsProvider, [self] { if (self) self->updateActions(); });
    // Must follow the creation of every action and the scaffold, since it sets texts and
    // visibility on all of them.
    updateActions();
}

DispatchPage::~DispatchPage() = default;

// Brings the page's actions in line with the loading state, the language and the width in one go.
// It may be called at any time after construction and gives the same result when nothing has
// changed.
void DispatchPage::updateActions()
{
    const AppStrings& strings = AppStrings::of(this);
    const bool loading = m_context.account->read(dispatchWindowTripsProvider).loading;
    m_refresh->setEnabled(!loading);
    m_refresh->setVisible(!loading);
    m_refreshing->setVisible(loading);
    m_refresh->setToolTip(strings(commonTexts::refresh));
    m_newNarrow->setToolTip(strings(workOrderSharedTexts::newWorkOrder));
    static_cast<QPushButton*>(m_newWide)->setText(strings(workOrderSharedTexts::newWorkOrder));
    static_cast<CompactPageScaffold*>(m_scaffold)->setTitle(strings(workOrderSharedTexts::dispatchBoard));
    // This is the page's own width, while the body goes by the window's. In a window of 700 with a
    // page of 500 the toolbar is wide and the button for a new work order is just an icon.
    const bool wide = width() >= 600;
    m_newWide->setVisible(wide);
    m_newNarrow->setVisible(!wide);
}

void DispatchPage::changeEvent(QEvent* event)
{
    // Events can arrive before the constructor has made the actions, and the refresh button's
    // pointer stands for them here and in the resize handler.
    if (event->type() == QEvent::LanguageChange && m_refresh)
        updateActions();
    QWidget::changeEvent(event);
}

void DispatchPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_refresh)
        updateActions();
}

} // namespace quorvane
