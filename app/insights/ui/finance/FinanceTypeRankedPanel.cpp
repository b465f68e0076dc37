/*
 * Shows finance types as numbered rows in the order they arrive; nothing here sorts them. The
 * constructor stores its input and builds the first content, and rebuild() lays out the title,
 * then either the empty text or the rows, with the toggle for longer lists at the end. The
 * toggle's callback is rebuild() itself, so both lengths are cut from the same m_rows according to
 * m_expanded.
 */
#include "insights/ui/finance/FinanceTypeRankedPanel.h"

#include "core/format/NumberFormat.h"
#include "core/shell/AppStrings.h"
#include "core/ui/FreshContent.h"
#include "insights/ui/finance/FinanceCardKit.h"
#include "insights/ui/finance/FinanceDashboardView.h"
#include "insights/ui/finance/FinanceTexts.h"

#include <QColor>
#include <QFrame>
#include <QLabel>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace quorvane {

FinanceTypeRankedPanel::FinanceTypeRankedPanel(const QString& objectName, const QString& title, QList<FinanceTypeTotal> rows,
    QColor colour, const QString& emptyText, const FinanceDashboardView& view,
    std::function<void(const FinanceTypeTotal&)> onTap, QWidget* parent)
    : QFrame(parent), m_title(title), m_rows(std::move(rows)), m_colour(colour), m_emptyText(emptyText), m_view(view),
      m_onTap(std::move(onTap))
{
    // The name and the layout must be in place before rebuild(), which derives its children's
    // names from objectName() and hands layout() to FreshContent.
    setObjectName(objectName);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    rebuild();
}

void FinanceTypeRankedPanel::rebuild()
{
    const FreshContent fresh(layout(), m_body, this);
    QVBoxLayout* column = fresh.column();
    column->setSpacing(4);
    const QString name = objectName();
    column->addWidget(financeCard::boldLabel(m_title, name + u"Title"_qs, m_body));
    if (m_rows.isEmpty()) {
        column->addWidget(financeCard::emptyText(m_emptyText, name + u"Empty"_qs, m_body));
        return;
    }
    // mid() stops at the end of a shorter list: of 8 types the collapsed panel shows 5, of 3 it
    // shows all 3. The 5 must match the limit given to expandToggle below.
    const QList<FinanceTypeTotal> shown = m_expanded ? m_rows : m_rows.mid(0, 5);
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const FinanceTypeTotal& type = shown[i];
        QWidget* row = financeCard::typeRow(name + u'_' + QString::number(i + 1), m_body);
        // The cast is unchecked, so typeRow must give its row a QHBoxLayout.
        auto* line = static_cast<QHBoxLayout*>(row->layout());
        QFrame* badge = financeCard::tintedBox(name + u"Badge"_qs + QString::number(i + 1), m_colour, row);
        badge->setFixedSize(28, 28);
        auto* badgeRow = new QHBoxLayout(badge);
        badgeRow->setContentsMargins(0, 0, 0, 0);
        QLabel* rank = financeCard::boldLabel(QString::number(i + 1), u"financeTypeRank"_qs, badge);
        financeCard::colourLabel(rank, m_colour);
        rank->setAlignment(Qt::AlignCenter);
        badgeRow->addWidget(rank);
        line->addWidget(badge);
        line->addWidget(financeCard::boldLabel(financeCard::financeTypeName(AppStrings::of(this), type.label), u"financeTypeName"_qs, row), 1);
        // Hiding amounts masks the document count along with the sum.
        line->addWidget(financeCard::mutedLabel(m_view.amountsHidden
                                       ? financeCard::kMasked
                                       : QString::number(type.count) + u" · "_qs + formatAmountWithCurrency(type.amount, m_view.currency),
            u"financeTypeAmount"_qs, row));
        // The type is captured by copy, because the local list ends with this call while the row
        // can be tapped later.
        financeCard::onTap(row, [this, type] { m_onTap(type); });
        column->addWidget(row);
    }
    if (QWidget* more = financeCard::expandToggle(name + u"More"_qs, m_rows.size(), 5, m_expanded, this, [this] { rebuild(); }, m_body))
        column->addWidget(more);
}

} // namespace quorvane
