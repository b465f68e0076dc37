/*
 * Opens the sort-and-filter popup of one invoice table column and writes the user's choice to
 * InvoiceTableSettings. A date column gets a from/to range; another column gets a list of values,
 * read through loadValues when that is given and otherwise gathered from the rows at hand. The
 * popup outlives the call that opens it, so its callbacks hold copies and shared pointers, and the
 * settings they point to must live at least as long. InvoiceColumnFilterState is shared between
 * openings and keeps a second popup from appearing over the first.
 */
#include "finance/ui/InvoiceColumnFilterPopup.h"

#include "core/enums/EnumSupport.h"
#include "core/format/DateRangeFilterValue.h"
#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/ui/ColumnFilterMenu.h"
#include "core/ui/DateRangeControls.h"
#include "core/ui/TextLabels.h"
#include "finance/lists/InvoiceRowFilter.h"
#include "finance/ui/InvoiceTableSettings.h"

#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace quorvane {

namespace {

// Status and payment type filter by their stored names; the list shows their labels.
std::function<QString(const QString&)> invoiceFilterValueLabel(const QString& columnId, Language language)
{
    // A stored value that matches no enum name is shown as it is instead of being dropped. Columns
    // other than these two get an empty function, meaning no relabelling.
    if (columnId == u"status")
        return [language](const QString& value) {
            const std::optional<InvoiceStatus> status = enumFromName<InvoiceStatus>(value);
            return status ? invoiceStatusLabel(*status, language) : value;
        };
    if (columnId == u"paymentType")
        return [language](const QString& value) {
            const std::optional<PaymentType> type = enumFromName<PaymentType>(value);
            return type ? paymentTypeLabel(*type, language) : value;
        };
    return {};
}

// The column's values as the backend lists them, ordered as the menu shows them; when it sent only
// the first of them the note under the list says so.
QCoro::Task<QStringList> loadColumnValues(std::function<QCoro::Task<FinanceColumnValues>()> load,
    QPointer<QLabel> cappedNote, Language language)
{
    // The loader is a by-value parameter, so it stays alive in the coroutine's frame while the
    // task it returned is still running.
    auto reading = load();
    FinanceColumnValues read = co_await std::move(reading);
    std::stable_sort(read.values.begin(), read.values.end(), filterValueComesFirst);
    // The label is gone if the popup was closed before the values arrived. Otherwise the count is
    // that of the values received: 200 of them give "Showing the first 200 values".
    if (cappedNote && read.capped) {
        static constexpr TextPair text{"Showing the first %1 values", "Показани са първите %1 стойности"};
        cappedNote->setText(text.pick(language).arg(read.values.size()));
        cappedNote->show();
    }
    co_return read.values;
}

} // namespace

bool isInvoiceDateColumn(const QString& columnId)
{
    return columnId == u"issueDate" || columnId == u"dueDate" || columnId == u"createdAt";
}

void preloadAllInvoicesForFilter(InvoiceColumnFilterState& state, bool allLoaded, const std::function<bool()>& preload)
{
    if (state.preloadStarted || allLoaded || !preload)
        return;
    // Marked before the call, so a preload that leads back here does not start a second one; a
    // false result takes the mark back.
    state.preloadStarted = true;
    if (!preload())
        state.preloadStarted = false;
}

QWidget* openInvoiceColumnFilter(InvoiceColumnFilterState& state, const InvoiceColumnFilterInputs& inputs)
{
    // state.popup is a QPointer and the popup deletes itself on close, so it turns null without
    // any reset and the next opening passes.
    if (state.popup || !inputs.header || !inputs.settings || inputs.section < 0)
        return nullptr;
    QHeaderView* header = inputs.header;
    const int x = header->sectionViewportPosition(inputs.section);
    // A negative position also covers a cell whose left edge is scrolled out of view: at x = -30
    // no popup opens.
    if (x < 0 || header->isSectionHidden(inputs.section) || header->sectionSize(inputs.section) <= 0)
        return nullptr;
    const QString id = inputs.columnId;
    InvoiceTableSettings* settings = inputs.settings;
    state.column = id;

    auto* popup = new QWidget(header->window(), Qt::Popup);
    popup->setObjectName(QStringLiteral("invoiceColumnFilterPopup"));
    popup->setAttribute(Qt::WA_DeleteOnClose);

    const QString languageTag = inputs.language == Language::bulgarian ? QStringLiteral("bg") : QStringLiteral("en");
    ColumnFilterMenu::Options options;
    const bool isDate = isInvoiceDateColumn(id);
    // Said under the list when the backend sent only the first values of the column.
    QPointer<QLabel> cappedNote;
    // The note is created hidden and handed to the loader, which shows it only for a capped
    // result. Without a loader the values are all known now and sorted by the same rule as loaded
    // ones.
    if (!isDate) {
        if (inputs.loadValues) {
            cappedNote = plainTextLabel(popup);
            cappedNote->setObjectName(QStringLiteral("invoiceColumnFilterCapped"));
            cappedNote->setWordWrap(true);
            cappedNote->setContentsMargins(12, 0, 12, 8);
            cappedNote->hide();
            const Language language = inputs.language;
            options.model.hasOptionsLoader = true;
            options.optionsLoader = [load = inputs.loadValues, cappedNote, language] {
                return loadColumnValues(load, cappedNote, language);
            };
        } else {
            QStringList values = distinctColumnValues(languageTag, id, InvoiceRowList(inputs.rows), inputs.columns);
            std::stable_sort(values.begin(), values.end(), filterValueComesFirst);
            options.model.options = values;
        }
        options.model.selectedValues = settings->filters().value().value(id);
        options.model.labelOf = invoiceFilterValueLabel(id, inputs.language);
        // Turns the "comes first" test into a three-way result: -1 when a goes first, 1 when b
        // does, and 0 when neither does.
        options.model.compareValues = [](const QString& a, const QString& b) {
            return filterValueComesFirst(a, b) ? -1 : (filterValueComesFirst(b, a) ? 1 : 0);
        };
    }
    options.model.hasCustomFilter = isDate;
    // Shared, because the field's handlers change it and onApply reads it long after this function
    // has returned. It starts from the filter now in force.
    auto range = std::make_shared<DateRangeFilter>(dateRangeOfFilterValues(settings->filters().value().value(id)));
    if (isDate && inputs.clock) {
        auto* field = new DateRangeField(range->first, range->second, true, *inputs.clock);
        field->setObjectName(QStringLiteral("invoiceColumnFilterDateRange"));
        // Each handler stores the new end in the range and gives the field both ends again, so the
        // two stay in step. Nothing reaches the settings until onApply runs.
        QObject::connect(field, &DateRangeField::startChanged, field, [range, field](QDate day) {
            range->first = day;
            field->setDates(range->first, range->second);
        });
        QObject::connect(field, &DateRangeField::endChanged, field, [range, field](QDate day) {
            range->second = day;
            field->setDates(range->first, range->second);
        });
        QObject::connect(field, &DateRangeField::cleared, field, [range, field] {
            *range = {};
            field->setDates(std::nullopt, std::nullopt);
        });
        options.customFilter = field;
    }
    const TableSort sort = settings->sort().value();
    options.sortedByThisColumn = sort.column == id;
    options.sortAscending = sort.ascending;
    options.applyLabel = AppStrings::of(header)(TextPair{"Apply", "Приложи"});
    options.onSort = [settings, id](bool ascending) { settings->sort().update(id, ascending); };
    // For a date column the menu's own selection is discarded and the range becomes the one stored
    // value. An empty selection removes the column's filter instead of storing an empty set.
    options.onApply = [settings, id, isDate, range](QSet<QString> selection) {
        if (isDate) {
            selection.clear();
            if (const auto value = formatDateRangeFilterValue(range->first, range->second))
                selection.insert(*value);
        }
        if (selection.isEmpty())
            settings->filters().removeColumnFilter(id);
        else
            settings->filters().setColumnFilter(id, selection);
    };
    auto* layout = new QVBoxLayout(popup);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* menu = new ColumnFilterMenu(std::move(options), popup);
    layout->addWidget(menu);
    if (cappedNote)
        layout->addWidget(cappedNote);
    // Closing the menu closes the popup around it, which deletes both and frees the state for the
    // next opening.
    QObject::connect(menu, &ColumnFilterMenu::closed, popup, &QWidget::close);
    state.popup = popup;
    // Under the cell, moved up and left as far as it takes to stay whole on the screen (a table
    // low on a laptop's screen would hide the popup's buttons below its edge). Measured once shown,
    // with its frame and the menu's widening for longer words.
    popup->move(header->viewport()->mapToGlobal(QPoint(x, header->height())));
    popup->show();
    if (const QScreen* screen = header->screen()) {
        const QRect free = screen->availableGeometry();
        const QRect frame = popup->frameGeometry();
        // The +1 is there because QRect::right() and bottom() name the last pixel inside. On a
        // screen area from 0 to 1079, a popup 400 high at 800 is held to 1080 - 400 = 680 and so
        // moves up by 120. The outer max wins for a popup larger than the screen, which keeps its
        // top left corner in view.
        const int left = std::max(free.left(), std::min(frame.left(), free.right() + 1 - frame.width()));
        const int top = std::max(free.top(), std::min(frame.top(), free.bottom() + 1 - frame.height()));
        if (left != frame.left() || top != frame.top())
            popup->move(popup->pos() + QPoint(left - frame.left(), top - frame.top()));
    }
    return popup;
}

} // namespace quorvane
