/*
 * Draws the filter and sort page of the work-order list and applies its choices in one go. The
 * page edits a private copy, m_pending, taken from the search and the table query when it opens.
 * Filter and sort controls change that copy through edit(), which queues a rebuild; rebuild()
 * discards the scrolled body and draws it again from m_pending. Value and date pickers are awaited
 * and write back the same way. showResults() copies m_pending into the search and the query and
 * then closes; cancel and close write nothing to them.
 */
#include "work_orders/lists/ui/WorkOrderFilterSheet.h"

#include "core/runtime/BackgroundTask.h"
#include "core/runtime/Instant.h"
#include "core/runtime/ProviderContainer.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/DateSelection.h"
#include "core/ui/FlowLayout.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/ScreenState.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "core/util/DateRangePresets.h"
#include "core/util/SofiaTime.h"
#include "work_orders/api/WorkOrderProviders.h"
#include "work_orders/lists/TripTableStateController.h"
#include "work_orders/lists/WorkOrderListQueryController.h"
#include "work_orders/lists/ui/ColumnValueFilterSheet.h"
#include "work_orders/lists/ui/DateRangeFilterFields.h"
#include "work_orders/lists/ui/WorkOrderFilterControls.h"
#include "work_orders/views/WorkOrderColumnLabels.h"
#include "work_orders/views/WorkOrderSearch.h"
#include "work_orders/views/WorkOrderSharedTexts.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvane {

namespace {
namespace sheetTexts {
constexpr TextPair showResults{"Show results", "Покажи резултатите"};
constexpr TextPair intro{"Choose what you need. Filters combine to narrow the list; changes apply when you show results.",
    "Изберете нужните филтри. Те се комбинират и се прилагат с „Покажи резултатите“."};
constexpr TextPair companies{"Companies & vehicles", "Фирми и превозни средства"};
constexpr TextPair dateRange{"Date Range", "Период от дати"};
constexpr TextPair moreFilters{"More filters", "Още филтри"};
constexpr TextPair modified{"Modified", "Променено"};
constexpr TextPair byStatus{"By Status", "По статус"};
} // namespace sheetTexts

// The chips appear in this order, and each id is both the value stored in the "status" filter and
// the tail of the chip's object name.
const QStringList kStatuses{u"draft"_s, u"active"_s, u"in_progress"_s, u"completed"_s, u"cancelled"_s};
const QStringList kPartyColumns{u"supplier"_s, u"customer"_s, u"truck"_s, u"trailer"_s};
// This list does two jobs: it gives the rows of the "More filters" card and decides, through
// recomputeOpenCards(), whether that card starts open. An id added here gets both.
const QStringList kMoreColumns{u"tripNumber"_s, u"route"_s, u"progress"_s, u"distance"_s, u"price"_s, u"carrierPrice"_s};
// No id here may contain an underscore, because sortEditor() splits a sort key such as "price_asc"
// at its first one.
const QStringList kSortColumns{u"tripNumber"_s, u"status"_s, u"customer"_s, u"supplier"_s, u"truck"_s, u"trailer"_s,
    u"route"_s, u"loadingDate"_s, u"deliveryDate"_s, u"progress"_s, u"distance"_s, u"price"_s, u"carrierPrice"_s};

// The look is picked from the selected argument and not from a :checked style rule. Qt toggles a
// checkable button on a click, but the colours and the check icon stay as they are until the
// rebuild makes a new chip from the changed pending filters.
QPushButton* choiceChip(const QString& name, const QString& text, bool selected, QWidget* parent)
{
    const AppTheme& theme = themeOf(parent);
    auto* chip = new QPushButton(text, parent);
    chip->setObjectName(name);
    chip->setCheckable(true);
    chip->setChecked(selected);
    chip->setCursor(Qt::PointingHandCursor);
    if (selected)
        chip->setIcon(materialIconOf(materialIcon::check, theme.scheme.onSecondaryContainer, 16));
    chip->setStyleSheet(selected
            ? u"QPushButton { background: %1; color: %2; border: 1px solid %1; border-radius: 8px; padding: 5px 12px; }"_s.arg(
                  cssColor(theme.scheme.secondaryContainer), cssColor(theme.scheme.onSecondaryContainer))
            : u"QPushButton { background: transparent; color: %1; border: 1px solid %2; border-radius: 8px; padding: 5px 12px; }"_s.arg(
                  cssColor(theme.scheme.onSurface), cssColor(theme.scheme.outline)));
    return chip;
}

QWidget* chipRow(const QList<QPushButton*>& chips, QWidget* parent)
{
    auto* host = new QWidget(parent);
    auto* flow = new FlowLayout(host, 8);
    flow->setContentsMargins(0, 0, 0, 4);
    for (QPushButton* chip : chips)
        flow->addWidget(chip);
    return host;
}

// A column whose entry exists but holds an empty set counts as unfiltered, so it does not open a
// card.
bool holdsAny(const WorkOrderPendingFilters& pending, const QStringList& columns)
{
    for (const QString& column : columns)
        if (const QSet<QString>* values = pending.filterOf(column); values && !values->isEmpty())
            return true;
    return false;
}

Instant startOfDay(const QDate& day)
{
    return Instant::fromDateTime(QDateTime(day, QTime(0, 0)));
}

std::optional<QDate> dayOf(const std::optional<Instant>& instant)
{
    if (!instant)
        return std::nullopt;
    return sofiaCalendarDay(*instant);
}

} // namespace

WorkOrderFilterSheet::WorkOrderFilterSheet(ProviderContainer& account, QWidget* parent)
    : QDialog(parent), m_account(account), m_keepSearch(account.listen(workOrderSearchFiltersProvider)),
      m_keepQuery(account.listen(workOrderListQueryProvider))
{
    setObjectName(u"workOrderFilterSheet"_s);
    setAttribute(Qt::WA_DeleteOnClose);
    // This copy is what makes cancelling free: nothing on the page touches the search or the query
    // before showResults(). The open flags are worked out from it next, and both must be ready
    // before the rebuild() at the end of the constructor.
    m_pending = pendingWorkOrderFilters(account.read(workOrderSearchFiltersProvider).filters(),
        account.read(workOrderListQueryProvider).query().table);
    recomputeOpenCards();
    // Both pickers sit behind members that pickColumnValues() and askDate() call, so those two
    // hold just the waiting and the checks after it. The query is read at the time of the call,
    // not when the sheet opens.
    m_pickValues = [this](QWidget* context, QString title, QString columnId, QSet<QString> chosen) {
        return showColumnValueFilterSheet(context, m_account, m_account.read(workOrderListQueryProvider).query(),
            std::move(title), std::move(columnId), std::move(chosen));
    };
    m_pickDate = [this](QWidget* context, std::optional<QDate> initial, QString title) {
        // The bounds are worked out anew for each pick from the current day in Sofia, so a sheet
        // left open past midnight does not keep yesterday's limits.
        const Clock& clock = m_account.clock();
        const auto [first, last] = dateFilterPickerBounds(sofiaCalendarDay(clock.now()));
        return showSingleDateDialog(context, initial, std::move(title), clock, first, last);
    };

    const AppTheme& theme = themeOf(parent ? parent : this);
    const AppStrings& strings = AppStrings::of(parent ? parent : this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(4, 4, 8, 4);
    QToolButton* close = iconToolButton(u"workOrderFilterSheetClose"_s, materialIcon::close, theme.scheme.onSurface,
        strings(commonTexts::cancel), this);
    connect(close, &QToolButton::clicked, this, [this] { done(QDialog::Rejected); });
    bar->addWidget(close);
    m_title = plainTextLabel(QString(), this);
    m_title->setObjectName(u"workOrderFilterSheetTitle"_s);
    m_title->setFont(theme.font(TextStyleRole::titleLarge));
    bar->addWidget(m_title, 1);
    QPushButton* resetButton = variantButton(u"workOrderFilterSheetReset"_s, strings(commonTexts::reset), "text", this);
    connect(resetButton, &QPushButton::clicked, this, [this] { reset(); });
    bar->addWidget(resetButton);
    column->addLayout(bar);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(u"workOrderFilterSheetBody"_s);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Scrolling puts the keyboard away.
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        if (QWidget* focused = focusWidget())
            focused->clearFocus();
    });
    column->addWidget(m_scroll, 1);

    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(16, 16, 16, 16);
    QPushButton* cancel = variantButton(u"workOrderFilterSheetCancel"_s, strings(commonTexts::cancel), "text", this);
    cancel->setMinimumHeight(48);
    connect(cancel, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    footer->addWidget(cancel);
    QPushButton* show = variantButton(u"workOrderFilterSheetShowResults"_s, strings(sheetTexts::showResults), "filled", this);
    show->setIcon(materialIconOf(materialIcon::check, theme.scheme.onPrimary, 18));
    show->setMinimumHeight(48);
    connect(show, &QPushButton::clicked, this, [this] { showResults(); });
    footer->addWidget(show);
    column->addLayout(footer);

    // This has to come last: rebuild() uses m_scroll and, through updateTitle(), m_title.
    rebuild();
}

WorkOrderFilterSheet::~WorkOrderFilterSheet() = default;

// Opens the dates card if a created bound or a loading or delivery filter is set, and the other
// card if one of its columns has values. It overwrites what the user opened or closed by hand, so
// it runs at construction and on the first reset, not on each rebuild.
void WorkOrderFilterSheet::recomputeOpenCards()
{
    m_datesOpen = m_pending.createdFrom || m_pending.createdTo
        || holdsAny(m_pending, {u"loadingDate"_s, u"deliveryDate"_s});
    m_moreOpen = holdsAny(m_pending, kMoreColumns);
}

// The change runs before edit() returns, which is why callers may pass lambdas that capture their
// locals by reference. Changing m_pending without going through here leaves the page showing old
// values unless a rebuild is queued separately.
void WorkOrderFilterSheet::edit(const std::function<void(WorkOrderPendingFilters&)>& change)
{
    change(m_pending);
    scheduleRebuild();
}

void WorkOrderFilterSheet::scheduleRebuild()
{
    // The control that was tapped is still handling its click: the page is drawn anew afterwards.
    runOnceNextTurn(this, m_rebuildQueued, [this] { rebuild(); });
}

void WorkOrderFilterSheet::reset()
{
    // The flag is read before resetPendingFilters() gets to change the pending filters. Later
    // resets leave the cards as the user has set them. The search and the query are still
    // untouched here; showResults() looks at the same flag to decide whether to reset the search.
    const bool first = !m_pending.resetPressed;
    resetPendingFilters(m_pending);
    // The cards take their opening state from the reset filters once, after the first reset.
    if (first)
        recomputeOpenCards();
    scheduleRebuild();
}

void WorkOrderFilterSheet::updateTitle()
{
    const AppStrings& strings = AppStrings::of(this);
    // With three pending filters the title reads "Filters (3)" in English; with none the brackets
    // are left out.
    const int count = countPendingFilters(m_pending);
    m_title->setText(count > 0 ? strings(commonTexts::filters) + u" ("_s + QString::number(count) + u")"_s
                               : strings(commonTexts::filters));
}

void WorkOrderFilterSheet::rebuild()
{
    // The position is read before the old page is taken out, since the scroll range shrinks
    // without it. It is put back after the new page is set, and Qt clamps it if that page is
    // shorter.
    const int scrolled = m_scroll->verticalScrollBar()->value();
    // takeWidget() hands ownership back to the sheet, so the old page has to be deleted here. On
    // the first call, from the constructor, there is no page and it returns null.
    if (QWidget* old = m_scroll->takeWidget())
        old->deleteLater();
    updateTitle();
    // The new page is made before it joins the sheet: its rows read the sheet's language and theme.
    const AppStrings::BuildingIn building(this);
    const AppStrings& strings = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    auto* page = new QWidget;
    m_body = new QVBoxLayout(page);
    m_body->setContentsMargins(16, 16, 16, 16);
    m_body->setSpacing(8);

    QLabel* intro = plainTextLabel(strings(sheetTexts::intro), page);
    intro->setObjectName(u"workOrderFilterSheetIntro"_s);
    intro->setWordWrap(true);
    intro->setStyleSheet(u"color: %1;"_s.arg(cssColor(theme.scheme.onSurfaceVariant)));
    m_body->addWidget(intro);

    m_body->addWidget(sectionHeading(strings(commonTexts::status)));
    m_body->addWidget(statusChips());
    m_body->addWidget(sectionHeading(strings(commonTexts::invoice)));
    m_body->addWidget(invoiceChips());
    m_body->addWidget(sectionHeading(strings(sheetTexts::companies)));
    for (const QString& id : kPartyColumns)
        m_body->addWidget(columnRow(id));

    m_body->addWidget(collapsibleCard(u"workOrderFilterDates"_s, materialIcon::dateRange, strings(sheetTexts::dateRange),
        m_datesOpen, [this, &strings](QVBoxLayout* inside) {
            inside->addWidget(plainTextLabel(strings(workOrderSharedTexts::loading)));
            inside->addWidget(datePair(u"loadingDate"_s));
            inside->addWidget(plainTextLabel(strings(workOrderSharedTexts::delivery)));
            inside->addWidget(datePair(u"deliveryDate"_s));
            inside->addWidget(sectionHeading(strings(workOrderSharedTexts::createdDate)));
            inside->addWidget(datePair(u"created"_s));
        }));
    m_body->addWidget(collapsibleCard(u"workOrderFilterMore"_s, materialIcon::filterList, strings(sheetTexts::moreFilters),
        m_moreOpen, [this](QVBoxLayout* inside) {
            for (const QString& id : kMoreColumns)
                inside->addWidget(columnRow(id));
        }));

    m_body->addWidget(sectionHeading(strings(commonTexts::sortBy)));
    m_body->addWidget(sortEditor());
    m_body->addStretch(1);

    m_scroll->setWidget(page);
    m_scroll->verticalScrollBar()->setValue(scrolled);
}

// The heading is made without a parent; the box layout it is added to gives it one.
QWidget* WorkOrderFilterSheet::sectionHeading(const QString& text)
{
    QLabel* heading = plainTextLabel(text);
    QFont font = heading->font();
    font.setWeight(QFont::DemiBold);
    heading->setFont(font);
    heading->setContentsMargins(0, 8, 0, 0);
    return heading;
}

QWidget* WorkOrderFilterSheet::statusChips()
{
    const Language language = AppStrings::of(this).language();
    const QSet<QString>* chosen = m_pending.filterOf(u"status"_s);
    QList<QPushButton*> chips;
    // "All" is marked when there is no status entry whatsoever, and tapping it sets the filter to
    // an empty set.
    QPushButton* allChip = choiceChip(u"workOrderFilterStatus_all"_s, AppStrings::of(this)(commonTexts::all), !chosen, this);
    connect(allChip, &QPushButton::clicked, this, [this] {
        edit([](WorkOrderPendingFilters& p) { p.setFilter(u"status"_s, {}); });
    });
    chips.append(allChip);
    for (const QString& status : kStatuses) {
        QPushButton* chip = choiceChip(u"workOrderFilterStatus_"_s + status, workOrderStatusLabel(status, language),
            chosen && chosen->contains(status), this);
        connect(chip, &QPushButton::clicked, this, [this, status] {
            // Works as a toggle on a copy of the chosen set: remove() returns false when the
            // status was not there, and then it is inserted. With {draft, active} chosen, a tap on
            // draft leaves {active}, and a tap on completed gives {draft, active, completed}.
            edit([&status](WorkOrderPendingFilters& p) {
                QSet<QString> values = p.filterOf(u"status"_s) ? *p.filterOf(u"status"_s) : QSet<QString>();
                if (!values.remove(status))
                    values.insert(status);
                p.statusFilter = TripStatusFilter::all;
                p.setFilter(u"status"_s, values);
            });
        });
        chips.append(chip);
    }
    return chipRow(chips, this);
}

QWidget* WorkOrderFilterSheet::invoiceChips()
{
    // The chips undo their own check mark on a tap, so the new choice becomes visible through the
    // rebuild that edit() queues.
    return new InvoiceStatusFilterChips(m_pending.invoiceFilter, [this](TripInvoiceFilter filter) {
        edit([filter](WorkOrderPendingFilters& p) { p.invoiceFilter = filter; });
    });
}

QWidget* WorkOrderFilterSheet::columnRow(const QString& column)
{
    const QSet<QString>* chosen = m_pending.filterOf(column);
    QStringList values = chosen ? QStringList(chosen->cbegin(), chosen->cend()) : QStringList();
    // A QSet has no fixed order; without the sort the same values could change places from one
    // rebuild to the next.
    std::sort(values.begin(), values.end());
    auto* row = new ValueFilterRow(workOrderColumnLabel(column, AppStrings::of(this).language()), values,
        [this, column] { startOwnedTask(this, u"workOrderFilterColumnValues"_s, [this, column] { return pickColumnValues(column); }); },
        [this, column] { edit([&column](WorkOrderPendingFilters& p) { p.setFilter(column, {}); }); });
    row->setObjectName(u"workOrderFilterColumn_"_s + column);
    return row;
}

// The column id is taken by value so that it lives in the coroutine while the picker is open; the
// calling row may be gone by the time it resumes.
QCoro::Task<void> WorkOrderFilterSheet::pickColumnValues(QString column)
{
    QPointer<WorkOrderFilterSheet> self(this);
    const QSet<QString> chosen = m_pending.filterOf(column) ? *m_pending.filterOf(column) : QSet<QString>();
    const QString title = workOrderColumnLabel(column, AppStrings::of(this).language());
    auto picking = m_pickValues(this, title, column, chosen);
    const std::optional<QSet<QString>> picked = co_await std::move(picking);
    // The sheet can be closed or destroyed during the wait, so self is tested before any member is
    // used. No answer keeps the filter as it was, while an empty set is an answer and is stored as
    // one.
    if (!self || !picked || !isVisible())
        co_return;
    edit([&column, &picked](WorkOrderPendingFilters& p) { p.setFilter(column, *picked); });
}

// "created" is not a table column: its bounds are the two instants in the pending filters. Any
// other target is a column whose range is stored as filter values and is decoded from them.
std::pair<std::optional<QDate>, std::optional<QDate>> WorkOrderFilterSheet::dateBounds(const QString& target) const
{
    if (target == u"created"_s)
        return {dayOf(m_pending.createdFrom), dayOf(m_pending.createdTo)};
    return dateRangeFilterBounds(m_pending.filterOf(target));
}

void WorkOrderFilterSheet::setDateRange(const QString& target, std::optional<QDate> lower, std::optional<QDate> higher)
{
    // Both bounds are handed over together, and an empty one clears that side. For "created", if
    // From is stored as 10 March 14:30 and the user changes just To, From arrives as 10 March,
    // compares equal and keeps 14:30. A column filter has no such memory and is written anew from
    // the two days.
    edit([&](WorkOrderPendingFilters& p) {
        if (target == u"created"_s) {
            // A bound whose day did not change keeps its stored time.
            if (dayOf(p.createdFrom) != lower)
                p.createdFrom = lower ? std::optional<Instant>(startOfDay(*lower)) : std::nullopt;
            if (dayOf(p.createdTo) != higher)
                p.createdTo = higher ? std::optional<Instant>(startOfDay(*higher)) : std::nullopt;
            return;
        }
        p.setFilter(target, dateRangeFilterValue(lower, higher));
    });
}

QCoro::Task<void> WorkOrderFilterSheet::pickDate(QString target, bool upper)
{
    // The pair's own tap: one place decides the picker's day and what a pick does to the range.
    QWidget* page = m_scroll->widget();
    // Finds the pair by the object name that datePair() gave it. The pairs exist even in a closed
    // card, because the card's body is filled before it is hidden. A missing pair ends the task
    // without a pick.
    QPointer<DateRangeFilterFields> fields = page ? page->findChild<DateRangeFilterFields*>(u"workOrderFilterDates_"_s + target) : nullptr;
    if (!fields)
        co_return;
    // pick() takes "is this the start", the opposite of upper: upper = true asks for the To date.
    QCoro::Task<void> picking = fields->pick(!upper);
    co_await std::move(picking);
}

// Takes the sheet as a QPointer because the date fields can call it after the sheet is gone. The
// pointer is tested again after the wait, and a pick that arrives when the sheet is hidden counts
// as none.
QCoro::Task<std::optional<QDate>> WorkOrderFilterSheet::askDate(QPointer<WorkOrderFilterSheet> self, bool start, QDate initial)
{
    if (!self)
        co_return std::nullopt;
    const QString title = AppStrings::of(self)(start ? commonTexts::from : commonTexts::to);
    auto picking = self->m_pickDate(self, initial, title);
    std::optional<QDate> picked = co_await std::move(picking);
    if (!self || !self->isVisible())
        co_return std::nullopt;
    co_return picked;
}

QWidget* WorkOrderFilterSheet::datePair(const QString& target)
{
    const auto [lower, higher] = dateBounds(target);
    QPointer<WorkOrderFilterSheet> self(this);
    // The two dates the fields offer last are ignored here: m_pickDate works out its own bounds.
    DateRangeFilterFields::Picker picker = [self](bool start, QDate initial, QDate, QDate) { return askDate(self, start, initial); };
    auto* fields = new DateRangeFilterFields(DateFilterRange{lower, higher},
        [this, target](DateFilterRange range) { setDateRange(target, range.from, range.to); }, std::move(picker),
        [this] { return sofiaCalendarDay(m_account.clock().now()); });
    fields->setObjectName(u"workOrderFilterDates_"_s + target);
    auto* host = new QWidget;
    auto* row = new QHBoxLayout(host);
    row->setContentsMargins(0, 0, 0, 4);
    row->addWidget(fields);
    return host;
}

// The open argument is kept by reference in the header's click handler, so it must outlive the
// card. The members m_datesOpen and m_moreOpen do; a local would not. That is also how a card's
// state survives a rebuild, which destroys the card itself.
QWidget* WorkOrderFilterSheet::collapsibleCard(const QString& name, char16_t glyph, const QString& title, bool& open,
                                               const std::function<void(QVBoxLayout*)>& fill)
{
    const AppTheme& theme = themeOf(this);
    auto* card = new QFrame;
    card->setObjectName(name);
    card->setFrameShape(QFrame::StyledPanel);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(8, 4, 8, 8);
    auto* header = new QPushButton(materialIconOf(glyph, theme.scheme.primary, 20), title, card);
    header->setObjectName(name + u"Header"_s);
    header->setFlat(true);
    header->setStyleSheet(u"QPushButton { text-align: left; padding: 6px; }"_s);
    column->addWidget(header);
    auto* body = new QWidget(card);
    body->setObjectName(name + u"Body"_s);
    auto* inside = new QVBoxLayout(body);
    inside->setContentsMargins(4, 0, 4, 0);
    // The body is filled whether or not the card is open; closing it just hides the contents.
    fill(inside);
    body->setVisible(open);
    column->addWidget(body);
    connect(header, &QPushButton::clicked, this, [this, &open] {
        open = !open;
        scheduleRebuild();
    });
    return card;
}

QWidget* WorkOrderFilterSheet::sortEditor()
{
    const AppStrings& strings = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    const Language language = strings.language();
    const QString key = workOrderSortKey(m_pending.sortOption, m_pending.sortColumn, m_pending.sortAscending);
    // "loadingDate_asc" has its first underscore at 11, giving the field "loadingDate" and
    // ascending true. A key without an underscore is taken whole as the field, and ascending is
    // then false.
    const qsizetype cut = key.indexOf(u'_');
    const QString field = cut < 0 ? key : key.left(cut);
    const bool ascending = cut >= 0 && key.mid(cut + 1) == u"asc"_s;

    auto* host = new QWidget;
    auto* column = new QVBoxLayout(host);
    column->setContentsMargins(0, 0, 0, 0);
    auto* fields = new QComboBox(host);
    fields->setObjectName(u"workOrderFilterSortField"_s);
    fields->addItem(materialIconOf(materialIcon::filterList, theme.scheme.onSurfaceVariant, 18), strings(workOrderSharedTexts::createdDate), u"created"_s);
    fields->addItem(strings(sheetTexts::modified), u"modified"_s);
    fields->addItem(strings(commonTexts::duration), u"duration"_s);
    // Sorting by priority is offered just while it is the current sort. Once another field is
    // picked, the rebuilt list no longer has it.
    if (field == u"priority"_s)
        fields->addItem(strings(sheetTexts::byStatus), u"priority"_s);
    for (const QString& id : kSortColumns)
        fields->addItem(workOrderColumnLabel(id, language), id);
    // findData() returns -1 for a field that is not in the list, and max() turns that into the
    // first entry, "created".
    fields->setCurrentIndex(std::max(0, fields->findData(field)));
    // activated comes from the user's choice and not from setCurrentIndex(), so filling the box
    // does not edit the filters.
    connect(fields, &QComboBox::activated, this, [this, fields, ascending](int index) {
        const QString chosen = fields->itemData(index).toString();
        // The direction carries over to the new field: from "price_asc", choosing distance gives
        // "distance_asc". Coming from priority, where ascending is false, it gives
        // "distance_desc".
        edit([&chosen, ascending](WorkOrderPendingFilters& p) {
            applyWorkOrderSortKey(p, chosen + (ascending ? u"_asc"_s : u"_desc"_s));
        });
    });
    column->addWidget(fields);
    // Priority gets no direction chips. Date fields are worded as earliest or latest first, and
    // the others take their wording from the field.
    if (field != u"priority"_s) {
        const bool dated = field == u"created"_s || field == u"modified"_s || field == u"loadingDate"_s || field == u"deliveryDate"_s;
        QList<QPushButton*> chips;
        for (bool up : {true, false}) {
            const QString label = dated ? strings(up ? workOrderSharedTexts::earliestFirst : workOrderSharedTexts::latestFirst)
                                        : workOrderSortDirectionLabel(field, up, language);
            QPushButton* chip = choiceChip(up ? u"workOrderFilterSortAscending"_s : u"workOrderFilterSortDescending"_s, label,
                up == ascending, host);
            connect(chip, &QPushButton::clicked, this, [this, field, up] {
                edit([&field, up](WorkOrderPendingFilters& p) { applyWorkOrderSortKey(p, field + (up ? u"_asc"_s : u"_desc"_s)); });
            });
            chips.append(chip);
        }
        column->addWidget(chipRow(chips, host));
    }
    return host;
}

void WorkOrderFilterSheet::showResults()
{
    WorkOrderSearchNotifier& search = m_account.read(workOrderSearchFiltersProvider);
    WorkOrderListQueryController& query = m_account.read(workOrderListQueryProvider);
    // The typed text is copied out first because reset() clears the search, and it is applied
    // again before the pending filters are written over the defaults.
    if (m_pending.resetPressed) {
        // The typed search survives a reset; every other search filter returns to its default.
        const QString text = search.searchText();
        search.reset();
        search.applyWorkOrderSearch(text);
    }
    // Chosen statuses reach the list as the "status" entry among the column filters, so the
    // search's own status filter is reset on each apply, with or without a reset press.
    search.resetStatusFilter();
    search.setInvoiceFilter(m_pending.invoiceFilter);
    search.setSortOption(m_pending.sortOption);
    search.setCreatedDateRange(m_pending.createdFrom, m_pending.createdTo);
    // The table filters are built from nothing and replace the old ones as a whole, so a column
    // cleared on the page drops out. Columns with an empty set are skipped.
    WorkOrderTableFilters table;
    for (const auto& [column, values] : m_pending.columnFilters)
        if (!values.isEmpty())
            table.columnFilters.append({column, values});
    table.sortColumn = m_pending.sortColumn;
    table.sortAscending = m_pending.sortAscending;
    query.setTableFilters(table);
    // Applied filters always show the list from its first page, changed or not.
    if (query.query().pagination != ListPagination{0, 50})
        query.setPagination(ListPagination{0, 50});
    // A selection made under the old filters could hold rows the new list does not show.
    m_account.read(tripListSelectionProvider).clear();
    // Closing comes after all the writes, so whoever awaits the sheet finds the new filters in
    // place when it resumes.
    done(QDialog::Accepted);
}

void WorkOrderFilterSheet::changeEvent(QEvent* event)
{
    // The bar and the footer are built once in the constructor, so their texts and icons are
    // renewed by hand here; the title and the body follow with the queued rebuild. The lookups are
    // tested for null because a change event can arrive before the constructor has made the
    // buttons.
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange) {
        const AppTheme& theme = themeOf(this);
        if (auto* close = findChild<QToolButton*>(u"workOrderFilterSheetClose"_s)) {
            close->setToolTip(AppStrings::of(this)(commonTexts::cancel));
            close->setIcon(materialIconOf(materialIcon::close, theme.scheme.onSurface, 20));
        }
        if (auto* button = findChild<QPushButton*>(u"workOrderFilterSheetReset"_s))
            button->setText(AppStrings::of(this)(commonTexts::reset));
        if (auto* button = findChild<QPushButton*>(u"workOrderFilterSheetCancel"_s))
            button->setText(AppStrings::of(this)(commonTexts::cancel));
        if (auto* button = findChild<QPushButton*>(u"workOrderFilterSheetShowResults"_s)) {
            button->setText(AppStrings::of(this)(sheetTexts::showResults));
            button->setIcon(materialIconOf(materialIcon::check, theme.scheme.onPrimary, 18));
        }
        scheduleRebuild();
    }
    QDialog::changeEvent(event);
}

// Returns true when the user showed the results, and false on cancel, close or a null context.
QCoro::Task<bool> openWorkOrderFilterSheet(QWidget* context, ProviderContainer& account)
{
    if (!context)
        co_return false;
    QWidget* window = context->window();
    auto* sheet = new WorkOrderFilterSheet(account, window);
    sheet->setWindowModality(Qt::WindowModal);
    sheet->setWindowTitle(AppStrings::of(window)(commonTexts::filters));
    // A page over the whole window, as the narrow layout shows its full-screen pages.
    sheet->setGeometry(window->geometry());
    // The sheet deletes itself on close, so the outcome is taken from the awaited result and the
    // pointer is not used afterwards.
    const int result = co_await openAndAwait(sheet);
    co_return result == QDialog::Accepted;
}

} // namespace quorvane
