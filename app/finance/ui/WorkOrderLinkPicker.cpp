/*
 * Turns what is typed into a query, runs one search per query and draws the outcome in a card
 * below the field. Typing goes to the shared InvoiceEditorText, whose change signal leads through
 * textChanged and its delay to setQuery. follow() is the one place that draws: focus changes, new
 * queries and finished searches all end there, and it reads m_query and m_results afresh each
 * time. Tapping a row empties the text and hands the trip to the link callback.
 */
#include "finance/ui/WorkOrderLinkPicker.h"

#include "core/format/NumberFormat.h"
#include "core/runtime/BackgroundTask.h"
#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/shell/AppTheme.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/ThemeAccess.h"
#include "finance/editor/InvoiceEditorText.h"
#include "finance/ui/FinanceTextLabels.h"
#include "partners/api/CustomerTrips.h"

#include <QBoxLayout>

#include <QEvent>
#include <QFrame>
#include <QLineEdit>
#include <QListWidget>

#include <algorithm>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

namespace {
namespace pickerTexts {
constexpr TextPair hint{"Search by work order number...", "Търсене по номер на заявка..."};
constexpr TextPair failed{"Failed to load work orders", "Грешка при зареждане на заявките"};
constexpr TextPair noMatch{"No matching work orders found for this company.", "За тази фирма не са намерени съвпадащи заявки."};
constexpr TextPair noRecent{"No recent work orders", "Няма скорошни заявки"};
} // namespace pickerTexts
constexpr Clock::Duration pickerDebounce{300};
} // namespace

WorkOrderLinkPicker::WorkOrderLinkPicker(InvoiceEditorText& text, Setup setup, QWidget* parent)
    : QWidget(parent), m_text(text), m_setup(std::move(setup))
{
    setObjectName(u"workOrderLinkPicker"_s);
    const AppStrings& strings = AppStrings::of(parent ? parent : this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(financeLabel(strings(commonTexts::workOrderNumber), this));
    m_edit = new QLineEdit(text.text(), this);
    m_edit->setObjectName(u"workOrderSearchField"_s);
    m_edit->setPlaceholderText(strings(pickerTexts::hint));
    m_edit->setClearButtonEnabled(true);
    m_edit->installEventFilter(this);
    column->addWidget(m_edit);
    m_card = new QFrame(this);
    m_card->setObjectName(u"workOrderSuggestions"_s);
    m_card->setMaximumSize(400, 300);
    // A card on the page's surface; each suggestion a row of its own with room around its lines,
    // a thin line between rows and the hover tint of the theme.
    const ColorScheme& scheme = themeOf(parent ? parent : this).scheme;
    m_card->setStyleSheet(
        u"QFrame#workOrderSuggestions { background: %1; border: 1px solid %2; border-radius: 8px; }"
        "QListWidget { background: transparent; border: none; outline: 0; }"
        "QListWidget::item { padding: 8px 12px; color: %3; border-bottom: 1px solid %4; }"
        "QListWidget::item:hover { background: %5; }"_s.arg(cssColor(scheme.surface), cssColor(scheme.outlineVariant),
            cssColor(scheme.onSurface), cssColor(withAlpha(scheme.outlineVariant, 0.5)), cssColor(withAlpha(scheme.onSurface, 0.08))));
    auto* cardColumn = new QVBoxLayout(m_card);
    m_state = financeLabel(QString(), m_card, "workOrderSuggestionsState");
    cardColumn->addWidget(m_state);
    m_list = new QListWidget(m_card);
    m_list->setObjectName(u"workOrderSuggestionList"_s);
    // A press on a suggestion leaves the focus in the field, so the card stays for the tap.
    m_list->setFocusPolicy(Qt::NoFocus);
    cardColumn->addWidget(m_list);
    column->addWidget(m_card);
    m_card->hide();

    // textEdited fires for the user's typing only, so the setText in the next handler does not
    // come back here.
    connect(m_edit, &QLineEdit::textEdited, &m_text, [this](const QString& value) { m_text.setText(value); });
    connect(&m_text, &InvoiceEditorText::changed, this, [this](const QString& value) {
        // Setting the same text again would move the cursor to the end while the user types in the
        // middle.
        if (m_edit->text() != value)
            m_edit->setText(value);
        textChanged(value);
    });
    connect(m_list, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        // The id is read first, because the calls below can redraw the list, which deletes the
        // item.
        const QString id = item->data(Qt::UserRole).toString();
        // A copy of the result, not a reference into m_results: setQuery may change the hash while
        // trip is still needed for the link callback.
        const Result result = m_results.value(m_query);
        for (const Trip& trip : result.trips) {
            if (trip.id != id)
                continue;
            // A search still waiting for its delay would otherwise bring the old text back as the
            // query after the field was emptied.
            m_pending = {};
            m_held = false;
            m_text.setText(QString());
            setQuery(QString());
            if (m_setup.link)
                m_setup.link(trip);
            m_edit->setFocus();
            break;
        }
    });
    // The query of the text as it is at creation, without the wait.
    m_query = text.text().trimmed();
}

bool WorkOrderLinkPicker::isCardShown() const
{
    // Asks for the card's own hidden flag; isVisible() would also be false while a parent is not
    // shown.
    return !m_card->isHidden();
}

bool WorkOrderLinkPicker::eventFilter(QObject* watched, QEvent* event)
{
    // The event is only observed: the base class answers false, so the line edit goes on to handle
    // its focus change.
    if (watched == m_edit && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        // A focus lost to a press on the card keeps it until the press ends.
        m_held = event->type() == QEvent::FocusOut && m_card->underMouse();
        follow();
    }
    return QWidget::eventFilter(watched, event);
}

void WorkOrderLinkPicker::textChanged(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        // Dropping the handle calls off a delayed search, so that an earlier text cannot replace
        // the blank query later.
        m_pending = {};
        setQuery(QString());
        return;
    }
    // Without a clock there is no delay and each change searches at once.
    if (!m_setup.clock) {
        setQuery(trimmed);
        return;
    }
    // The new handle takes the place of the former one, so the wait counts from the last
    // keystroke.
    m_pending = m_setup.clock->startTimer(pickerDebounce, [this, trimmed] { setQuery(trimmed); });
}

void WorkOrderLinkPicker::setQuery(const QString& query)
{
    // An entry that is loading or failed counts as present too, so the same query is not sent
    // again while the card stays open.
    if (query == m_query && m_results.contains(query))
        return;
    m_query = query;
    follow();
}

void WorkOrderLinkPicker::follow()
{
    // m_held stands in for the focus after a press on the card. It stays set until the field's
    // next focus event or until a tapped suggestion is linked.
    const bool shown = m_edit->hasFocus() || m_held;
    m_card->setVisible(shown);
    if (!shown) {
        // Results are kept only while the card shows them.
        m_results.clear();
        return;
    }
    const QString query = m_query;
    if (!m_results.contains(query) && m_setup.search) {
        // The empty entry has phase loading. It marks the query as under way, so that a second
        // follow() does not start the same search again.
        m_results.insert(query, {});
        startOwnedTask(this, u"workOrderSearch"_s, [this, query]() -> QCoro::Task<void> {
            // The picker can be deleted while the search runs, so it is tested through the pointer
            // before any member is touched.
            const QPointer<WorkOrderLinkPicker> alive(this);
            // Starts as failed and turns ready only once the trips have arrived, so any exception
            // leaves the failure text to be shown.
            Result result{Phase::failed, {}};
            try {
                QCoro::Task<QList<Trip>> searching = m_setup.search(query);
                const QList<Trip> found = co_await searching;
                result = {Phase::ready, found};
            } catch (...) {
            }
            // A missing entry means the card was closed in the meantime and the results were
            // cleared; a late answer is then dropped.
            if (!alive || !m_results.contains(query))
                co_return;
            m_results.insert(query, result);
            // Draws the current query, which may have moved on; the answer is then merely kept for
            // its own query.
            follow();
        });
    }
    const AppStrings& strings = AppStrings::of(this);
    const Result result = m_results.value(query);
    m_list->clear();
    if (result.phase == Phase::loading) {
        m_state->setText(u"…"_s);
        m_state->show();
        m_list->hide();
        return;
    }
    if (result.phase == Phase::failed) {
        m_state->setText(strings(pickerTexts::failed));
        m_state->show();
        m_list->hide();
        return;
    }
    // Asked for at each redraw, so trips linked since the search ran drop out without a new
    // search.
    const QList<Trip> linked = m_setup.linked ? m_setup.linked() : QList<Trip>{};
    for (const Trip& trip : result.trips) {
        const bool isLinked = std::any_of(linked.cbegin(), linked.cend(), [&](const Trip& l) { return l.id == trip.id; });
        if (isLinked)
            continue;
        QString line = trip.tripNumber + u"\n"_s + routeSummary(trip, strings.language() == Language::english);
        const QString customer = trip.customerName.value_or(QString()).trimmed();
        if (!customer.isEmpty())
            line += u"\n"_s + customer;
        // The total goes on the end of whichever line is last: after the customer if there is one,
        // otherwise after the route.
        if (trip.pricingConfiguration)
            line += u"   €"_s + formatFixed(trip.pricingConfiguration->calculatedTotal, 2);
        auto* item = new QListWidgetItem(line, m_list);
        item->setData(Qt::UserRole, trip.id);
    }
    // Also true when trips were found but all of them are linked already.
    const bool empty = m_list->count() == 0;
    // As tall as its rows, up to the card's height, so that a short list leaves no empty card.
    int rowsHeight = 2 * m_list->frameWidth();
    for (int i = 0; i < m_list->count(); ++i)
        rowsHeight += m_list->sizeHintForRow(i);
    // Rows adding up to 190 give a list 190 high; rows adding up to 400 give 260, and the rest is
    // reached by scrolling.
    m_list->setFixedHeight(std::min(rowsHeight, 260));
    m_state->setText(empty ? strings(query.isEmpty() ? pickerTexts::noRecent : pickerTexts::noMatch) : QString());
    m_state->setVisible(empty);
    m_list->setVisible(!empty);
}

} // namespace quorvane
