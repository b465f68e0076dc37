#pragma once

#ifndef Q_MOC_RUN
#include "core/ui/MaterialIcons.h"
#include "core/ui/NavigationModel.h"
#include "insights/ui/finance/FinanceDashboardView.h"
#include "insights/ui/finance/FinancePieChart.h"
#endif

#include <QColor>
#include <QFrame>
#include <QPointer>
#include <QWidget>
#include <functional>

class QScrollArea;

namespace quorvane {

// One side of the type breakdown as a donut: the first three types (all after "+n more"), the
// total of those shown, a section and a legend row per type; a tap names the type.
class FinanceTypeDonutPanel : public QFrame {
    Q_OBJECT
public:
    FinanceTypeDonutPanel(const QString& objectName, const QString& title, QList<FinanceTypeTotal> rows,
        QList<QColor> colours, const QString& emptyText, const FinanceDashboardView& view,
        std::function<void(const FinanceTypeTotal&)> onTap, QWidget* parent = nullptr);

    // The donut; null while the panel shows its empty text.
    FinancePieChart* donut() const;
    // Another period's types (or hidden amounts): the donut moves its sections to them, the
    // panel keeps its expanded flag.
    void setRows(QList<FinanceTypeTotal> rows, const FinanceDashboardView& view);

private:
    void rebuild();

    QString m_title;
    QList<FinanceTypeTotal> m_rows;
    QList<FinanceTypeTotal> m_shown;
    QList<QColor> m_colours;
    QString m_emptyText;
    FinanceDashboardView m_view;
    std::function<void(const FinanceTypeTotal&)> m_onTap;
    bool m_expanded = false;
    QPointer<QWidget> m_header;
    FinancePieChart* m_donut;
    QScrollArea* m_rowsArea;
    QPointer<QWidget> m_body;
};

} // namespace quorvane
