#pragma once

// The finance dashboard's grid of cards and the banner of the cards the user hid.

#ifndef Q_MOC_RUN
#include "core/shell/AppStrings.h"
#include "insights/finance/FinanceDashboardLayout.h"
#endif

#include "insights/ui/FinanceCardGrid.h"

#include <QFrame>
#include <QPointer>
#include <QWidget>
#include <functional>

class QVBoxLayout;

namespace quorvane {

class EqualColumnsLayout;

// "N cards are hidden from the dashboard." with "Restore all" and "Manage".
class HiddenCardsBanner : public QFrame {
    Q_OBJECT
public:
    HiddenCardsBanner(int hiddenCount, std::function<void()> restoreAll, std::function<void()> manage,
        QWidget* parent = nullptr);
};

// The visible cards of the layout in one column, or two from 920 px; the banner over them while
// cards are hidden; a panel when every card is.
class FinanceDashboardCardGrid : public QWidget {
    Q_OBJECT
public:
    FinanceDashboardCardGrid(FinanceDashboardLayoutStore* store, FinanceCardBuilder build, QWidget* parent = nullptr);

    int columns() const;
    QList<FinanceDashboardCardFrame*> frames() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void scheduleRebuild();
    void rebuild();

    QPointer<FinanceDashboardLayoutStore> m_store;
    FinanceCardBuilder m_build;
    bool m_pending = false;
    QVBoxLayout* m_column;
    EqualColumnsLayout* m_grid = nullptr;
    QPointer<QWidget> m_body;
    QList<QPointer<FinanceDashboardCardFrame>> m_frames;
};

} // namespace quorvane
