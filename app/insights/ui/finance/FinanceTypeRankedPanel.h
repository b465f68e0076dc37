#pragma once

#ifndef Q_MOC_RUN
#include "core/ui/MaterialIcons.h"
#include "core/ui/NavigationModel.h"
#include "insights/ui/finance/FinanceDashboardView.h"
#endif

#include <QColor>
#include <QFrame>
#include <QPointer>
#include <QWidget>
#include <functional>

namespace quorvane {

// One side of the type breakdown as a ranked list: the first five types (all after "+n more").
class FinanceTypeRankedPanel : public QFrame {
    Q_OBJECT
public:
    FinanceTypeRankedPanel(const QString& objectName, const QString& title, QList<FinanceTypeTotal> rows, QColor colour,
        const QString& emptyText, const FinanceDashboardView& view, std::function<void(const FinanceTypeTotal&)> onTap,
        QWidget* parent = nullptr);

private:
    void rebuild();

    QString m_title;
    QList<FinanceTypeTotal> m_rows;
    QColor m_colour;
    QString m_emptyText;
    FinanceDashboardView m_view;
    std::function<void(const FinanceTypeTotal&)> m_onTap;
    bool m_expanded = false;
    QPointer<QWidget> m_body;
};

} // namespace quorvane
