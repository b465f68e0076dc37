/*
 * Builds a widget showing revenue by truck, chips of totals over a table, in a compact and a full
 * look, and a dialog that puts search and sort controls over the full one. The card holds one
 * Settings value, and rebuild() drops the built content and makes it again from that value: in the
 * constructor, for new settings, after a language change, or when a compact card crosses 700 px.
 * The totals count the rows handed in, even those a limit cuts. The dialog keeps its own copy of
 * the rows and hands the card a searched, sorted list.
 */
#include "work_orders/hub/ui/RevenuePerTruckCard.h"

#include "core/format/NumberFormat.h"
#include "core/ui/ElidedLabel.h"
#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/FlowLayout.h"
#include "core/ui/ProgressIndicators.h"
#include "core/ui/ScreenState.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "core/ui/FontSizes.h"
#include "work_orders/views/WorkOrderSharedTexts.h"

#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollBar>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace quorvane {

namespace {

namespace revenueTexts {
constexpr TextPair title{"Revenue per truck", "Приход по камион"};
constexpr TextPair subtitle{"Customer revenue by truck for the selected loading-date period.",
                            "Клиентски приход по камион за избрания период според датата на товарене."};
constexpr TextPair workOrders{"Work orders", "Заявки"};
constexpr TextPair average{"Avg / order", "Средно / заявка"};
constexpr TextPair trucksWithRevenue{"Trucks with revenue", "Камиони с приход"};
} // namespace revenueTexts


// The width a label needs on two lines: the wider of its two halves at the best blank, or the
// whole label when it has none.
int twoLineWidth(const QFontMetrics& metrics, const QString& text)
{
    int best = metrics.horizontalAdvance(text);
    // Tries a break at each blank and keeps the narrowest result. With 10 px a character, "AA BBB
    // C" is 80 px whole; the first blank gives max(20, 50) = 50, the second max(60, 10) = 60, so
    // the answer is 50. Text without a blank skips the loop and keeps its full width.
    for (qsizetype at = text.indexOf(u' '); at >= 0; at = text.indexOf(u' ', at + 1))
        best = std::min(best, std::max(metrics.horizontalAdvance(text.left(at).trimmed()),
                                       metrics.horizontalAdvance(text.mid(at + 1).trimmed())));
    return best;
}

// The table of the trucks shown: the headings, one line a truck and the total, in the columns'
// proportions; a thin line under every line but the total.
QFrame* revenueTable(QWidget* parent, bool compact, const QList<TruckPeriodRevenue>& visible,
                     const TruckRevenueFigures& figures, const QString& currency)
{
    const AppStrings& strings = AppStrings::of(parent);
    const AppTheme& theme = themeOf(parent);
    auto* table = new QFrame(parent);
    table->setObjectName(u"revenuePerTruckTable"_s);
    // The id selector keeps the border on the frame itself; a bare rule would pass to the labels
    // inside too.
    table->setStyleSheet(u"#revenuePerTruckTable { border: 1px solid %1; border-radius: 6px; }"_s.arg(cssColor(theme.scheme.outlineVariant)));
    auto* lines = new QVBoxLayout(table);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(0);
    const QColor tint = theme.scheme.surfaceVariant;
    // The stretch of each column, indexed by position in the lambda below, so a line may hold four
    // texts at most. A row 692 px wide loses 16 px to margins and 36 px to gaps; the other 640 px
    // split into 180, 180, 120 and 160 while no minimum width interferes.
    const int stretch[] = {18, 18, 12, 16};
    enum class Line { heading, truck, total };
    // Each line is a widget with its own layout, not a row of a grid: the columns line up because
    // the lines share margins, spacing and stretch. `names` may be shorter than `texts`; value()
    // then gives an empty object name.
    const auto line = [&](const QStringList& texts, Line kind, const QStringList& names = {}) {
        auto* row = new QWidget(table);
        row->setObjectName(u"revenuePerTruckLine"_s);
        // Lets the style sheet's background and bottom border be painted on a plain QWidget.
        row->setAttribute(Qt::WA_StyledBackground);
        const QString background = kind == Line::truck ? u"transparent"_s : cssColor(kind == Line::total ? withAlpha(tint, 0.45) : tint);
        const QString rule = kind == Line::total ? u"none"_s : u"1px solid %1"_s.arg(cssColor(theme.scheme.outlineVariant));
        row->setStyleSheet(u"#revenuePerTruckLine { background: %1; border: none; border-bottom: %2; }"_s.arg(background, rule));
        auto* cells = new QHBoxLayout(row);
        cells->setContentsMargins(8, 6, 8, 6);
        cells->setSpacing(12);
        for (qsizetype column = 0; column < texts.size(); ++column) {
            QLabel* label = nullptr;
            if (column == 0 && compact) {
                label = new ElidedLabel(texts[column], 2, row);
                label->setObjectName(names.value(column));
            } else {
                label = plainTextLabel(texts[column], names.value(column), row);
            }
            // The font is set before any width is measured below: bold headings and totals run
            // wider than the medium truck lines, and a minimum taken from the old font could be
            // too small.
            QFont font = label->font();
            font.setWeight(kind == Line::truck ? QFont::Medium : QFont::Bold);
            label->setFont(font);
            label->setAlignment((column == 0 ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter);
            // Ignoring the size hint leaves the widths to the stretch factors, with the minimum
            // widths below as the floor. With a normal policy a long label would pull its own line
            // out of step with the others.
            label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            // A right-aligned figure narrower than its text loses its leading digits: the column
            // widens instead.
            if (column != 0)
                label->setMinimumWidth(label->fontMetrics().horizontalAdvance(texts[column]) + 1);
            // Truck lines only; the heading and total labels get no minimum here. A two-line width
            // of 70 px gives a minimum of 72, while one of 140 px stops at 110.
            if (column == 0 && compact && kind == Line::truck) {
                // The compact table's truck takes what the figures leave, which can be less than
                // its plate: it keeps room for the plate on two lines (a long label still ends in
                // an ellipsis, whole in its tooltip), and the column widens instead.
                label->setMinimumWidth(std::min(twoLineWidth(label->fontMetrics(), texts[column]) + 2, 110));
            }
            if (column == 0 && !compact) {
                // The full table: a label of two lines at most, cut, with the whole label as its tooltip.
                label->setMaximumWidth(220);
                label->setWordWrap(true);
                // Word wrap alone would let a long label grow downwards, so the height is capped:
                // a line spacing of 18 px gives 36 px. It relies on the font set above.
                label->setMaximumHeight(label->fontMetrics().lineSpacing() * 2);
                label->setToolTip(texts[column]);
            }
            cells->addWidget(label, stretch[column]);
        }
        lines->addWidget(row);
        return row;
    };
    line({strings(commonTexts::truck), strings(commonTexts::revenue), strings(revenueTexts::workOrders), strings(revenueTexts::average)},
        Line::heading);
    // Numbers the lines by their place in the table, so after another sort the same object name
    // belongs to another truck.
    int index = 0;
    for (const TruckPeriodRevenue& row : visible) {
        line({row.label, formatAmountWithCurrency(row.revenue, currency), QString::number(row.workOrders),
                 formatAmountWithCurrency(averageRevenuePerOrder(row), currency)},
            Line::truck, {u"revenuePerTruckRow%1"_s.arg(index++)});
    }
    // These figures come from the caller and cover more than the lines above when a limit applies:
    // with 8 rows and a limit of 5, five trucks are listed and the total counts eight.
    line({strings(commonTexts::total), formatAmountWithCurrency(figures.totalRevenue, currency), QString::number(figures.totalWorkOrders),
             formatAmountWithCurrency(figures.averagePerOrder, currency)},
        Line::total, {u"revenuePerTruckTotalRow"_s, u"revenuePerTruckTotalRevenue"_s, u"revenuePerTruckTotalWorkOrders"_s});
    return table;
}

} // namespace

// The layout is made once and reused, and must exist before rebuild(), which clears and refills
// it. The width is not yet the laid-out one at this point, so the place chosen for the chips is
// provisional until the first resize event.
RevenuePerTruckCard::RevenuePerTruckCard(Settings settings, QWidget* parent)
    : QFrame(parent), m_settings(std::move(settings))
{
    setObjectName(u"revenuePerTruckCard"_s);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(16, 16, 16, 16);
    rebuild();
}

// Replaces the whole value: a field the caller leaves out falls back to its default, it does not
// keep the former setting. The rebuild runs at once, inside this call.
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

// m_chipsBelow holds what the last rebuild chose. Going from 720 to 690 px asks for a rebuild,
// going on from 690 to 650 does not. The full look places its chips the same way at any width and
// is left alone.
void RevenuePerTruckCard::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    // A compact card narrower than 700 px puts its chips under the title: rebuilt once the width
    // crosses that line (after the resize, never inside the layout pass).
    if (m_settings.compact)
        rebuildOnWidthCrossing(this, 700, m_chipsBelow, m_rebuildQueued, [this] { rebuild(); });
}

// Builds the header line, the chips and then either the empty text or the table. Each of the three
// ways out ends with showBuiltChildren(), because widgets created under a card already on screen
// start out hidden.
void RevenuePerTruckCard::rebuild()
{
    // The chips of a narrow card sit in a layout of their own, below the header.
    clearBuiltContent(this, m_layout);
    const AppStrings& strings = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    // In a style sheet selector Qt writes the namespace separator as "--". Naming the class keeps
    // the border off the child widgets.
    setStyleSheetIfChanged(this, u"quorvane--RevenuePerTruckCard { border: 1px solid %1; border-radius: 12px; }"_s
                                     .arg(cssColor(theme.scheme.outlineVariant)));
    const bool compact = m_settings.compact;
    const QList<TruckPeriodRevenue>& rows = m_settings.rows;
    // A limit larger than the list is harmless: limit 5 with 3 rows shows 3, with 8 rows shows 5,
    // and no limit shows them all.
    const qsizetype shown = m_settings.limit ? std::min<qsizetype>(*m_settings.limit, rows.size()) : rows.size();
    // The compact card shows the best trucks: ordered first, then cut; the dialog keeps its order.
    QList<TruckPeriodRevenue> visible = rows;
    if (compact) {
        // Sorts the copy, so the rows in m_settings keep their order. Being stable, it leaves
        // trucks of equal revenue in the order they were given.
        std::stable_sort(visible.begin(), visible.end(),
                         [](const TruckPeriodRevenue& a, const TruckPeriodRevenue& b) { return a.revenue > b.revenue; });
    }
    visible = visible.mid(0, shown);
    // Taken from `rows`, not `visible`, so that the chips and the total line do not depend on the
    // limit.
    const TruckRevenueFigures figures = truckRevenueFigures(rows);
    const QString& currency = m_settings.currency;

    auto* header = new QWidget(this);
    auto* headerLine = new QHBoxLayout(header);
    headerLine->setContentsMargins(0, 0, 0, 0);
    auto* titleColumn = new QVBoxLayout;
    QLabel* title = plainTextLabel(strings(revenueTexts::title), u"revenuePerTruckTitle"_s, header);
    QFont titleFont = title->font();
    titleFont.setBold(true);
    titleFont = scaledBy(titleFont, (compact ? 1.1 : 1.25));
    title->setFont(titleFont);
    titleColumn->addWidget(title);
    if (!compact) {
        QLabel* subtitle = plainTextLabel(strings(revenueTexts::subtitle), u"revenuePerTruckSubtitle"_s, header);
        subtitle->setWordWrap(true);
        subtitle->setStyleSheet(u"color: %1;"_s.arg(cssColor(theme.scheme.onSurfaceVariant)));
        titleColumn->addWidget(subtitle);
    }
    headerLine->addLayout(titleColumn, 1);

    // The chips wrap at the end of the title line (on their own line on a narrow compact card).
    auto* chipBox = new QWidget(header);
    chipBox->setObjectName(u"revenuePerTruckChips"_s);
    auto* chips = new FlowLayout(chipBox, 8);
    chips->setContentsMargins(0, 0, 0, 0);
    // The spinner joins the chips while the figures already known stay on show, so a refresh does
    // not blank the card.
    if (m_settings.refreshing) {
        QProgressBar* busy = busySpinner(u"revenuePerTruckRefreshing"_s, 16, chipBox);
        chips->addWidget(busy);
    }
    const auto chip = [&](const TextPair& caption, const QString& value, const QString& name) {
        QLabel* label = richTextLabel(RichText::fromHtml(u"%1: <b>%2</b>"_s).arg(strings(caption)).arg(value), chipBox);
        label->setObjectName(name);
        label->setStyleSheet(u"padding: 2px 8px; border-radius: 8px; background: %1;"_s.arg(cssColor(theme.scheme.surfaceVariant)));
        chips->addWidget(label);
    };
    chip(compact ? commonTexts::total : commonTexts::totalRevenue, formatAmountWithCurrency(figures.totalRevenue, currency),
         u"revenuePerTruckTotalChip"_s);
    chip(compact ? commonTexts::trucks : revenueTexts::trucksWithRevenue, QString::number(figures.trucksWithRevenue),
         u"revenuePerTruckTrucksChip"_s);
    chip(compact ? commonTexts::workOrders : revenueTexts::workOrders, QString::number(figures.totalWorkOrders),
         u"revenuePerTruckWorkOrdersChip"_s);
    // A narrow compact card puts the chips on their own line.
    const bool chipsBelow = compact && width() < 700;
    // Recorded for resizeEvent(), which compares against it. The 700 here and the 700 there have
    // to stay equal, or the card would be rebuilt at the wrong width.
    m_chipsBelow = chipsBelow;
    if (!chipsBelow)
        headerLine->addWidget(chipBox, 1);
    // Needs both a handler and rows left out: with 8 rows and a limit of 5 the button appears,
    // with 5 rows it does not.
    if (m_settings.onViewAll && shown < rows.size()) {
        auto* viewAll = variantButton(u"revenuePerTruckViewAll"_s, strings(workOrderSharedTexts::viewAllTrucks), "text", header);
        // The handler is looked up in m_settings at the click, not captured, so the button calls
        // the one held at that moment.
        connect(viewAll, &QPushButton::clicked, this, [this] {
            if (m_settings.onViewAll)
                m_settings.onViewAll();
        });
        headerLine->addWidget(viewAll);
    }
    m_layout->addWidget(header);
    if (chipsBelow) {
        // The chips were made under the header and move to the card itself on this path. Changing
        // the parent hides a widget; showBuiltChildren() at the end covers that.
        chipBox->setParent(this);
        m_layout->addWidget(chipBox);
    }

    // The header and its chips stay; the text takes the place of the table, so no table with a
    // lone total line is built.
    if (rows.isEmpty()) {
        QLabel* none = plainTextLabel(strings(workOrderSharedTexts::empty), u"revenuePerTruckEmpty"_s, this);
        none->setStyleSheet(u"color: %1;"_s.arg(cssColor(theme.scheme.onSurfaceVariant)));
        m_layout->addWidget(none);
        showBuiltChildren(this);
        return;
    }

    QFrame* table = revenueTable(this, compact, visible, figures, currency);
    if (!compact) {
        // The full table scrolls sideways rather than squeezing its columns.
        table->setMinimumWidth(520);
        auto* across = new QScrollArea(this);
        across->setObjectName(u"revenuePerTruckTableScroll"_s);
        across->setWidgetResizable(true);
        across->setFrameShape(QFrame::NoFrame);
        across->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        across->setWidget(table);
        // With the vertical bar off, the area must be tall enough for the whole table plus its
        // sideways bar: 300 px of table and a 14 px bar need 314, otherwise the last line would be
        // covered. Vertical scrolling is left to the area around the card in the dialog.
        across->setMinimumHeight(table->sizeHint().height() + across->horizontalScrollBar()->sizeHint().height());
        m_layout->addWidget(across);
        showBuiltChildren(this);
        return;
    }
    m_layout->addWidget(table);
    showBuiltChildren(this);
}

// Works on its own copy of the rows, so later changes of the caller's list do not reach an open
// dialog. The texts stay empty until retranslate() fills them, and the signals are connected last,
// when the card that apply() writes to exists.
RevenuePerTruckDialog::RevenuePerTruckDialog(QList<TruckPeriodRevenue> rows, QString currency, QWidget* parent)
    : QDialog(parent), m_rows(std::move(rows)), m_currency(std::move(currency))
{
    setObjectName(u"revenuePerTruckDialog"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    auto* header = new QHBoxLayout;
    m_title = plainTextLabel(QString(), u"revenuePerTruckDialogTitle"_s, this);
    QFont font = m_title->font();
    font.setBold(true);
    m_title->setFont(font);
    header->addWidget(m_title, 1);
    m_close = variantButton(u"revenuePerTruckDialogClose"_s, u"×"_s, "text", this);
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    header->addWidget(m_close);
    column->addLayout(header);
    auto* controls = new QHBoxLayout;
    m_search = new QLineEdit(this);
    m_search->setObjectName(u"revenuePerTruckSearch"_s);
    controls->addWidget(m_search, 1);
    controls->addSpacing(12);
    m_sort = new QComboBox(this);
    m_sort->setObjectName(u"revenuePerTruckSort"_s);
    // The sort travels as item data, so apply() does not depend on the translated text. The order
    // of these three items must match the array in retranslate(), which names them by index.
    m_sort->addItem(QString(), int(TransportRevenueSort::revenue));
    m_sort->addItem(QString(), int(TransportRevenueSort::workOrders));
    m_sort->addItem(QString(), int(TransportRevenueSort::averageRevenue));
    controls->addWidget(m_sort);
    column->addLayout(controls);
    column->addSpacing(12);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The values follow the field order of Settings: rows, not refreshing, not compact, no limit,
    // no "view all" handler, currency. Until the first apply() the rows stand in the order the
    // dialog received them.
    m_card = new RevenuePerTruckCard({m_rows, false, false, std::nullopt, {}, m_currency}, scroll);
    scroll->setWidget(m_card);
    column->addWidget(scroll, 1);
    // During construction the strings come from the parent when there is one; later language
    // changes ask the dialog itself.
    retranslate(AppStrings::of(parent ? static_cast<QObject*>(parent) : this));
    connect(m_search, &QLineEdit::textChanged, this, &RevenuePerTruckDialog::apply);
    connect(m_sort, &QComboBox::currentIndexChanged, this, &RevenuePerTruckDialog::apply);
}

void RevenuePerTruckDialog::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslate(AppStrings::of(this));
}

// Renames the widgets in place and rebuilds nothing, so the typed search and the chosen sort
// survive a language change.
void RevenuePerTruckDialog::retranslate(const AppStrings& strings)
{
    setWindowTitle(strings(revenueTexts::title));
    m_title->setText(strings(revenueTexts::title));
    m_close->setToolTip(strings(commonTexts::close));
    m_search->setPlaceholderText(strings(commonTexts::searchTrucks));
    const TextPair sorts[] = {commonTexts::revenue, revenueTexts::workOrders, revenueTexts::average};
    for (int i = 0; i < 3; ++i)
        m_sort->setItemText(i, strings(sorts[i]));
}

// Starts from the full m_rows each time, so clearing the search brings the other trucks back. The
// card's totals then cover the searched list, and since the card is not compact it keeps the order
// produced here.
void RevenuePerTruckDialog::apply()
{
    const auto sort = static_cast<TransportRevenueSort>(m_sort->currentData().toInt());
    m_card->setSettings({searchAndSortTruckRevenue(m_rows, m_search->text(), sort), false, false, std::nullopt, {}, m_currency});
}

} // namespace quorvane
