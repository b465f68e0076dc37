/*
 * Lays out a search input, a sort menu and an invoice menu on one line, with a scrolling line of
 * chips for the active filters under it. The notifier holds the filters: menus and chips only call
 * it, and its listener then queues a refresh that reads everything back. refresh writes texts,
 * icons and menus, fits the menu labels to the width and has rebuildChips make the chips anew. The
 * queue matters, because a refresh destroys the very menu actions and chip buttons whose clicks
 * cause it. A change of language or palette refreshes at once, and a change of width only fits the
 * labels again.
 */
#include "work_orders/lists/ui/WorkOrderSearchSortBar.h"

#include "core/runtime/ProviderContainer.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ScreenState.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "work_orders/lists/ui/WorkOrderSearchField.h"
#include "work_orders/views/WorkOrderSearch.h"
#include "work_orders/views/WorkOrderSearchBarRules.h"

#include <QEvent>
#include <QResizeEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

using namespace Qt::StringLiterals;

namespace quorvane {

namespace {
namespace barTexts {
constexpr TextPair activeFilters{"Active filters:", "Активни филтри:"};
} // namespace barTexts

// These two widths limit the label's text in pixels, not the whole button: icon, padding and
// border come on top and are counted through the size hint in fitMenuLabels.
constexpr int kSortLabelWidth = 210;
constexpr int kInvoiceLabelWidth = 150;
// The search field's least width: a whole work-order number and then some beside its search icon
// and clear button. Below what the menus' labels want beside it, the labels give way, not the field:
// a field scrolled to its end hides the first characters of what was typed.
constexpr int kSearchFieldLeastWidth = 240;
// What each menu label keeps when the line is short: its first letters and the ellipsis.
constexpr int kMenuLabelLeastWidth = 48;
constexpr int kChipHeight = 32;

// With InstantPopup a plain click opens the menu. The menu belongs to the button and stays empty
// until refresh fills it.
QToolButton* menuButton(const QString& name, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setPopupMode(QToolButton::InstantPopup);
    button->setMenu(new QMenu(button));
    return button;
}

// The uncut text is kept as a property beside the shown one, because a label cut to "Newe…" could
// not grow back from what the button displays.
void setElided(QToolButton* button, const QString& text, int width)
{
    button->setText(button->fontMetrics().elidedText(text, Qt::ElideRight, width));
    button->setProperty("fullText", text);
}

QString fullTextOf(const QToolButton* button)
{
    return button->property("fullText").toString();
}

} // namespace

WorkOrderSearchSortBar::WorkOrderSearchSortBar(ProviderContainer& account, QWidget* parent)
    : QWidget(parent), m_keep(account.listen(workOrderSearchFiltersProvider)), m_search(account.read(workOrderSearchFiltersProvider))
{
    setObjectName(u"workOrderSearchSortBar"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto* line = new QHBoxLayout;
    line->setSpacing(8);
    m_line = line;
    m_input = new QLineEdit(m_search.searchText(), this);
    m_input->setObjectName(u"trip-search-field"_s);
    m_input->setClearButtonEnabled(false);
    m_input->setMinimumWidth(kSearchFieldLeastWidth);
    // Stretch 1 gives the spare width of the line to the field; the menus stay at their hints.
    line->addWidget(m_input, 1);
    m_clearText = new QToolButton(m_input);
    m_clearText->setObjectName(u"trip-search-clear"_s);
    m_clearText->setAutoRaise(true);
    m_clearText->setCursor(Qt::ArrowCursor);

    m_sort = menuButton(u"workOrderSortMenu"_s, this);
    line->addWidget(m_sort);
    m_invoice = menuButton(u"workOrderInvoiceMenu"_s, this);
    line->addWidget(m_invoice);
    column->addLayout(line);

    m_chipLine = new QWidget(this);
    m_chipLine->setObjectName(u"workOrderActiveSearchFilters"_s);
    auto* chipRow = new QHBoxLayout(m_chipLine);
    chipRow->setContentsMargins(0, 0, 0, 0);
    m_chipTitle = new QLabel(m_chipLine);
    m_chipTitle->setTextFormat(Qt::PlainText);
    chipRow->addWidget(m_chipTitle);
    auto* scroll = new QScrollArea(m_chipLine);
    scroll->setFrameShape(QFrame::NoFrame);
    // The strip fills the viewport when the chips are few and grows past it, so that it scrolls,
    // when their least widths need more.
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto* strip = new QWidget(scroll);
    m_chips = new QHBoxLayout(strip);
    m_chips->setContentsMargins(0, 4, 0, 4);
    m_chips->setSpacing(6);
    m_chips->setAlignment(Qt::AlignVCenter);
    scroll->setWidget(strip);
    // The strip is 40 high: the chip's 32 and the layout's margins of 4 above and below. The
    // scroll area adds the height of the horizontal bar, so the bar does not cover the chips when
    // it appears.
    strip->setFixedHeight(kChipHeight + 8);
    scroll->setFixedHeight(kChipHeight + 8 + scroll->horizontalScrollBar()->sizeHint().height());
    chipRow->addWidget(scroll, 1);
    column->addWidget(m_chipLine);

    // A chip's own button may be what changed the filters: the chips are made anew afterwards.
    m_listener = bindWorkOrderSearchInput(m_search, m_input, m_clearText,
        [this] { runOnceNextTurn(this, m_chipsQueued, [this] { refresh(); }); });
    // The first fill runs directly, since no chip or menu action is in the middle of a click yet.
    refresh();
}

WorkOrderSearchSortBar::~WorkOrderSearchSortBar()
{
    // The listener captures this bar and its input, so it must be gone before they are.
    m_search.removeListener(m_listener);
}

// Can be run any number of times: it sets state rather than adding to it, and empties menus and
// chips before filling them. It reads the filters from the notifier, so a menu click shows up here
// only after the notifier has taken it.
void WorkOrderSearchSortBar::refresh()
{
    const AppStrings& strings = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    const Language language = strings.language();
    const WorkOrderSearchFilters& filters = m_search.filters();
    m_input->setPlaceholderText(strings(kWorkOrderSearchHint));
    // The search icon is added only when the input has no action yet; otherwise another icon would
    // appear with each refresh.
    if (m_input->actions().isEmpty())
        m_input->addAction(materialIconOf(materialIcon::search, theme.scheme.onSurfaceVariant, 18), QLineEdit::LeadingPosition);
    m_input->setTextMargins(0, 0, 28, 0);
    m_clearText->setIcon(materialIconOf(materialIcon::close, theme.scheme.onSurfaceVariant, 16));
    const int h = m_input->sizeHint().height();
    m_clearText->setFixedSize(h - 6, h - 6);
    m_clearText->move(m_input->width() - h + 2, 3);

    const QString buttonStyle = u"QToolButton { border: 1px solid %1; border-radius: 8px; padding: 6px 10px; color: %2; }"
                                "QToolButton::menu-indicator { subcontrol-position: right center; }"_s.arg(
                                    cssColor(theme.scheme.outline), cssColor(theme.scheme.onSurface));
    m_sort->setToolTip(strings(commonTexts::sort));
    m_sort->setIcon(materialIconOf(materialIcon::filterList, theme.scheme.onSurfaceVariant, 18));
    setStyleSheetIfChanged(m_sort, buttonStyle);
    // The label first gets its full allowance; fitMenuLabels cuts it further if the line is short.
    setElided(m_sort, tripSortOptionLabel(filters.sortOption, language), kSortLabelWidth);
    // Clearing deletes the actions the menu owns, along with their connections, so options do not
    // pile up and a chosen one does not fire twice.
    m_sort->menu()->clear();
    for (TripSortOption option : searchBarSortOptions()) {
        QAction* action = m_sort->menu()->addAction(tripSortOptionLabel(option, language));
        action->setObjectName(u"workOrderSortOption_"_s + QString::number(int(option)));
        action->setCheckable(true);
        action->setChecked(option == filters.sortOption);
        // The option is captured by value, because the loop variable is gone by the time the
        // action is triggered.
        connect(action, &QAction::triggered, this, [this, option] { m_search.setSortOption(option); });
    }
    m_invoice->setToolTip(strings(commonTexts::invoice));
    m_invoice->setIcon(materialIconOf(materialIcon::receipt, theme.scheme.onSurfaceVariant, 18));
    setStyleSheetIfChanged(m_invoice, buttonStyle);
    setElided(m_invoice, tripInvoiceFilterLabel(filters.invoiceFilter, language), kInvoiceLabelWidth);
    // Both labels must be set before this call, as it divides one shortage between the two
    // buttons.
    fitMenuLabels();
    m_invoice->menu()->clear();
    for (TripInvoiceFilter filter : {TripInvoiceFilter::all, TripInvoiceFilter::invoiced, TripInvoiceFilter::uninvoiced}) {
        QAction* action = m_invoice->menu()->addAction(tripInvoiceFilterLabel(filter, language));
        action->setObjectName(u"workOrderInvoiceOption_"_s + QString::number(int(filter)));
        action->setCheckable(true);
        action->setChecked(filter == filters.invoiceFilter);
        connect(action, &QAction::triggered, this, [this, filter] { m_search.setInvoiceFilter(filter); });
    }
    rebuildChips();
}

// Deletes the old chips at once rather than later, so it must not run inside a chip's own click
// handler; the listener queues refresh for that reason.
void WorkOrderSearchSortBar::rebuildChips()
{
    // The layout is emptied first, then the strip's remaining direct children are deleted. Only
    // direct children are listed: deleting a chip also deletes its label and button, and a
    // recursive list would still hold pointers to them.
    clearLayoutNow(m_chips);
    // The chips hold their own layouts: nothing of the last line stays behind.
    for (QWidget* old : m_chips->parentWidget()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        delete old;
    const AppStrings& strings = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    const bool active = countActiveSearchFilters(m_search.filters()) > 0;
    // With no active filter the whole line is hidden, and the return leaves the strip empty.
    m_chipLine->setVisible(active);
    if (!active)
        return;
    m_chipTitle->setText(strings(barTexts::activeFilters));
    QWidget* strip = m_chips->parentWidget();
    QColor tint = theme.scheme.primary;
    tint.setAlphaF(0.12);
    // The lambda captures the locals by reference, which is enough because it is called only
    // within this method. `remove` is copied into the connection and outlives the call, so the
    // callbacks passed in capture nothing but `this`.
    const auto addChip = [&](const QString& name, char16_t glyph, const QString& text, const QColor& colour,
                             std::function<void()> remove, char16_t closeGlyph) {
        auto* chip = new QFrame(strip);
        chip->setObjectName(name);
        chip->setFixedHeight(kChipHeight);
        // A fixed policy holds the chip at its hint, so a crowded strip scrolls instead of
        // squeezing the chips.
        chip->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        // HexArgb writes the 12 percent alpha into the colour; the default form of name() drops it
        // and the ground would be solid. The object name in the selector keeps the ground off the
        // label and the button.
        chip->setStyleSheet(u"#%1 { background: %2; border-radius: 8px; }"_s.arg(name, tint.name(QColor::HexArgb)));
        auto* row = new QHBoxLayout(chip);
        row->setContentsMargins(8, 0, 2, 0);
        row->setSpacing(4);
        row->setAlignment(Qt::AlignVCenter);
        auto* icon = plainTextLabel(chip);
        icon->setPixmap(materialIconOf(glyph, colour, 16).pixmap(16, 16));
        row->addWidget(icon);
        auto* label = new QLabel(text, chip);
        label->setObjectName(name + u"Text"_s);
        label->setTextFormat(Qt::PlainText);
        label->setStyleSheet(u"color: %1;"_s.arg(cssColor(colour)));
        row->addWidget(label);
        auto* close = new QToolButton(chip);
        close->setObjectName(name + u"Remove"_s);
        close->setAutoRaise(true);
        // Its own least size: a least size of none let the chip squeeze it below its square.
        const QSize closeSize(kChipHeight - 8, kChipHeight - 8);
        close->setFixedSize(closeSize);
        close->setStyleSheet(u"QToolButton { border: none; margin: 0; %1 }"_s.arg(toolButtonSizeRules(closeSize)));
        close->setIconSize(QSize(16, 16));
        close->setIcon(materialIconOf(closeGlyph, colour, 16));
        connect(close, &QToolButton::clicked, this, remove);
        row->addWidget(close);
        m_chips->addWidget(chip);
    };
    const QColor normal = theme.scheme.onSurface;
    // Removing a chip puts back one filter and leaves the others: the invoice filter returns to
    // `all`, the sort to `newestFirst`.
    for (const WorkOrderSearchChip& chip : activeSearchChips(m_search.filters(), strings.language())) {
        switch (chip.kind) {
        case WorkOrderSearchChip::Kind::search:
            addChip(u"workOrderSearchChip_search"_s, materialIcon::search, chip.label, normal, [this] {
                // Clearing the input emits no textEdited, so the empty search text is passed on
                // explicitly.
                m_input->clear();
                m_search.searchWorkOrdersDebounced(QString());
            }, materialIcon::close);
            break;
        case WorkOrderSearchChip::Kind::invoice:
            addChip(u"workOrderSearchChip_invoice"_s, materialIcon::receipt, chip.label, normal,
                [this] { m_search.setInvoiceFilter(TripInvoiceFilter::all); }, materialIcon::close);
            break;
        case WorkOrderSearchChip::Kind::completed:
            addChip(u"workOrderSearchChip_completed"_s, materialIcon::check, chip.label, normal,
                [this] { m_search.toggleShowOnlyCompleted(); }, materialIcon::close);
            break;
        case WorkOrderSearchChip::Kind::sort:
            addChip(u"workOrderSearchChip_sort"_s, materialIcon::filterList, chip.label, normal,
                [this] { m_search.setSortOption(TripSortOption::newestFirst); }, materialIcon::close);
            break;
        }
    }
    m_chips->addSpacing(12);
    auto* clearAll = new QToolButton(strip);
    clearAll->setObjectName(u"workOrderSearchClearAll"_s);
    clearAll->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    clearAll->setIcon(materialIconOf(materialIcon::clearAll, theme.scheme.error, 16));
    clearAll->setText(strings(commonTexts::clearAllFilters));
    clearAll->setFixedHeight(kChipHeight);
    clearAll->setStyleSheet(u"QToolButton { color: %1; font-weight: 600; border: 1px solid %1; border-radius: 8px; margin: 0; "
                              "padding: 0px 8px; min-height: 0px; }"_s.arg(
        cssColor(theme.scheme.error)));
    // As wide as its text: the theme's least tool-button width, set by its sheet, let the line squeeze
    // it where the line should scroll, and the style cut the text in its middle.
    clearAll->ensurePolished();
    // The hint is read after polishing, so the bold weight and the padding of the sheet are
    // counted in it.
    clearAll->setMinimumWidth(clearAll->sizeHint().width());
    connect(clearAll, &QToolButton::clicked, this, [this] {
        // reset() puts the filters back, and clear() empties the input without starting a search
        // of its own.
        m_search.reset();
        m_input->clear();
    });
    m_chips->addWidget(clearAll);
    // The trailing stretch keeps the chips packed at the left.
    m_chips->addStretch(1);
}

// Cuts the two menu labels until the buttons fit beside the field's least width. At a width of 600
// and spacing of 8 the room is 600 - 240 - 16 = 344; hints of 240 and 180 exceed it by 76. A sort
// text of 210 can give up to 162, so it gives all 76 and is cut to 134, and the invoice label
// stays whole.
void WorkOrderSearchSortBar::fitMenuLabels()
{
    // Starts again from the full texts and allowances, so the labels grow back when the bar
    // widens, and the size hints below measure uncut buttons.
    setElided(m_sort, fullTextOf(m_sort), kSortLabelWidth);
    setElided(m_invoice, fullTextOf(m_invoice), kInvoiceLabelWidth);
    const int spacing = m_line->spacing();
    const int room = width() - kSearchFieldLeastWidth - 2 * spacing;
    const int excess = m_sort->sizeHint().width() + m_invoice->sizeHint().width() - room;
    if (excess <= 0)
        return;
    const int sortWidth = m_sort->fontMetrics().horizontalAdvance(m_sort->text());
    const int invoiceWidth = m_invoice->fontMetrics().horizontalAdvance(m_invoice->text());
    // The sort label is the longer one and the one read less often: it gives way first.
    const int sortGives = std::clamp(sortWidth - kMenuLabelLeastWidth, 0, excess);
    // The invoice label gives only what the sort label could not. With an excess of 236, a sort
    // text of 210 gives 162 and an invoice text of 150 gives the other 74. A label already under
    // 48 yields a negative amount, which clamps to 0. The upper bound cannot fall below 0, since
    // sortGives is at most excess.
    const int invoiceGives = std::clamp(invoiceWidth - kMenuLabelLeastWidth, 0, excess - sortGives);
    if (sortGives > 0)
        setElided(m_sort, fullTextOf(m_sort), sortWidth - sortGives);
    if (invoiceGives > 0)
        setElided(m_invoice, fullTextOf(m_invoice), invoiceWidth - invoiceGives);
}

void WorkOrderSearchSortBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The room depends on the width alone, so a change of height needs no new fit.
    if (event->oldSize().width() != width())
        fitMenuLabels();
}

void WorkOrderSearchSortBar::changeEvent(QEvent* event)
{
    // One refresh serves both events, because it rewrites the texts and the colours together.
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange)
        refresh();
    QWidget::changeEvent(event);
}

} // namespace quorvane
