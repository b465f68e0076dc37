/*
 * Draws truck revenue as a card with a title, summary chips and a table, and wraps the same card
 * in a dialog that can search and sort. Construction, setSettings, a language change and, on a
 * compact card, a width crossing lead to rebuild, which drops the old widgets and builds new ones
 * from m_settings. The two event handlers put the rebuild off and share m_rebuildQueued. The
 * dialog keeps the full rows and hands the card a filtered list through apply, so the card's
 * totals describe what the search left.
 */
#include "work_orders/ui/RevenuePerTruckCard.h"

#include "core/format/NumberFormat.h"
#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/ui/ProgressIndicators.h"
#include "core/ui/ScreenState.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvane {

namespace {

namespace revenueTexts {
constexpr TextPair title{"Revenue per truck", "Приход по камион"};
constexpr TextPair subtitle{"Customer revenue by truck for the selected loading-date period.",
                            "Клиентски приход по камион за избрания период според датата на товарене."};
constexpr TextPair viewAll{"View all trucks", "Всички камиони"};
constexpr TextPair empty{"No work orders found in the selected scope.", "Няма заявки в избрания обхват."};
constexpr TextPair truck{"Truck", "Камион"};
constexpr TextPair revenue{"Revenue", "Приход"};
// Serves the chip of the full card, the table column and a sort choice in the dialog, so a new
// wording shows up in all three; the compact chip takes workOrdersCompact.
constexpr TextPair workOrders{"Work orders", "Заявки"};
constexpr TextPair average{"Avg / order", "Средно / заявка"};
constexpr TextPair total{"Total", "Общо"};
constexpr TextPair totalRevenue{"Total Revenue", "Общи приходи"};
constexpr TextPair trucksWithRevenue{"Trucks with revenue", "Камиони с приход"};
constexpr TextPair trucks{"Trucks", "Камиони"};
constexpr TextPair workOrdersCompact{"Work Orders", "Заявки"};
constexpr TextPair search{"Search trucks...", "Търсене на камиони..."};
} // namespace revenueTexts

} // namespace

RevenuePerTruckCard::RevenuePerTruckCard(Settings settings, QWidget* parent)
    : QFrame(parent), m_settings(std::move(settings))
{
    setObjectName(u"revenuePerTruckCard"_s);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(16, 16, 16, 16);
    rebuild();
}

// Rebuilds at once and without comparing old and new settings, so pointers to the card's built
// widgets are stale afterwards and have to be looked up again.
void RevenuePerTruckCard::setSettings(Settings settings)
{
    m_settings = std::move(settings);
    rebuild();
}

void RevenuePerTruckCard::changeEvent(QEvent* event)
{
    QFrame::changeEvent(event);
    // Later, not here: whoever sends the change may still hold the children that a rebuild drops.
    if (event->type() == QEvent::LanguageChange)
        runOnceNextTurn(this, m_rebuildQueued, [this] { rebuild(); });
}

void RevenuePerTruckCard::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    // A compact card narrower than 700 px puts its chips under the title: rebuilt once the width
    // crosses that line (after the resize, never inside the layout pass).
    if (m_settings.compact)
        rebuildOnWidthCrossing(this, 700, m_chipsBelow, m_rebuildQueued, [this] { rebuild(); });
}

void RevenuePerTruckCard::rebuild()
{
    // The chips of a narrow card sit in a layout of their own, below the header.
    clearBuiltContent(this, m_layout);
    const AppStrings& strings = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    setStyleSheetIfChanged(this, u"quorvane--RevenuePerTruckCard { border: 1px solid %1; border-radius: 12px; }"_s
                                     .arg(cssColor(theme.scheme.outlineVariant)));
    const bool compact = m_settings.compact;
    const QList<TruckPeriodRevenue>& rows = m_settings.rows;
    // With 8 rows, a limit of 5 gives 5 and leaves room for the view-all button, while a limit of
    // 10 gives 8 and no button; without a limit it is the full count.
    const qsizetype shown = m_settings.limit ? std::min<qsizetype>(*m_settings.limit, rows.size()) : rows.size();
    // The compact card shows the best trucks: ordered first, then cut; the dialog keeps its order.
    QList<TruckPeriodRevenue> visible = rows;
    if (compact) {
        // Sorts the copy, so m_settings.rows keeps the caller's order. Being stable, it leaves
        // trucks with equal revenue in that order: 500, 900, 500 with a limit of 2 shows 900 and
        // the first 500.
        std::stable_sort(visible.begin(), visible.end(),
                         [](const TruckPeriodRevenue& a, const TruckPeriodRevenue& b) { return a.revenue > b.revenue; });
    }
    visible = visible.mid(0, shown);
    // Taken from rows, not from visible, so the chips and the total row also cover trucks that the
    // limit cuts off; the visible lines need not add up to the total.
    const TruckRevenueFigures figures = truckRevenueFigures(rows);
    const QString& currency = m_settings.currency;

    auto* header = new QWidget(this);
    auto* headerLine = new QHBoxLayout(header);
    headerLine->setContentsMargins(0, 0, 0, 0);
    auto* titleColumn = new QVBoxLayout;
    QLabel* title = plainTextLabel(strings(revenueTexts::title), u"revenuePerTruckTitle"_s, header);
    QFont titleFont = title->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * (compact ? 1.1 : 1.25));
    title->setFont(titleFont);
    titleColumn->addWidget(title);
    if (!compact) {
        QLabel* subtitle = plainTextLabel(strings(revenueTexts::subtitle), u"revenuePerTruckSubtitle"_s, header);
        subtitle->setWordWrap(true);
        subtitle->setStyleSheet(u"color: %1;"_s.arg(cssColor(theme.scheme.onSurfaceVariant)));
        titleColumn->addWidget(subtitle);
    }
    headerLine->addLayout(titleColumn, 1);

    auto* chips = new QHBoxLayout;
    chips->setSpacing(8);
    if (m_settings.refreshing) {
        QProgressBar* busy = busyBar(u"revenuePerTruckRefreshing"_s, header);
        busy->setFixedSize(16, 16);
        chips->addWidget(busy);
    }
    // The bold value needs rich text, hence caption and value are both escaped: a & or < in either
    // would otherwise be read as markup.
    const auto chip = [&](const TextPair& caption, const QString& value, const QString& name) {
        QLabel* label = new QLabel(header);
        label->setObjectName(name);
        label->setTextFormat(Qt::RichText);
        label->setText(strings(caption).toHtmlEscaped() + u": <b>"_s + value.toHtmlEscaped() + u"</b>"_s);
        label->setStyleSheet(u"padding: 2px 8px; border-radius: 8px; background: %1;"_s.arg(cssColor(theme.scheme.surfaceVariant)));
        chips->addWidget(label);
    };
    chip(compact ? revenueTexts::total : revenueTexts::totalRevenue, formatAmountWithCurrency(figures.totalRevenue, currency),
         u"revenuePerTruckTotalChip"_s);
    chip(compact ? revenueTexts::trucks : revenueTexts::trucksWithRevenue, QString::number(figures.trucksWithRevenue),
         u"revenuePerTruckTrucksChip"_s);
    chip(compact ? revenueTexts::workOrdersCompact : revenueTexts::workOrders, QString::number(figures.totalWorkOrders),
         u"revenuePerTruckWorkOrdersChip"_s);
    // A narrow compact card puts the chips on their own line.
    const bool chipsBelow = compact && width() < 700;
    // resizeEvent passes this flag on with its own 700, so the two limits have to stay equal. At
    // 699 a compact card has its chips below, at 700 beside the title; a full card records false
    // at any width.
    m_chipsBelow = chipsBelow;
    if (!chipsBelow)
        headerLine->addLayout(chips);
    if (m_settings.onViewAll && shown < rows.size()) {
        auto* viewAll = variantButton(u"revenuePerTruckViewAll"_s, strings(revenueTexts::viewAll), "text", header);
        connect(viewAll, &QPushButton::clicked, this, [this] {
            if (m_settings.onViewAll)
                m_settings.onViewAll();
        });
        headerLine->addWidget(viewAll);
    }
    m_layout->addWidget(header);
    if (chipsBelow) {
        // The stretch takes the spare width, so the chips stay together at the start of the line.
        // Adding the layout to the card also reparents the labels from the header to the card, so
        // deleting the header alone would not remove them.
        chips->addStretch(1);
        m_layout->addLayout(chips);
    }

    if (rows.isEmpty()) {
        QLabel* none = plainTextLabel(strings(revenueTexts::empty), u"revenuePerTruckEmpty"_s, this);
        none->setStyleSheet(u"color: %1;"_s.arg(cssColor(theme.scheme.onSurfaceVariant)));
        m_layout->addWidget(none);
        showBuiltChildren(this);
        return;
    }

    auto* table = new QFrame(this);
    table->setObjectName(u"revenuePerTruckTable"_s);
    table->setStyleSheet(u"#revenuePerTruckTable { border: 1px solid %1; border-radius: 6px; }"_s.arg(cssColor(theme.scheme.outlineVariant)));
    auto* grid = new QGridLayout(table);
    grid->setHorizontalSpacing(12);
    grid->setColumnStretch(0, 18);
    grid->setColumnStretch(1, 18);
    grid->setColumnStretch(2, 12);
    grid->setColumnStretch(3, 16);
    const auto cell = [&](int row, int column, const QString& text, bool bold, const QString& name = {}) {
        QLabel* label = plainTextLabel(text, name, table);
        QFont font = label->font();
        font.setBold(bold);
        label->setFont(font);
        label->setAlignment((column == 0 ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter);
        // On the full card a long truck name must not squeeze the number columns, so the label
        // stops at 220 px and the tooltip carries the whole text.
        if (column == 0 && !compact) {
            label->setMaximumWidth(220);
            label->setToolTip(text);
        }
        grid->addWidget(label, row, column);
    };
    cell(0, 0, strings(revenueTexts::truck), true);
    cell(0, 1, strings(revenueTexts::revenue), true);
    cell(0, 2, strings(revenueTexts::workOrders), true);
    cell(0, 3, strings(revenueTexts::average), true);
    // Grid row 0 holds the captions, so data starts at 1 while object names count from 0: the
    // truck in grid row 1 is revenuePerTruckRow0. After the loop, line points just past the data,
    // so 3 trucks put the total in grid row 4.
    int line = 1;
    for (const TruckPeriodRevenue& row : visible) {
        cell(line, 0, row.label, false, u"revenuePerTruckRow%1"_s.arg(line - 1));
        cell(line, 1, formatAmountWithCurrency(row.revenue, currency), false);
        cell(line, 2, QString::number(row.workOrders), false);
        cell(line, 3, formatAmountWithCurrency(averageRevenuePerOrder(row), currency), false);
        ++line;
    }
    cell(line, 0, strings(revenueTexts::total), true, u"revenuePerTruckTotalRow"_s);
    cell(line, 1, formatAmountWithCurrency(figures.totalRevenue, currency), true, u"revenuePerTruckTotalRevenue"_s);
    cell(line, 2, QString::number(figures.totalWorkOrders), true, u"revenuePerTruckTotalWorkOrders"_s);
    cell(line, 3, formatAmountWithCurrency(figures.averagePerOrder, currency), true);
    m_layout->addWidget(table);
    showBuiltChildren(this);
}

RevenuePerTruckDialog::RevenuePerTruckDialog(QList<TruckPeriodRevenue> rows, QString currency, QWidget* parent)
    : QDialog(parent), m_rows(std::move(rows)), m_currency(std::move(currency))
{
    setObjectName(u"revenuePerTruckDialog"_s);
    const AppStrings& strings = AppStrings::of(parent ? static_cast<QObject*>(parent) : this);
    setWindowTitle(strings(revenueTexts::title));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    auto* header = new QHBoxLayout;
    QLabel* title = plainTextLabel(strings(revenueTexts::title), u"revenuePerTruckDialogTitle"_s, this);
    QFont font = title->font();
    font.setBold(true);
    title->setFont(font);
    header->addWidget(title, 1);
    auto* close = variantButton(u"revenuePerTruckDialogClose"_s, u"×"_s, "text", this);
    close->setToolTip(tr("Close"));
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    header->addWidget(close);
    column->addLayout(header);
    auto* controls = new QHBoxLayout;
    m_search = new QLineEdit(this);
    m_search->setObjectName(u"revenuePerTruckSearch"_s);
    m_search->setPlaceholderText(strings(revenueTexts::search));
    controls->addWidget(m_search, 1);
    controls->addSpacing(12);
    m_sort = new QComboBox(this);
    m_sort->setObjectName(u"revenuePerTruckSort"_s);
    // The enum value travels as item data and apply reads it from there, so the choices can be
    // reordered or renamed without touching the sorting.
    m_sort->addItem(strings(revenueTexts::revenue), int(TransportRevenueSort::revenue));
    m_sort->addItem(strings(revenueTexts::workOrders), int(TransportRevenueSort::workOrders));
    m_sort->addItem(strings(revenueTexts::average), int(TransportRevenueSort::averageRevenue));
    controls->addWidget(m_sort);
    column->addLayout(controls);
    column->addSpacing(12);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Full layout, no refresh bar, no limit and no view-all callback, so the card shows all rows
    // it is given. The initializer goes by position and has to follow the field order of Settings,
    // as in apply.
    m_card = new RevenuePerTruckCard({m_rows, false, false, std::nullopt, {}, m_currency}, scroll);
    scroll->setWidget(m_card);
    column->addWidget(scroll, 1);
    // Connected after the box is filled: the first addItem moves the current index from -1 to 0
    // and would otherwise call apply before m_card exists.
    connect(m_search, &QLineEdit::textChanged, this, &RevenuePerTruckDialog::apply);
    connect(m_sort, &QComboBox::currentIndexChanged, this, &RevenuePerTruckDialog::apply);
}

// Filters m_rows afresh on each change rather than the last result, so shortening the search can
// bring trucks back. The search field sits outside the card and keeps its focus and cursor while
// setSettings replaces the card's content; when nothing matches, the card shows its empty text.
void RevenuePerTruckDialog::apply()
{
    const auto sort = static_cast<TransportRevenueSort>(m_sort->currentData().toInt());
    m_card->setSettings({searchAndSortTruckRevenue(m_rows, m_search->text(), sort), false, false, std::nullopt, {}, m_currency});
}

} // namespace quorvane
