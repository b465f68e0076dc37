/*
 * Drives the table and grid switch and shows the active filters as chips. The switch holds no mode
 * of its own: a click goes to the controller, and the buttons are then set from what the
 * controller reports. The chips are built once from the filters passed in, and their close buttons
 * merely emit a signal. The owner has to change the filters and build a new set of chips.
 */
#include "finance/ui/InvoiceListControls.h"

#include "core/format/NumberFormat.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/FlowLayout.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "core/util/DateRangePresets.h"
#include "core/util/SofiaTime.h"
#include "finance/api/FinanceDocuments.h"
#include "finance/editor/InvoiceLabels.h"
#include "finance/lists/FinanceDocumentSelection.h"
#include "finance/lists/InvoicingScreenModel.h"
#include "finance/logic/FinanceSharedTexts.h"
#include "finance/ui/InvoiceListWidgetsParts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace quorvane {

namespace {

namespace invoiceListTexts {
constexpr TextPair tableView{"Table View", "Таблична форма"};
constexpr TextPair gridView{"Grid View", "Мрежова форма"};
} // namespace invoiceListTexts

using invoiceListWidgetsParts::plainLabel;

} // namespace

InvoiceViewToggle::InvoiceViewToggle(InvoiceViewModeController& controller, QWidget* parent)
    : QWidget(parent), m_controller(controller)
{
    setObjectName(u"invoiceViewToggle"_s);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Builds one button and ties it to its mode. The mode is captured by value, since the lambda's
    // parameters end with the call while the connection lives on.
    const auto segment = [&](const char* name, InvoiceViewMode mode) {
        auto* button = new QToolButton(this);
        button->setObjectName(QString::fromLatin1(name));
        // The theme's segment look shows which view is the current one.
        button->setProperty("segment", true);
        button->setCheckable(true);
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        // A checkable button flips itself on a click, so clicking the current view would leave it
        // unchecked. Calling follow() here puts the check marks right even if the controller has
        // no change to announce.
        connect(button, &QToolButton::clicked, this, [this, mode] {
            m_controller.setMode(mode);
            follow();
        });
        layout->addWidget(button);
        return button;
    };
    m_table = segment("invoiceTableViewButton", InvoiceViewMode::table);
    m_grid = segment("invoiceGridViewButton", InvoiceViewMode::grid);
    // Covers a mode changed from elsewhere, so the buttons do not depend on their own clicks to
    // stay current.
    connect(&controller, &InvoiceViewModeController::changed, this, &InvoiceViewToggle::follow);
    // These three use both buttons, so they must come after the two segments are created.
    reword();
    recolour();
    follow();
}

// The ink colour is drawn into the icon, so a new palette does not reach it and the icons have to
// be made again.
void InvoiceViewToggle::recolour()
{
    const QColor ink = themeOf(this).scheme.primary;
    m_table->setIcon(materialIconOf(materialIcon::tableRows, ink, 18));
    m_grid->setIcon(materialIconOf(materialIcon::gridView, ink, 18));
}

void InvoiceViewToggle::reword()
{
    const AppStrings& strings = AppStrings::of(this);
    m_table->setText(strings(invoiceListTexts::tableView));
    m_grid->setText(strings(invoiceListTexts::gridView));
}

// Texts and icons are refreshed separately: a language change leaves the icons alone and a palette
// change leaves the texts alone.
void InvoiceViewToggle::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        reword();
    if (event->type() == QEvent::PaletteChange)
        recolour();
}

// Setting the check state from code does not emit clicked, so this cannot loop back into the
// controller.
void InvoiceViewToggle::follow()
{
    m_table->setChecked(m_controller.mode() == InvoiceViewMode::table);
    m_grid->setChecked(m_controller.mode() == InvoiceViewMode::grid);
}

InvoiceFilterChips::InvoiceFilterChips(const CompactListFilters& filters, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(u"invoiceFilterChips"_s);
    const AppStrings& strings = AppStrings::of(parent ? parent : this);
    const AppTheme& theme = themeOf(parent ? parent : this);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    // One chip before it becomes widgets. A colour is given for the status chip alone and also
    // decides whether a dot is drawn; closed is the signal that its close button emits.
    struct Chip {
        QString text;
        std::optional<QColor> colour;
        void (InvoiceFilterChips::*closed)();
        const char* name;
    };
    QList<Chip> chips;
    // The order of these three checks is the order of importance, because the chips after the
    // second are folded away below.
    if (filters.status)
        chips.append({invoiceStatusLabel(*filters.status, strings.language()), invoiceFilterChipColour(*filters.status),
            &InvoiceFilterChips::statusCleared, "statusFilterChip"});
    if (filters.dateRange) {
        // A UTC instant is converted to the calendar day in Sofia, which is ahead of UTC, so a
        // late evening in UTC can already be the next day there. Other instants keep the day they
        // carry.
        const auto day = [](Instant i) { return i.isUtc() ? sofiaCalendarDay(i) : dayOf(i); };
        const QDate from = day(filters.dateRange->start);
        const QDate to = day(filters.dateRange->end);
        // Day and month without padding or year, for example "3/5 - 17/6".
        chips.append({u"%1/%2 - %3/%4"_s.arg(from.day()).arg(from.month()).arg(to.day()).arg(to.month()), std::nullopt,
            &InvoiceFilterChips::dateRangeCleared, "dateFilterChip"});
    }
    // Other sort fields get no chip.
    if (filters.sortField == InvoiceMobileSortField::issueDate)
        chips.append({strings(financeSharedTexts::issueDate), std::nullopt, &InvoiceFilterChips::sortCleared, "sortFilterChip"});
    // With status, date range and sort all present there are three chips, so the sort chip is
    // dropped and "+1" with the word for more takes its place. The count is taken before the list
    // is cut.
    if (chips.size() > 2) {
        const qsizetype hidden = chips.size() - 2;
        chips = chips.mid(0, 2);
        chips.append({u"+"_s + QString::number(hidden) + u' ' + strings(commonTexts::more).toLower(), std::nullopt,
            &InvoiceFilterChips::moreRequested, "moreFilterChip"});
    }
    for (const Chip& chip : chips) {
        const QColor colour = chip.colour.value_or(QColor(0x334155));
        // A status colour is kept on both themes. The slate default would be hard to read on a
        // dark ground, so chips without a colour use the theme's text colour there.
        const QColor shown = chip.colour ? colour : (theme.isDark() ? theme.scheme.onSurface : colour);
        auto* box = new QFrame(this);
        box->setObjectName(QString::fromLatin1(chip.name));
        QColor tint = shown;
        tint.setAlphaF(0.10);
        // The selector and the object name come from the same string and must stay equal, or the
        // tint is not applied.
        box->setStyleSheet(u"#%1 { background: %2; border-radius: 8px; }"_s.arg(QString::fromLatin1(chip.name), cssColor(tint)));
        auto* row = new QHBoxLayout(box);
        row->setContentsMargins(8, 4, 4, 4);
        row->setSpacing(4);
        if (chip.colour) {
            auto* dot = new QFrame(box);
            dot->setFixedSize(8, 8);
            dot->setStyleSheet(u"background: %1; border-radius: 4px;"_s.arg(cssColor(colour)));
            row->addWidget(dot);
        }
        QLabel* label = plainLabel(chip.text, "filterChipText", box);
        label->setStyleSheet(u"color: %1;"_s.arg(cssColor(shown)));
        row->addWidget(label);
        auto* close = new QToolButton(box);
        close->setObjectName(u"filterChipClose"_s);
        close->setAutoRaise(true);
        close->setIcon(materialIconOf(materialIcon::close, shown, 14));
        // Connects signal to signal: the click is passed on as whichever signal the chip names.
        connect(close, &QToolButton::clicked, this, chip.closed);
        row->addWidget(close);
        layout->addWidget(box);
    }
    layout->addStretch(1);
    // Without filters the widget hides itself and so takes no room in the surrounding layout.
    setVisible(!chips.isEmpty());
}

} // namespace quorvane
