#include "insights/ui/finance/FinanceTypeDonutPanel.h"

#include "core/shell/AppStrings.h"
#include "core/ui/FreshContent.h"
#include "core/ui/NavigationModel.h"
#include "core/ui/ThemeAccess.h"
#include "insights/finance/FinanceDashboardRules.h"
#include "insights/ui/finance/FinanceCardKit.h"
#include "insights/ui/finance/FinanceDashboardView.h"
#include "insights/ui/finance/FinancePieChart.h"
#include "insights/ui/finance/FinanceTexts.h"

#include <QColor>
#include <QFrame>
#include <QScopeGuard>
#include <QScrollArea>
#include <QTimer>
#include <QWidget>
#include <cmath>
#include <functional>

namespace quorvane {

FinanceTypeDonutPanel::FinanceTypeDonutPanel(const QString& objectName, const QString& title, QList<FinanceTypeTotal> rows,
    QList<QColor> colours, const QString& emptyText, const FinanceDashboardView& view,
    std::function<void(const FinanceTypeTotal&)> onTap, QWidget* parent)
    : QFrame(parent), m_title(title), m_rows(std::move(rows)), m_colours(std::move(colours)), m_emptyText(emptyText),
      m_view(view), m_onTap(std::move(onTap))
{
    setObjectName(objectName);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    // The donut stays while the header and the rows are built again, so that another set of types
    // (or the types shown after "+n more") moves its sections.
    m_donut = new FinancePieChart(objectName + u"Donut"_qs, 24.0 / 38.0, this);
    m_donut->setFixedHeight(104);
    m_donut->hide();
    connect(m_donut, &FinancePieChart::sectionTapped, this, [this](int index) {
        if (index >= 0 && index < m_shown.size())
            m_onTap(m_shown[index]);
    });
    // The chart row keeps its fixed height however many types are shown: the legend rows take the
    // room left under the donut and scroll in it, rather than squeeze over one another.
    m_rowsArea = new QScrollArea(this);
    m_rowsArea->setObjectName(objectName + u"Rows"_qs);
    m_rowsArea->setWidgetResizable(true);
    m_rowsArea->setFrameShape(QFrame::NoFrame);
    m_rowsArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_rowsArea->viewport()->setAutoFillBackground(false);
    m_rowsArea->hide();
    rebuild();
}

FinancePieChart* FinanceTypeDonutPanel::donut() const
{
    return m_donut->isHidden() ? nullptr : m_donut;
}

void FinanceTypeDonutPanel::setRows(QList<FinanceTypeTotal> rows, const FinanceDashboardView& view)
{
    m_rows = std::move(rows);
    m_view = view;
    rebuild();
}

void FinanceTypeDonutPanel::rebuild()
{
    delete m_header;
    delete m_body;
    auto* column = static_cast<QVBoxLayout*>(layout());
    m_header = new QWidget(this);
    column->insertWidget(0, m_header);
    auto* header = new QHBoxLayout(m_header);
    header->setContentsMargins(0, 0, 0, 0);
    // Shown as built, on this turn: the layout would show them on the next, and a frame drawn
    // meanwhile showed the panel without its title and rows.
    const auto showBuilt = qScopeGuard([this] { showInLayoutNow({m_header}); });
    const QString name = objectName();
    const QList<FinanceTypeTotal> shown = m_expanded ? m_rows : m_rows.mid(0, 3);
    QList<double> amounts;
    double total = 0;
    for (const FinanceTypeTotal& row : shown) {
        amounts.append(row.amount);
        total += row.amount;
    }
    if (shown.isEmpty() || total <= 0) {
        m_shown.clear();
        m_donut->hide();
        m_donut->setSections({});
        m_rowsArea->hide();
        auto* lines = new QVBoxLayout;
        lines->addWidget(financeCard::boldLabel(m_title, name + u"Title"_qs, m_header));
        lines->addWidget(financeCard::emptyText(m_emptyText, name + u"Empty"_qs, m_header), 1);
        header->addLayout(lines);
        column->setStretchFactor(m_header, 1);
        return;
    }
    column->setStretchFactor(m_header, 0);
    header->addWidget(financeCard::boldLabel(m_title, name + u"Title"_qs, m_header), 1);
    header->addWidget(financeCard::boldLabel(financeCard::amountText(total, m_view), name + u"Total"_qs, m_header));
    const QList<double> shares = financeTypeShares(amounts);
    m_shown = shown;
    QList<FinancePieSection> sections;
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const QString percent = QString::number(std::lround(shares[i] * 100)) + u"%"_qs;
        sections.append({m_view.amountsHidden ? QString() : percent, shown[i].amount, m_colours.value(i % m_colours.size())});
    }
    if (column->indexOf(m_donut) < 0)
        column->addWidget(m_donut);
    m_donut->show();
    m_donut->setSections(sections);
    m_body = new QWidget;
    auto* rowsColumn = new QVBoxLayout(m_body);
    rowsColumn->setContentsMargins(0, 0, 0, 0);
    // Rows of 44 px without gaps between them: the first three and the toggle fit under the donut
    // with nothing to scroll.
    rowsColumn->setSpacing(0);
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const QColor colour = m_colours.value(i % m_colours.size());
        QWidget* row = financeCard::typeRow(name + u'_' + QString::number(i + 1), m_body);
        auto* line = static_cast<QHBoxLayout*>(row->layout());
        auto* dot = new QFrame(row);
        dot->setFixedSize(10, 10);
        dot->setStyleSheet(QStringLiteral("background: %1; border-radius: 5px;").arg(cssColor(colour)));
        line->addWidget(dot);
        line->addWidget(financeCard::boldLabel(financeCard::financeTypeName(AppStrings::of(this), shown[i].label), u"financeTypeName"_qs, row), 1);
        line->addWidget(financeCard::mutedLabel(m_view.amountsHidden ? financeCard::kMasked : QString::number(std::lround(shares[i] * 100)) + u"%"_qs,
            u"financeTypeShare"_qs, row));
        line->addWidget(financeCard::mutedLabel(financeCard::amountText(shown[i].amount, m_view), u"financeTypeAmount"_qs, row));
        financeCard::onTap(row, [this, type = shown[i]] { m_onTap(type); });
        rowsColumn->addWidget(row);
    }
    if (QWidget* more = financeCard::expandToggle(name + u"More"_qs, m_rows.size(), 3, m_expanded, this, [this] { rebuild(); }, m_body))
        rowsColumn->addWidget(more);
    rowsColumn->addStretch(1);
    // Set as built, the rows show at once, at the top of the area.
    m_rowsArea->setWidget(m_body);
    m_body->setAutoFillBackground(false);
    if (column->indexOf(m_rowsArea) < 0)
        column->addWidget(m_rowsArea, 1);
    m_rowsArea->show();
}

} // namespace quorvane
