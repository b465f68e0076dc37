/*
 * Shows how many documents stand in each status, as a pie or as a sorted list, and opens the
 * documents of a tapped status. The constructor follows the summary, and rebuild() takes the
 * counts from it, fills an area of fixed height with the chosen variant and puts a legend below.
 * The pie is built once and kept, then given new counts; the list and the legend are built anew.
 * Taps on a pie section, a list row and a legend entry all lead to a drill-down by status key.
 */
#include "insights/ui/finance/InvoiceStatusCard.h"

#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/shell/PageContext.h"
#include "core/ui/FlowLayout.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "finance/api/FinanceDashboardSources.h"
#include "insights/finance/FinanceDashboardRules.h"
#include "insights/ui/finance/FinanceCardKit.h"
#include "insights/ui/finance/FinanceDashboardView.h"
#include "insights/ui/finance/FinanceDrilldown.h"
#include "insights/ui/finance/FinanceFigureCard.h"
#include "insights/ui/finance/FinanceTexts.h"
#include "insights/ui/finance/InvoiceStatusPie.h"

#include <QColor>
#include <QFrame>
#include <QLabel>
#include <QMap>
#include <QWidget>

namespace quorvane {

namespace {

// A row of the status list: a box in the lightest neutral with a light border, the status's
// square, its label in semi-bold and the count with its share in small muted text.
QWidget* invoiceStatusRow(const QString& name, const QString& label, const QString& value, const QColor& colour, QWidget* parent)
{
    const AppTheme& theme = themeOf(parent);
    auto* row = new QFrame(parent);
    row->setObjectName(name);
    // By a property, not by name: a status key may hold any character.
    row->setProperty("statusRow", true);
    // The property is set before the style sheet because Qt does not restyle a widget by itself
    // when a property used in a selector changes later.
    row->setStyleSheet(QStringLiteral("QFrame[statusRow=\"true\"] { background: %1; border: 1px solid %2; border-radius: 8px; }")
                           .arg(cssColor(theme.palette.neutral50), cssColor(theme.palette.neutral200)));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(12, 8, 12, 8);
    line->setSpacing(8);
    line->addWidget(financeCard::colourSquare(colour, row));
    QLabel* text = plainTextLabel(label, name + u"Label"_qs, row);
    QFont font = text->font();
    font.setWeight(QFont::DemiBold);
    text->setFont(font);
    // Keeps the label from painting a background or border of its own over the row's box.
    text->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
    line->addWidget(text, 1);
    line->addWidget(financeCard::mutedLabel(value, name + u"Amount"_qs, row));
    return row;
}

} // namespace

InvoiceStatusCard::InvoiceStatusCard(ProviderContainer* account, FinanceDashboardView view,
    FinanceDashboardCardVariant variant, QWidget* parent)
    : FinanceFigureCard(u"financeInvoiceStatus"_qs, commonTexts::invoiceStatusDistribution, account, std::move(view), parent),
      m_variant(variant)
{
    follow(&FinanceDashboardSources::summary);
}

void InvoiceStatusCard::rebuild()
{
    const FreshContent fresh = freshContent();
    QVBoxLayout* column = fresh.column();
    QWidget* body = fresh.widget();
    const AppStrings& strings = AppStrings::of(this);
    const auto* state = stateOf(&FinanceDashboardSources::summary);
    // The area is 250 high whether it holds a state message, the empty text, the pie or the list,
    // so the card does not jump when one replaces another.
    auto* area = new QWidget(body);
    area->setFixedHeight(250);
    auto* areaColumn = new QVBoxLayout(area);
    areaColumn->setContentsMargins(0, 0, 0, 0);
    column->addWidget(area);
    // Returning here also leaves out the legend, which needs the counts.
    if (!financeCard::showFigureState(state, u"financeInvoiceStatus"_qs, areaColumn, area))
        return;
    const QMap<QString, qint64>& counts = state->valueOrNull()->invoiceStatusCounts;
    const FinanceDashboardView view = m_view;
    // For widgets built anew in each rebuild, so a copy of the current view is enough. The kept
    // pie cannot use it: its handler reads m_view at the time of the tap, or it would go on
    // opening the scope it was built in.
    const auto open = [view](const QString& key) {
        return financeCard::drilldownTap(view, {.kind = FinanceDashboardDrilldownKind::status, .status = key});
    };
    if (counts.isEmpty()) {
        areaColumn->addWidget(financeCard::centredText(strings(financeTexts::noInvoices), u"financeInvoiceStatusEmpty"_qs, area), 1);
    } else if (m_variant == FinanceDashboardCardVariant::chart) {
        // The signal is connected only where the pie is created. Connecting on each rebuild would
        // open the drill-down several times for one tap.
        if (!m_pie) {
            m_pie = new InvoiceStatusPie(area);
            keepAcrossRebuilds(m_pie);
            connect(m_pie, &InvoiceStatusPie::statusTapped, this, [this](const QString& key) {
                openFinanceDrilldown(m_view, {.kind = FinanceDashboardDrilldownKind::status, .status = key});
            });
        }
        // A kept pie changes its parent when it joins the new area, and Qt hides a widget on such
        // a move, so it is shown again.
        areaColumn->addWidget(m_pie, 1);
        m_pie->show();
        m_pie->setCounts(counts, view.amountsHidden);
    } else {
        QList<std::pair<QString, qint64>> rows;
        // The total is complete before the first row is made, as each row's share needs it.
        qint64 total = 0;
        for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
            rows.append({it.key(), it.value()});
            total += it.value();
        }
        // The map delivers its keys in ascending order and the stable sort keeps that order among
        // equal counts: A 2, B 5, C 2 becomes B, A, C. The order therefore does not vary between
        // rebuilds with the same counts.
        std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
        areaColumn->setSpacing(6);
        for (const auto& [key, count] : rows) {
            const QString value = view.amountsHidden
                ? financeCard::kMasked
                : QString::number(count) + u" · "_qs + QString::number(invoiceStatusPercent(count, total)) + u"%"_qs;
            QWidget* row = invoiceStatusRow(u"financeInvoiceStatusRow_"_qs + key, invoiceStatusKeyLabel(key, strings.language()),
                value, invoiceStatusColor(key), area);
            financeCard::onTap(row, open(key));
            areaColumn->addWidget(row);
        }
        // Takes up the remaining height, so that a few rows stay together at the top.
        areaColumn->addStretch(1);
    }
    // The legend, whatever the variant: its entries wrap onto further lines in a narrow card.
    auto* legend = new QWidget(body);
    legend->setObjectName(u"financeInvoiceStatusLegend"_qs);
    auto* entries = new FlowLayout(legend, 12, 4);
    // The legend follows the map's key order, the same as the pie's sections, and not the list's
    // order by count. With no counts it is added without entries.
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        auto* item = new QWidget(legend);
        auto* line = new QHBoxLayout(item);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(6);
        line->addWidget(financeCard::colourSquare(invoiceStatusColor(it.key()), item));
        QLabel* entry = financeCard::mutedLabel(invoiceStatusKeyLabel(it.key(), strings.language()), u"financeInvoiceStatusLegend_"_qs + it.key(), item);
        // The tap belongs to the label; the colour square beside it gets no handler.
        financeCard::onTap(entry, open(it.key()));
        line->addWidget(entry);
        entries->addWidget(item);
    }
    column->addWidget(legend);
}

} // namespace quorvane
